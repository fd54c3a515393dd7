// The two programs' command lines as a user meets them: --version, --help against the
// manual page, and usage errors that name what was wrong, point to --help and exit 2.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// The status stays -1 unless the shell itself ended normally.
struct Result {
    int status = -1;
    std::string out, err;
};

// A file that cannot be opened reads as empty text, which the callers' checks on its content then
// reject.
std::string slurp(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Makes a word safe from the shell by putting it in single quotes. A quote inside closes the
// string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& word)
{
    std::string q = "'";
    for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs PROGRAM with ARGS through the shell, with standard input closed.
Result run(const std::string& program, const std::vector<std::string>& args)
{
    // The process id and a clock reading keep apart the folders of test processes running at the
    // same time and of successive calls.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("jetfall-cli-" + std::to_string(::getpid()) + "-" +
                      std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(dir);
    std::string command = quoted(program);
    for (const std::string& a : args) command += " " + quoted(a);
    command += " </dev/null >" + quoted((dir / "out").string()) + " 2>" + quoted((dir / "err").string());
    const int raw = std::system(command.c_str());
    Result r;
    // std::system() gives a wait status, not an exit code. The shell reports a program it cannot
    // find as 127, so that shows up as an ordinary status here.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(dir / "out");
    r.err = slurp(dir / "err");
    // Both outputs have been read into the result by now, so the folder can go.
    std::filesystem::remove_all(dir);
    return r;
}

// Every option a text names: "--name" words, and "-h".
std::set<std::string> optionsIn(const std::string& text)
{
    std::set<std::string> names;
    // The character before an option must not be a letter, digit or hyphen, which keeps -h from
    // being found inside a longer word. That character is part of the match, so the name itself is
    // the second group.
    static const std::regex option(R"((^|[^A-Za-z0-9-])(--[a-z][a-z0-9-]*|-h)\b)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
        names.insert((*it)[2]);
    return names;
}

// The OPTIONS section of a manual page, its "\-" read as "-" and its font changes dropped.
std::string optionsSection(const std::string& page)
{
    // The leading newline ties the heading to the start of a line.
    const std::size_t from = page.find("\n.SH OPTIONS");
    if (from == std::string::npos) return {};
    // The search starts one past the heading so as not to find it again. When no section follows,
    // the length is larger than what is left and substr() takes the text to its end.
    std::string section = page.substr(from, page.find("\n.SH ", from + 1) - from);
    // Both replacements are needed before optionsIn(): \fB\-\-seed\fR becomes \fB--seed\fR and
    // then --seed. With the font change left in, the B before the hyphens would hide the option.
    section = std::regex_replace(section, std::regex(R"(\\-)"), "-");
    section = std::regex_replace(section, std::regex(R"(\\f[BIRP])"), "");
    return section;
}

// Joins the names with blanks for the failure messages.
std::string lines(const std::set<std::string>& names)
{
    std::string s;
    for (const std::string& n : names) s += n + " ";
    return s;
}

const std::string kGame = JETFALL_BINARY;
const std::string kServer = JETFALL_SCORES_BIN;

}  // namespace

TEST(CommandLine, VersionNamesTheProgramTheVersionAndTheCommit)
{
    for (const std::string& program : {kGame, kServer}) {
        const Result r = run(program, {"--version"});
        const std::string name = std::filesystem::path(program).filename().string();
        EXPECT_EQ(r.status, 0) << name;
        EXPECT_TRUE(r.err.empty()) << r.err;
        // regex_match has to cover the whole output, so one line with its newline is all the
        // program may print. The commit is at least seven hex digits, with -dirty allowed after
        // them, or the word unknown.
        EXPECT_TRUE(std::regex_match(r.out, std::regex(name + " " JETFALL_VERSION_OF_PACKAGES
                                                              R"( \(commit ([0-9a-f]{7,}(-dirty)?|unknown)\)\n)")))
            << r.out;
    }
}

TEST(CommandLine, TheHelpAndTheManualPageListTheSameOptions)
{
    struct Case {
        std::string program, page;
    };
    const Case cases[] = {
        {kGame, JETFALL_MAN_DIR "/jetfall.6"},
        {kServer, JETFALL_MAN_DIR "/jetfall-scores.8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const Result help = run(c.program, {"--help"});
        ASSERT_EQ(help.status, 0);
        const std::set<std::string> inHelp = optionsIn(help.out);
        const std::set<std::string> inPage = optionsIn(optionsSection(slurp(c.page)));
        // Two empty sets would agree, so this makes sure that the help was really read before the
        // comparison.
        ASSERT_GT(inHelp.size(), 10u) << help.out;
        // The differences are collected in each direction, so that a failure names the options and
        // the side that lacks them.
        std::set<std::string> onlyHelp, onlyPage;
        for (const std::string& o : inHelp)
            if (!inPage.count(o)) onlyHelp.insert(o);
        for (const std::string& o : inPage)
            if (!inHelp.count(o)) onlyPage.insert(o);
        EXPECT_TRUE(onlyHelp.empty()) << "in --help, not on the page: " << lines(onlyHelp);
        EXPECT_TRUE(onlyPage.empty()) << "on the page, not in --help: " << lines(onlyPage);
    }
}

TEST(CommandLine, TheManualPagesAreCleanForGroff)
{
    for (const char* page : {JETFALL_MAN_DIR "/jetfall.6", JETFALL_MAN_DIR "/jetfall-scores.8"}) {
        // -ww turns on all of groff's warnings and -z drops the formatted page. A warning need not
        // change the exit status, so standard error has to be empty as well.
        const Result r = run("groff", {"-man", "-ww", "-z", page});
        EXPECT_EQ(r.status, 0) << page;
        EXPECT_EQ(r.err, "") << page;
        const std::string text = slurp(page);
        // Headings of two words stand in quotes in the page's source, so the quotes are part of
        // what is searched for.
        for (const char* section : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "FILES", "ENVIRONMENT",
                                    "\"EXIT STATUS\"", "EXAMPLES", "\"SEE ALSO\""})
            EXPECT_NE(text.find(std::string("\n.SH ") + section + "\n"), std::string::npos) << page << " " << section;
    }
}

TEST(CommandLine, UsageErrorsNameTheFaultPointToHelpAndExitTwo)
{
    struct Case {
        std::string program;
        std::vector<std::string> args;
        std::vector<std::string> said;  // in the message, besides the program's name and --help
    };
    // The game and the server word an unknown option differently, with and without quotes. An
    // unknown screen has to be answered with the names of real ones, both with a window and
    // headless, and the server refuses to listen on an address other than loopback.
    const Case cases[] = {
        {kGame, {"--bogus"}, {"unknown option '--bogus'"}},
        {kGame, {"--seed", "x"}, {"--seed", "'x'"}},
        {kGame, {"--ads", "maybe"}, {"--ads", "'maybe'"}},
        {kGame, {"--start"}, {"--start needs a screen"}},
        {kGame, {"--start", "nowhere"}, {"no screen 'nowhere'", "menu", "room0", "roomobuchenie", "magaz"}},
        {kGame, {"--headless", "--start", "nowhere"}, {"no screen 'nowhere'", "ruletkaroom"}},
        {kGame, {"--set", "nosuch=1"}, {"'nosuch' is not a global"}},
        {kGame, {"--set", "lvl=\"five\""}, {"'lvl'", "'\"five\"'"}},
        {kServer, {"--bogus"}, {"unknown option --bogus"}},
        {kServer, {"--bogus", "x"}, {"unknown option --bogus"}},
        {kServer, {"--listen", "127.0.0.1:0", "--db", "x.db", "--top"}, {"missing value after --top"}},
        {kServer, {"--listen", "127.0.0.1:0", "--db", "x.db", "--top", "0"}, {"invalid value for --top: 0"}},
        {kServer, {"--db", "x.db"}, {"--listen"}},
        {kServer, {"--listen", "0.0.0.0:8080", "--db", "x.db"}, {"loopback"}},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& a : c.args) shown += a + " ";
        SCOPED_TRACE(shown);
        const Result r = run(c.program, c.args);
        const std::string name = std::filesystem::path(c.program).filename().string();
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty()) << r.out;
        // rfind() from position 0 can match only at the start, so the message has to begin with
        // the program's name.
        EXPECT_EQ(r.err.rfind(name + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find("'" + name + " --help'"), std::string::npos) << r.err;
        for (const std::string& s : c.said) EXPECT_NE(r.err.find(s), std::string::npos) << s << " in " << r.err;
    }
}

TEST(CommandLine, ThePlayToolShowsItsHelpAtOnceWithoutBuilding)
{
    for (const char* flag : {"--help", "-h"}) {
        // The steady clock is not moved by changes to the system time. The second allowed covers
        // the shell, the tool and the game printing its options, but leaves no time for a build.
        const auto started = std::chrono::steady_clock::now();
        const Result r = run(JETFALL_SOURCE_DIR "/tools/play", {flag});
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_LT(took, std::chrono::seconds(1));
        EXPECT_NE(r.out.find("Usage: tools/play"), std::string::npos) << r.out;
        // The game's own options follow, from the built game.
        EXPECT_NE(r.out.find("--score-server URL"), std::string::npos) << r.out;
    }
}
