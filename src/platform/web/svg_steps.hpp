// A picture made from its SVG a few shapes at a time, with SDL2_image's own parser and
// rasterizer: the browser version has one thread, and a large picture made at once
// would hold a frame for a second. Each step draws whole shapes onto the picture, as
// the loader draws them all in one go, and the picture comes out as the loader's would.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace rt::web {

class SteppedSvg {
public:
    // Parses an SVG to be made to fit a width x height box as IMG_LoadSizedSVG_RW makes
    // it (the same size, the same pixels); null if it cannot be read.
    static std::unique_ptr<SteppedSvg> parse(std::string text, int width, int height);
    ~SteppedSvg();
    SteppedSvg(const SteppedSvg&) = delete;
    SteppedSvg& operator=(const SteppedSvg&) = delete;

    // The picture's size in pixels.
    int width() const;
    int height() const;
    // Works on the picture in pixels (R, G, B, A bytes, rows stride bytes apart, the same
    // at every call) until the time is up, a step at least; true once it is made.
    bool step(std::uint8_t* pixels, int stride, std::chrono::steady_clock::time_point until);

private:
    struct Impl;
    explicit SteppedSvg(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace rt::web
