/*
 * Keeps a queue of text dialogs and message boxes, takes input for the one in front and draws it
 * over the game. Typed text, keys and the pointer change only open_.front(); Enter, Escape, a
 * button or answer() leads to close(), which turns the dialog into a reply and brings the next one
 * forward. Replies wait in replies_ until poll() hands them over. Text is kept as valid UTF-8 and
 * is cut only between characters, which the byte loops here depend on.
 */
#include "platform/dialogs/overlay.hpp"

#include "platform/runtime/runtime.hpp"

#include <cmath>

namespace rt {

namespace {

// The dialog's parts in view coordinates (0..600 x 0..1200).
constexpr double kCentreX = kViewWidth / 2;
constexpr double kPanelY = 560;
constexpr double kPromptY = 440, kMessageY = 540;
constexpr double kTextWidth = 460, kLineSpacing = 34;
constexpr double kFieldY = 590, kFieldLeft = 80, kFieldWidth = 440;
constexpr double kButtonsY = 700, kOkX = 190, kCancelX = 410;
// OK covers x 100 to 280 and Cancel 320 to 500, both at y 660 to 740; a message box's single
// button covers x 210 to 390.
constexpr double kButtonHalfW = 90, kButtonHalfH = 40;
// Characters of the field shown when there is nothing to measure them with.
constexpr std::size_t kFieldChars = 26;
// The caret blinks at this many frames on, as many off.
constexpr long kBlink = 30;

// Bytes 0x80 to 0xBF continue a character begun earlier; any other byte of valid UTF-8 starts one.
bool continuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

}  // namespace

std::size_t utf8Length(std::string_view s)
{
    std::size_t n = 0;
    for (const char c : s)
        if (!continuation(static_cast<unsigned char>(c))) ++n;
    return n;
}

// Cuts at the byte where character n starts, counting from 0. For a two-byte letter followed by
// "a", n = 1 stops at byte 2 and keeps the whole letter. A text of n characters or fewer comes
// back entire.
std::string utf8Prefix(std::string_view s, std::size_t n)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (continuation(static_cast<unsigned char>(s[i]))) continue;
        if (chars == n) return std::string(s.substr(0, i));
        ++chars;
    }
    return std::string(s);
}

OverlayDialogs::OverlayDialogs(OverlayStyle style, const FontMetrics* metrics)
    : style_(std::move(style)), metrics_(metrics)
{
}

Handle OverlayDialogs::askText(std::string_view prompt, std::string_view defaultText)
{
    // Only a dialog that comes to the front at once resets the pointer state; one that queues
    // behind another must not disturb a press in progress there.
    if (open_.empty()) wasDown_ = true;
    open_.push_back({++last_, true, std::string(prompt), {}});
    // The default goes through the same filter as typing.
    if (validUtf8(defaultText)) append(open_.back().text, defaultText);
    if (onOpen) onOpen(open_.back());
    return last_;
}

Handle OverlayDialogs::message(std::string_view text)
{
    if (open_.empty()) wasDown_ = true;
    open_.push_back({++last_, false, std::string(text), {}});
    if (onOpen) onOpen(open_.back());
    return last_;
}

void OverlayDialogs::poll(std::vector<DialogReply>& out)
{
    for (auto& r : replies_) out.push_back(std::move(r));
    replies_.clear();
}

void OverlayDialogs::type(std::string_view utf8)
{
    // Input that is not valid UTF-8 is refused whole, because append() finds characters by their
    // first bytes.
    if (open_.empty() || !open_.front().asksText || !validUtf8(utf8)) return;
    append(open_.front().text, utf8);
}

// Takes one character of n bytes at a time until the text holds kMaxChars, so a field with 199
// characters accepts one more. Dropped controls do not count towards the limit. The two-byte test
// covers the controls U+0080 to U+009F: C2 85 is dropped, while C2 A0, a no-break space, is kept.
void OverlayDialogs::append(std::string& text, std::string_view utf8)
{
    std::size_t chars = utf8Length(text);
    std::size_t i = 0;
    while (i < utf8.size() && chars < kMaxChars) {
        std::size_t n = 1;
        while (i + n < utf8.size() && continuation(static_cast<unsigned char>(utf8[i + n]))) ++n;
        const auto c = static_cast<unsigned char>(utf8[i]);
        // Line breaks and tabs of a pasted text become spaces; other controls go.
        if (c == '\n' || c == '\r' || c == '\t') {
            text += ' ';
            ++chars;
        } else if (c >= 0x20 && c != 0x7F && !(n == 2 && c == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) < 0xA0)) {
            text.append(utf8.substr(i, n));
            ++chars;
        }
        i += n;
    }
}

void OverlayDialogs::key(TextKey k)
{
    if (open_.empty()) return;
    Shown& d = open_.front();
    switch (k) {
        case TextKey::Backspace:
            if (!d.asksText || d.text.empty()) return;
            while (!d.text.empty() && continuation(static_cast<unsigned char>(d.text.back()))) d.text.pop_back();
            // The continuation bytes are gone by now, so this removes the character's first byte.
            if (!d.text.empty()) d.text.pop_back();
            return;
        case TextKey::Enter:
            close(true);
            return;
        case TextKey::Escape:
            close(false);
            return;
    }
}

bool OverlayDialogs::answer(bool ok, std::string_view text)
{
    if (open_.empty()) return false;
    if (open_.front().asksText) open_.front().text = std::string(text);
    close(ok);
    return true;
}

