// The save files: what is written reads back unchanged, what cannot be read falls back,
// and a save cut short by a crash leaves the previous file whole.
#include "platform/storage/ini_store.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <fstream>
#include <sstream>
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

TEST_F(IniStoreTest, AByteOrderMarkAtTheStartIsSkipped)
{
    writeFile("stars", "\xEF\xBB\xBF[star1]\nstar1=4\n[kriptonit]\nkript=9\n");
    rt::IniStore s(dir);
    s.open("stars");
    EXPECT_EQ(s.readReal("stars", "star1", "star1", 0), 4);
    EXPECT_EQ(s.readReal("stars", "kriptonit", "kript", 0), 9);
}

// Whatever text the game holds, the file it writes reads back: bytes that are not UTF-8
// become U+FFFD, control characters survive as escapes.
TEST_F(IniStoreTest, TextsThatAreNotUtf8AreMendedSoTheirLineStaysReadable)
{
    {
        rt::IniStore s(dir);
        s.open("stars");
        s.writeText("stars", "registr2", "registr2", "Ann\xff\xc3");
        s.writeText("stars", "registr3", "registr3", std::string("a\x01b\x1f", 4));
        s.close("stars");
    }
    rt::IniStore s(dir);
    s.open("stars");
    EXPECT_EQ(s.readText("stars", "registr2", "registr2", "?"), "Ann\uFFFD\uFFFD");
    EXPECT_EQ(s.readText("stars", "registr3", "registr3", "?"), std::string("a\x01b\x1f", 4));
}

// A file near the size limit that a save makes bigger: the save leaves out the biggest
// entries it did not write itself rather than write a file the next read refuses.
TEST_F(IniStoreTest, ASaveNeverWritesAFileBiggerThanTheReaderTakes)
{
    const std::string junk(rt::IniStore::kMaxFileSize - 60, 'j');
    writeFile("stars", "[zvuk]\nmuz=0\n[junk]\nbig=" + junk + "\n");
    rt::IniStore s(dir);
    s.open("stars");
    for (int n = 1; n <= 16; ++n) s.writeReal("stars", "star1", "star" + std::to_string(n), 5);
    s.writeReal("stars", "kriptonit", "kript", 123456789);
    s.close("stars");
    EXPECT_FALSE(s.lastWriteFailed());
    EXPECT_LE(fs::file_size(dir / "stars"), rt::IniStore::kMaxFileSize);
    s.open("stars");
    EXPECT_EQ(s.readReal("stars", "star1", "star16", 0), 5);
    EXPECT_EQ(s.readReal("stars", "kriptonit", "kript", 0), 123456789);
    EXPECT_EQ(s.readReal("stars", "zvuk", "muz", 9), 0);
    EXPECT_TRUE(s.readText("stars", "junk", "big", "gone") == "gone");

    // What the save itself writes is never left out: too much of it fails the save.
    std::ostringstream told;
    s.reportTo(&told);
    s.open("stars");
    s.writeText("stars", "a", "a", std::string(rt::IniStore::kMaxFileSize, 'x'));
    s.close("stars");
    EXPECT_TRUE(s.lastWriteFailed());
    EXPECT_NE(told.str().find("larger than"), std::string::npos) << told.str();
    s.open("stars");
    EXPECT_EQ(s.readReal("stars", "star1", "star16", 0), 5);
}

