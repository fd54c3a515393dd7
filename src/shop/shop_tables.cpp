/*
 * Holds the constant data of the shop and the wheel. Rows and prizes name their target as a
 * pointer to a Profile member, so the same code can pay into whichever counter an entry selects.
 */
#include "shop/shop_tables.hpp"

namespace shop {

using core::Profile;

// kRows is 4 but the last index here is 3, so row 4 must not be looked up in this array.
const std::array<ShopRow, 4> kShopRows = {{
    {nullptr, 0, "", "", ""},
    {&Profile::bonus1, 600, "sprcena1", "sprcena1_2", "sprcena1_3"},
    {&Profile::bonus2, 500, "sprcena2", "sprcena2_2", "sprcena2_3"},
    {&Profile::bonus3, 300, "sprcena3", "sprcena3_2", "sprcena3_3"},
}};

// The third ends with a space, as the game has always written it.
const std::array<std::string_view, 5> kDescriptions = {
    "здесь можно приобрести бонусы, которые помогут вам в прохождении игры",
    "щит защитит вас от столкновения с любыми объектами. Действие щита длится 5 секунд, следите за таймером",
    "взрыв уничтожит все препятствия на вашем пути. Бонус действует 5 секунд",
    "этот бонус замедлит скорость полета всех объектов, кроме астронавта. Бонус действует 12 секунд ",
    "этот бонус будет доступен позже",
};

// The order decides what a sector pays: k = 3 adds 3000 to kolvokriptonit, k = 8 adds 2 to bonus1.
const std::array<Prize, 13> kPrizes = {{
    {nullptr, 0},
    {&Profile::kolvokriptonit, 300},
    {&Profile::bonus1, 1},
    {&Profile::kolvokriptonit, 3000},
    {&Profile::bonus3, 2},
    {&Profile::kolvokriptonit, 500},
    {&Profile::bonus2, 1},
    {&Profile::kolvokriptonit, 1000},
    {&Profile::bonus1, 2},
    {&Profile::kolvokriptonit, 100},
    {&Profile::bonus3, 1},
    {&Profile::kolvokriptonit, 2000},
    {&Profile::bonus2, 2},
}};

}  // namespace shop
