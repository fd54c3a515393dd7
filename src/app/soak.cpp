/*
 * Plays the game unattended for a set time or frame count and checks its rules after each frame.
 * runSoak turns the command line into settings, soak runs one Soaker on them, and the report
 * becomes a JSON summary and an exit status. Within a run, launch builds a fresh game over the
 * same save folder, and frame repeats one cycle: note a new screen, decide the input, step the
 * game, check the result, relaunch if the game closed or got stuck. One seeded generator feeds
 * both the taps and the dialog answers, so the order of draws matters.
 */
#include "app/soak.hpp"

#include "app/assets.hpp"
#include "app/json.hpp"
#include "app/pilot.hpp"
#include "core/boot.hpp"
#include "core/quit_save.hpp"
#include "platform/audio/audio.hpp"
#include "platform/dialogs/dialogs.hpp"
#include "platform/storage/ini_store.hpp"
#include "platform/video.hpp"

#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <memory>
#include <ostream>
#include <random>
#include <set>

namespace app {

namespace {

// Kinds whose creators keep them single on their screen.
constexpr std::string_view kSingleKinds[] = {"kontr",
                                             "controller4",
                                             "controlmenu",
                                             "fondviz",
                                             "controlbonus",
                                             "astronavt",
                                             "astronavt1",
                                             "objCamera",
                                             "dira",
                                             "controller",
                                             "controller2",
                                             "controller3",
                                             "korabl",
                                             "shit",
                                             "shit1",
                                             "bon1",
                                             "bon2",
                                             "bon3",
                                             "gameover",
                                             "button_restart",
                                             "exit_button",
                                             "button_vozr1",
                                             "alarmL",
                                             "alarmR",
                                             "controllerobuchenie",
                                             "controller2obuchenie",
                                             "controller_turnira",
                                             "controllerturnir",
                                             "controller2turnir",
                                             "controlmagaz",
                                             "controller_setting",
                                             "controlrulet",
                                             "objRuletka"};

// The globals that only some screens change: the boot gives them their values, the
// flight spends bonuses and pays kryptonite, the result screen pays, the shop and the
// roulette trade, the tutorial hands out its bonuses.
struct Guarded {
    std::string name;
    double core::Profile::*member;  // or a rating when null
    int rating;
    // A change is accepted when the frame began or ended on one of these.
    std::set<std::string, std::less<>> screens;
};

std::vector<Guarded> guardedGlobals()
{
    // Booting may change each guarded value, so with copies this set and adds the value's own
    // screens: kolvokriptonit gets the boot screens plus room0, room1, magaz and ruletkaroom.
    const std::set<std::string, std::less<>> boot = {core::kSplashScreen, core::kCounterLoadScreen};
    auto with = [&](std::initializer_list<const char*> more) {
        auto s = boot;
        s.insert(more.begin(), more.end());
        return s;
    };
    std::vector<Guarded> out = {
        {"kolvokriptonit", &core::Profile::kolvokriptonit, 0, with({"room0", "room1", "magaz", "ruletkaroom"})},
        {"bonus1", &core::Profile::bonus1, 0, with({"room0", "magaz", "ruletkaroom", "roomobuchenie"})},
        {"bonus2", &core::Profile::bonus2, 0, with({"room0", "magaz", "ruletkaroom", "roomobuchenie"})},
        {"bonus3", &core::Profile::bonus3, 0, with({"room0", "magaz", "ruletkaroom", "roomobuchenie"})},
    };
    for (int n = 1; n <= 16; ++n) out.push_back({"stepen" + std::to_string(n), nullptr, n, with({"room0"})});
    return out;
}

double valueOf(const core::Profile& g, const Guarded& k)
{
    return k.member ? g.*k.member : g.stepen[k.rating];
}

// Reads a numeric field by letting the entity show its fields to a visitor. The fallback comes
// back when no numeric field has that name; if several do, the last one wins.
double fieldOf(rt::Entity& e, std::string_view name, double fallback)
{
    struct Reader final : rt::FieldVisitor {
        std::string_view want;
        double value = 0;
        bool found = false;
        void field(std::string_view n, double& v) override
        {
            if (n == want) value = v, found = true;
        }
        void field(std::string_view, std::string&) override {}
    } r;
    r.want = name;
    e.fields(r);
    return r.found ? r.value : fallback;
}

// What every save file must read back as after a write: the keys the game writes,
// each a number in its range.
struct SavedKey {
    const char* file;
    const char* section;
    const char* key;
    double lo, hi;
};

std::vector<SavedKey> savedKeys()
{
    // SavedKey holds bare pointers, so the strings behind c_str() are static: they must outlive
    // this call.
    static const std::string stars[16] = {"star1",  "star2",  "star3",  "star4",  "star5",  "star6",
                                          "star7",  "star8",  "star9",  "star10", "star11", "star12",
                                          "star13", "star14", "star15", "star16"};
    std::vector<SavedKey> keys;
    for (const auto& s : stars) keys.push_back({"stars", "star1", s.c_str(), 0, 5});
    const double big = 1e15;
    keys.push_back({"stars", "kriptonit", "kript", 0, big});
    keys.push_back({"stars", "bonus1", "bonus1", 0, big});
    keys.push_back({"stars", "bonus1", "bonus2", 0, big});
    keys.push_back({"stars", "bonus1", "bonus3", 0, big});
    keys.push_back({"sav.sav", "sav.sav", "sav.sav", -big, big});
    keys.push_back({"sar.sar", "sar.sar", "sar.sar", -big, big});
    return keys;
}

// The player's answers to the game's dialogs: most text dialogs get a name or an
// address typed in a few seconds later, some are cancelled; message boxes are closed.
class SoakDialogs final : public rt::Dialogs {
public:
    explicit SoakDialogs(std::mt19937_64& random) : random_(random) {}
    rt::Handle askText(std::string_view prompt, std::string_view) override
    {
        const bool address =
            prompt.find('@') != std::string_view::npos || prompt.find("mail") != std::string_view::npos;
        // One draw in ten answers with an empty text, one in ten cancels, the other eight type
        // something. The generator is the soak's own, so adding or removing a draw here shifts the
        // later taps of the same seed.
        const int kind = static_cast<int>(random_() % 10);
        std::string text = kind == 0 ? ""
                           : address ? "pilot" + std::to_string(random_() % 1000) + "@example.org"
                                     : "Пилот" + std::to_string(random_() % 1000);
        // The delay is 30 to 179 polls; a cancelled dialog carries no text and ok false.
        pending_.push_back({next_, kind != 1, kind == 1 ? "" : text, 30 + static_cast<int>(random_() % 150)});
        ++asked;
        return next_++;
    }
    rt::Handle message(std::string_view) override
    {
        pending_.push_back({next_, true, "", 20 + static_cast<int>(random_() % 100)});
        return next_++;
    }
    // Counts each open dialog down by one and hands over those that run out: an entry queued with
    // 20 is answered at the 20th poll. erase already yields the next entry, so advancing there too
    // would skip one.
    void poll(std::vector<rt::DialogReply>& out) override
    {
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (--it->frames > 0) {
                ++it;
                continue;
            }
            out.push_back({it->handle, it->ok, it->text});
            it = pending_.erase(it);
        }
    }
    std::uint64_t asked = 0;

private:
    struct Pending {
        rt::Handle handle;
        bool ok;
        std::string text;
        int frames;
    };
    std::mt19937_64& random_;
    std::vector<Pending> pending_;
    rt::Handle next_ = 1;
};

// Peak resident memory of the whole process, not of this run alone; Linux gives ru_maxrss in
// kilobytes.
long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// One run: the settings, the game with its services, the simulated player and the tallies. The
// save folder and the random generator last through all launches, while launch replaces the game
// and its services.
class Soaker {
public:
    Soaker(const SoakSettings& settings, std::ostream* lines)
        : settings_(settings),
          lines_(lines),
          random_(settings.seed * 0x9e3779b97f4a7c15ULL + 7),
          guarded_(guardedGlobals()),
          keys_(savedKeys())
    {
        std::string error;
        auto table = rt::LookTable::load(settings.assets / "looks.toml", &error);
        if (!table) {
            // looks_ stays null here, and run then returns a report holding just this violation.
            // There is no game yet, so the violation names an empty room.
            violation("cannot read the looks: " + error);
            return;
        }
        looks_ = std::make_unique<rt::LookTable>(std::move(*table));
        folder_ = settings.saveDir;
        if (folder_.empty()) {
            // Process id and seed keep parallel runs out of each other's saves. The destructor
            // deletes only a folder named here; one given in the settings stays with its files.
            folder_ = std::filesystem::temp_directory_path() /
                      ("jetfall-soak-" + std::to_string(::getpid()) + "-" + std::to_string(settings.seed));
            ownFolder_ = true;
        }
        std::filesystem::create_directories(folder_);
    }

