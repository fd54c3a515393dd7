// The price buttons of the shop: cena1..cena3 each buy one piece of their row's bonus
// on any release over them while the balance covers the price; cena4 is the price tag
// of the row that sells nothing yet.
#pragma once
#include "core/game_entity.hpp"

namespace shop {

template <int N>
class cena final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
    void press() override;
    void release() override;
    void leave() override;
    void fields(rt::FieldVisitor& v) override { v.field("nazatie", nazatie); }

    double nazatie = 0;

private:
    void showPrice();
};

using cena1 = cena<1>;
using cena2 = cena<2>;
using cena3 = cena<3>;

extern template class cena<1>;
extern template class cena<2>;
extern template class cena<3>;

class cena4 final : public core::GameEntity {
public:
    void create() override { setLook("sprcena4"); }
};

}  // namespace shop