void OverlayDialogs::close(bool ok)
{
    if (open_.empty()) return;
    // d refers into the queue, so the reply has to be built before pop_front() destroys the
    // dialog.
    Shown& d = open_.front();
    if (d.asksText)
        replies_.push_back({d.handle, ok, ok ? d.text : std::string()});
    else
        replies_.push_back({d.handle, true, {}});
    open_.pop_front();
    pressed_ = Part::None;
    // The next dialog takes no press until the finger has lifted.
    wasDown_ = true;
}

// Takes view coordinates, without the room offset that drawOver() adds; the edges count as part of
// a button.
OverlayDialogs::Part OverlayDialogs::hit(double x, double y) const
{
    if (open_.empty() || std::abs(y - kButtonsY) > kButtonHalfH) return Part::None;
    if (!open_.front().asksText) return std::abs(x - kCentreX) <= kButtonHalfW ? Part::Ok : Part::None;
    if (std::abs(x - kOkX) <= kButtonHalfW) return Part::Ok;
    if (std::abs(x - kCancelX) <= kButtonHalfW) return Part::Cancel;
    return Part::None;
}

void OverlayDialogs::pointer(const PointerInput& input)
{
    // Counted even with no dialog open; drawOver() derives the caret's blinking from it.
    ++frames_;
    if (open_.empty()) return;
    const bool pressedNow = input.down && !wasDown_;
    const bool releasedNow = !input.down && wasDown_;
    wasDown_ = input.down;
    if (pressedNow) pressed_ = hit(input.x, input.y);
    if (releasedNow) {
        // The press is forgotten wherever the finger lifts. Pressed on OK at (190, 700) and lifted
        // at (410, 700), hit() gives Cancel, which differs from the remembered part, so the dialog
        // stays open.
        const Part p = pressed_;
        pressed_ = Part::None;
        // A button acts on a release over it of a press that began on it.
        if (p != Part::None && hit(input.x, input.y) == p) close(p == Part::Ok);
    }
}

void OverlayDialogs::drawOver(Canvas& c, double viewX, double viewY) const
{
    if (open_.empty()) return;
    const Shown& d = open_.front();
    // The room position of the view's top left corner, which turns the view coordinates above into
    // the room coordinates the canvas takes.
    const double ox = viewX - kViewWidth / 2, oy = viewY - kViewHeight / 2;
    const Colour colour = c.colour();
    const double alpha = c.alpha();
    // A copy, since font() returns a reference to the canvas's own string, which setFont() below
    // overwrites. The drawing state outlives the frame, so it is put back at the end.
    const std::string font = c.font();
    const HAlign halign = c.halign();
    const VAlign valign = c.valign();

    c.setColour(kBlack);
    c.setAlpha(0.55);
    c.rect(ox, oy, ox + kViewWidth, oy + kViewHeight);
    c.setAlpha(1);
    c.sprite(style_.panel, 0, ox + kCentreX, oy + kPanelY);
    c.setColour(kWhite);
    c.setFont(style_.promptFont);
    c.setHAlign(HAlign::Center);
    c.setVAlign(VAlign::Middle);
    c.textExt(ox + kCentreX, oy + (d.asksText ? kPromptY : kMessageY), d.prompt, kLineSpacing, kTextWidth);

    if (d.asksText) {
        c.sprite(style_.field, 0, ox + kCentreX, oy + kFieldY);
        // The end of a long text stays in view, where the caret is.
        std::string shown = d.text;
        // The caret's width is measured even in frames that hide it, so the text does not shift as
        // it blinks.
        const auto fits = [&](const std::string& s) {
            return metrics_ ? metrics_->width(style_.fieldFont, s + "|") <= kFieldWidth : utf8Length(s) <= kFieldChars;
        };
        // Drops whole characters from the front of the copy; d.text keeps them for the reply. The
        // empty check ends the loop even if the caret alone does not fit.
        while (!shown.empty() && !fits(shown)) {
            std::size_t n = 1;
            while (n < shown.size() && continuation(static_cast<unsigned char>(shown[n]))) ++n;
            shown.erase(0, n);
        }
        // Shown for counts 0 to 29, hidden for 30 to 59, and so on.
        if ((frames_ / kBlink) % 2 == 0) shown += "|";
        c.setFont(style_.fieldFont);
        c.setHAlign(HAlign::Left);
        c.text(ox + kFieldLeft, oy + kFieldY, shown);
        // pressed_ changes only on a press, a release or a close, so the button keeps its pressed
        // look while the finger slides off it.
        c.sprite(pressed_ == Part::Ok ? style_.okPressed : style_.ok, 0, ox + kOkX, oy + kButtonsY);
        c.sprite(pressed_ == Part::Cancel ? style_.cancelPressed : style_.cancel, 0, ox + kCancelX, oy + kButtonsY);
        c.setFont(style_.labelFont);
        c.setHAlign(HAlign::Center);
        c.text(ox + kOkX, oy + kButtonsY, style_.okLabel);
        c.text(ox + kCancelX, oy + kButtonsY, style_.cancelLabel);
    } else {
        c.sprite(pressed_ == Part::Ok ? style_.okPressed : style_.ok, 0, ox + kCentreX, oy + kButtonsY);
        c.setFont(style_.labelFont);
        c.text(ox + kCentreX, oy + kButtonsY, style_.okLabel);
    }

    c.setColour(colour);
    c.setAlpha(alpha);
    c.setFont(font);
    c.setHAlign(halign);
    c.setVAlign(valign);
}

}  // namespace rt
