// Uploads that carry their run's record, on the real server program over both
// stores: the server plays each record again and stores its score verified only
// when the run ends lost at that score; the board ticks verified scores, lists them
// alone with --verified-only, and replay.php gives a verified row's record back.

#include "http_client.hpp"
#include "stored_uploads.hpp"
#include "pg_schema.hpp"
#include "raw_http.hpp"
#include "server_process.hpp"
#include "temp_dir.hpp"
#include "verifier.hpp"

#include "platform/looks.hpp"
#include "tournament/record.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

namespace jetfall::scores::testing {
namespace {

using tournament::RunRecord;

// The store a test runs on; the fixture turns it into the server's arguments and into the way rows
// are counted.
enum class Kind { Sqlite, Postgres };

// A tournament run of the pilot's, revived once and lost at last, and the score the
// game sends for it.
constexpr const char* kRunFile = JETFALL_RECORDS_DIR "/tournament-seed2-revived.raw";
constexpr const char* kRunScore = "6861.11";

// Reads in binary so that the record's bytes stay as they are. A file that cannot be opened gives
// an empty string, which SetUp checks for.
std::string slurp(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Reports a record that does not decode and returns an empty one, as a function with a result
// cannot use ASSERT.
RunRecord decoded(const std::string& raw)
{
    std::string error;
    auto r = tournament::decodeRecord(raw, &error);
    EXPECT_TRUE(r) << error;
    return r ? *r : RunRecord{};
}

// The record with its frames cut to `frames`, the inputs after them dropped.
RunRecord cut(RunRecord r, std::uint32_t frames)
{
    r.frames = frames;
    // An input on the last frame stays: with `frames` 9000, one at 9000 is kept and one at 9001 is
    // dropped.
    std::erase_if(r.events, [&](const RunRecord::Event& e) { return e.frame > frames; });
    return r;
}

// Runs each test against a real server on the store named by the parameter. SetUp prepares the
// store and the record, and the test calls start() itself, since the server's options differ from
// test to test.
class VerifiedRunTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override
    {
        // One schema for the whole test: a second start() connects to the same one and finds the
        // rows of the first.
        if (GetParam() == Kind::Postgres) conninfo_ = fresh_pg_schema();
        raw_ = slurp(kRunFile);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with an empty
        // record.
        ASSERT_FALSE(raw_.empty()) << kRunFile;
    }

    // Starts the server, or replaces the running one, with `extra` added to the usual arguments.
    // The store and its rows stay, so a test can call it twice to look at the same data under
    // other options.
    void start(std::vector<std::string> extra = {})
    {
        // The client goes first, then the server it talks to; the old server must be gone before a
        // new one opens the same store.
        client_.reset();
        server_.reset();
        // Port 0 lets the system choose a free port, which base_url() then reports. Both rates are
        // 0 so that many uploads in a row from one address are not held back.
        std::vector<std::string> a{"--listen", "127.0.0.1:0", "--upload-rate", "0", "--player-rate", "0"};
        if (GetParam() == Kind::Sqlite) {
            a.insert(a.end(), {"--db", dir_ / "scores.db"});
        } else {
            a.insert(a.end(), {"--postgres", conninfo_});
        }
        a.insert(a.end(), {"--scratch", dir_.path().string()});
        a.insert(a.end(), extra.begin(), extra.end());
        server_.emplace(a);
        client_.emplace(server_->base_url());
    }

    // Uploads `body` as the run's record, with an email made from the player's name, so the same
    // name counts as the same person in later calls. `score` goes into the address as it stands
    // and must need no escaping; an empty body is an upload without a record.
    Reply send(const std::string& player, const std::string& score, const std::string& body)
    {
        return client_->post("/sendscore.php?player=" + HttpClient::escape(player) +
                                 "&score=" + score + "&email=" + HttpClient::escape(player + "@example.org"),
                             {"Content-Type: application/octet-stream"}, body);
    }

    // Counts the rows in the store itself and not through the server, so a row that the board
    // hides would still show. The answer is text because the Postgres query gives text; "?" stands
    // for a file that could not be read and equals no expected count.
    std::string stored_uploads()
    {
        if (GetParam() == Kind::Postgres) return PgSession(conninfo_).query("SELECT count(*) FROM scores");
        const std::int64_t n = stored_uploads_in(dir_ / "scores.db");
        return n < 0 ? "?" : std::to_string(n);
    }

    // Declared before the server, so it is destroyed after it: the folder goes once the process
    // using it is gone.
    TempDir dir_;
    std::string conninfo_;
    std::string raw_;
    std::optional<ServerProcess> server_;
    std::optional<HttpClient> client_;
};

TEST_P(VerifiedRunTest, ARunIsVerifiedOnlyAtTheScoreItEndsWith)
{
    start();
    const RunRecord run = decoded(raw_);
    RunRecord otherSeed = run;
    // XOR with a mask that is not zero changes the number whatever it was, so the seed surely
    // differs.
    otherSeed.random[1] ^= 0x5a5a5a5a;
    RunRecord otherScreen = run;
    otherScreen.screen = "room5";
    RunRecord otherVersion = run;
    otherVersion.simulation = tournament::kSimulationVersion + 1;
    RunRecord strangeNumber = run;
    strangeNumber.globals.emplace_back("nosuchnumber", 1);
    RunRecord boughtBonuses = run;
    boughtBonuses.globals.emplace_back("bonus1", 2.5);
    RunRecord noAttempts = run;
    noAttempts.globals.emplace_back("popitka", 0);
    struct Case {
        const char* what;
        std::string score;
        std::string body;
    };
    // The first three cases keep the true record and change the score, by as little as one
    // hundredth. The others keep the true score and change the record, so each refusal has a
    // single cause.
    const Case refused[] = {
        {"a higher score", "6861.12", raw_},
        {"a lower score", "6861.1", raw_},
        {"a whole score", "6861", raw_},
        {"cut short before the loss, so not lost", kRunScore, tournament::encodeRecord(cut(run, 9000))},
        {"cut short, packed", kRunScore, tournament::packRecord(cut(run, 9000))},
        {"another seed", kRunScore, tournament::encodeRecord(otherSeed)},
        {"another screen", kRunScore, tournament::encodeRecord(otherScreen)},
        {"another simulation", kRunScore, tournament::encodeRecord(otherVersion)},
        {"a number the profile does not have", kRunScore, tournament::encodeRecord(strangeNumber)},
        {"a count no profile holds", kRunScore, tournament::encodeRecord(boughtBonuses)},
        {"no attempt left", kRunScore, tournament::encodeRecord(noAttempts)},
        {"garbage", kRunScore, "garbage, not a record"},
        {"the raw record cut in half", kRunScore, raw_.substr(0, raw_.size() / 2)},
        {"a byte past the end", kRunScore, raw_ + '\0'},
    };
    for (const Case& c : refused) {
        const Reply r = send("Mallory", c.score, c.body);
        EXPECT_EQ(r.status, 400) << c.what;
        // One text for every cause: the answer does not tell the client which check failed.
        EXPECT_EQ(r.body, "The run does not confirm this score") << c.what;
    }
    EXPECT_EQ(stored_uploads(), "0") << "a refused run is stored nowhere";

    // Raw, as the browser may send it, and packed as the game packs it.
    EXPECT_EQ(send("Ann", kRunScore, raw_).status, 200);
    EXPECT_EQ(send("Bea", kRunScore, tournament::packRecord(run)).status, 200);
    // An old client's upload, with no body, is stored unverified.
    EXPECT_EQ(send("Cy", "7000", "").status, 200);
    EXPECT_EQ(stored_uploads(), "3");

    const std::string today = utc_today();
    // Ann and Bea tie at 6861.11 and stand in the order they uploaded. The tick is part of the
    // date column, after the day.
    const std::vector<Row> want = {
        {"Cy", "7000", today}, {"Ann", "6861.11", today + " ✓"}, {"Bea", "6861.11", today + " ✓"}};
    EXPECT_EQ(client_->board(), want);

    // An unverified best first, then the same score verified: the line gains its tick.
    EXPECT_EQ(send("Dee", kRunScore, "").status, 200);
    // Index 3 is the fourth row, below Cy, Ann and Bea.
    EXPECT_EQ(client_->board()[3], (Row{"Dee", "6861.11", today}));
    EXPECT_EQ(send("Dee", kRunScore, raw_).status, 200);
    EXPECT_EQ(client_->board()[3], (Row{"Dee", "6861.11", today + " ✓"}));

    // The ticks are kept in the database: a restarted server shows them.
    start();
    // Still four rows: Dee's second upload changed her line and added none.
    EXPECT_EQ(client_->board().size(), 4u);
    EXPECT_EQ(client_->board()[1], want[1]);
    EXPECT_EQ(client_->board()[3].date, today + " ✓");
}

TEST_P(VerifiedRunTest, TheVerifiedBoardListsTheBestVerifiedScoresAlone)
{
    start();
    EXPECT_EQ(send("Ann", kRunScore, raw_).status, 200);
    EXPECT_EQ(send("Ann", "9000", "").status, 200) << "a better score, unverified";
    EXPECT_EQ(send("Cy", "7000", "").status, 200);
    const std::string today = utc_today();
    // Ann's 9000 hides her lower verified score here, and her line has no tick.
    EXPECT_EQ(client_->board(), (std::vector<Row>{{"Ann", "9000", today}, {"Cy", "7000", today}}));

    start({"--verified-only"});
    // The store must have kept 6861.11 beside the better 9000, or Ann would have no row on this
    // board.
    EXPECT_EQ(client_->board(), (std::vector<Row>{{"Ann", "6861.11", today + " ✓"}}));
    // The answer is the rank, a bar and the score. Ranks are counted among verified scores, so Ann
    // is first although Cy's 7000 is higher.
    EXPECT_EQ(client_->get("/rank.php?player=Ann").body, "1|6861.11");
    EXPECT_EQ(client_->get("/rank.php?player=Cy").status, 404);
    EXPECT_EQ(send("Bea", kRunScore, raw_).status, 200);
    // An unverified upload is still accepted under this option; it is missing from the board
    // below.
    EXPECT_EQ(send("Dee", "8000", "").status, 200);
    EXPECT_EQ(client_->board(),
              (std::vector<Row>{{"Ann", "6861.11", today + " ✓"}, {"Bea", "6861.11", today + " ✓"}}));
    EXPECT_EQ(client_->get("/rank.php?player=Bea").body, "2|6861.11");
}

TEST_P(VerifiedRunTest, ReplayGivesBackTheRecordOfAVerifiedRow)
{
    start();
    // Cy's 7000 takes rank 1 without a record, which puts Ann's verified run at rank 2.
    EXPECT_EQ(send("Cy", "7000", "").status, 200);
    EXPECT_EQ(send("Ann", kRunScore, raw_).status, 200);

    const Reply got = client_->get("/replay.php?rank=2");
    ASSERT_EQ(got.status, 200);
    std::string error;
    // The server sends the record packed although it was uploaded raw, so it is unpacked and
    // encoded again before it is compared.
    const auto back = tournament::unpackRecord(got.body, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(tournament::encodeRecord(*back), raw_) << "the same record, byte for byte";

    // The last argument says that no body follows: a HEAD answer gives the length of the body it
    // leaves out.
    const RawResponse head = *raw_exchange(server_->port(),
                                           "HEAD /replay.php?rank=2 HTTP/1.1\r\nHost: x\r\n\r\n", true);
    EXPECT_EQ(head.status, 200);
    EXPECT_EQ(head.header("content-type"), "application/octet-stream");
    EXPECT_EQ(head.header("content-length"), std::to_string(got.body.size()));
    EXPECT_EQ(head.header("cache-control"), "no-store");

    struct Case {
        const char* target;
        long status;
    };
    // Rank 1 exists but has no record and rank 3 is past the end: both 404. The other ranks are
    // not plain positive numbers and get 400, among them a leading zero, a missing rank and a
    // number too large for 64 bits.
    const Case cases[] = {{"/replay.php?rank=1", 404},  {"/replay.php?rank=3", 404},
                          {"/replay.php?rank=0", 400},  {"/replay.php?rank=-1", 400},
                          {"/replay.php?rank=x", 400},  {"/replay.php?rank=02", 400},
                          {"/replay.php", 400},         {"/replay.php?rank=99999999999999999999", 400}};
    for (const Case& c : cases) EXPECT_EQ(client_->get(c.target).status, c.status) << c.target;
    EXPECT_EQ(client_->post("/replay.php?rank=2").status, 405);
}

TEST_P(VerifiedRunTest, RecordsAreBoundInSizeFramesAndTime)
{
    // An hour of nothing: the longest a record may be, played in full unless the CPU
    // cap ends it first.
    RunRecord idle = decoded(raw_);
    idle.frames = tournament::kMaxRecordFrames;
    idle.events.clear();
    RunRecord longer = idle;
    longer.frames = tournament::kMaxRecordFrames + 1;
    start({"--record-limit", "65536", "--verify-cpu", "200"});

    // One byte over the limit is refused for its size with 413. Exactly 65536 bytes pass that
    // check and fail with 400 for not being a record.
    EXPECT_EQ(send("Ann", "1", std::string(65537, 'x')).status, 413);
    EXPECT_EQ(send("Ann", "1", std::string(65536, 'x')).status, 400);
    EXPECT_EQ(client_->post("/claim.php?player=Ann&email=a@x", {}, std::string(1025, 'x')).status, 413)
        << "other requests keep their own limit";
    // One frame over the longest run. Without inputs the record is small, so it is the frame count
    // that is refused here, not the size.
    EXPECT_EQ(send("Ann", "1", tournament::encodeRecord(longer)).status, 400);

    // While the idle hour is being played, the server goes on answering reads.
    std::atomic<long> status{0};
    // The upload has a client of its own, as client_ is busy reading in the main thread. `status`
    // stays 0 until the answer is there, which is what the loop below waits for.
    std::thread upload([&] {
        HttpClient c(server_->base_url());
        status = c.post("/sendscore.php?player=Ann&score=0&email=a@x", {}, tournament::packRecord(idle)).status;
    });
    int reads = 0;
    // The bound of 1000 reads ends the loop even if the upload gets no status at all.
    while (status == 0 && reads < 1000) {
        EXPECT_EQ(client_->get("/getscore.php").status, 200);
        ++reads;
    }
    // Joined before the check, since the loop may have stopped at its bound with the upload still
    // running.
    upload.join();
    EXPECT_EQ(status, 400);
    EXPECT_EQ(stored_uploads(), "0");
}

TEST_P(VerifiedRunTest, AFullQueueIsAConnectionErrorTheGameTriesAgain)
{
    RunRecord idle = decoded(raw_);
    idle.frames = tournament::kMaxRecordFrames;
    idle.events.clear();
    const std::string body = tournament::packRecord(idle);
    // One run can play and one can wait, so of six sent together some should find the queue full.
    // The long idle run keeps the single thread busy while the others arrive.
    start({"--verify-threads", "1", "--verify-queue", "1", "--verify-cpu", "300"});
    constexpr int kUploads = 6;
    // Sized before the threads start, and each thread writes its own element, so no lock is
    // needed.
    std::vector<long> statuses(kUploads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kUploads; ++i) {
        // `i` is captured by value, because the loop goes on changing it while the threads run.
        threads.emplace_back([&, i] {
            HttpClient c(server_->base_url());
            const Reply r =
                c.post("/sendscore.php?player=P" + std::to_string(i) + "&score=0&email=p@x", {}, body);
            statuses[i] = r.status;
            if (r.status == 503) {
                EXPECT_EQ(r.body, "Connection error");
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_GE(std::count(statuses.begin(), statuses.end(), 503), 1);
    EXPECT_GE(std::count(statuses.begin(), statuses.end(), 400), 1);
    // The two counts add up to six, so no upload got another answer; two of 400 and four of 503
    // would do, for example.
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 503) + std::count(statuses.begin(), statuses.end(), 400),
              kUploads);
}

// Records being read or waiting for their answer take places of their own, a bound on
// the memory they hold; an upload with no record, or a short body, takes none.
TEST(VerifierSetup, RecordsInFlightAreBoundedAndTheirPlacesFreedOnceAnswered)
{
    TempDir dir;
    ServerProcess server({"--listen", "127.0.0.1:0", "--db", dir / "s.db", "--upload-rate", "0", "--player-rate",
                          "0", "--max-record-uploads", "1"});
    // Builds the head alone, with the announced length. The caller adds the body and may send less
    // of it than announced, which is how an upload is held open.
    const auto upload = [](const std::string& player, std::size_t length) {
        return "POST /sendscore.php?player=" + player + "&score=1&email=a HTTP/1.1\r\nHost: x\r\nContent-Length: " +
               std::to_string(length) + "\r\n\r\n";
    };
    RawConnection slow(server.port());
    // Announces 5000 bytes and sends 100, so this upload goes on holding the one place there is.
    ASSERT_TRUE(slow.send(upload("slow", 5000) + std::string(100, 'x')));
    // Gives the server time to read the head and take the place before the second upload arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    const auto busy = raw_exchange(server.port(), upload("second", 5000) + std::string(5000, 'x'));
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->status, 503);
    EXPECT_EQ(busy->body, "Connection error");
    const auto plain = raw_exchange(server.port(), upload("plain", 0));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, 200) << "an upload with no record takes no place";
    const auto shortBody = raw_exchange(server.port(), upload("short", 500) + std::string(500, 'x'));
    ASSERT_TRUE(shortBody);
    EXPECT_EQ(shortBody->status, 400) << "a body no longer than the usual ones takes no place";

    // 100 and 4900 make the 5000 announced. The body is now whole, so the server can answer it,
    // here with 400 as it is no record.
    ASSERT_TRUE(slow.send(std::string(4900, 'x')));
    const auto answered = slow.read_response();
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->status, 400);
    // The same request that got 503 above now gets as far as having its record looked at.
    const auto after = raw_exchange(server.port(), upload("after", 5000) + std::string(5000, 'x'));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->status, 400) << "the place is free again";
}

// Every recorded tournament run starts from a profile the check takes, whatever its end.
TEST(VerifierSetup, TheRecordedRunsStartFromProfilesTheCheckTakes)
{
    std::string error;
    const auto looks = rt::LookTable::load(std::filesystem::path(JETFALL_ASSETS_DIR) / "looks.toml", &error);
    ASSERT_TRUE(looks) << error;
    TempDir dir;
    for (const auto& e : std::filesystem::directory_iterator(JETFALL_RECORDS_DIR)) {
        if (!e.path().filename().string().starts_with("tournament-")) continue;
        const std::string raw = slurp(e.path().c_str());
        // Asks for score 0, so a refusal is expected. The frame count tells why it came: equal to
        // the record's own, the run was played to its end and not turned down at its starting
        // profile.
        const Verification v = verify_run(raw, 0, *looks, dir.path(), 0, std::chrono::seconds(60));
        EXPECT_TRUE(v.verdict == Verdict::Refused && v.frames == decoded(raw).frames) << e.path() << ": " << v.reason;
    }
    const std::string raw = slurp(kRunFile);
    // The score is given in hundredths: 686111 is 6861.11.
    EXPECT_EQ(verify_run(raw, 686111, *looks, dir.path(), 0, std::chrono::seconds(60)).verdict, Verdict::Confirmed);
}

TEST(VerifierSetup, TheServerNeedsTheLooksAndLeavesNoScratchBehind)
{
    TempDir dir;
    // The server is expected to end by itself, naming the file it lacks.
    const auto missing = run_to_end({"--listen", "127.0.0.1:0", "--db", dir / "s.db", "--assets", dir / "none"});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.output.find("looks.toml"), std::string::npos) << missing.output;

