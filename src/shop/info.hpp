// The info buttons of the shop's rows, info1..info4: on a release of a press that began
// on one, the description of its row is shown.
#pragma once
#include "core/button.hpp"

namespace shop {

template <int N>
class info final : public core::Button {
public:
    info() : Button("sprinfo", "sprinfo1", Acts::AfterOwnPress) {}

private:
    void act() override { g().info = N; }
};

using info1 = info<1>;
using info2 = info<2>;
using info3 = info<3>;
using info4 = info<4>;

}  // namespace shop
