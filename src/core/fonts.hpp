// The game's fonts: the face and size each of its font names is drawn in. Sizes are
// view pixels, chosen so the screens' texts fit the 600-wide view.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace core {

struct FontFace {
    std::string name;  // the game's font name, e.g. "font01"
    std::string file;  // the face's path
    int size = 24;     // view pixels
};

// The font table with the faces looked up in these folders, in order; a face found in
// none of them becomes DejaVu Sans (bold for a bold face).
std::vector<FontFace> gameFonts(const std::vector<std::filesystem::path>& folders);
// The same with the system's font folders.
std::vector<FontFace> gameFonts();
// The font table with every face in this folder, as a build that ships them puts them
// there: nothing is looked up (the folder may be filled after).
std::vector<FontFace> shippedFonts(const std::filesystem::path& folder);

}  // namespace core
