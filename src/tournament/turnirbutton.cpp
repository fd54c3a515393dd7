#include "tournament/turnirbutton.hpp"

#include "core/saves.hpp"
#include "platform/dialogs/overlay.hpp"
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
constexpr const char* kBadEmail = "Email не может содержать знак | и служебные символы, вход отменен";

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// '|' and the C0, DEL and C1 controls; the text is valid UTF-8.
bool forbidden(std::string_view s)
{
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '|' || c < 0x20 || c == 0x7F) return true;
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
    if (!rt::validUtf8(t) || forbidden(t)) {
        a.forbidden = true;
        return a;
    }
    a.text = std::string(trim(rt::utf8Prefix(t, maxChars)));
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
    const Answer a = readAnswer(reply.text, kNicknameChars);
    if (a.empty || a.forbidden) {
        say(a.empty ? kNoNickname : kBadNickname);
        p.registr = 1;
        return;
    }
    p.nameplayer = a.text;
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
    p.registr = 0;
    core::emailSave(p, store());
    goTo(kTournamentMenu);
}

}  // namespace tournament
