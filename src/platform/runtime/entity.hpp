// An entity of a screen: a kind's handlers plus the state the runtime moves and draws.
//
// The frame, every frame, over all entities of the screen, in this order:
//   0. replies: the HTTP replies, then the dialog replies, that came in since the last
//      frame, each in the order it came, each to every entity's httpReply() or
//      dialogReply() (every entity sees every reply; each keeps to its own handles).
//      While a dialog holds the screen, the pointer goes to the dialog first (so a
//      dialog closed by this frame's pointer replies in this frame) and the entities
//      see the pointer lifted where it last was: a press in progress ends with a
//      release, and no new press reaches them until the finger has lifted once the
//      dialog is gone.
//   1. timers: every armed timer of the screen counts down by one; then those that
//      reached zero run timer(i), entity by entity in creation order, in index order.
//      A timer set to k fires k frames later, once, unless set again before: one that
//      reached zero but is set again (or disarmed) by an earlier handler of this phase
//      does not fire now, and a timer set in this phase counts from the next frame.
//   2. touch: leave() and enter() as the pointer leaves or comes over an entity, then
//      press() to the entities under a pointer that went down, then release() to the
//      entities under a pointer that went up, wherever the press began.
//   2b. back: when the Back key (Escape, the phone's Back) went down since the last frame,
//      back() runs on the entities newest first until one returns true. A screen's way
//      back (an exit button, the menu's controller) takes it; on a screen with none the
//      key does nothing.
//   3. frame(): the frame handlers.
//   4. motion: x, y move by speed along direction; the animation advances by its speed.
//   5. contacts: every pair of overlapping shapes in which one partner handles contacts
//      from the other's layers runs both partners' contact(), once per frame for as long
//      as they touch; a partner that takes no contacts from the other's layers is not
//      told (see contactLayers).
//   6. drawing: draw() by depth, greater depth first; equal depths in creation order.
// Then removed entities are swept and a requested screen switch (the last request of
// the frame wins) takes place: the old screen's entities go, the new ones are created.
// A switch to a screen the runtime does not know is refused: the game stays where it
// is, and the refusal is logged once per name. A request to close the game is kept for
// the host, which ends the run after the frame (the window saves as on any close).
//
// Decisions the frame leaves open, fixed here:
// - create() runs at once, inside whatever handler created the entity.
// - An entity created during a phase takes no part in the rest of that phase; it takes
//   part in every later phase of the same frame (a hazard made by a timer moves, is
//   touched and drawn in that frame; one made in a frame handler moves but has not run
//   its own frame handler).
// - destroy() marks the entity removed: the running handler finishes, its timers are
//   dropped, no further handler of it runs and look-ups no longer find it.
// - Touch and contact handlers of an entity run only while it has a shape (its look's).
#pragma once
#include "platform/dialogs/dialogs.hpp"
#include "platform/draw/canvas.hpp"
#include "platform/net/http.hpp"
#include "platform/runtime/kinds.hpp"
#include "platform/runtime/shape.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

class Runtime;
class Room;

// Lists an entity's (or the profile's) named fields for the runner's dump and poke.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void field(std::string_view name, double& value) = 0;
    virtual void field(std::string_view name, std::string& value) = 0;
};

// Each entity starts a line of memory, so that the fields every phase reads (the first
// below) share one line.
class alignas(64) Entity {
public:
    virtual ~Entity() = default;

    virtual void create() {}
    virtual void frame() {}
    virtual void timer(int index) {}
    virtual void press() {}    // the pointer went down over this entity
    virtual void release() {}  // the pointer went up over it, wherever the press began
    virtual void enter() {}
    virtual void leave() {}
    virtual void contact(Entity& other) {}
    // The Back key: true when this entity took it as its screen's way back.
    virtual bool back() { return false; }
    virtual void httpReply(const HttpReply& reply) {}
    virtual void dialogReply(const DialogReply& reply) {}
    virtual void draw(Canvas& canvas) { drawSelf(canvas); }
    // The kind's own fields, by their names.
    virtual void fields(FieldVisitor& visitor) {}

    void drawSelf(Canvas& canvas) const;

    // Timers 0..4; frames <= 0 disarms.
    void setTimer(int index, int frames)
    {
        const auto bit = static_cast<std::uint8_t>(1u << index);
        timers_[index] = frames > 0 ? frames : -1;
        armed_ = static_cast<std::uint8_t>(frames > 0 ? armed_ | bit : armed_ & ~bit);
        due_ &= static_cast<std::uint8_t>(~bit);
    }
    int timerLeft(int index) const { return timers_[index]; }
    void destroy();
    bool removed() const { return removed_; }

    const KindInfo& kindInfo() const { return *kind_; }
    const std::string& kind() const;
    bool isA(std::string_view kindName) const;
    // The same by the kind itself, for handlers that run every frame.
    bool isA(const KindInfo* kind) const { return kind_->isA(*kind); }
    std::uint64_t id() const { return id_; }

    Runtime& runtime() const { return *runtime_; }
    Room& room() const;

    // The look by name; setLook keeps the frame when the look is unchanged.
    void setLook(std::string_view name);
    const std::string& look() const { return look_; }
    const Look* lookInfo() const { return lookInfo_; }
    WorldShape shape() const;
    void shapeInto(WorldShape& out) const;
    // Whether a room point lies in the entity's shape.
    bool contains(double px, double py) const;

    // The fields below are in the order the frame's phases read them, the ones every
    // phase reads first, so that a pass over a crowd reads as few lines of memory as it
    // can; what no phase reads comes last.
private:
    friend class Runtime;
    friend class Room;
    bool removed_ = false;
    bool hovered_ = false;
    std::uint8_t armed_ = 0;  // the timers that count down, so that a crowd without them costs nothing
    std::uint8_t due_ = 0;    // timers that reached zero in this frame and have yet to fire

public:
    bool handlesContacts = false;  // a kind with a contact() handler sets this
    // Contact layers: the layers an entity stands on, and those whose entities it takes
    // contacts from. By default everything stands on layer 1 and takes every layer.
    std::uint8_t contactLayers = 1;
    std::uint8_t contactsWith = 0xFF;
    // A cover over the whole screen (a loading picture): while one stands, presses and
    // releases reach no entity and the touch state shows no finger, as under a dialog.
    bool coversTouches = false;
    int number = 0;                // kind number, for entities made by number

private:
    const Look* lookInfo_ = nullptr;

public:
    double x = 0, y = 0;
    double xscale = 1, yscale = 1;
    double depth = 0;

private:
    Runtime* runtime_ = nullptr;

public:
    double angle = 0;  // degrees, counter-clockwise
    double speed = 0;
    double direction = 0;   // degrees, counter-clockwise, 0 = right
    double frameIndex = 0;  // animation frame shown
    double animSpeed = 0;   // frames advanced per game frame; set from the look
    double alpha = 1;
    Colour tint = kWhite;

private:
    // The direction's cosine and sine, kept while the direction stays the same.
    double motionDirection_ = 0, motionCos_ = 1, motionSin_ = 0;
    std::array<int, 5> timers_{-1, -1, -1, -1, -1};
    const KindInfo* kind_ = nullptr;
    std::uint64_t id_ = 0;
    std::string look_;
};

}  // namespace rt