    TempDir scratch;
    {
        ServerProcess server({"--listen", "127.0.0.1:0", "--db", dir / "s.db", "--scratch",
                              scratch.path().string(), "--verify-threads", "3"});
        std::size_t folders = 0;
        // Counted while the server runs; is_directory() adds 1 for a folder and 0 for anything
        // else.
        for (const auto& e : std::filesystem::directory_iterator(scratch.path())) folders += e.is_directory();
        EXPECT_EQ(folders, 3u) << "one folder for each replay thread";
        // Stopped by signal, and the exit code 0 shows an orderly end, in which the folders are
        // removed.
        EXPECT_EQ(server.stop(SIGTERM), 0);
    }
    EXPECT_TRUE(std::filesystem::is_empty(scratch.path())) << "removed at exit";
}

// Becomes the last part of the test's name, where gtest takes letters, digits and underscores.
std::string backend_name(const ::testing::TestParamInfo<Kind>& info)
{
    return info.param == Kind::Sqlite ? "sqlite" : "postgres";
}

INSTANTIATE_TEST_SUITE_P(Sqlite, VerifiedRunTest, ::testing::Values(Kind::Sqlite), backend_name);
INSTANTIATE_TEST_SUITE_P(Postgres, VerifiedRunTest, ::testing::Values(Kind::Postgres), backend_name);

}  // namespace
}  // namespace jetfall::scores::testing
