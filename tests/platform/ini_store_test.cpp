// The save files: what is written reads back unchanged, what cannot be read falls back,
// and a save cut short by a crash leaves the previous file whole.
#include "platform/storage/ini_store.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct IniStoreTest : ::testing::Test {
    fs::path dir;
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("jetfall-ini-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    void writeFile(const std::string& name, const std::string& bytes)
    {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
};

TEST_F(IniStoreTest, EveryValueRoundTrips)
{
    const double numbers[] = {0, 1, -1, 5000, 0.1, 1.0 / 3, 1e-300, 123456789.25, -0.0};
    const std::string texts[] = {"", "Player", "Юрий Гагарин", "a=b; [c] \"quoted\" \\ back", "line\nbreak",
                                 "  spaces  ", "#hash", "emoji 🚀"};
    {
        rt::IniStore s(dir);
        s.open("stars");
        int i = 0;
        for (double n : numbers) s.writeReal("stars", "num", "k" + std::to_string(i++), n);
        i = 0;
        for (const auto& t : texts) s.writeText("stars", "text", "k" + std::to_string(i++), t);
        s.close("stars");
        EXPECT_FALSE(s.lastWriteFailed());
    }
    rt::IniStore s(dir);
    s.open("stars");
    int i = 0;
    for (double n : numbers) EXPECT_EQ(s.readReal("stars", "num", "k" + std::to_string(i++), 99), n);
    i = 0;
    for (const auto& t : texts) EXPECT_EQ(s.readText("stars", "text", "k" + std::to_string(i++), "?"), t);
}

TEST_F(IniStoreTest, WritingKeepsTheOtherKeysOfTheFile)
{
    writeFile("stars", "[zvuk]\nmuz=0\nzvuk=1\n[color]\ncolor=5\n");
    rt::IniStore s(dir);
    s.open("stars");
    s.writeReal("stars", "kriptonit", "kript", 42);
    s.close("stars");
    s.open("stars");
    EXPECT_EQ(s.readReal("stars", "zvuk", "muz", 9), 0);
    EXPECT_EQ(s.readReal("stars", "color", "color", 9), 5);
    EXPECT_EQ(s.readReal("stars", "kriptonit", "kript", 9), 42);
}

TEST_F(IniStoreTest, UnreadableContentFallsBackKeyByKey)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"not a number", "[a]\nk=banana\n"},
        {"infinite", "[a]\nk=inf\n"},
        {"not finite", "[a]\nk=nan\n"},
        {"huge exponent", "[a]\nk=1e999\n"},
        {"cut short", "[a]\nk"},
        {"no section", "k=5\n"},
        {"unclosed section", "[a\nk=5\n"},
        {"binary", std::string("[a]\nk=\0\x01\x02\xff", 10)},
        {"not utf-8", "[a]\nk=\xc3\x28\n"},
        {"unclosed quote", "[a]\nk=\"5\n"},
        {"too big", "[a]\nk=5\n" + std::string(rt::IniStore::kMaxFileSize, 'x')},
    };
    for (const Case& c : cases) {
        writeFile("f", c.bytes);
        rt::IniStore s(dir);
        s.open("f");
        EXPECT_EQ(s.readReal("f", "a", "k", 7), 7) << c.name;
        EXPECT_EQ(s.readReal("f", "a", "other", 8), 8) << c.name;
    }
    // A bad line spoils only itself.
    writeFile("f", "[a]\nk=\xc3\x28\nj=3\n");
    rt::IniStore s(dir);
    s.open("f");
    EXPECT_EQ(s.readReal("f", "a", "j", 0), 3);
    EXPECT_EQ(s.readReal("f", "a", "k", 7), 7);
}

TEST_F(IniStoreTest, AbsentFileSectionOrKeyGivesTheFallback)
{
    rt::IniStore s(dir / "missing");
    s.open("stars");
    EXPECT_EQ(s.readReal("stars", "star1", "star1", 4), 4);
    EXPECT_EQ(s.readText("stars", "registr2", "registr2", "Player"), "Player");
    s.close("stars");  // nothing written: nothing created
    EXPECT_FALSE(fs::exists(dir / "missing" / "stars"));
}

// The browser build copies the folder to lasting storage on this call: it must come
// after every commit, once, and never for a close that wrote nothing or failed.
TEST_F(IniStoreTest, TheCommitHookRunsOnceForEachWrittenFile)
{
    rt::IniStore s(dir);
    int calls = 0;
    bool fileThere = false;
    s.onCommit([&] {
        ++calls;
        fileThere = fs::exists(dir / "stars");
    });
    s.open("stars");
    s.readReal("stars", "zvuk", "muz", 1);
    s.close("stars");
    EXPECT_EQ(calls, 0);
    s.open("stars");
    s.writeReal("stars", "zvuk", "muz", 0);
    s.close("stars");
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(fileThere);
    s.close("stars");
    EXPECT_EQ(calls, 1);

    fs::create_directories(dir / "sav.sav");  // a folder where the file should go: the rename fails
    s.open("sav.sav");
    s.writeReal("sav.sav", "sav.sav", "sav.sav", 3);
    s.close("sav.sav");
    EXPECT_TRUE(s.lastWriteFailed());
    EXPECT_EQ(calls, 1);
}

TEST_F(IniStoreTest, ACrashDuringASaveLeavesTheOldFileWhole)
{
    {
        rt::IniStore s(dir);
        s.open("stars");
        s.writeReal("stars", "kriptonit", "kript", 1);
        s.close("stars");
    }
    // A writer that saves big files as fast as it can, killed at random moments.
    for (int round = 0; round < 20; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            rt::IniStore s(dir);
            for (int n = 2;; ++n) {
                s.open("stars");
                for (int k = 0; k < 2000; ++k) s.writeReal("stars", "pad", "p" + std::to_string(k), n);
                s.writeReal("stars", "kriptonit", "kript", n);
                s.close("stars");
            }
        }
        ::usleep(static_cast<useconds_t>(2000 + round * 1500));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        rt::IniStore s(dir);
        s.open("stars");
        const double kript = s.readReal("stars", "kriptonit", "kript", -1);
        ASSERT_GE(kript, 1) << "round " << round;
        if (kript > 1) {
            // Every pad key of a written file carries that file's number: never a torn mix.
            EXPECT_EQ(s.readReal("stars", "pad", "p1999", -1), kript);
            EXPECT_EQ(s.readReal("stars", "pad", "p0", -1), kript);
        }
    }
}

}  // namespace
