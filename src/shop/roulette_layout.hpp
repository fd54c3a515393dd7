// Where the roulette screen puts its pieces: the wheel in the middle of the view with
// the spin button on its hub, the balance at the top, the try button and the prize line
// below the wheel, the exit at the bottom.
#pragma once

namespace shop {

inline constexpr double kWheelX = 300, kWheelY = 600;
inline constexpr double kRouletteBalanceX = 300, kRouletteBalanceY = 95;
inline constexpr double kRouletteSignX = 238;
inline constexpr double kTryX = 300, kTryY = 960;
inline constexpr double kPrizeLineY = 930;
inline constexpr double kRouletteExitX = 300, kRouletteExitY = 1110;

}  // namespace shop
