// The shop's and the roulette's tables: what each row sells and for how much, the
// descriptions, where the rows lie, and the twelve prizes of the wheel.
#pragma once
#include "core/profile.hpp"

#include <array>
#include <string_view>

namespace shop {

// A row that sells a bonus: the count it adds to, its price and its three price looks.
struct ShopRow {
    double core::Profile::*count;
    double price;
    std::string_view normal, pressed, unaffordable;
};
// Rows 1..3 (0 unused); row 4 sells nothing yet.
extern const std::array<ShopRow, 4> kShopRows;
inline constexpr int kRows = 4;

// The description on show for `info` 0 (the general text) to 4.
extern const std::array<std::string_view, 5> kDescriptions;

// Where the shop's pieces lie on the view.
inline constexpr double kRowY[kRows + 1] = {0, 470, 620, 770, 920};
inline constexpr double kIconX = 85, kInfoX = 195, kPriceX = 350, kCountX = 520;
inline constexpr double kBalanceX = 300, kBalanceY = 95;
inline constexpr double kDescriptionX = 300, kDescriptionY = 270;
inline constexpr double kExitX = 300, kExitY = 1100;

// A prize of the wheel: an amount added to one global.
struct Prize {
    double core::Profile::*what;
    double amount;
};
// Indexed by the wheel's result k, 1..12 (0 unused).
extern const std::array<Prize, 13> kPrizes;

}  // namespace shop
