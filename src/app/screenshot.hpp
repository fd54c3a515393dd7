// Screenshots for the runner: the fonts are opened on the first shot only.
#pragma once
#include "platform/draw/canvas.hpp"
#include "platform/looks.hpp"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace rt::sdl {
class TtfFonts;
class Screenshotter;
}

namespace app {

class Screenshots {
public:
    Screenshots(std::filesystem::path assets, const rt::LookTable& looks);
    ~Screenshots();
    bool save(const std::vector<rt::DrawCall>& calls, double viewX, double viewY, const std::filesystem::path& png,
              std::string* error);

private:
    std::filesystem::path assets_;
    const rt::LookTable& looks_;
    std::unique_ptr<rt::sdl::TtfFonts> fonts_;
    std::unique_ptr<rt::sdl::Screenshotter> shooter_;
};

}  // namespace app