    ~Soaker()
    {
        std::error_code ec;
        if (ownFolder_) std::filesystem::remove_all(folder_, ec);
    }

    // Stops at whichever comes first: the frame count if one is set, a violation if asked to, or
    // the time limit.
    SoakReport run()
    {
        if (!looks_) return report_;
        const auto began = std::chrono::steady_clock::now();
        const auto limit = began + std::chrono::duration<double>(settings_.minutes * 60);
        launch(false);
        while (!settings_.frames || report_.frames < *settings_.frames) {
            if (settings_.stopAtViolation && report_.violations > 0) break;
            // The clock is read at frames 0, 256, 512 and so on, which keeps its cost low but lets
            // a run pass its time limit by part of such a block.
            if ((report_.frames & 255) == 0 && std::chrono::steady_clock::now() >= limit) break;
            frame();
        }
        report_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        report_.peakKilobytes = peakKilobytes();
        return report_;
    }

private:
    // A fresh start of the game on the save files it left: from the splash as a player
    // opens it, or, while a screen offers no way on, straight into a level as the
    // menu's play button would.
    void launch(bool intoLevel)
    {
        ++report_.launches;
        options_ = Options{};
        options_.headless = true;
        options_.assets = settings_.assets;
        options_.saveDir = folder_;
        if (intoLevel) {
            options_.start = "room0";
            options_.sets = {{"lvl", std::to_string(1 + pick(16))}, {"obuchenie", "1"}, {"ssshit", "1"}};
        }
        // The old game goes first, because it was given raw pointers to the services replaced
        // below.
        host_.reset();
        store_ = std::make_unique<rt::IniStore>(folder_);
        store_->onCommit([this] { checkSaves(true); });
        audio_ = std::make_unique<rt::RecordedAudio>();
        video_ = std::make_unique<rt::SimulatedVideo>(true, 0);
        dialogs_ = std::make_unique<SoakDialogs>(random_);
        rt::Services services;
        services.dialogs = dialogs_.get();
        services.looks = looks_.get();
        services.audio = audio_.get();
        services.storage = store_.get();
        services.video = video_.get();
        // The launch number is added so that each launch gets its own game seed: with seed 5 the
        // first launch gets 6, the second 7.
        host_ = std::make_unique<GameHost>(options_, services, settings_.seed + report_.launches);
        std::string error;
        if (!host_->start(&error)) violation("the game does not start: " + error);
        // A leftover count could equal the new game's, and enteredRoom would then miss its first
        // screen.
        roomEntries_ = 0;
        stuck_ = 0;
        last_ = rt::PointerInput{};
        // Baselines for check and checkSaves: changes are measured from the state after start, so
        // values loaded from the saves do not count as changes.
        remember();
        stampSaves();
    }

    // Draws 0 to n - 1; n must be at least 1, since 0 would wrap to the full 64-bit range.
    std::uint64_t pick(std::uint64_t n) { return std::uniform_int_distribution<std::uint64_t>(0, n - 1)(random_); }
    double real(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random_); }

    const ScreenDriver* driver(std::string_view screen) const
    {
        for (const ScreenDriver& d : kScreenDrivers)
            if (d.screen == screen) return &d;
        return nullptr;
    }

    // One turn of the cycle. The input is decided on the room as the last step left it, and the
    // screen's name is copied ahead of the step, because check needs both the screen the frame
    // began on and the one it ended on.
    void frame()
    {
        rt::Runtime& r = host_->runtime();
        enteredRoom();
        const rt::PointerInput input = decide(r);
        last_ = input;
        audio_->setFrame(r.frame() + 1);
        const std::string before = r.room().name();
        r.step(input);
        ++report_.frames;
        ++stuck_;
        audio_->take();
        if (r.room().name() == "room1" && before == "room0") ++report_.levelsWon;
        if (settings_.afterFrame) settings_.afterFrame(*host_);
        check(before);
        // The game closed itself, or a screen has not been left for a long while: the
        // player closes the game, which keeps its progress, and opens it again; after a
        // long stay, every other time straight into a level, as the menu's play button
        // would.
        const bool closed = r.closing();
        if (closed || stuck_ > kStuckFrames) {
            // Save first, then check what was written, then relaunch, which starts from those same
            // files.
            core::quitSave(r);
            checkSaves();
            if (closed) ++report_.closes;
            // The counter moves only when the game was stuck, as && stops early on closed. The
            // first stuck launch starts at the splash (0 % 2), the second in a level (1 % 2).
            launch(!closed && stuckLaunches_++ % 2 == 1);
        }
    }

    // Compares the runtime's entry count and not the name, so entering the same screen again also
    // resets the counters and draws the kind of flight anew.
    void enteredRoom()
    {
        const rt::Room& room = host_->runtime().room();
        const std::uint64_t entries = host_->runtime().screenEntries();
        if (entries == roomEntries_) return;
        roomEntries_ = entries;
        stuck_ = 0;
        ++report_.screens[room.name()];
        const ScreenDriver* d = driver(room.name());
        flying_ = d && d->flight;
        flightFrames_ = 0;
        if (flying_) {
            ++report_.flights;
            // Most flights are the pilot's, which get far; the rest are random taps.
            pilot_.reset();
            if (pick(10) < 7) {
                ++report_.pilotFlights;
                pilot_ = std::make_unique<Pilot>(Pilot::Settings{.bonuses = pick(2) == 0, .minTapGap = 8});
            }
        }
        // Gives 10 to 59. decide counts this down before acting, so 10 lets nine turns pass and
        // acts on the tenth.
        nextTap_ = 10 + static_cast<int>(pick(50));
    }

    bool astronautAlive(const rt::Room& room) const
    {
        rt::Entity* a = room.first("astronavt");
        if (!a) a = room.first("astronavt1");
        return a && fieldOf(*a, "hp", 0) > 0;
    }

    // The kinds of a list that stand in the view.
    std::vector<const rt::Entity*> inView(const rt::Room& room, const std::vector<std::string_view>& kinds) const
    {
        // The pointers belong to the room, so decide uses them only before the next step.
        // Subtracting viewX and adding half the view's width turns room positions into view
        // positions: an entity standing at viewX lands in mid-view.
        std::vector<const rt::Entity*> out;
        for (const auto& e : room.entities())
            if (!e->removed() && e->lookInfo() && std::find(kinds.begin(), kinds.end(), e->kind()) != kinds.end() &&
                Finger::inView(e->x - room.viewX + rt::kViewWidth / 2, e->y - room.viewY + rt::kViewHeight / 2))
                out.push_back(e.get());
        return out;
    }

    // Whether the astronaut has stood still for a while: a flight waiting for something
    // other than a jet, such as a tutorial step.
    bool astronautWaits(const rt::Room& room)
    {
        rt::Entity* a = room.first("astronavt");
        if (!a) a = room.first("astronavt1");
        if (!a) return false;
        // An exact comparison, so the slightest move restarts the count. From 0, the 46th unmoved
        // call is the first to answer true, about three quarters of a second at 60 frames a
        // second.
        if (a->x == stillX_ && a->y == stillY_) return ++stillFrames_ > 45;
        stillX_ = a->x;
        stillY_ = a->y;
        stillFrames_ = 0;
        return false;
    }

    // Chooses the finger's state for the coming step. The pilot decides while the astronaut lives,
    // no button shows and nothing seems awaited; otherwise the turn lifts the finger, waits,
    // presses Back or taps. Starting from last_ keeps the finger at its last point when nothing
    // new happens.
    rt::PointerInput decide(rt::Runtime& r)
    {
        const rt::Room& room = r.room();
        const ScreenDriver* d = driver(room.name());
        // enteredRoom set flying_ for this same room, so alive also means that d is not null; the
        // flightButtons lookup below relies on it.
        const bool alive = flying_ && astronautAlive(room);
        // A flight takes as long as it takes, up to a player's patience; any other screen
        // is left soon or never.
        if (alive && ++flightFrames_ < kLongestFlight) stuck_ = 0;
        const auto buttons = d ? inView(room, d->buttons) : std::vector<const rt::Entity*>{};
        const bool waits = alive && astronautWaits(room);
        if (alive && pilot_ && buttons.empty() && !waits) {
            const rt::PointerInput in = pilot_->next(r);
            if (in.down && !last_.down) ++report_.taps;
            return in;
        }
        rt::PointerInput in = last_;
        if (last_.down) {
            in.down = false;  // the finger comes up the frame after it went down
            return in;
        }
        if (--nextTap_ > 0) return in;
        const bool flightTaps = alive && buttons.empty();
        // In flight 4 to 23 turns, elsewhere 8 to 67.
        nextTap_ = flightTaps ? 4 + static_cast<int>(pick(20)) : 8 + static_cast<int>(pick(60));
        // Now and then the phone's Back key instead of a tap.
        if (pick(100) < 3) {
            // Back goes straight to the runtime and the returned input has the finger up, so a
            // turn gives either Back or a tap, not both.
            r.back();
            ++report_.backs;
            return in;
        }
        // Mostly a button of the screen, in flight now and then a bonus, else anywhere.
        const auto targets = flightTaps ? inView(room, d->flightButtons) : buttons;
        // A waiting astronaut may be waiting for one of them.
        if (!targets.empty() && pick(10) < (flightTaps ? (waits ? 5 : 1) : 8)) {
            // When a target is in view, this branch is taken 8 times in 10 for a button, 5 in 10
            // for a bonus while the astronaut waits, and 1 in 10 while it does not.
            const rt::Entity* t = targets[pick(targets.size())];
            in.x = t->x - room.viewX + rt::kViewWidth / 2;
            in.y = t->y - room.viewY + rt::kViewHeight / 2;
        } else {
            in.x = real(0, rt::kViewWidth);
            in.y = real(0, rt::kViewHeight);
        }
        in.down = true;
        ++report_.taps;
        return in;
    }

    // Counts each violation but keeps only the first 20 in the report and prints the first 50, so
    // a rule broken on every frame floods neither. endl flushes, so a printed line is out even if
    // the game then crashes.
    void violation(const std::string& what)
    {
        ++report_.violations;
        const std::string room = host_ ? host_->runtime().room().name() : "";
        Json j;
        j.open('{').key("violation").str(what).key("frame").num(static_cast<double>(report_.frames));
        j.key("room").str(room).close('}');
        if (report_.firstViolations.size() < 20) report_.firstViolations.push_back(j.text());
        if (lines_ && report_.violations <= 50) *lines_ << j.text() << std::endl;
    }

    void remember()
    {
        const core::Profile& g = host_->state().g;
        values_.resize(guarded_.size());
        for (std::size_t i = 0; i < guarded_.size(); ++i) values_[i] = valueOf(g, guarded_[i]);
    }

    // Tests the state after the step. Each rule adds to checks whether it holds or not, and a
    // broken one does not stop the rest.
    void check(const std::string& before)
    {
        rt::Runtime& r = host_->runtime();
        const rt::Room& room = r.room();
        const core::Profile& g = host_->state().g;
        const std::string& after = room.name();

        for (std::string_view kind : kSingleKinds) {
            ++report_.checks;
            if (const std::size_t n = room.count(kind); n > 1)
                violation(std::to_string(n) + " entities of the single kind " + std::string(kind));
        }

        auto atLeastZero = [&](const char* name, double v) {
            ++report_.checks;
            // Written as a negation so that NaN, for which v >= 0 is false, is reported as well.
            if (!(v >= 0)) violation(std::string(name) + " is " + std::to_string(v));
        };
        atLeastZero("kolvokriptonit", g.kolvokriptonit);
        atLeastZero("bonus1", g.bonus1);
        atLeastZero("bonus2", g.bonus2);
        atLeastZero("bonus3", g.bonus3);
        atLeastZero("rulpop", g.rulpop);
        atLeastZero("popitka", g.popitka);
        for (int n = 1; n <= 16; ++n) {
            ++report_.checks;
            if (!(g.stepen[n] >= 0 && g.stepen[n] <= 5))
                violation("stepen" + std::to_string(n) + " is " + std::to_string(g.stepen[n]));
        }
        // Hazards armed at the end of the last frame and disarmed at the end of this one.
        std::size_t disarmed = 0;
        std::set<std::uint64_t> armed;
        for (const auto& e : room.entities()) {
            if (e->removed() || !e->isA("vragi")) continue;
            if (fieldOf(*e, "b", 0) == 1)
                armed.insert(e->id());
            else if (armed_.contains(e->id()))
                ++disarmed;
        }
        // Kept for the next frame. Say hazards 4 and 7 were armed and 7 no longer is: disarmed is
        // 1, so an hp of -1 passes and -2 is reported.
        armed_ = std::move(armed);
        for (const char* kind : {"astronavt", "astronavt1"}) {
            rt::Entity* a = room.first(kind);
            if (!a) continue;
            atLeastZero("klick", fieldOf(*a, "klick", 0));
            atLeastZero("sek", fieldOf(*a, "sek", 0));
            // The astronaut's frame sets hit points below zero back to 0, and each hazard
            // that hits afterwards in the same frame takes one: below zero, never by more
            // than the hazards disarmed in this frame.
            const double hp = fieldOf(*a, "hp", 0);
            ++report_.checks;
            if (hp < 0 && -hp > static_cast<double>(disarmed))
                violation("hp is " + std::to_string(hp) + " after " + std::to_string(disarmed) + " hits");
        }

        for (std::size_t i = 0; i < guarded_.size(); ++i) {
            ++report_.checks;
            const double v = valueOf(g, guarded_[i]);
            // Either screen excuses a change, as a step may alter the value before or after it
            // switches rooms.
            if (v != values_[i] && !guarded_[i].screens.contains(before) && !guarded_[i].screens.contains(after))
                violation(guarded_[i].name + " changed from " + std::to_string(values_[i]) + " to " +
                          std::to_string(v) + " on " + before);
            // Stored even after a violation, so one unexpected change is reported once and not on
            // each later frame.
            values_[i] = v;
        }
        checkSaves();
    }

    // The last write of each save file as the soak last saw it.
    void stampSaves()
    {
        for (const char* file : {"stars", "sav.sav", "sar.sar"}) stamps_[file] = stamp(file);
    }

    // Write time and size joined, as in 1234/56, or empty when the time cannot be had, such as
    // before the first save. A file that appears or vanishes thus also counts as changed.
    std::string stamp(const char* file) const
    {
        std::error_code ec;
        const auto path = folder_ / file;
        const auto time = std::filesystem::last_write_time(path, ec);
        if (ec) return "";
        const auto size = std::filesystem::file_size(path, ec);
        return std::to_string(static_cast<long long>(time.time_since_epoch().count())) + "/" +
               std::to_string(static_cast<unsigned long long>(ec ? 0 : size));
    }

    // After each file the game commits, and after every frame for a file changed on disk.
    void checkSaves(bool committed = false)
    {
        // After a commit all three files are read back even if their stamps look the same, since
        // two quick writes of equal size could share a time. Otherwise only changed files are
        // read, and an idle frame costs just the stamps.
        if (committed) ++report_.saves;
        for (const char* file : {"stars", "sav.sav", "sar.sar"}) {
            std::string now = stamp(file);
            if (now == stamps_[file] && !committed) continue;
            stamps_[file] = now;
            // Read back by a reader of its own, as the next start of the game would.
            rt::IniStore reader(folder_);
            reader.open(file);
            for (const SavedKey& k : keys_) {
                if (std::string_view(k.file) != file) continue;
                ++report_.checks;
                // A key the game has not written yet is no fault; one that is there must read.
                constexpr std::string_view kAbsent =
                    "\x01"
                    "absent";
                // The marker is the default for a missing key; its leading control character keeps
                // it apart from a written number.
                if (reader.readText(k.file, k.section, k.key, kAbsent) == kAbsent) continue;
                // NaN as the default fails the range test below, so a key that falls back to it is
                // reported.
                const double v = reader.readReal(k.file, k.section, k.key, std::nan(""));
                if (!(v >= k.lo && v <= k.hi))
                    violation(std::string(file) + " [" + k.section + "] " + k.key + " reads back as " +
                              std::to_string(v));
            }
            reader.close(file);
        }
    }

    // 20 seconds at 60 frames a second; the relaunch comes when the count reaches 1201.
    static constexpr std::uint64_t kStuckFrames = 20 * 60;
    // Two minutes at the same rate. decide zeroes stuck_ while the flight is under 7200 frames;
    // only then can the limit above run out, so a living flight is cut off after about 8400
    // frames.
    static constexpr std::uint64_t kLongestFlight = 2 * 60 * 60;

    // Held by reference: the settings must outlive the Soaker, as they do within soak.
    const SoakSettings& settings_;
    std::ostream* lines_;
    std::mt19937_64 random_;
    std::unique_ptr<rt::LookTable> looks_;
    std::filesystem::path folder_;
    bool ownFolder_ = false;
    Options options_;
    // The services stand before host_: members are destroyed in reverse order, so the game goes
    // before what it points to.
    std::unique_ptr<rt::IniStore> store_;
    std::unique_ptr<rt::RecordedAudio> audio_;
    std::unique_ptr<rt::SimulatedVideo> video_;
    std::unique_ptr<SoakDialogs> dialogs_;
    std::unique_ptr<GameHost> host_;
    std::unique_ptr<Pilot> pilot_;
    bool flying_ = false;
    std::uint64_t flightFrames_ = 0;
    double stillX_ = 0, stillY_ = 0;
    int stillFrames_ = 0;
    int nextTap_ = 0;
    std::uint64_t roomEntries_ = 0, stuck_ = 0, stuckLaunches_ = 0;
    rt::PointerInput last_;
    std::vector<Guarded> guarded_;
    std::vector<double> values_;
    std::vector<SavedKey> keys_;
    std::map<std::string, std::string> stamps_;
    std::set<std::uint64_t> armed_;
    SoakReport report_;
};

}  // namespace

SoakReport soak(const SoakSettings& settings, std::ostream* violationLines)
{
    Soaker s(settings, violationLines);
    return s.run();
}

std::string soakSummaryLine(const SoakReport& r)
{
    Json j;
    j.open('{').key("soak").open('{');
    j.key("frames").num(static_cast<double>(r.frames)).key("seconds").num(std::round(r.seconds * 100) / 100);
    // The floor of 1e-9 avoids dividing by zero when the run never began: 0 frames then give 0.
    j.key("frames_per_second").num(std::round(r.frames / std::max(r.seconds, 1e-9)));
    j.key("checks").num(static_cast<double>(r.checks)).key("violations").num(static_cast<double>(r.violations));
    j.key("launches").num(static_cast<double>(r.launches)).key("flights").num(static_cast<double>(r.flights));
    j.key("pilot_flights").num(static_cast<double>(r.pilotFlights));
    j.key("levels_won").num(static_cast<double>(r.levelsWon)).key("saves").num(static_cast<double>(r.saves));
    j.key("taps").num(static_cast<double>(r.taps)).key("backs").num(static_cast<double>(r.backs));
    j.key("closes").num(static_cast<double>(r.closes)).key("peak_kib").num(static_cast<double>(r.peakKilobytes));
    j.key("screens").open('{');
    for (const auto& [name, n] : r.screens) j.key(name).num(static_cast<double>(n));
    j.close('}').close('}').close('}');
    return j.text();
}

// Returns 0 when no rule broke, 1 for a broken rule or assets not found, 2 for a bad command line.
// Options come as name and value pairs in any order, and a repeated one overrides the earlier.
int runSoak(int argc, char** argv, std::ostream& out, std::ostream& err)
{
    SoakSettings s;
    const char* const usage =
        "usage: jetfall --soak MINUTES [--seed N] [--frames N] [--save-dir DIR] [--assets DIR]\n"
        "Plays the whole game from the boot for MINUTES (or N frames) by random legal taps and the\n"
        "pilot's flights, checking after every frame; prints each broken rule and a summary line.\n"
        "Exit status 1 when a rule was broken.\n";
    auto bad = [&](const std::string& why) {
        err << "jetfall: " << why << "\n" << usage;
        return 2;
    };
    bool haveMinutes = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help" || a == "-h") {
            out << usage;
            return 0;
        }
        if (i + 1 >= argc) return bad(std::string(a) + " needs a value");
        const std::string_view v = argv[++i];
        // The whole text must be used up: 12x stops at the x and is refused, and so is -3, as
        // from_chars takes no minus sign for unsigned types.
        auto whole = [&](std::uint64_t* n) {
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), *n);
            return ec == std::errc() && end == v.data() + v.size();
        };
        if (a == "--soak") {
            double m = 0;
            auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), m);
            // !(m > 0) also refuses nan, which from_chars can read; inf fails the upper bound.
            if (ec != std::errc() || end != v.data() + v.size() || !(m > 0) || m > 100000)
                return bad("--soak takes the minutes to play");
            s.minutes = m;
            haveMinutes = true;
        } else if (a == "--seed") {
            if (!whole(&s.seed)) return bad("--seed takes a whole number");
        } else if (a == "--frames") {
            std::uint64_t n = 0;
            if (!whole(&n) || n == 0) return bad("--frames takes a count");
            s.frames = n;
        } else if (a == "--save-dir") {
            s.saveDir = v;
        } else if (a == "--assets") {
            s.assets = v;
        } else {
            return bad("unknown option " + std::string(a));
        }
    }
    // Needed even with --frames, because the time limit applies there too.
    if (!haveMinutes) return bad("--soak takes the minutes to play");
    Options where;
    where.assets = s.assets;
    std::string error;
    const auto found = findAssets(where, &error);
    if (!found) {
        err << "jetfall: " << error << "\n";
        return 1;
    }
    s.assets = *found;
    const SoakReport report = soak(s, &out);
    out << soakSummaryLine(report) << std::endl;
    return report.violations == 0 ? 0 : 1;
}

}  // namespace app
