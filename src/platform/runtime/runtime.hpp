// The small 2D runtime: screens of entities run frame by frame at 60 frames a second,
// with the services the game's kinds reach through it. It knows nothing of the game.
#pragma once
#include "platform/draw/canvas.hpp"
#include "platform/random.hpp"
#include "platform/runtime/kinds.hpp"
#include "platform/runtime/room.hpp"
#include "platform/runtime/touch.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace rt {

class LookTable;
class FontMetrics;
class Audio;
class IniStore;
class RewardedVideo;
class HttpClient;
class Dialogs;

struct Services {
    const LookTable* looks = nullptr;
    const FontMetrics* fonts = nullptr;
    Audio* audio = nullptr;
    IniStore* storage = nullptr;
    RewardedVideo* video = nullptr;
    std::ostream* log = nullptr;  // refused screen switches; none when null
    HttpClient* http = nullptr;   // none: no request is ever answered
    Dialogs* dialogs = nullptr;   // none: no dialog is ever answered
};

// Something of the game's that outlives every screen and still takes part in the frame:
// it sees each HTTP reply before the screen's entities do, and runs once at the start of
// every frame, after the replies (a queue of requests that must survive a screen change).
class Resident {
public:
    virtual ~Resident() = default;
    virtual void httpReply(const HttpReply& /*reply*/) {}
    virtual void frame() {}
};

// Sees what comes into the frames from outside, for a record of the run: each screen
// as it is entered (before its entities are made) and each frame's input as the
// screen's entities take it (after any dialog has taken its share of the pointer).
class InputTap {
public:
    virtual ~InputTap() = default;
    virtual void entering(std::string_view screen) = 0;
    virtual void stepping(const PointerInput& input, bool back) = 0;
};

struct Placement {
    std::string kind;
    double x = 0, y = 0, depth = 0;
};

struct ScreenDef {
    std::string name;
    std::vector<Placement> placements;
};

constexpr double kViewWidth = 600;
constexpr double kViewHeight = 1200;
constexpr int kFramesPerSecond = 60;

class Runtime {
public:
    Runtime(Services services, std::uint64_t seed);
    ~Runtime();

    KindRegistry& kinds() { return kinds_; }
    const KindRegistry& kinds() const { return kinds_; }
    void addScreen(ScreenDef screen);
    const ScreenDef* findScreen(std::string_view name) const;
    std::vector<std::string> screenNames() const;  // in alphabetical order

    // Enters a screen at once (before the first frame, or from the runner).
    bool start(std::string_view screen);
    // One whole frame, with the pointer as it stands in this frame.
    void step(const PointerInput& input);
    // A switch at the end of this frame; the last request of a frame wins.
    void goTo(std::string_view screen) { pendingScreen_ = std::string(screen); }
    const std::optional<std::string>& pendingScreen() const { return pendingScreen_; }
    // The Back key went down: delivered in the next frame (see entity.hpp).
    void back() { backPending_ = true; }
    // A handler asks for the game to close; the host ends the run after the frame.
    void close() { closing_ = true; }
    bool closing() const { return closing_; }

    Room& room() { return *room_; }
    const Room& room() const { return *room_; }
    const Touch& touch() const { return touch_; }
    Canvas& canvas() { return canvas_; }
    const std::vector<DrawCall>& draws() const { return canvas_.calls(); }
    std::uint64_t frame() const { return frame_; }
    // How many times a screen has been entered, a restart of the same screen included.
    std::uint64_t screenEntries() const { return screenEntries_; }
    // The view centre the last frame was drawn with (the screen may have changed since).
    double drawnViewX() const { return drawnViewX_; }
    double drawnViewY() const { return drawnViewY_; }
    Random& random() { return random_; }
    Services& services() { return services_; }
    const LookTable& looks() const { return *services_.looks; }

    // The game's own state (its profile), opaque to the runtime.
    void* user = nullptr;

    // Residents run in the order they were added; the runtime does not own them, and
    // each must outlive it or be removed first.
    void addResident(Resident* resident) { residents_.push_back(resident); }
    void removeResident(Resident* resident) { std::erase(residents_, resident); }

    // One tap at most; null for none. Not owned.
    void setInputTap(InputTap* tap) { tap_ = tap; }
    // Whether the pointer was down in the last frame, and setting it with where it
    // stood: a replay starts a recorded screen with the pointer as the run found it.
    bool pointerDown() const { return wasDown_; }
    void holdPointer(bool down, double viewX, double viewY)
    {
        wasDown_ = touch_.held = down;
        touch_.viewX = viewX;
        touch_.viewY = viewY;
    }

private:
    void enter(const ScreenDef& screen);
    void runReplies(Room& room);
    void runTimers(Room& room);
    void runTouch(Room& room);
    void runBack(Room& room);
    void runFrames(Room& room);
    void runMotion(Room& room);
    void runContacts(Room& room);
    void runDraw(Room& room);
    void orderForDrawing(Room& room);

    Services services_;
    KindRegistry kinds_;
    std::unordered_map<std::string, ScreenDef> screens_;
    std::unique_ptr<Room> room_;
    std::optional<std::string> pendingScreen_;
    Canvas canvas_;
    Random random_;
    Touch touch_;
    bool wasDown_ = false;
    bool backPending_ = false;
    bool closing_ = false;
    std::set<std::string, std::less<>> refused_;
    bool pointerHeld_ = false;  // the pointer belongs to a dialog until it lifts
    std::uint64_t frame_ = 0;
    std::uint64_t screenEntries_ = 0;
    double drawnViewX_ = kViewWidth / 2, drawnViewY_ = kViewHeight / 2;
    std::uint64_t nextId_ = 1;

    // The contact phase's keys: the shapes in creation order, and the grid they are
    // listed in.
    struct BroadKey {
        Box box;  // around the shape's farthest point
        Entity* entity;
        int c1, c2, r1, r2;  // the grid cells the box covers
        std::uint8_t layers;  // the layers it stands on
        std::uint8_t with;    // the layers it takes contacts from, none if it takes none
        std::uint8_t cls;     // its class of layers and takers
        bool placed;          // whether its shape below is placed in this frame
    };
    std::vector<BroadKey> broad_;
    std::vector<WorldShape> shapes_;  // by key, placed when a pair needs it
    std::vector<std::uint32_t> cellStart_, cellItems_;
    std::vector<std::uint32_t> gridKeys_, crowdKeys_;  // the keys in the grid, and the crowd's
    std::vector<double> extents_;
    std::vector<std::uint64_t> pairs_, sortedPairs_;  // older key above newer key
    std::vector<std::uint32_t> pairStart_;
    std::vector<Entity*> order_, sorted_;  // the drawing order, and room to build it
    struct DepthCount {
        double depth;
        std::uint32_t count;
    };
    std::vector<DepthCount> depths_;      // this frame's depths, in order of first use
    std::vector<std::uint8_t> bucketOf_;  // by place in creation order
    std::vector<HttpReply> httpReplies_;
    std::vector<DialogReply> dialogReplies_;
    std::vector<Resident*> residents_;
    InputTap* tap_ = nullptr;

    friend class Room;
};

}  // namespace rt

namespace rt {

template <class T>
const KindInfo* Room::kindOf() const
{
    const KindInfo* k = runtime_.kinds().ofType<T>();
    // A look-up by a type that was never registered is a programming error.
    if (!k) __builtin_trap();
    return k;
}

}  // namespace rt
