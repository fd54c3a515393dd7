/*
 * Carries a player from a press to the tournament menu, with registration in between while registr
 * is 1. The path runs through callbacks: press opens the nickname dialog, its reply opens the
 * e-mail dialog, and that reply starts a claim whose HTTP answer ends in registered(). The three
 * handles hold the place on this path, zero meaning that nothing is awaited there. Without an
 * outbox, or when claim() returns 0, registration completes at once. Typed text passes through
 * readAnswer or readNickname before it reaches the profile.
 */
#include "tournament/turnirbutton.hpp"

#include "core/outlined_text.hpp"
#include "core/saves.hpp"
#include "platform/dialogs/overlay.hpp"
#include "platform/text/unicode.hpp"
#include "tournament/outbox.hpp"
#include "tournament/tournament_screens.hpp"

namespace tournament {

namespace {

constexpr std::size_t kNicknameChars = 30;
constexpr std::size_t kEmailChars = 100;

constexpr const char* kAskNickname = "Введите ник. Будьте внимательны при вводе, в дальнейшем изменить ник нельзя!";
constexpr const char* kAskEmail = "Введите свой Email";
constexpr const char* kCancelled = "Вход в турнир отменен";
constexpr const char* kNoNickname = "Вы не ввели имя, вход отменен";
constexpr const char* kNoEmail = "Вы не ввели Email, вход отменен";
constexpr const char* kBadNickname = "Ник не может содержать знак | и служебные символы, вход отменен";
constexpr const char* kNoLetters = "В нике должна быть хотя бы одна буква или цифра, вход отменен";
constexpr const char* kBadEmail = "Email не может содержать знак | и служебные символы, вход отменен";

bool isSpace(char c)
{
    // Plain comparisons do not depend on the locale and cope with the negative char values that
    // UTF-8 bytes may have.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    // The result is a view into the caller's text, so it must not outlive it.
    return s;
}

// '|' and the C0, DEL and C1 controls; the text is valid UTF-8.
bool forbidden(std::string_view s)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Where char is signed, the bytes of Cyrillic letters are negative and would pass for
        // controls below 0x20 without this cast.
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '|' || c < 0x20 || c == 0x7F) return true;
        // C1 controls, U+0080 to U+009F, are encoded as C2 80 to C2 9F; C2 A0, the no-break space,
        // is the first pair let through.
        if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) < 0xA0) return true;
    }
    return false;
}

}  // namespace

Answer readAnswer(std::string_view text, std::size_t maxChars)
{
    Answer a;
    const std::string_view t = trim(text);
    if (t.empty()) {
        a.empty = true;
        return a;
    }
    // Checked before the cut, so a '|' beyond maxChars still refuses the answer. Line breaks at
    // the ends are already trimmed away; one inside counts as a control.
    if (!rt::validUtf8(t) || forbidden(t)) {
        a.forbidden = true;
        return a;
    }
    // The cut can leave a space at the end, as when the 30th character of a nickname is one, hence
    // the second trim.
    a.text = std::string(trim(rt::utf8Prefix(t, maxChars)));
    return a;
}

Answer readNickname(std::string_view text, std::size_t maxChars)
{
    Answer a = readAnswer(text, maxChars);
    if (a.empty || a.forbidden) return a;
    // Judged on the shortened text, the part that would be kept. The text stays filled in even
    // when a flag is set, so callers must test the flags first.
    const rt::TextChars chars = rt::classifyText(a.text);
    if (chars.hidden) {
        a.forbidden = true;
    } else if (!chars.letterOrDigit) {
        a.noLetters = true;
    }
    return a;
}

void turnirbutton::create()
{
    setLook("turnirbuttonspr1");
}

void turnirbutton::press()
{
    setLook("turnirbuttonspr2");
    if (g().obuchenie != 1) return;
    // The server is still being asked about the nickname just given.
    if (claim_ != 0) return;
    if (g().registr == 1) {
        if (rt::Dialogs* d = dialogs()) nickDialog_ = d->askText(kAskNickname, "");
    } else {
        goTo(kTournamentMenu);
    }
}

void turnirbutton::release()
{
    setLook("turnirbuttonspr1");
}

void turnirbutton::leave()
{
    setLook("turnirbuttonspr1");
}

void turnirbutton::say(const char* text) const
{
    if (rt::Dialogs* d = dialogs()) d->message(text);
}

void turnirbutton::dialogReply(const rt::DialogReply& reply)
{
    // Idle handles are zero too, so a zero reply would otherwise match a dialog that was never
    // opened.
    if (reply.handle == 0) return;
    if (reply.handle == nickDialog_) {
        nickDialog_ = 0;
        nicknameAnswered(reply);
    } else if (reply.handle == emailDialog_) {
        emailDialog_ = 0;
        emailAnswered(reply);
    }
}

void turnirbutton::nicknameAnswered(const rt::DialogReply& reply)
{
    core::Profile& p = g();
    if (!reply.ok) {
        say(kCancelled);
        p.registr = 1;
        return;
    }
    const Answer a = readNickname(reply.text, kNicknameChars);
    if (a.empty || a.forbidden || a.noLetters) {
        say(a.empty ? kNoNickname : a.forbidden ? kBadNickname : kNoLetters);
        p.registr = 1;
        return;
    }
    p.nameplayer = a.text;
    // The nickname is saved before the e-mail is known, but registr stays 1: if the e-mail dialog
    // is cancelled, the next press asks for the nickname again.
    core::nicknameSave(p, store());
    if (rt::Dialogs* d = dialogs()) emailDialog_ = d->askText(kAskEmail, "");
}

void turnirbutton::emailAnswered(const rt::DialogReply& reply)
{
    core::Profile& p = g();
    if (!reply.ok) {
        say(kCancelled);
        p.registr = 1;
        return;
    }
    const Answer a = readAnswer(reply.text, kEmailChars);
    if (a.empty || a.forbidden) {
        say(a.empty ? kNoEmail : kBadEmail);
        return;
    }
    p.emailplayer = a.text;
    // The server is asked first whether the nickname is free for this e-mail, so a
    // taken one is refused now rather than at the first score.
    if (Outbox* box = state().outbox) {
        claim_ = box->claim();
        if (claim_ != 0) return;
    }
    registered();
}

void turnirbutton::registered()
{
    core::Profile& p = g();
    p.registr = 0;
    core::emailSave(p, store());
    goTo(kTournamentMenu);
}

void turnirbutton::draw(rt::Canvas& c)
{
    drawSelf(c);
    if (claim_ == 0) return;
    c.setFont("font5");
    c.setHAlign(rt::HAlign::Center);
    c.setVAlign(rt::VAlign::Middle);
    core::draw_text_ol1(c, viewX(), viewY(), "Проверяем ник...", core::kWhite, core::kBlack);
}

void turnirbutton::httpReply(const rt::HttpReply& reply)
{
    if (claim_ == 0 || reply.handle != claim_) return;
    // Cleared on every outcome, which takes the waiting line off the screen and lets press() work
    // again after a refusal.
    claim_ = 0;
    // A refusal is the outbox's to tell; it has put the registration back to the
    // nickname. With no answer the registration stands, and the claim is asked again
    // before the first score.
    if (reply.status == 403 || reply.status == 400) return;
    registered();
}

}  // namespace tournament
