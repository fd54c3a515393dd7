// Registration through the tournament button's two dialogs, played on the headless
// runner: its answers, its messages, what reaches the save file, and the way straight
// in for a registered player.
#include "tournament/tournament_sim.hpp"

#include <algorithm>

#include "tournament/controller_turnira.hpp"
#include "tournament/scores.hpp"
#include "tournament/turnirbutton.hpp"
#include "support/score_server.hpp"

using nlohmann::json;

namespace {

// Both prompts are compared whole with what the runner reports, so the list of prompts shows how
// far registration got: the first alone when it stopped at the nickname, both in this order once a
// nickname was accepted.
constexpr const char* kAskNick = "Введите ник. Будьте внимательны при вводе, в дальнейшем изменить ник нельзя!";
constexpr const char* kAskEmail = "Введите свой Email";

// What one played run leaves behind. Prompts and messages keep the order in which the runner
// reported them, and `last` stays a null json when the run made no dump.
struct Registration {
    testsupport::Run run;
    std::filesystem::path dir;
    std::vector<std::string> prompts, messages;
    json last;  // the last dump
    std::string stars() const { return testsupport::readFile(dir / "stars"); }
};

// Presses the tournament button on the tournament menu, then plays the answers.
Registration registerWith(const std::string& answers, std::vector<std::string> sets = {"obuchenie=1"},
                          const std::vector<std::string>& server = {"--score-server", "http://127.0.0.1:1/"})
{
    Registration r;
    // A new directory for each call, so no run finds a nickname or a registration saved by an
    // earlier one. Two runs can affect each other only through a score server they share.
    r.dir = testsupport::freshDir();
    std::vector<std::string> args = {"--start", "roomturmenu", "--save-dir", r.dir.string()};
    args.insert(args.end(), server.begin(), server.end());
    for (const auto& s : sets) args.insert(args.end(), {"--set", s});
    // `answers` is pasted between two script lines, so it must end with a line break, or the "wait
    // 1" after it would run into its last command. That wait gives the last answer a frame to take
    // effect before the dump.
    r.run = testsupport::play(args, "wait 1\ntap 495 1085\n" + answers + "wait 1\ndump\n");
    // EXPECT and not ASSERT: GoogleTest's ASSERT macros return without a value, which a function
    // returning a Registration does not allow. A failed run therefore still goes through the lines
    // below.
    EXPECT_EQ(r.run.status, 0) << r.run.err;
    for (const auto& l : r.run.having("dialog")) r.prompts.push_back(l["dialog"]["prompt"]);
    for (const auto& l : r.run.having("message")) r.messages.push_back(l["message"]["text"]);
    // back() on an empty vector is undefined, so a run that ended before its dump must not reach
    // it.
    if (!r.run.dumps().empty()) r.last = r.run.dumps().back();
    return r;
}

// Takes a string and not a char because a Cyrillic letter is two bytes in UTF-8: repeat("Ж", 31)
// is 31 characters but 62 bytes.
std::string repeat(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(Registration, NicknameAnswersThatEndIt)
{
    // `answer` is a script command with its closing line break. In the line break case the doubled
    // backslash sends the runner a backslash and an n, as a real line break inside the quotes
    // would split the command in two.
    struct Case {
        const char* name;
        std::string answer;
        const char* message;
    } cases[] = {
        {"cancelled", "answer cancel\n", "Вход в турнир отменен"},
        {"the Back key", "key back\n", "Вход в турнир отменен"},
        {"empty", "answer ok \"\"\n", "Вы не ввели имя, вход отменен"},
        {"spaces only", "answer ok \"   \"\n", "Вы не ввели имя, вход отменен"},
        {"a bar", "answer ok \"Ann|1\"\n", "Ник не может содержать знак | и служебные символы, вход отменен"},
        {"a line break", "answer ok \"Ann\\nB\"\n", "Ник не может содержать знак | и служебные символы, вход отменен"},
        // What shows nothing or turns the line around cannot pass as a nickname.
        {"a right-to-left override", "answer ok \"Ann\u202E\"\n",
         "Ник не может содержать знак | и служебные символы, вход отменен"},
        {"a zero-width space", "answer ok \"An\u200Bn\"\n",
         "Ник не может содержать знак | и служебные символы, вход отменен"},
        {"a private character", "answer ok \"Ann\uE000\"\n",
         "Ник не может содержать знак | и служебные символы, вход отменен"},
        {"no letter or digit", "answer ok \"- - -\"\n", "В нике должна быть хотя бы одна буква или цифра, вход отменен"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = registerWith(c.answer);
        // A single prompt proves that the e-mail dialog never opened after the refused nickname.
        EXPECT_EQ(r.prompts, std::vector<std::string>{kAskNick});
        EXPECT_EQ(r.messages, std::vector<std::string>{c.message});
        // registr is 1 while the player is unregistered and 0 once registered, so the refusal must
        // leave it at 1 and the default name in place.
        EXPECT_EQ(r.last["globals"]["registr"], 1);
        EXPECT_EQ(r.last["globals"]["nameplayer"], "Player");
        // A refused nickname must not reach the disk: the run started in a fresh directory, so
        // even an empty save file would show a write.
        EXPECT_FALSE(std::filesystem::exists(r.dir / "stars"));
    }
}

// The nickname is stored as soon as it is accepted, before the e-mail is known. Giving up at the
// second dialog therefore leaves a named but still unregistered player, both in memory and in the
// save file.
TEST(Registration, EmailAnswersThatEndItKeepTheNickname)
{
    struct Case {
        const char* name;
        std::string answer;
        const char* message;
    } cases[] = {
        {"cancelled", "answer cancel\n", "Вход в турнир отменен"},
        {"empty", "answer ok \" \"\n", "Вы не ввели Email, вход отменен"},
        {"a bar", "answer ok \"a|b@c\"\n", "Email не может содержать знак | и служебные символы, вход отменен"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The spaces around the nickname check that the trimmed form is what gets stored. The wait
        // between the answers lets the e-mail dialog open, so that the second answer has something
        // to reply to.
        const auto r = registerWith("answer ok \"  Пётр  \"\nwait 1\n" + c.answer);
        EXPECT_EQ(r.prompts, (std::vector<std::string>{kAskNick, kAskEmail}));
        EXPECT_EQ(r.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(r.last["globals"]["registr"], 1);
        EXPECT_EQ(r.last["globals"]["nameplayer"], "Пётр");
        EXPECT_EQ(r.last["globals"]["emailplayer"], "");
        const std::string stars = r.stars();
        EXPECT_NE(stars.find("registr2=\"Пётр\""), std::string::npos) << stars;
        EXPECT_NE(stars.find("registr1=1"), std::string::npos) << stars;
        // The e-mail's key must be absent altogether, not written with an empty value.
        EXPECT_EQ(stars.find("registr3"), std::string::npos) << stars;
    }
}

TEST(Registration, LongAnswersAreCutByCharactersAndTheTournamentMenuFollows)
{
    // One letter over the limit of 30, so the last one must be dropped. A cut by bytes would keep
    // about half as many letters.
    const std::string nick = repeat("Ж", 31);
    // 95 letters and the 5 characters of "@a.ru" make exactly the limit of 100, or 195 bytes. The
    // "ы" added in the script is character 101 and must be the only thing cut.
    const std::string email = repeat("я", 95) + "@a.ru";  // 100 characters
    // The menu follows the server's answer on the nickname, here none at all.
    const auto r = registerWith("answer ok \"" + nick + "\"\nwait 1\nanswer ok \"" + email + "ы\"\nwait 1\nawait\n");
    EXPECT_TRUE(r.messages.empty());
    EXPECT_EQ(r.last["room"], "roomturmenu");
    // Getting no answer from the server does not hold registration back: the player counts as
    // registered, and the save file below agrees.
    EXPECT_EQ(r.last["globals"]["registr"], 0);
    EXPECT_EQ(r.last["globals"]["nameplayer"], repeat("Ж", 30));
    EXPECT_EQ(r.last["globals"]["emailplayer"], email);
    const std::string stars = r.stars();
    EXPECT_NE(stars.find("registr1=0"), std::string::npos) << stars;
    EXPECT_NE(stars.find("registr2=\"" + repeat("Ж", 30) + "\""), std::string::npos) << stars;
    EXPECT_NE(stars.find("registr3=\"" + email + "\""), std::string::npos) << stars;
}

TEST(Registration, ANicknameTheServerSaysIsTakenIsRefusedBeforeTheFirstRun)
{
    struct Case {
        int status;
        const char* body;
        const char* message;
    } cases[] = {
        {403, "This nickname belongs to another e-mail address", tournament::kNameTaken},
        {400, "Invalid player", tournament::kNameRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Gives every request the same status and body and records the request lines, so the test
        // controls the refusal and can still see what the game asked.
        testsupport::CannedServer canned(c.status, c.body);
        const auto r = registerWith("answer ok \"Ann\"\nwait 1\nanswer ok \"b@b\"\nwait 1\nawait\nwait 1\n",
                                    {"obuchenie=1"}, {"--score-server", canned.url()});
        EXPECT_EQ(r.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(r.last["globals"]["registr"], 1);
        // The refusal must hold on disk too, or the next start would take the player for a
        // registered one.
        EXPECT_NE(r.stars().find("registr1=1"), std::string::npos) << r.stars();
        const auto seen = canned.requests();
        // The whole request line is compared, which also pins the escaping: the @ of "b@b" has to
        // travel as %40.
        EXPECT_NE(std::find(seen.begin(), seen.end(), "POST /claim.php?player=Ann&email=b%40b HTTP/1.1"), seen.end());
        // Registration starts again at the nickname.
        EXPECT_EQ(r.prompts.size(), 2u);
    }
}

TEST(Registration, ANicknameOrALookAlikeOfOneAnotherEmailOwnsIsRefusedBeforeTheFirstRun)
{
    // One server for all the runs below. It is what remembers who owns a nickname, since each run
    // starts with an empty save directory.
    testsupport::ScoreServer server;
    registerWith("answer ok \"alice\"\nwait 1\nanswer ok \"first@a\"\nwait 1\nawait\nwait 1\n", {"obuchenie=1"},
                 server.gameArgs());
    struct Case {
        const char* name;
        std::string nickname;
    } cases[] = {
        {"the same", "alice"},
        {"another case", "ALICE"},
        {"a Cyrillic а", "\u0430lice"},
        {"fullwidth letters", "\uFF41\uFF4C\uFF49\uFF43\uFF45"},
        {"a space before it", " alice"},
        {"the decomposed é of josé", "jose\u0301"},
    };
    // The owner's second nickname, with é as one code point. The last case spells the same name as
    // e followed by a combining accent, so it is refused only if both spellings compare equal.
    registerWith("answer ok \"jos\u00E9\"\nwait 1\nanswer ok \"first@a\"\nwait 1\nawait\nwait 1\n", {"obuchenie=1"},
                 server.gameArgs());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = registerWith("answer ok \"" + c.nickname + "\"\nwait 1\nanswer ok \"second@b\"\nwait 1\nawait\nwait 1\n",
                                    {"obuchenie=1"}, server.gameArgs());
        EXPECT_EQ(r.messages, std::vector<std::string>{tournament::kNameTaken});
        EXPECT_EQ(r.last["globals"]["registr"], 1);
        EXPECT_EQ(r.last["room"], "roomturmenu");
    }
    // A nickname of its own goes through to the tournament menu.
    const auto free = registerWith("answer ok \"al ice\"\nwait 1\nanswer ok \"second@b\"\nwait 1\nawait\nwait 1\n",
                                   {"obuchenie=1"}, server.gameArgs());
    // The space inside "al ice" makes it a different name, while the one before " alice" did not.
    // It also shows that the earlier refusals do not count against second@b.
    EXPECT_TRUE(free.messages.empty());
    EXPECT_EQ(free.last["globals"]["registr"], 0);
}

TEST(Registration, BeforeTheTutorialThePressOnlyChangesTheLook)
{
    // Press and release are sent apart, with a dump after each, because a tap would leave no frame
    // in which to see the pressed look. registerWith can't be used here, as it always taps.
    testsupport::Run run = testsupport::play({"--start", "roomturmenu", "--save-dir", testsupport::freshDir().string(),
                                              "--score-server", "http://127.0.0.1:1/", "--set", "obuchenie=0"},
                                             "wait 1\npress 495 1085\nwait 1\ndump\nrelease 495 1085\nwait 1\ndump\n");
    // ASSERT, because the lines below index both dumps.
    ASSERT_EQ(run.dumps().size(), 2u);
    EXPECT_TRUE(run.having("dialog").empty());
    EXPECT_EQ(testsupport::entityOf(run.dumps()[0], "turnirbutton")["look"], "turnirbuttonspr2");
    EXPECT_EQ(testsupport::entityOf(run.dumps()[1], "turnirbutton")["look"], "turnirbuttonspr1");
}

TEST(Registration, AReplyToAnotherHandleChangesNothing)
{
    // The message box of a cancel closes with a reply of its own; the button, which no
    // longer waits for any dialog, lets it pass.
    const auto r = registerWith("answer cancel\nwait 1\nanswer ok \"Ann\"\nwait 2\n");
    // The second answer closed the message box and was not taken as a nickname: no further dialog
    // opened and the name is still the default.
    EXPECT_EQ(r.prompts.size(), 1u);
    EXPECT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.last["globals"]["nameplayer"], "Player");

    // The second half drives the game in process, where the test can put a dialog of its own in
    // the queue and compare handles.
    tourtest::Sim s(tourtest::Sets{}, "roomturmenu");
    s.step();
    s.tap(495, 1085);
    ASSERT_TRUE(s.dialogs().front());
    const rt::Handle nick = s.dialogs().front()->handle;
    // A message box opened by someone else, answered first: the nickname dialog waits.
    s.dialogs().message("другое");
    // Replies go to the front of the queue, which is still the nickname dialog. The message box
    // moves up once it is answered, and the e-mail dialog the button then opens lines up behind
    // that.
    s.dialogs().answer(true, "Ann");
    s.step();
    ASSERT_TRUE(s.dialogs().front());
    EXPECT_NE(s.dialogs().front()->handle, nick);
    EXPECT_EQ(s.dialogs().front()->prompt, "другое");
    EXPECT_EQ(s.g().nameplayer, "Ann");
    // This empty reply belongs to the message box. Had the button matched replies by order and not
    // by handle, it would have read it as an empty e-mail and cancelled.
    s.dialogs().answer(true, "");
    s.step();
    // The e-mail dialog came after the message box.
    ASSERT_TRUE(s.dialogs().front());
    EXPECT_EQ(s.dialogs().front()->prompt, kAskEmail);
}

TEST(Registration, ARegisteredPlayerGoesStraightToTheTournamentMenu)
{
    tourtest::Sim s(tourtest::Sets{{"registr", "0"}}, "roomturmenu");
    s.step();
    // The button leads to the room the player is already in, so the room's name can't show that
    // anything happened. A controller with a new id proves that the room was entered afresh.
    const auto before = s.find<tournament::controller_turnira>()->id();
    s.tap(495, 1085);
    EXPECT_FALSE(s.dialogs().front());
    EXPECT_EQ(s.room().name(), "roomturmenu");
    ASSERT_TRUE(s.find<tournament::controller_turnira>());
    EXPECT_NE(s.find<tournament::controller_turnira>()->id(), before);
}

TEST(Registration, AnswersAreTrimmedCutAndCheckedByCharacters)
{
    using tournament::readAnswer;
    // Spaces and tabs go from both ends, while the space inside the name stays.
    EXPECT_EQ(readAnswer("  Ann Lee \t", 30).text, "Ann Lee");
    EXPECT_TRUE(readAnswer(" \t ", 30).empty);
    EXPECT_TRUE(readAnswer("a|b", 30).forbidden);
    EXPECT_TRUE(readAnswer("a\x7f", 30).forbidden);
    EXPECT_TRUE(readAnswer("a\xC2\x9B", 30).forbidden);    // a C1 control
    EXPECT_TRUE(readAnswer("a\xD0", 30).forbidden);        // a torn Cyrillic letter
    EXPECT_EQ(readAnswer("Пётр Первый", 5).text, "Пётр");  // no space left at the cut
    // The limit counts code points: the rocket is four bytes but one character, so three
    // characters reach just past it and it is never split.
    EXPECT_EQ(readAnswer("ab🚀cd", 3).text, "ab🚀");
}

}  // namespace

namespace {

TEST(Registration, TheGalaxyMenusTournamentButtonRegistersOrGoesIn)
{
    // Both runs differ only in registr, so the different outcomes below come from that value
    // alone.
    const auto play = [](const char* registr) {
        auto run =
            testsupport::play({"--start", "menu", "--save-dir", testsupport::freshDir().string(), "--score-server",
                               "http://127.0.0.1:1/", "--set", "obuchenie=1", "--set", "dostup1=1", "--set", registr},
                              // Past the menu's loading cover, which takes no touch.
                              "wait 41\ntap 495 1085\nwait 1\ndump\n");
        EXPECT_EQ(run.status, 0) << run.err;
        return run;
    };
    const auto registered = play("registr=0");
    EXPECT_EQ(registered.dumps().back()["room"], "roomturmenu");
    EXPECT_TRUE(registered.having("dialog").empty());
    const auto fresh = play("registr=1");
    // While the nickname is being asked the player stays in the galaxy menu; the room does not
    // change ahead of the answer.
    EXPECT_EQ(fresh.dumps().back()["room"], "menu");
    ASSERT_EQ(fresh.having("dialog").size(), 1u);
    EXPECT_EQ(fresh.having("dialog")[0]["dialog"]["prompt"], kAskNick);
}

}  // namespace
