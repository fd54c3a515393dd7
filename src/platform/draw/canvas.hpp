// What a frame draws: a list of draw calls in room coordinates, made by the entities'
// draw handlers through the canvas and its drawing state (colour, alpha, font,
// alignment). The window and the screenshot painter turn the list into pixels; the
// headless runner prints it.
#pragma once
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace rt {

// 24-bit colour, red in the low byte, blue in the high byte.
using Colour = std::uint32_t;
constexpr Colour kWhite = 0xFFFFFF;
constexpr Colour kBlack = 0;

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

// A look's name as a draw call carries it. An entity drawing its own look hands over
// the look table's own name, which lasts as long as the table, so that a frame of
// thousands of sprites copies no names; any other name is kept by the call itself.
class LookName {
public:
    LookName() = default;
    LookName(std::string name) : own_(std::make_shared<const std::string>(std::move(name))), name_(own_.get()) {}
    LookName(std::string_view name) : LookName(std::string(name)) {}
    LookName(const char* name) : LookName(std::string(name)) {}
    LookName(const LookName&) = default;
    LookName& operator=(const LookName&) = default;
    // A moved-from name is empty, never pointing at the name it gave away.
    LookName(LookName&& o) noexcept : own_(std::move(o.own_)), name_(std::exchange(o.name_, nullptr)) {}
    LookName& operator=(LookName&& o) noexcept
    {
        own_ = std::move(o.own_);
        name_ = std::exchange(o.name_, nullptr);
        return *this;
    }
    // A name that outlives every draw call made with it.
    static LookName lasting(const std::string& name)
    {
        LookName n;
        n.name_ = &name;
        return n;
    }

    const std::string& str() const { return name_ ? *name_ : none(); }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }
    bool empty() const { return str().empty(); }
    friend bool operator==(const LookName& a, const LookName& b) { return a.str() == b.str(); }
    friend bool operator==(const LookName& a, std::string_view b) { return a.str() == b; }
    friend bool operator==(const LookName& a, const char* b) { return a.str() == b; }

private:
    static const std::string& none()
    {
        static const std::string empty;
        return empty;
    }
    // Shared, not copied, when a call is: the name never changes once made.
    std::shared_ptr<const std::string> own_;
    const std::string* name_ = nullptr;
};

struct SpriteCall {
    LookName look;
    double frame = 0;
    double x = 0, y = 0;
    double xscale = 1, yscale = 1, angle = 0;
    Colour tint = kWhite;
    double alpha = 1;
};

// A text as a draw call carries it: a copy of its own, or one shared with whoever made
// it (a counter that keeps its text until its value changes, the five draws of an
// outlined text), so that listing it again copies nothing.
class Text {
public:
    Text() = default;
    Text(std::string text) : own_(std::move(text)) {}
    Text(std::string_view text) : own_(text) {}
    Text(const char* text) : own_(text) {}
    // A text that is never changed once made, shared by every call that lists it; one
    // short enough to be held in place is copied instead, which costs less than sharing.
    static Text shared(std::string text)
    {
        Text t;
        if (text.size() <= kInPlace)
            t.own_ = std::move(text);
        else
            t.shared_ = std::make_shared<const std::string>(std::move(text));
        return t;
    }
    // Whether copying it copies no characters: shared, or held in place.
    bool cheap() const { return shared_ || own_.size() <= kInPlace; }

    const std::string& str() const { return shared_ ? *shared_ : own_; }
    operator const std::string&() const { return str(); }
    operator std::string_view() const { return str(); }
    bool empty() const { return str().empty(); }
    std::size_t size() const { return str().size(); }
    friend bool operator==(const Text& a, const Text& b) { return a.str() == b.str(); }
    friend bool operator==(const Text& a, const std::string& b) { return a.str() == b; }
    friend bool operator==(const Text& a, std::string_view b) { return a.str() == b; }
    friend bool operator==(const Text& a, const char* b) { return a.str() == b; }
    friend std::ostream& operator<<(std::ostream& out, const Text& t) { return out << t.str(); }

private:
    // What a string holds without a heap of its own (at least 15 bytes everywhere).
    static constexpr std::size_t kInPlace = 15;
    std::string own_;
    std::shared_ptr<const std::string> shared_;
};