// A save that cannot be written says so on the report stream, naming the file and the
// reason, once until a save of that file succeeds again.
TEST_F(IniStoreTest, AFailedSaveIsToldOncePerFileUntilASaveSucceeds)
{
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path&)> spoil;  // returns the store's folder
        std::function<void(const fs::path&)> mend;
    };
    const Case cases[] = {
        {"the folder is a file",
         [](const fs::path& d) {
             fs::remove_all(d / "plain");
             std::ofstream(d / "plain") << "x";
             return d / "plain";
         },
         [](const fs::path& d) { fs::remove_all(d / "plain"); }},
        {"a folder where the file should be",
         [](const fs::path& d) {
             for (const char* f : {"stars", "sav.sav"}) {
                 fs::remove_all(d / "saves" / f);
                 fs::create_directories(d / "saves" / f / "inside");
             }
             return d / "saves";
         },
         [](const fs::path& d) {
             for (const char* f : {"stars", "sav.sav"}) fs::remove_all(d / "saves" / f);
         }},
        {"a read-only folder",
         [](const fs::path& d) {
             fs::create_directories(d / "ro");
             fs::permissions(d / "ro", fs::perms::owner_read | fs::perms::owner_exec);
             return d / "ro";
         },
         [](const fs::path& d) { fs::permissions(d / "ro", fs::perms::owner_all); }},
    };
    for (const Case& c : cases) {
        if (std::string(c.name) == "a read-only folder" && ::geteuid() == 0) continue;  // root writes anyway
        const fs::path folder = c.spoil(dir);
        rt::IniStore s(folder);
        std::ostringstream told;
        s.reportTo(&told);
        auto save = [&](double kript) {
            s.open("stars");
            s.writeReal("stars", "kriptonit", "kript", kript);
            s.close("stars");
            s.open("sav.sav");
            s.writeReal("sav.sav", "sav.sav", "sav.sav", kript);
            s.close("sav.sav");
        };
        save(1);
        EXPECT_TRUE(s.lastWriteFailed()) << c.name;
        save(2);
        const std::string first = told.str();
        EXPECT_NE(first.find((folder / "stars").string() + ": "), std::string::npos) << c.name << ": " << first;
        EXPECT_NE(first.find((folder / "sav.sav").string() + ": "), std::string::npos) << c.name << ": " << first;
        EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 2) << c.name << ": " << first;
        c.mend(dir);
        save(3);
        EXPECT_FALSE(s.lastWriteFailed()) << c.name;
        EXPECT_EQ(told.str(), first) << c.name;
        s.open("stars");
        EXPECT_EQ(s.readReal("stars", "kriptonit", "kript", 0), 3) << c.name;
        // Broken again after a success: told again.
        c.spoil(dir);
        save(4);
        const std::string all = told.str();
        EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 4) << c.name << ": " << all;
        c.mend(dir);
        fs::remove_all(folder);
    }
}

// Two games on one profile, both saving as fast as they can and killed at random
// moments: each save has its own temporary, so the file is always one whole save.
TEST_F(IniStoreTest, TwoGamesSavingIntoOneFolderWhileKilledNeverLeaveAnEmptyFile)
{
    {
        rt::IniStore s(dir);
        s.open("stars");
        s.writeReal("stars", "kriptonit", "kript", 1);
        s.close("stars");
    }
    auto writer = [&](int id) {
        const pid_t child = ::fork();
        if (child != 0) return child;
        rt::IniStore s(dir);
        for (int n = 2;; ++n) {
            s.open("stars");
            for (int k = 0; k < 300; ++k) s.writeReal("stars", "pad", "p" + std::to_string(k), n * 10 + id);
            s.writeReal("stars", "kriptonit", "kript", n * 10 + id);
            s.close("stars");
        }
    };
    for (int round = 0; round < 80; ++round) {
        const pid_t a = writer(1), b = writer(2);
        ASSERT_GE(a, 0);
        ASSERT_GE(b, 0);
        ::usleep(static_cast<useconds_t>(1000 + (round % 10) * 700));
        ::kill(a, SIGKILL);
        ::usleep(static_cast<useconds_t>((round % 3) * 300));
        ::kill(b, SIGKILL);
        ::waitpid(a, nullptr, 0);
        ::waitpid(b, nullptr, 0);
        ASSERT_GT(fs::file_size(dir / "stars"), 0u) << "round " << round;
        rt::IniStore s(dir);
        s.open("stars");
        const double kript = s.readReal("stars", "kriptonit", "kript", -1);
        ASSERT_GE(kript, 1) << "round " << round;
        if (kript > 1) {
            EXPECT_EQ(s.readReal("stars", "pad", "p299", -1), kript) << "round " << round;
        }
    }
    // The killed games left temporaries behind; the next save clears them, and only
    // those of "stars".
    writeFile(".sav.sav.1-1.tmp", "other file's");
    rt::IniStore s(dir);
    s.open("stars");
    s.writeReal("stars", "kriptonit", "kript", 5);
    s.close("stars");
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        EXPECT_TRUE(name == "stars" || name == ".sav.sav.1-1.tmp") << name;
    }
}

}  // namespace
