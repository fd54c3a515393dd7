/*
 * Plays a recorded run inside this screen. create() builds and starts a Replay, frame() advances
 * it by one step and copies its view position, and draw() appends its drawing, then lays the press
 * rings, the finger and the end caption on top. While replay_ is null there is nothing to watch,
 * and frame() and draw() return at once. The menu button takes its place and scale from the run's
 * own button.
 */
#include "tournament/prosmotr.hpp"

#include "core/outlined_text.hpp"
#include "tournament/buttons.hpp"
#include "tournament/tournament_screens.hpp"

#include <algorithm>
#include <system_error>

namespace tournament {

namespace {

constexpr const char* kTouchLook = "sprkasanie";
constexpr const char* kEnded = "Запись окончена";
constexpr const char* kUnplayable = "Эту запись не сыграть в этой версии игры.";

}  // namespace

prosmotr::prosmotr() = default;

prosmotr::~prosmotr()
{
    // The replay was given this folder, so it is destroyed before the folder is removed. The
    // error_code form keeps a failed removal from throwing out of the destructor.
    replay_.reset();
    if (!scratch_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(scratch_, ec);
    }
}

void prosmotr::create()
{
    depth = 0;
    konec = 0;
    record_ = state().watched;
    if (!record_) {
        goTo(kTournamentMenu);
        return;
    }
    // The watched game's saves go to a folder of their own beside the player's.
    const rt::IniStore* saves = runtime().services().storage;
    // Still empty when there was no record, which tells the destructor that there is no folder to
    // remove.
    scratch_ = (saves ? saves->folder() : std::filesystem::temp_directory_path()) / "watch";
    std::error_code ec;
    std::filesystem::create_directories(scratch_, ec);
    replay_ = std::make_unique<Replay>(*record_, runtime().looks(), scratch_, runtime().services().fonts);
    std::string error;
    if (!replay_->start(&error)) {
        replay_.reset();
        if (rt::Dialogs* d = dialogs()) d->message(kUnplayable);
        goTo(kTournamentMenu);
    }
}

void prosmotr::frame()
{
    if (!replay_) return;
    if (!replay_->done()) replay_->step();
    konec = replay_->done() ? 1 : 0;
    // This screen looks where the watched one does.
    rt::Runtime& watched = replay_->runtime();
    room().viewX = watched.drawnViewX();
    room().viewY = watched.drawnViewY();

    // Rings age before a new one is added, so a new ring is first drawn at age 0. They are erased
    // at kRingFrames, which keeps t in draw() below 1.
    for (Ring& r : rings_) ++r.age;
    std::erase_if(rings_, [](const Ring& r) { return r.age >= kRingFrames; });
    const rt::PointerInput& p = replay_->pointer();
    // Only the change from up to down leaves a ring; a held finger adds no more.
    if (p.down && !wasDown_) rings_.push_back({p.x, p.y, 0});
    wasDown_ = p.down;
}

void prosmotr::draw(rt::Canvas& c)
{
    if (!replay_) return;
    c.append(replay_->runtime().draws());
    const double left = viewX() - rt::kViewWidth / 2, top = viewY() - rt::kViewHeight / 2;
    for (const Ring& r : rings_) {
        // At age 10 of 20, t is 0.5: the ring is drawn at scale 1 and half faded.
        const double t = static_cast<double>(r.age) / kRingFrames;
        const double scale = 0.5 + t;
        c.sprite(kTouchLook, 1, left + r.x, top + r.y, scale, scale, 0, rt::kWhite, 1 - t);
    }
    const rt::PointerInput& p = replay_->pointer();
    if (p.down && !konec) c.sprite(kTouchLook, 0, left + p.x, top + p.y);
    if (konec == 1) {
        const rt::HAlign h = c.halign();
        const rt::VAlign v = c.valign();
        c.setFont("font4");
        c.setHAlign(rt::HAlign::Center);
        c.setVAlign(rt::VAlign::Middle);
        // On the top line, between the run's counter and the menu button.
        core::draw_text_ol1(c, viewX(), viewY() - rt::kViewHeight / 2 + 40, kEnded, core::kWhite, core::kBlack);
        c.setHAlign(h);
        c.setVAlign(v);
    }
}

void prosmotr::fields(rt::FieldVisitor& v)
{
    v.field("konec", konec);
}

void exit_buttonprosmotr::create()
{
    Button::create();
    xscale = yscale = exit_buttonturnir::kScale;
}

void exit_buttonprosmotr::frame()
{
    x = viewX() + exit_buttonturnir::kDx;
    y = viewY() + exit_buttonturnir::kDy;
}

void exit_buttonprosmotr::act()
{
    goTo(kTournamentMenu);
}

}  // namespace tournament