struct TextCall {
    Text text;
    double x = 0, y = 0;
    std::string font;
    HAlign halign = HAlign::Left;
    VAlign valign = VAlign::Top;
    Colour colour = kWhite;
    double alpha = 1;
    double lineSpacing = -1;  // -1: the font's own line height
    double width = -1;        // -1: no wrapping
};

struct RectCall {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Colour colour = kBlack;
    double alpha = 1;
    bool outline = false;
};

// A background layer: a look repeated over the whole view, anchored at the room's (0, 0).
struct BackgroundCall {
    std::string look;
};

// From here on only what falls inside the rectangle shows (a list that scrolls inside
// its panel), until the next clip; `on` false shows the whole view again.
struct ClipCall {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool on = true;
};

using DrawCall = std::variant<BackgroundCall, SpriteCall, TextCall, RectCall, ClipCall>;

class Canvas {
public:
    void beginFrame() { calls_.clear(); }
    // The part of the room the frame shows; a sprite wholly outside it need not be
    // listed, as the window shows nothing beyond the view. Everything by default.
    void setView(double x1, double y1, double x2, double y2) { view_ = {x1, y1, x2, y2}; }
    // Whether anything within reach of a point can be seen.
    bool seen(double x, double y, double reach) const
    {
        return x + reach >= view_[0] && x - reach <= view_[2] && y + reach >= view_[1] && y - reach <= view_[3];
    }
    const std::vector<DrawCall>& calls() const { return calls_; }

    void background(std::string_view look) { calls_.emplace_back(BackgroundCall{std::string(look)}); }
    void sprite(SpriteCall call) { calls_.emplace_back(std::move(call)); }
    void sprite(LookName look, double frame, double x, double y, double xscale = 1, double yscale = 1, double angle = 0,
                Colour tint = kWhite, double alpha = 1)
    {
        calls_.emplace_back(SpriteCall{std::move(look), frame, x, y, xscale, yscale, angle, tint, alpha});
    }
    // Plain text in the current state.
    void text(double x, double y, const Text& text) { textExt(x, y, text, -1, -1); }
    void text(double x, double y, Text&& text) { textExt(x, y, std::move(text), -1, -1); }
    // Wrapped text: lines lineSpacing apart, broken before a word that would pass width.
    // A kept text is copied once, straight into the call that lists it.
    void textExt(double x, double y, const Text& text, double lineSpacing, double width);
    void textExt(double x, double y, Text&& text, double lineSpacing, double width);
    void rect(double x1, double y1, double x2, double y2, bool outline = false);
    void clip(double x1, double y1, double x2, double y2) { calls_.emplace_back(ClipCall{x1, y1, x2, y2, true}); }
    void unclip() { calls_.emplace_back(ClipCall{0, 0, 0, 0, false}); }
    // Another canvas's frame as it was drawn (a game shown inside this one).
    void append(const std::vector<DrawCall>& calls) { calls_.insert(calls_.end(), calls.begin(), calls.end()); }

    // The drawing state outlives a frame, as it does in the window.
    void setColour(Colour c) { colour_ = c; }
    Colour colour() const { return colour_; }
    void setAlpha(double a) { alpha_ = a; }
    double alpha() const { return alpha_; }
    void setFont(std::string_view f) { font_ = f; }
    const std::string& font() const { return font_; }
    void setHAlign(HAlign h) { halign_ = h; }
    HAlign halign() const { return halign_; }
    void setVAlign(VAlign v) { valign_ = v; }
    VAlign valign() const { return valign_; }

private:
    std::vector<DrawCall> calls_;
    static constexpr double kAll = std::numeric_limits<double>::infinity();
    std::array<double, 4> view_{-kAll, -kAll, kAll, kAll};
    Colour colour_ = kWhite;
    double alpha_ = 1;
    std::string font_ = "font0";
    HAlign halign_ = HAlign::Left;
    VAlign valign_ = VAlign::Top;
};

}  // namespace rt
