// The tournament button, on the galaxy menu and the tournament menu: once the tutorial
// is done, a registered player's press goes to the tournament menu, and a new player
// registers first through two text dialogs, a nickname and an e-mail address.
#pragma once
#include "core/game_entity.hpp"

namespace tournament {

class turnirbutton final : public core::GameEntity {
public:
    void create() override;
    void press() override;
    void release() override;
    void leave() override;
    void dialogReply(const rt::DialogReply& reply) override;
    void httpReply(const rt::HttpReply& reply) override;
    // While the server is asked about the nickname, a line says so over the screen.
    void draw(rt::Canvas& canvas) override;

private:
    void nicknameAnswered(const rt::DialogReply& reply);
    void emailAnswered(const rt::DialogReply& reply);
    void say(const char* text) const;

    void registered();

    rt::Handle nickDialog_ = 0;
    rt::Handle emailDialog_ = 0;
    rt::Handle claim_ = 0;  // the server is asked whether the nickname is free
};

// What an answer to a registration dialog is worth: its text trimmed, and whether it
// may be kept (no '|', which separates the leaderboard's fields, and no control
// characters, which the server refuses for good). A nickname must also show what it
// is: no format, unassigned or private characters (an invisible space, a mark that
// turns the line around), and at least one letter or digit.
struct Answer {
    std::string text;
    bool empty = false;
    bool forbidden = false;
    bool noLetters = false;
};
Answer readAnswer(std::string_view text, std::size_t maxChars);
Answer readNickname(std::string_view text, std::size_t maxChars);

}  // namespace tournament
