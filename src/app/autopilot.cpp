/*
 * Plays the game without a player over a grid of levels, seeds and bonus settings, and reports how
 * the runs went. runAutopilot reads the options, loads the looks once for all threads and hands
 * the jobs out; flyLevel plays one job in a GameHost of its own, stepping it with the input of a
 * Pilot until the run ends. Results go into slots fixed beforehand, so the lines come out in job
 * order whatever the threads do. After the join, summarize groups them for the summary lines and
 * the chart.
 */
#include "app/autopilot.hpp"

#include "app/assets.hpp"
#include "app/game_host.hpp"
#include "app/json.hpp"
#include "app/screenshot.hpp"
#include "platform/audio/audio.hpp"
#include "platform/storage/ini_store.hpp"
#include "platform/video.hpp"

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <ostream>
#include <string_view>
#include <thread>
#include <unordered_set>

namespace app {

const char* const kAutopilotUsage =
    "usage: jetfall --autopilot [--levels A-B] [--seeds N] [--seed FIRST] [--bonuses on|off|both]\n"
    "                           [--jobs K] [--chart FILE.svg] [--shots DIR] [--scripts DIR]\n"
    "                           [--tap-gap FRAMES] [--assets DIR]\n"
    "\n"
    "The pilot flies each level of A..B (default 1-16) with the seeds FIRST..FIRST+N-1\n"
    "(default 1, 20 seeds), with the bonuses off, on (two of each) or both (default),\n"
    "on K threads. One JSON line per run, then one summary line per level and bonus\n"
    "setting; the chart of the summaries goes to FILE.svg, screenshots of lost runs to DIR.\n"
    "--scripts writes each run's taps as a scenario script for the headless runner.\n"
    "--tap-gap is the fewest frames between two of the pilot's taps (default 8).\n";

namespace {

// Sound nobody hears: the pilot's runs are silent.
class Silence final : public rt::Audio {
public:
    void play(std::string_view) override {}
    void loop(std::string_view) override {}
    void stop(std::string_view) override {}
    bool playing(std::string_view) const override { return false; }
};

// Reads one number from an entity by walking its fields with a visitor, which copies the value and
// changes nothing. A name that is not there gives 0, so a missing field cannot be told from a zero
// one.
double field(rt::Entity& e, std::string_view name)
{
    struct Reader final : rt::FieldVisitor {
        std::string_view want;
        double value = 0;
        void field(std::string_view n, double& v) override
        {
            if (n == want) value = v;
        }
        void field(std::string_view, std::string&) override {}
    } r;
    r.want = name;
    e.fields(r);
    return r.value;
}

// How near a hazard came to the astronaut, from circle to circle around their shapes.
double clearance(const rt::Entity& astro, const rt::Entity& hazard)
{
    // A polygon counts as the circle around its origin through its farthest point: (3, 4) gives 5,
    // and at scale 2 gives 10. The larger of the two scales is used, so a stretched shape is taken
    // as too big rather than too small. lookInfo() is dereferenced here, so callers check it
    // first.
    auto radius = [](const rt::Entity& e) {
        const rt::ShapeDef& s = e.lookInfo()->shape;
        const double k = std::max(std::abs(e.xscale), std::abs(e.yscale));
        if (s.type == rt::ShapeDef::Type::Circle) return s.radius * k;
        double r = 0;
        for (const rt::Point& p : s.points) r = std::max(r, std::hypot(p.x, p.y));
        return r * k;
    };
    // Centres 100 apart with radii 30 and 50 leave 20; a negative result means the circles
    // overlap.
    return std::hypot(astro.x - hazard.x, astro.y - hazard.y) - radius(astro) - radius(hazard);
}

std::string numberText(double v)
{
    // to_chars writes the shortest text that reads back as the same double, with a point whatever
    // the locale; 32 characters are enough for that.
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : "0";
}

}  // namespace

// To be called once per frame with the input of that frame. waiting_ counts the frames since the
// last line written. From a released pointer, two idle frames, two pressed at (5, 6) and one
// released give "wait 2", "press 5 6", "wait 2", "release 5 6". Moving while pressed writes
// another press; moving while released writes nothing.
void InputScript::add(const rt::PointerInput& in)
{
    // The runner applies a press or a release to the next frame it runs.
    if (in.down != last_.down || (in.down && (in.x != last_.x || in.y != last_.y))) {
        if (waiting_ > 0) text_ += "wait " + std::to_string(waiting_) + "\n";
        waiting_ = 0;
        text_ += std::string(in.down ? "press " : "release ") + numberText(in.x) + " " + numberText(in.y) + "\n";
    }
    last_ = in;
    ++waiting_;
}

std::string InputScript::text() const
{
    // Adds the frames after the last change without touching the state, so the script can be read
    // at any point and still be continued.
    return waiting_ > 0 ? text_ + "wait " + std::to_string(waiting_) + "\n" : text_;
}

// Plays one level to its end and tells how it ended. Nothing is kept between calls except the lock
// for screenshots, so threads may run it side by side as long as each has its own saveDir.
LevelRun flyLevel(const rt::LookTable& looks, const LevelFlight& flight)
{
    Options options;
    options.headless = true;
    options.assets = flight.assets;
    options.saveDir = flight.saveDir;
    options.start = "room0";
    options.seed = flight.seed;
    // As the menu's play button leaves it: the level chosen, the tutorial done.
    options.sets = {{"lvl", std::to_string(flight.level)}, {"obuchenie", "1"}};
    // The counts are set even with the bonuses off, as 0, so the starting stock does not depend on
    // anything stored.
    const double count = flight.bonuses ? kPilotBonusCount : 0;
    for (const char* b : {"bonus1", "bonus2", "bonus3"}) options.sets.emplace_back(b, numberText(count));

    // The services are declared before the host, and locals are destroyed in reverse order, so
    // they are still there while the host goes down.
    rt::IniStore store(flight.saveDir);
    Silence audio;
    rt::SimulatedVideo video(false, 0);
    rt::Services services;
    services.looks = &looks;
    services.audio = &audio;
    services.storage = &store;
    services.video = &video;
    GameHost host(options, services, flight.seed);
    LevelRun run;
    run.level = flight.level;
    run.seed = flight.seed;
    run.bonuses = flight.bonuses;
    std::string error;
    if (!host.start(&error)) {
        run.end = "no start";
        return run;
    }
    rt::Runtime& r = host.runtime();
    Pilot pilot({.bonuses = flight.bonuses, .minTapGap = flight.tapGap});
    int deadFrames = 0;
    double hp = 5;
    // Holds ids, not moments: a hazard that stays near for fifty frames, or comes back, is one
    // close call.
    std::unordered_set<std::uint64_t> close;
    for (int f = 0; f < kFlightFrameLimit; ++f) {
        // The pilot sees the state before the step, and watch gets the very input that step
        // receives, which is what makes the recorded script match the run.
        const rt::PointerInput input = pilot.next(r);
        if (flight.watch) flight.watch(r, input);
        r.step(input);
        run.frames = f + 1;
        const core::Profile& g = host.state().g;
        // Reaching room1 is the win, so it is tested before the astronaut is looked for. An hp1 of
        // 3 is recorded as 3 stars and 5 - 3 = 2 health lost.
        if (r.room().name() == "room1") {
            run.won = true;
            run.stars = g.hp1;
            run.taps = g.schet;
            run.hpLost = 5 - g.hp1;
            run.end = "ship";
            break;
        }
        rt::Entity* astro = r.room().first("astronavt");
        if (!astro) {
            run.end = "left";
            break;
        }
        hp = field(*astro, "hp");
        run.taps = field(*astro, "klick");
        // clearance needs the looks of both entities. Removed ones and those showing "vzriv" are
        // left out; the rest count below a distance of 30, overlaps included.
        if (astro->lookInfo())
            for (const auto& e : r.room().entities())
                if (!e->removed() && e->lookInfo() && e->isA("vragi") && e->look() != "vzriv" &&
                    clearance(*astro, *e) < 30)
                    close.insert(e->id());
        if (hp >= 1) {
            deadFrames = 0;
            continue;
        }
        // Taken on the first dead frame only, while the scene still shows what happened; should
        // the run be won after all, runAutopilot deletes the picture.
        if (deadFrames == 0 && !flight.lostShot.empty()) {
            // The renderer is shared by every thread of the process.
            static std::mutex shooting;
            std::lock_guard lock(shooting);
            Screenshots shots(flight.assets, looks);
            shots.save(r.draws(), r.drawnViewX(), r.drawnViewY(), flight.lostShot, &error);
        }
        // A jet that was running at the death may still carry the astronaut into the ship.
        if (++deadFrames < 40) continue;
        // The order decides when several hold: a "vozroz" of 0 is reported as the black hole even
        // if an alarm is present too.
        if (field(*astro, "vozroz") == 0)
            run.end = "black hole";
        else if (r.room().first("alarmL") || r.room().first("alarmR"))
            run.end = "side";
        else
            run.end = "hazards";
        // Takes the waiting time off again: with hp first below 1 on frame 100, the fortieth dead
        // frame is 139, and 139 - 40 = 99 is the last frame alive.
        run.frames -= deadFrames;
        run.hpLost = 5;
        break;
    }
    // Still empty only when the loop ran into kFlightFrameLimit; hp then holds the last value
    // read.
    if (run.end.empty()) {
        run.end = "timeout";
        run.hpLost = 5 - hp;
    }
    run.bonusesUsed = pilot.bonusesUsed();
    run.closeCalls = static_cast<int>(close.size());
    return run;
}

std::vector<LevelSummary> summarize(const std::vector<LevelRun>& runs)
{
    // The map's key sorts the summaries: bonuses off before on, and by level within each. The
    // groups hold pointers into runs, which stays untouched here.
    std::map<std::pair<bool, int>, std::vector<const LevelRun*>> groups;
    for (const LevelRun& r : runs) groups[{r.bonuses, r.level}].push_back(&r);
    std::vector<LevelSummary> out;
    for (const auto& [key, list] : groups) {
        LevelSummary s;
        s.bonuses = key.first;
        s.level = key.second;
        s.runs = static_cast<int>(list.size());
        double stars = 0, stars2 = 0, secs = 0, secs2 = 0, taps = 0, lost = 0, bonuses = 0, close = 0, close2 = 0;
        for (const LevelRun* r : list) {
            stars += r->stars;
            stars2 += r->stars * r->stars;
            // The clamp keeps the index between 0 and 5, and the cast drops fractions, so 4.7
            // stars count as 4. The counts become shares after the loop.
            s.starShare[std::clamp(static_cast<int>(r->stars), 0, 5)] += 1;
            taps += r->taps;
            lost += r->hpLost;
            bonuses += r->bonusesUsed;
            close += r->closeCalls;
            close2 += static_cast<double>(r->closeCalls) * r->closeCalls;
            if (r->won) {
                ++s.wins;
                // The game steps 60 frames to a second. Times are summed over the won runs alone,
                // as a lost run's length says nothing about how long the level takes.
                const double t = r->frames / 60.0;
                secs += t;
                secs2 += t * t;
            } else {
                s.lostSeeds.push_back(r->seed);
            }
        }
        // Cannot be 0, because a group comes into being with its first run.
        const double n = s.runs;
        s.starsMean = stars / n;
        // The mean of the squares less the square of the mean: 3 and 5 stars give 34 / 2 - 16 = 1,
        // so a deviation of 1. Rounding can push equal values slightly below zero, where sqrt
        // would return NaN, hence the max.
        s.starsSd = std::sqrt(std::max(0.0, stars2 / n - s.starsMean * s.starsMean));
        for (double& share : s.starShare) share /= n;
        // A level without a win has no times, and dividing by wins would divide by zero.
        if (s.wins > 0) {
            s.secondsMean = secs / s.wins;
            s.secondsSd = std::sqrt(std::max(0.0, secs2 / s.wins - s.secondsMean * s.secondsMean));
        }
        s.tapsMean = taps / n;
        s.hpLostMean = lost / n;
        s.bonusesMean = bonuses / n;
        s.closeCallsMean = close / n;
        s.closeCallsSd = std::sqrt(std::max(0.0, close2 / n - s.closeCallsMean * s.closeCallsMean));
        out.push_back(std::move(s));
    }
    return out;
}

namespace {

double round2(double v)
{
    return std::round(v * 100) / 100;
}

}  // namespace

std::string runLine(const LevelRun& r)
{
    Json j;
    j.open('{').key("level").num(r.level).key("seed").num(static_cast<double>(r.seed));
    j.key("bonuses").str(r.bonuses ? "on" : "off").key("won").boolean(r.won);
    j.key("stars").num(r.stars).key("frames").num(r.frames).key("taps").num(r.taps);
    j.key("hp_lost").num(r.hpLost).key("bonuses_used").num(r.bonusesUsed);
    j.key("close_calls").num(r.closeCalls).key("end").str(r.end);
    j.close('}');
    return j.text();
}

// Divides by s.runs, so the summary must cover at least one run, as those from summarize do.
std::string summaryLine(const LevelSummary& s)
{
    Json j;
    j.open('{').key("summary").num(s.level).key("bonuses").str(s.bonuses ? "on" : "off");
    j.key("runs").num(s.runs).key("won").num(s.wins).key("won_share").num(round2(double(s.wins) / s.runs));
    j.key("stars_mean").num(round2(s.starsMean)).key("stars_sd").num(round2(s.starsSd));
    j.key("stars_share").open('[');
    for (double share : s.starShare) j.num(round2(share));
    j.close(']');
    j.key("seconds_mean").num(round2(s.secondsMean)).key("seconds_sd").num(round2(s.secondsSd));
    j.key("taps_mean").num(round2(s.tapsMean)).key("hp_lost_mean").num(round2(s.hpLostMean));
    j.key("bonuses_used_mean").num(round2(s.bonusesMean)).key("close_calls_mean").num(round2(s.closeCallsMean));
    j.key("close_calls_sd").num(round2(s.closeCallsSd));
    j.key("lost_seeds").open('[');
    // The list stops at 20 seeds to keep the line short; the full number of losses is runs less
    // won.
    for (std::size_t i = 0; i < s.lostSeeds.size() && i < 20; ++i) j.num(static_cast<double>(s.lostSeeds[i]));
    j.close(']').close('}');
    return j.text();
}

// Returns 0 once the runs are done, however many were lost, 1 when the looks cannot be loaded or
// the chart cannot be written, and 2 for bad options, with the usage on err.
int runAutopilot(int argc, char** argv, std::ostream& out, std::ostream& err)
{
    int firstLevel = 1, lastLevel = 16, seeds = 20, jobs = 0, tapGap = Pilot::Settings{}.minTapGap;
    std::uint64_t firstSeed = 1;
    std::vector<bool> bonusModes = {false, true};
    std::filesystem::path chart, shots, scripts;
    Options where;  // for the looks: --assets, then where the game finds them
    // Accepts a number only when it fills the whole text and lies within lo and hi, both included:
    // "12x", an empty text and a number too large for the type all fail.
    auto whole = [](std::string_view s, long long lo, long long hi, long long* v) {
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *v);
        return ec == std::errc() && end == s.data() + s.size() && *v >= lo && *v <= hi;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const std::string_view v = i + 1 < argc ? argv[i + 1] : "";
        long long n = 0, m = 0;
        auto bad = [&](const char* why) {
            err << "jetfall: " << why << "\n" << kAutopilotUsage;
            return 2;
        };
        if (a == "--autopilot") continue;
        if (a == "--help" || a == "-h") {
            out << kAutopilotUsage;
            return 0;
        }
        // From here on each option takes a value, which is skipped by the increment below; a
        // switch without one has to be handled above.
        if (i + 1 >= argc) return bad("an option needs its value");
        ++i;
        if (a == "--levels") {
            const std::size_t dash = v.find('-');
            // "5" without a dash gives the same text for both ends, a single level. The first
            // number is the lower limit for the second, so "7-3" is refused.
            const std::string_view from = v.substr(0, dash), to = dash == v.npos ? v : v.substr(dash + 1);
            if (!whole(from, 1, 16, &n) || !whole(to, n, 16, &m)) return bad("--levels takes A-B within 1-16");
            firstLevel = static_cast<int>(n);
            lastLevel = static_cast<int>(m);
        } else if (a == "--seeds") {
            if (!whole(v, 1, 1000000, &n)) return bad("--seeds takes a count");
            seeds = static_cast<int>(n);
        } else if (a == "--seed") {
            // Even with the largest --seeds added, seeds stay below 2^53, up to which the double
            // written by runLine holds whole numbers exactly.
            if (!whole(v, 0, 1LL << 50, &n)) return bad("--seed takes a whole number");
            firstSeed = static_cast<std::uint64_t>(n);
        } else if (a == "--tap-gap") {
            if (!whole(v, 2, 600, &n)) return bad("--tap-gap takes 2 frames or more");
            tapGap = static_cast<int>(n);
        } else if (a == "--jobs") {
            if (!whole(v, 1, 256, &n)) return bad("--jobs takes a thread count");
            jobs = static_cast<int>(n);
        } else if (a == "--bonuses") {
            if (v == "on")
                bonusModes = {true};
            else if (v == "off")
                bonusModes = {false};
            else if (v == "both")
                bonusModes = {false, true};
            else
                return bad("--bonuses takes on, off or both");
        } else if (a == "--chart") {
            chart = v;
        } else if (a == "--shots") {
            shots = v;
        } else if (a == "--scripts") {
            scripts = v;
        } else if (a == "--assets") {
            where.assets = v;
        } else {
            return bad("unknown option");
        }
    }
    std::string error;
    const auto found = findAssets(where, &error);
    if (!found) {
        err << "jetfall: " << error << "\n";
        return 1;
    }
    const std::filesystem::path assets = *found;
    auto looks = rt::LookTable::load(assets / "looks.toml", &error);
    if (!looks) {
        err << "jetfall: " << error << "\n";
        return 1;
    }
    if (!shots.empty()) std::filesystem::create_directories(shots);
    if (!scripts.empty()) std::filesystem::create_directories(scripts);
    // hardware_concurrency may return 0 when it does not know; the clamp makes that 1 and stops at
    // 8 unless --jobs asks for more.
    if (jobs == 0) jobs = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));

    struct Job {
        int level;
        std::uint64_t seed;
        bool bonuses;
    };
    // The order here is the order of the output: bonus setting, then level, then seed. The
    // defaults make 2 * 16 * 20 = 640 runs.
    std::vector<Job> todo;
    for (bool b : bonusModes)
        for (int level = firstLevel; level <= lastLevel; ++level)
            for (int s = 0; s < seeds; ++s) todo.push_back({level, firstSeed + s, b});
    // Sized before the threads start and not resized after, so a run's index stays its slot. Both
    // vectors and printed are used under the printing lock until the join.
    std::vector<LevelRun> results(todo.size());
    std::vector<char> done(todo.size(), 0);
    std::atomic<std::size_t> nextJob{0};
    std::mutex printing;
    std::size_t printed = 0;
    // The process id keeps two autopilots running at once out of each other's saves.
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / ("jetfall-autopilot-" + std::to_string(::getpid()));

    auto worker = [&](int index) {
        const std::filesystem::path saves = scratch / std::to_string(index);
        // fetch_add hands each index to one thread; a thread that gets one past the end stops.
        for (std::size_t k; (k = nextJob.fetch_add(1)) < todo.size();) {
            std::error_code ec;
            // Emptied before each run, or what one run saved would be there at the start of the
            // next.
            std::filesystem::remove_all(saves, ec);
            std::filesystem::create_directories(saves, ec);
            LevelFlight flight;
            flight.level = todo[k].level;
            flight.seed = todo[k].seed;
            flight.bonuses = todo[k].bonuses;
            flight.tapGap = tapGap;
            flight.assets = assets;
            flight.saveDir = saves;
            const std::string name = "level-" + std::to_string(flight.level) + "-seed-" + std::to_string(flight.seed) +
                                     (flight.bonuses ? "-bonuses" : "");
            if (!shots.empty()) flight.lostShot = shots / ("lost-" + name + ".png");
            InputScript script;
            if (!scripts.empty())
                flight.watch = [&](const rt::Runtime&, const rt::PointerInput& in) { script.add(in); };
            LevelRun run = flyLevel(*looks, flight);
            if (!scripts.empty()) {
                // The heading repeats the settings flyLevel makes, so the run can be replayed by
                // hand; the 2 written for each bonus has to agree with kPilotBonusCount. The name
                // holds level, seed and bonus setting, so no two jobs write the same file.
                std::ofstream file(scripts / (name + ".txt"));
                file << "# jetfall --headless --seed " << flight.seed << " --start room0 --set lvl=" << flight.level
                     << " --set obuchenie=1" << (flight.bonuses ? " --set bonus1=2 --set bonus2=2 --set bonus3=2" : "")
                     << " --save-dir DIR\n"
                     << script.text();
            }
            // A run can be photographed at its death and still drift into the ship; the picture of
            // such a win is removed.
            if (run.won && !flight.lostShot.empty()) std::filesystem::remove(flight.lostShot, ec);
            std::lock_guard lock(printing);
            results[k] = std::move(run);
            // If run 2 finishes first, nothing is printed; run 0 then prints itself, and run 1
            // prints both 1 and 2.
            done[k] = 1;
            // The lines come out in the order of the runs, whatever thread finished first.
            while (printed < todo.size() && done[printed]) out << runLine(results[printed++]) << "\n";
            out.flush();
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < jobs; ++t) threads.emplace_back(worker, t);
    for (auto& t : threads) t.join();
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);

    const auto summaries = summarize(results);
    for (const LevelSummary& s : summaries) out << summaryLine(s) << "\n";
    out.flush();
    if (!chart.empty()) {
        std::ofstream file(chart);
        char rate[16];
        // The default gap of 8 frames gives 60 / 8 = 7.5 taps a second; --tap-gap starts at 2, so
        // the divisor is not zero.
        std::snprintf(rate, sizeof rate, "%.3g", 60.0 / tapGap);
        file << autopilotChart(summaries, "tapping at most " + std::string(rate) + " times a second, " +
                                              std::to_string(seeds) + " seeds a level");
        // Tested after the writing, so a file that could not be opened is caught here as well.
        if (!file) {
            err << "jetfall: cannot write " << chart.string() << "\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace app
