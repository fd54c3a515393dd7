// The in-game dialogs: typing by characters, what a paste leaves, the queue of dialogs
// and message boxes, the buttons under the pointer, and the replies they give.
#include "platform/dialogs/overlay.hpp"

#include <gtest/gtest.h>

namespace {

std::vector<rt::DialogReply> take(rt::OverlayDialogs& d)
{
    std::vector<rt::DialogReply> out;
    d.poll(out);
    return out;
}

TEST(DialogOverlay, TypingTakesCyrillicAndBackspaceRemovesWholeCharacters)
{
    rt::OverlayDialogs d;
    const rt::Handle h = d.askText("Ник?", "");
    d.type("Ян");
    d.type("ёж🚀");
    EXPECT_EQ(d.front()->text, "Янёж🚀");
    d.key(rt::TextKey::Backspace);
    EXPECT_EQ(d.front()->text, "Янёж");
    d.key(rt::TextKey::Backspace);
    d.key(rt::TextKey::Backspace);
    EXPECT_EQ(d.front()->text, "Ян");
    d.key(rt::TextKey::Enter);
    auto replies = take(d);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].handle, h);
    EXPECT_TRUE(replies[0].ok);
    EXPECT_EQ(replies[0].text, "Ян");
    EXPECT_FALSE(d.holdsScreen());
}

TEST(DialogOverlay, PastedTextLosesControlsAndBrokenBytes)
{
    rt::OverlayDialogs d;
    d.askText("?", "");
    d.type(
        "a\tb\nc\x01\x7f"
        "d");
    d.type("\xD0");  // half of a Cyrillic letter: refused whole
    d.type(
        "\xC2\x85"
        "e");  // a C1 control
    EXPECT_EQ(d.front()->text, "a b cde");
    d.type(std::string(300, 'x'));
    EXPECT_EQ(rt::utf8Length(d.front()->text), rt::OverlayDialogs::kMaxChars);
}

TEST(DialogOverlay, EscapeCancelsAndMessagesWaitTheirTurn)
{
    rt::OverlayDialogs d;
    std::vector<rt::Handle> opened;
    d.onOpen = [&](const rt::OverlayDialogs::Shown& s) { opened.push_back(s.handle); };
    const rt::Handle ask = d.askText("?", "было");
    const rt::Handle msg = d.message("Вход отменен");
    EXPECT_EQ(opened, (std::vector<rt::Handle>{ask, msg}));
    EXPECT_EQ(d.front()->text, "было");
    d.type("!");
    d.key(rt::TextKey::Escape);
    ASSERT_TRUE(d.front());
    EXPECT_EQ(d.front()->handle, msg);
    EXPECT_FALSE(d.front()->asksText);
    // Typing into a message box does nothing; any answer closes it.
    d.type("zzz");
    EXPECT_TRUE(d.answer(false, "ignored"));
    EXPECT_FALSE(d.answer(true, "none open"));
    auto replies = take(d);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].handle, ask);
    EXPECT_FALSE(replies[0].ok);
    EXPECT_EQ(replies[0].text, "");
    EXPECT_EQ(replies[1].handle, msg);
    EXPECT_TRUE(replies[1].ok);
}

TEST(DialogOverlay, ButtonsActOnAReleaseOfAPressThatBeganOnThem)
{
    rt::OverlayDialogs d;
    d.askText("?", "Ann");
    // The finger that opened the dialog is still down: its release is no answer.
    d.pointer({true, 190, 700});
    d.pointer({false, 190, 700});
    EXPECT_TRUE(take(d).empty());
    // A press beside the buttons that slides onto OK does nothing either.
    d.pointer({true, 300, 900});
    d.pointer({true, 190, 700});
    d.pointer({false, 190, 700});
    EXPECT_TRUE(take(d).empty());
    // Cancel, pressed and released on it.
    d.pointer({true, 410, 700});
    d.pointer({false, 410, 700});
    auto replies = take(d);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_FALSE(replies[0].ok);

    d.askText("?", "Ann");
    d.pointer({false, 0, 0});
    d.pointer({true, 190, 700});
    d.pointer({false, 190, 700});
    replies = take(d);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0].ok);
    EXPECT_EQ(replies[0].text, "Ann");
}

TEST(DialogOverlay, DrawsOverTheViewWhereverItStands)
{
    rt::OverlayDialogs d;
    d.askText("Введите ник", "");
    rt::Canvas c;
    c.setFont("font01");
    d.drawOver(c, 1000, -5000);
    bool prompt = false;
    for (const auto& call : c.calls()) {
        if (const auto* t = std::get_if<rt::TextCall>(&call); t && t->text == "Введите ник") {
            prompt = true;
            EXPECT_EQ(t->x, 1000);
            EXPECT_LT(t->y, -5000);
        }
    }
    EXPECT_TRUE(prompt);
    // The canvas's drawing state is the game's again afterwards.
    EXPECT_EQ(c.font(), "font01");
}

TEST(Utf8, PrefixesCutBetweenCharacters)
{
    EXPECT_EQ(rt::utf8Prefix("Пётр", 2), "Пё");
    EXPECT_EQ(rt::utf8Prefix("ab", 5), "ab");
    EXPECT_EQ(rt::utf8Length("Пётр🚀"), 5u);
    EXPECT_TRUE(rt::validUtf8("Пётр🚀"));
    EXPECT_FALSE(rt::validUtf8("\xC0\xAF"));      // an overlong '/'
    EXPECT_FALSE(rt::validUtf8("\xED\xA0\x80"));  // a surrogate
}

}  // namespace
