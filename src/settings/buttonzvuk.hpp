// The music switch (buttonzvuk1) and the sound-effects switch (buttonzvuk2): a release
// over either, wherever the press began, flips its flag, then the button rests for 5
// frames. The music switch also stops or starts the music at once.
#pragma once
#include "core/game_entity.hpp"

namespace settings {

template <int N>
class buttonzvuk final : public core::GameEntity {
public:
    static constexpr int kRest = 5;

    void create() override;
    void frame() override;
    void timer(int index) override;
    void press() override;
    void release() override;
    void fields(rt::FieldVisitor& v) override { v.field("smena", smena); }

    double smena = 0;

private:
    double& flag() const;
    void showFlag();
};

using buttonzvuk1 = buttonzvuk<1>;
using buttonzvuk2 = buttonzvuk<2>;

extern template class buttonzvuk<1>;
extern template class buttonzvuk<2>;

}  // namespace settings
