// Dialogs drawn by the game itself over the current screen: a veil, a panel with the
// prompt, a text field and two buttons (a message box: its text and one button). One
// dialog is in front at a time; the others wait their turn in the order they were
// opened. The window feeds it typed text and keys; the headless runner answers it.
#pragma once
#include "platform/dialogs/dialogs.hpp"
#include "platform/draw/text_layout.hpp"
#include "platform/text/utf8.hpp"

#include <deque>
#include <functional>
#include <string>

namespace rt {

// The looks, fonts and labels the dialogs are drawn with; the game's art.
struct OverlayStyle {
    std::string panel = "dialogokno";  // behind the prompt, centred on the view
    std::string field = "dialogpole";  // behind the typed text
    std::string ok = "dialogok", okPressed = "dialogok1";
    std::string cancel = "dialogotmena", cancelPressed = "dialogotmena1";
    std::string okLabel = "OK", cancelLabel = "Cancel";
    std::string promptFont = "font3", fieldFont = "font3", labelFont = "font3";
};

enum class TextKey { Backspace, Enter, Escape };

class OverlayDialogs final : public Dialogs {
public:
    // metrics: for keeping the typed text inside its field; null measures by characters.
    explicit OverlayDialogs(OverlayStyle style = {}, const FontMetrics* metrics = nullptr);

    Handle askText(std::string_view prompt, std::string_view defaultText) override;
    Handle message(std::string_view text) override;
    void poll(std::vector<DialogReply>& out) override;
    bool holdsScreen() const override { return !open_.empty(); }
    void pointer(const PointerInput& input) override;
    void drawOver(Canvas& canvas, double viewX, double viewY) const override;

    // What is in front, for the window's keyboard and the runner.
    struct Shown {
        Handle handle = 0;
        bool asksText = false;
        std::string prompt;  // the prompt, or the message
        std::string text;    // the text typed so far (the default at first)
    };
    const Shown* front() const { return open_.empty() ? nullptr : &open_.front(); }
    // Called as each dialog or message is opened (the runner prints it).
    std::function<void(const Shown&)> onOpen;

    // Typing into the dialog in front: UTF-8 text (typed or pasted; control characters
    // are dropped), Backspace (one character, not one byte), Enter and Escape.
    void type(std::string_view utf8);
    void key(TextKey k);
    // Answers the dialog in front: a text dialog with ok and the text, or a cancel; a
    // message box closes whatever the answer. False when none is open.
    bool answer(bool ok, std::string_view text);

    // The characters a field takes; longer input is not taken.
    static constexpr std::size_t kMaxChars = 200;

private:
    enum class Part { None, Ok, Cancel };
    Part hit(double x, double y) const;
    static void append(std::string& text, std::string_view utf8);
    void close(bool ok);

    OverlayStyle style_;
    const FontMetrics* metrics_;
    std::deque<Shown> open_;
    std::vector<DialogReply> replies_;
    Handle last_ = 0;
    bool wasDown_ = true;  // a finger down as a dialog opens is not a press on it
    Part pressed_ = Part::None;
    long frames_ = 0;
};

// The number of characters (code points) in a text; validUtf8 tells whether it is UTF-8.
std::size_t utf8Length(std::string_view text);
// The first n characters of a valid UTF-8 text.
std::string utf8Prefix(std::string_view text, std::size_t n);

}  // namespace rt
