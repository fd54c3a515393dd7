// Where the settings screen puts its rows: music, sound and colour one above the other,
// each label on the left level with its button on the right.
#pragma once

namespace settings {

inline constexpr double kLabelX = 185;
inline constexpr double kButtonX = 440;
inline constexpr double kMusicY = 260;
inline constexpr double kSoundY = 420;
inline constexpr double kColourY = 590;
inline constexpr double kExitX = 300, kExitY = 1080;

}  // namespace settings
