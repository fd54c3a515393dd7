// A tournament run's record: its bytes and back, the records it refuses, and runs of
// the real game (the pilot steering, a revive, the Back key) played again from their
// records to the same loss, the same score to the last bit and the same frame.
#include "app/run_maker.hpp"
#include "support/scenario.hpp"
#include "tournament/record.hpp"
#include "tournament/replay.hpp"
#include "tournament/tournament_sim.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <zlib.h>

using tournament::RunRecord;

namespace {

using tourtest::looks;

RunRecord sample()
{
    RunRecord r;
    r.random = {1, 0xffffffffffffffffULL, 0x8000000000000000ULL, 42};
    r.pointerDown = true;
    r.pointerX = 300.25;
    r.pointerY = 1200;
    r.globals = {{"popitka", 3}, {"bonus2", 2}, {"schetturnir", 0.1}};
    r.videoAnswers = {{true, 5}, {false, 1}, {true, 70000}};
    r.frames = 5000;
    using K = RunRecord::Kind;
    r.events = {{1, K::Release, 300.25, 1200}, {1, K::Back, 0, 0},     {31, K::Press, 0, 0},
                {31, K::Move, 1.0 / 3, -7.5},  {62, K::Move, 1e9, 1e-9}, {1000, K::Release, 599.9375, 0},
                {4999, K::Back, 0, 0},         {5000, K::Press, 600, 1200}};
    return r;
}

void expectSame(const RunRecord& a, const RunRecord& b)
{
    EXPECT_EQ(a.simulation, b.simulation);
    EXPECT_EQ(a.screen, b.screen);
    EXPECT_EQ(a.random, b.random);
    EXPECT_EQ(a.pointerDown, b.pointerDown);
    EXPECT_EQ(a.pointerX, b.pointerX);
    EXPECT_EQ(a.pointerY, b.pointerY);
    EXPECT_EQ(a.globals, b.globals);
    EXPECT_EQ(a.videoAnswers, b.videoAnswers);
    EXPECT_EQ(a.frames, b.frames);
    ASSERT_EQ(a.events.size(), b.events.size());
    for (std::size_t i = 0; i < a.events.size(); ++i) {
        EXPECT_EQ(a.events[i].frame, b.events[i].frame) << i;
        EXPECT_EQ(a.events[i].kind, b.events[i].kind) << i;
        EXPECT_EQ(a.events[i].x, b.events[i].x) << i;
        EXPECT_EQ(a.events[i].y, b.events[i].y) << i;
    }
}

TEST(RunRecord, EveryInputComesBackExactlyRawAndPacked)
{
    const RunRecord r = sample();
    std::string error;
    auto raw = tournament::decodeRecord(tournament::encodeRecord(r), &error);
    ASSERT_TRUE(raw) << error;
    expectSame(r, *raw);
    auto packed = tournament::unpackRecord(tournament::packRecord(r), &error);
    ASSERT_TRUE(packed) << error;
    expectSame(r, *packed);
}

TEST(RunRecord, RefusesWhatIsNotAWholeRecordOfThisGame)
{
    const std::string good = tournament::encodeRecord(sample());
    std::string error;
    // Cut anywhere, it is refused.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(tournament::decodeRecord(good.substr(0, n), &error)) << "cut to " << n;

    RunRecord otherVersion = sample();
    otherVersion.simulation = tournament::kSimulationVersion + 1;
    RunRecord tooLong = sample();
    tooLong.frames = tournament::kMaxRecordFrames + 1;
    RunRecord inputPastTheEnd = sample();
    inputPastTheEnd.events.back().frame = inputPastTheEnd.frames + 1;
    RunRecord notANumber = sample();
    notANumber.globals[0].second = std::nan("");
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {{"not a record", "JFR\x02" + good.substr(4)},
                          {"a byte past the end", good + '\0'},
                          {"another version", tournament::encodeRecord(otherVersion)},
                          {"longer than a run may be", tournament::encodeRecord(tooLong)},
                          {"an input past its frames", tournament::encodeRecord(inputPastTheEnd)},
                          {"a profile number that is not one", tournament::encodeRecord(notANumber)}};
    for (const Case& c : cases) {
        error.clear();
        EXPECT_FALSE(tournament::decodeRecord(c.bytes, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // Packed: not zlib's, cut short, or inflating past the largest record.
    const std::string packed = tournament::packRecord(sample());
    EXPECT_FALSE(tournament::unpackRecord("not zlib", &error));
    EXPECT_FALSE(tournament::unpackRecord(packed.substr(0, packed.size() / 2), &error));
    RunRecord huge = sample();
    huge.globals.assign(1, {std::string(40, 'x'), 0});
    std::string bomb = tournament::encodeRecord(huge) + std::string(tournament::kMaxRawRecord, '\0');
    // A valid record's bytes followed by megabytes of zeros, packed small.
    uLongf size = compressBound(bomb.size());
    std::string z(size, '\0');
    compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(bomb.data()), bomb.size(), 9);
    z.resize(size);
    EXPECT_LT(z.size(), 64u * 1024);
    EXPECT_FALSE(tournament::unpackRecord(z, &error));
    EXPECT_EQ(error, "the record is too large");
}

// The pilot's runs, lost off the side and revived, or steered throughout and left with
// Back: each record plays again to the same end.
TEST(RunRecord, ThePilotsRunsPlayAgainToTheSameLossScoreAndFrame)
{
    struct Case {
        std::uint64_t seed;
        std::uint32_t frames, steer;
        bool revive;
    };
    const Case cases[] = {{1, 3 * 3600, 1500, true}, {3, 60 * 60, 900, false}, {4, 40 * 60, 0, true}};
    const auto dir = testsupport::freshDir();
    int revived = 0, lost = 0;
    for (const Case& c : cases) {
        app::PilotRun run;
        run.seed = c.seed;
        run.maxFrames = c.frames;
        run.steerFrames = c.steer;
        run.revive = c.revive;
        auto live = app::playPilotRun(run, looks(), dir);
        ASSERT_TRUE(live);
        revived += live->revives;
        lost += live->lossFrame > 0;
        std::string error;
        auto packed = tournament::unpackRecord(tournament::packRecord(live->record), &error);
        ASSERT_TRUE(packed) << error;
        auto end = tournament::replayRun(*packed, looks(), dir, &error);
        ASSERT_TRUE(end) << error;
        EXPECT_EQ(end->score, live->score) << "seed " << c.seed;
        EXPECT_EQ(end->lossFrame, live->lossFrame) << "seed " << c.seed;
        EXPECT_EQ(end->frames, live->frames) << "seed " << c.seed;

        // The same inputs with the generator elsewhere are another run.
        RunRecord other = *packed;
        other.random[0] ^= 1;
        auto otherEnd = tournament::replayRun(other, looks(), dir, &error);
        ASSERT_TRUE(otherEnd);
        if (live->lossFrame) {
            EXPECT_TRUE(otherEnd->score != end->score || otherEnd->lossFrame != end->lossFrame);
        }

        // A frame cap below the record's length refuses it.
        EXPECT_FALSE(tournament::replayRun(*packed, looks(), dir, &error, live->record.frames - 1));
    }
    EXPECT_GE(revived, 1);
    EXPECT_GE(lost, 1);
}

TEST(RunRecord, TheGameRecordsEachRunFromItsEntryWithTheBackKeyAndEndsItOnLeaving)
{
    tourtest::Sim s;
    const tournament::RunRecorder* rec = s.state().recorder;
    ASSERT_TRUE(rec);
    ASSERT_TRUE(rec->recording());
    s.pointer = {true, 300, 300};
    s.step(3);
    s.pointer.down = false;
    s.step(2);
    const RunRecord* r = rec->record();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->frames, 5u);
    ASSERT_EQ(r->events.size(), 2u);
    EXPECT_EQ(r->events[0].kind, RunRecord::Kind::Press);
    EXPECT_EQ(r->events[0].frame, 1u);
    EXPECT_EQ(r->events[1].kind, RunRecord::Kind::Release);
    EXPECT_EQ(r->events[1].frame, 4u);
    // The Back key leaves the run: it is the record's last input, in its last frame.
    s.runtime().back();
    s.step(1);
    EXPECT_FALSE(rec->recording());
    ASSERT_TRUE(rec->record());
    EXPECT_EQ(rec->record()->frames, 6u);
    EXPECT_EQ(rec->record()->events.back().kind, RunRecord::Kind::Back);
    // Another run is another record.
    s.runtime().start("roomturnir");
    EXPECT_TRUE(rec->recording());
    EXPECT_EQ(rec->record()->frames, 0u);
}

TEST(RunRecord, TheHeadlessRunnerSavesTheRecordAndPlaysItAgain)
{
    const auto dir = testsupport::freshDir();
    const std::string file = (dir / "run.jfr").string();
    std::string script = "press 300 900\nwait 2\nrelease 300 900\nwait 400\ndump\n";
    auto live = testsupport::play({"--seed", "5", "--save-dir", dir.string(), "--start", "roomturnir", "--set",
                                   "obuchenie=1", "--set", "turnir=1", "--save-record", file},
                                  script);
    ASSERT_EQ(live.status, 0) << live.err;
    ASSERT_EQ(live.dumps().size(), 1u);
    const double score = live.dumps()[0]["globals"]["schetturnir"].get<double>();
    EXPECT_GT(score, 0);  // held still, the astronaut is lost
    auto replay = testsupport::play({"--replay", file, "--save-dir", dir.string()}, "");
    ASSERT_EQ(replay.status, 0) << replay.err;
    ASSERT_EQ(replay.lines.size(), 1u);
    EXPECT_EQ(replay.lines[0]["lost"], 1);
    EXPECT_EQ(replay.lines[0]["score"].get<double>(), score);
    EXPECT_EQ(replay.lines[0]["frames"], 402);

    auto missing = testsupport::play({"--replay", (dir / "none").string()}, "");
    EXPECT_NE(missing.status, 0);
    std::ofstream(dir / "bad.jfr") << "garbage";
    auto bad = testsupport::play({"--replay", (dir / "bad.jfr").string(), "--save-dir", dir.string()}, "");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("zlib"), std::string::npos) << bad.err;
}

// The records in tests/records played by the native build, the WebAssembly build under
// Node and the aarch64 build under qemu-user print the same bytes (tools/sim-targets
// builds the other two, a few minutes the first time; then about half a minute).
TEST(RunRecord, TheThreeTargetsAgreeOnEveryRecordedRun)
{
#if defined(JETFALL_SANITIZED)
    GTEST_SKIP() << "the three targets are compared by the optimised build's tests, with its program";
#endif
    // Building the other two targets from cold costs about ten minutes of CPU: a long
    // trial, run where the machine has the cores for it (tools/test decides).
    if (!std::getenv("JETFALL_CROSS_TARGETS"))
        GTEST_SKIP() << "the three-target comparison is a long trial: JETFALL_CROSS_TARGETS=1, or tools/sim-targets";
    const std::filesystem::path src = JETFALL_SOURCE_DIR;
    const bool tools = std::system("command -v node > /dev/null && command -v qemu-aarch64 > /dev/null && "
                                   "command -v aarch64-linux-gnu-g++ > /dev/null && command -v emcc > /dev/null") == 0;
    if (!tools) GTEST_SKIP() << "node, qemu-aarch64, aarch64-linux-gnu-g++ or emcc is missing (tools/install-deps)";
    const std::string cmd = "cd '" + src.string() + "' && tools/sim-targets > '" +
                            (testsupport::freshDir() / "out").string() + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace
