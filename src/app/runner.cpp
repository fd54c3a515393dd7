/*
 * Runs the game without a window under a text script and prints what is asked for, one JSON object
 * a line. runHeadless loads the looks, sets up the services, starts a GameHost on them and reads
 * the script line by line: tokenize() splits a line, and its command moves the pointer, runs
 * frames, edits the game or prints its state. Frames advance only through wait, tap and await.
 * When a replay is given, replayRecord takes over once the looks are loaded. The result is 0 for a
 * full run, 2 for a bad script line or an unreadable record file, and 1 for other failures.
 */
#include "app/runner.hpp"

#include "app/dialog_style.hpp"
#include "app/fonts.hpp"
#include "app/game_host.hpp"
#include "app/json.hpp"
#include "app/screenshot.hpp"
#include "core/quit_save.hpp"
#include "platform/audio/audio.hpp"
#include "platform/dialogs/overlay.hpp"
#include "platform/net/curl_http.hpp"
#include "platform/sdl/backend.hpp"
#include "platform/storage/ini_store.hpp"
#include "platform/video.hpp"
#include "tournament/record.hpp"
#include "tournament/replay.hpp"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

namespace app {

namespace {

// quoted is kept because it changes the meaning: number() refuses a quoted word, so "12" in quotes
// is text and 12 is a number.
struct Token {
    std::string text;
    bool quoted = false;
};

// Words split at spaces; "..." keeps spaces and takes \" and \\ escapes.
std::optional<std::vector<Token>> tokenize(std::string_view line, std::string* error)
{
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        // The carriage return counts as a space, so scripts with Windows line ends read the same.
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        // Starts a comment only where a word could start: in a#b it is part of the word.
        if (line[i] == '#') break;
        Token t;
        // Likewise a quote opens a quoted word only at the word's start. An empty pair of quotes
        // still gives a token, with empty text.
        if (line[i] == '"') {
            t.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                // The word ends right at the closing quote, so text that follows without a space
                // becomes a token of its own.
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size()) {
                    const char n = line[i++];
                    // \n gives a line break; any other character after a backslash stands for
                    // itself.
                    t.text += n == 'n' ? '\n' : n;
                } else {
                    t.text += c;
                }
            }
            if (!closed) {
                *error = "unclosed quote";
                return std::nullopt;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') t.text += line[i++];
        }
        tokens.push_back(std::move(t));
    }
    return tokens;
}

// The whole word must be a finite number: 12px is refused for its tail, and inf and nan, which
// from_chars accepts, by isfinite. One leading + is taken off first because from_chars does not
// allow it.
std::optional<double> number(const Token& t)
{
    if (t.quoted) return std::nullopt;
    std::string_view s = t.text;
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double d = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// Writes each field it is shown as a key and value into j_. The caller opens the object before and
// closes it after.
class JsonFields final : public rt::FieldVisitor {
public:
    explicit JsonFields(Json& j) : j_(j) {}
    void field(std::string_view name, double& v) override { j_.key(name).num(v); }
    void field(std::string_view name, std::string& v) override { j_.key(name).str(v); }

private:
    Json& j_;
};

// Sets one field, by name, to a script word. found tells that the name exists, ok that the value
// was taken; a numeric field given text ends with found set and ok clear, and keeps its value.
// Both members borrow from the caller, so the words must outlive the poker.
class FieldPoker final : public rt::FieldVisitor {
public:
    FieldPoker(std::string_view name, const Token& value) : name_(name), value_(value) {}
    void field(std::string_view name, double& v) override
    {
        if (name != name_) return;
        found = true;
        if (auto d = number(value_)) {
            v = *d;
            ok = true;
        }
    }
    void field(std::string_view name, std::string& v) override
    {
        if (name != name_) return;
        // A text field takes any word, quoted or not.
        found = ok = true;
        v = value_.text;
    }
    bool found = false, ok = false;

private:
    std::string_view name_;
    const Token& value_;
};

const char* halignName(rt::HAlign a) { return a == rt::HAlign::Left ? "left" : a == rt::HAlign::Center ? "center" : "right"; }
const char* valignName(rt::VAlign a) { return a == rt::VAlign::Top ? "top" : a == rt::VAlign::Middle ? "middle" : "bottom"; }

// The whole state as one object: frame and room, the global fields, then the entities in the
// room's own order.
std::string dumpLine(GameHost& host)
{
    rt::Runtime& r = host.runtime();
    Json j;
    j.open('{').key("frame").num(static_cast<double>(r.frame())).key("room").str(r.room().name());
    j.key("globals").open('{');
    JsonFields globals(j);
    host.state().g.fields(globals);
    j.close('}');
    j.key("entities").open('[');
    for (const auto& e : r.room().entities()) {
        // An entity marked removed can still stand in the list; it is left out of the dump.
        if (e->removed()) continue;
        j.open('{').key("kind").str(e->kind());
        // Written only when it is not 0, so a reader must take a missing number as 0.
        if (e->number != 0) j.key("number").num(e->number);
        j.key("x").num(e->x).key("y").num(e->y).key("depth").num(e->depth).key("look").str(e->look());
        j.key("frame").num(e->frameIndex).key("angle").num(e->angle).key("alpha").num(e->alpha);
        j.key("xscale").num(e->xscale).key("yscale").num(e->yscale).key("speed").num(e->speed);
        j.key("direction").num(e->direction);
        j.key("timers").open('[');
        for (int t = 0; t < 5; ++t) j.num(e->timerLeft(t));
        j.close(']');
        // The entity's own fields get an object of their own, so one named like a key above, such
        // as x or speed, does not clash with it.
        j.key("fields").open('{');
        JsonFields fields(j);
        e->fields(fields);
        j.close('}');
        j.close('}');
    }
    j.close(']').close('}');
    return j.text();
}

// The draw calls of the runtime in their order, each with a type key that tells which other keys
// follow. A call of a kind not tested for here would come out as an empty object.
std::string drawsLine(const rt::Runtime& r)
{
    Json j;
    j.open('{').key("frame").num(static_cast<double>(r.frame())).key("draws").open('[');
    for (const rt::DrawCall& call : r.draws()) {
        j.open('{');
        if (const auto* b = std::get_if<rt::BackgroundCall>(&call)) {
            j.key("type").str("background").key("look").str(b->look);
        } else if (const auto* s = std::get_if<rt::SpriteCall>(&call)) {
            j.key("type").str("sprite").key("look").str(s->look).key("frame").num(s->frame);
            j.key("x").num(s->x).key("y").num(s->y).key("xscale").num(s->xscale).key("yscale").num(s->yscale);
            j.key("angle").num(s->angle).key("tint").num(s->tint).key("alpha").num(s->alpha);
        } else if (const auto* t = std::get_if<rt::TextCall>(&call)) {
            j.key("type").str("text").key("text").str(t->text).key("x").num(t->x).key("y").num(t->y);
            j.key("font").str(t->font).key("halign").str(halignName(t->halign)).key("valign").str(valignName(t->valign));
            j.key("colour").num(t->colour).key("alpha").num(t->alpha).key("sep").num(t->lineSpacing);
            j.key("width").num(t->width);
        } else if (const auto* q = std::get_if<rt::RectCall>(&call)) {
            j.key("type").str("rect").key("x1").num(q->x1).key("y1").num(q->y1).key("x2").num(q->x2);
            j.key("y2").num(q->y2).key("colour").num(q->colour).key("alpha").num(q->alpha);
            j.key("outline").num(q->outline ? 1 : 0);
        } else if (const auto* k = std::get_if<rt::ClipCall>(&call)) {
            j.key("type").str("clip").key("on").num(k->on ? 1 : 0);
            // The corners are written only for a clip that is switched on.
            if (k->on) j.key("x1").num(k->x1).key("y1").num(k->y1).key("x2").num(k->x2).key("y2").num(k->y2);
        }
        j.close('}');
    }
    j.close(']').close('}');
    return j.text();
}

// Each call carries its own frame, set by setFrame before the step, because calls from several
// frames can stand in one line.
std::string soundsLine(const rt::Runtime& r, rt::RecordedAudio& audio)
{
    Json j;
    j.open('{').key("frame").num(static_cast<double>(r.frame())).key("sounds").open('[');
    for (const auto& call : audio.take()) {
        j.open('{').key("frame").num(static_cast<double>(call.frame)).key("op").str(call.op);
        j.key("name").str(call.name).close('}');
    }
    j.close(']').close('}');
    return j.text();
}

// Two shapes under different keys: "dialog" with a prompt and the text in it when an answer is
// typed, "message" with only its text otherwise.
std::string dialogLine(std::uint64_t frame, const rt::OverlayDialogs::Shown& d)
{
    Json j;
    j.open('{').key("frame").num(static_cast<double>(frame));
    if (d.asksText) {
        j.key("dialog").open('{').key("handle").num(static_cast<double>(d.handle)).key("prompt").str(d.prompt);
        j.key("text").str(d.text).close('}');
    } else {
        j.key("message").open('{').key("handle").num(static_cast<double>(d.handle)).key("text").str(d.prompt);
        j.close('}');
    }
    j.close('}');
    return j.text();
}

// How long `await` waits for the requests under way, at most: past the client's own
// time limit, so a request that never gets an answer has failed by then.
constexpr auto kAwaitLimit = std::chrono::seconds(15);

}  // namespace

// Gives the whole file as bytes, or false with a reason in error; text is set only on success.
// replayRecord uses it for records too, which is why the file is opened as binary.
bool readScript(const std::filesystem::path& path, std::string* text, std::string* error)
{
    std::error_code ec;
    // Tested first because on some systems a folder opens as a stream and fails only when read,
    // with a less telling reason.
    if (std::filesystem::is_directory(path, ec)) {
        *error = "cannot read the script " + path.string() + ": it is a folder";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read the script " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream all;
    all << in.rdbuf();
    // Only a real read error counts. An empty file sets the fail state of all, not of in, and so
    // gives an empty text and true.
    if (in.bad()) {
        *error = "cannot read the script " + path.string();
        return false;
    }
    *text = all.str();
    return true;
}

namespace {

// Plays a record instead of a script and prints the outcome as one line. 2 means the file could
// not be read, 1 that it did not unpack or replay.
int replayRecord(const Options& options, const rt::LookTable& looks, std::ostream& out, std::ostream& err)
{
    std::string text, error;
    if (!readScript(*options.replay, &text, &error)) {
        err << "jetfall: " << error << "\n";
        return 2;
    }
    auto record = tournament::unpackRecord(text, &error);
    std::optional<tournament::RunEnd> end;
    // end stays empty when unpacking failed, so both failures meet in the one test below, with the
    // reason in error.
    if (record) end = tournament::replayRun(*record, looks, saveFolder(options), &error);
    if (!end) {
        err << "jetfall: " << options.replay->string() << ": " << error << "\n";
        return 1;
    }
    Json j;
    j.open('{').key("lost").num(end->lost ? 1 : 0).key("score").num(end->score);
    j.key("loss_frame").num(end->lossFrame).key("frames").num(end->frames).close('}');
    out << j.text() << std::endl;
    return 0;
}

// Writes the record kept by the host's recorder; false, with a message, when there is none or the
// file cannot be written.
bool saveRecord(const Options& options, const GameHost& host, std::ostream& err)
{
    const tournament::RunRecord* record = host.recorder().record();
    if (!record) {
        err << "jetfall: no tournament run was played, there is no record to save\n";
        return false;
    }
    // The file's extension chooses the form: exactly .raw gives the encoded bytes as they are,
    // anything else the packed ones.
    const std::string bytes = options.saveRecord->extension() == ".raw" ? tournament::encodeRecord(*record)
                                                                        : tournament::packRecord(*record);
    std::ofstream file(*options.saveRecord, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // This one test covers opening, writing and flushing, since a stream that failed to open stays
    // failed through write().
    if (!file.flush()) {
        err << "jetfall: cannot write " << options.saveRecord->string() << "\n";
        return false;
    }
    return true;
}

}  // namespace

// Commands take effect as they are read, so a bad line ends the run with everything before it done
// and printed, but without the record being saved.
int runHeadless(const Options& options, std::istream& script, std::ostream& out, std::ostream& err)
{
    std::string error;
    auto looks = rt::LookTable::load(options.assets / "looks.toml", &error);
    if (!looks) {
        err << "jetfall: " << error << "\n";
        return 1;
    }
    // Taken before the store, the sound and the host are made: a replay needs only the looks and
    // the save folder.
    if (options.replay) return replayRecord(options, *looks, out, err);
    rt::IniStore store(saveFolder(options));
    store.reportTo(&err);
    rt::RecordedAudio audio;
    rt::SimulatedVideo video(options.adsAvailable, 0);
    rt::CurlHttp http({.caFile = options.scoreCa, .loopbackCaFile = options.loopbackCa});
    // Texts that must fit a width are measured as the window measures them.
    std::unique_ptr<rt::sdl::TtfFonts> metrics;
    // Without SDL or the fonts, metrics stays null and the run goes on; the reason left in error
    // is not printed.
    if (rt::sdl::initHeadless(&error)) metrics = rt::sdl::TtfFonts::open(fontSpecs(), &error);
    rt::OverlayDialogs dialogs(dialogStyle(), metrics.get());
    rt::Services services;
    services.fonts = metrics.get();
    services.looks = &*looks;
    services.audio = &audio;
    services.storage = &store;
    services.video = &video;
    services.log = &err;
    services.http = &http;
    services.dialogs = &dialogs;
    // Without a seed the run takes 1, so the same script starts from the same seed each time. The
    // services are pointers to the locals above, which must therefore be declared before the host.
    GameHost host(options, services, options.seed.value_or(1));
    if (!host.start(&error)) {
        err << "jetfall: " << error << "\n";
        return 1;
    }
    rt::Runtime& r = host.runtime();
    rt::PointerInput pointer;
    std::optional<Screenshots> shots;
    // A dialog opened while a frame runs belongs to that frame.
    dialogs.onOpen = [&](const rt::OverlayDialogs::Shown& d) { out << dialogLine(r.frame(), d) << std::endl; };

    // Runs one frame with the pointer as it stands, and nothing once the game is closing.
    auto step = [&] {
        if (r.closing()) return;
        // The frame about to run is one past the last, so its sounds are marked with that number.
        audio.setFrame(r.frame() + 1);
        r.step(pointer);
    };

    std::string line;
    int lineNo = 0;
    while (std::getline(script, line)) {
        ++lineNo;
        // Returns the exit code as well, so a command can leave with return bad(...).
        auto bad = [&](const std::string& why) {
            err << "jetfall: script line " << lineNo << ": " << why << "\n";
            return 2;
        };
        auto tokens = tokenize(line, &error);
        if (!tokens) return bad(error);
        if (tokens->empty()) continue;
        const std::vector<Token>& t = *tokens;
        const std::string& cmd = t[0].text;
        // Counts the words after the command itself.
        auto args = [&](std::size_t n) { return t.size() == n + 1; };
        auto point = [&]() -> std::optional<std::pair<double, double>> {
            if (!args(2)) return std::nullopt;
            auto px = number(t[1]), py = number(t[2]);
            if (!px || !py) return std::nullopt;
            return std::pair{*px, *py};
        };

        if (cmd == "wait") {
            // A fraction, a negative or a count above kMaxWait is refused here, before the cast to
            // a whole number below.
            auto n = args(1) ? number(t[1]) : std::nullopt;
            if (!n || *n < 0 || *n != std::floor(*n) || *n > kMaxWait)
                return bad("wait takes a whole number of frames up to " + std::to_string(kMaxWait));
            for (long long k = 0, frames = static_cast<long long>(*n); k < frames; ++k) step();
        } else if (cmd == "press" || cmd == "move" || cmd == "release" || cmd == "tap") {
            auto p = point();
            if (!p) return bad(cmd + " takes X Y");
            // press, move and release only set the pointer; the game sees it in the next frame
            // run. A press and a release with no frame between them therefore pass unseen.
            pointer.x = p->first;
            pointer.y = p->second;
            if (cmd == "press") pointer.down = true;
            else if (cmd == "release") pointer.down = false;
            else if (cmd == "tap") {
                // One frame runs with the finger down. The release is left in the pointer and
                // reaches the game with the following frame.
                pointer.down = true;
                step();
                pointer.down = false;
            }
        } else if (cmd == "key") {
            if (!args(1) || t[1].text != "back") return bad("key takes back");
            // A dialog in front takes it as its cancel, as in the window.
            if (dialogs.holdsScreen())
                dialogs.key(rt::TextKey::Escape);
            else
                r.back();
        } else if (cmd == "set") {
            if (!args(2)) return bad("set takes NAME VALUE");
            // Whether the value was quoted goes along, since the text alone no longer shows it.
            if (!host.setGlobal(t[1].text, t[2].text, t[2].quoted)) return bad("cannot set " + t[1].text);
            host.changedByHand();
        } else if (cmd == "poke") {
            if (!args(3)) return bad("poke takes KIND FIELD VALUE");
            // Only the first entity of the kind is reached; others of the same kind are left as
            // they are.
            rt::Entity* e = r.room().first(t[1].text);
            if (!e) return bad("no entity of kind " + t[1].text);
            const std::string& f = t[2].text;
            auto v = number(t[3]);
            // Members that every entity has are matched first, under the names the dump uses, so
            // "frame" means frameIndex. Other names go on to the entity's own fields.
            double* builtin = f == "x" ? &e->x : f == "y" ? &e->y : f == "depth" ? &e->depth
                            : f == "speed" ? &e->speed : f == "direction" ? &e->direction
                            : f == "angle" ? &e->angle : f == "alpha" ? &e->alpha
                            : f == "xscale" ? &e->xscale : f == "yscale" ? &e->yscale
                            : f == "frame" ? &e->frameIndex : nullptr;
            if (builtin) {
                if (!v) return bad("poke " + f + " takes a number");
                *builtin = *v;
            } else {
                FieldPoker poker(f, t[3]);
                e->fields(poker);
                // Refused both for an unknown field and for a word that is no number given to a
                // numeric field.
                if (!poker.ok) return bad("cannot poke " + t[1].text + " " + f);
            }
            host.changedByHand();
        } else if (cmd == "remove") {
            if (!args(1)) return bad("remove takes KIND");
            rt::Entity* e = r.room().first(t[1].text);
            if (!e) return bad("no entity of kind " + t[1].text);
            e->destroy();
            host.changedByHand();
        } else if (cmd == "dump") {
            if (!args(0)) return bad("dump takes nothing");
            out << dumpLine(host) << std::endl;
        } else if (cmd == "draws") {
            if (!args(0)) return bad("draws takes nothing");
            out << drawsLine(r) << std::endl;
        } else if (cmd == "sounds") {
            if (!args(0)) return bad("sounds takes nothing");
            out << soundsLine(r, audio) << std::endl;
        } else if (cmd == "shot") {
            if (!args(1)) return bad("shot takes FILE");
            // Made at the first shot and kept for the later ones.
            if (!shots) shots.emplace(options.assets, *looks);
            // The draw calls go with the view they were drawn through, so the picture is that of
            // the last frame, whatever was poked since.
            if (!shots->save(r.draws(), r.drawnViewX(), r.drawnViewY(), t[1].text, &error)) {
                err << "jetfall: shot " << t[1].text << ": " << error << "\n";
                return 1;
            }
        } else if (cmd == "answer") {
            // ok needs its text, even an empty one in quotes; cancel takes none; any other word is
            // refused.
            if (t.size() < 2 || (t[1].text == "ok" ? !args(2) : t[1].text == "cancel" ? !args(1) : true))
                return bad("answer takes ok \"TEXT\" or cancel");
            // An answer with no dialog open changes nothing.
            dialogs.answer(t[1].text == "ok", t.size() > 2 ? t[2].text : "");
        } else if (cmd == "await") {
            if (!args(0)) return bad("await takes nothing");
            // The frames stay the same however fast the server answers: the wait is
            // outside the game's time, and every reply comes in the one frame after it.
            if (http.pending() > 0) {
                // After the wait a single frame runs, whether the replies came or the limit
                // passed. With nothing pending no frame runs, so await then leaves the frame count
                // alone.
                http.settle(kAwaitLimit);
                step();
            }
        } else {
            return bad("unknown command " + cmd);
        }
        // Looked at after every command, so the rest of the script is not read once the game has
        // closed.
        if (r.closing()) {
            // The game closed itself, as a window would: the quit save, and the run ends.
            core::quitSave(r);
            out << "{\"frame\":" << r.frame() << ",\"closed\":true}" << std::endl;
            // Comes after the quit save and the closing line, so both are done even when the
            // record cannot be written and the result is 1.
            if (options.saveRecord && !saveRecord(options, host, err)) return 1;
            return 0;
        }
    }
    // The script ended with the game still open: no quit save and no closing line here, only the
    // record if one was asked for.
    if (options.saveRecord && !saveRecord(options, host, err)) return 1;
    return 0;
}

}  // namespace app
