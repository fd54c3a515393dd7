#include "core/boot.hpp"

#include "core/saves.hpp"

namespace core {

void kontr::create()
{
    g().setDefaults();
    setTimer(0, 150);
}

void kontr::frame()
{
    // Every frame takes the file's values again, but only the first reads the file:
    // nothing writes it while the splash lasts, and a big file would stall each frame.
    if (!stored_) stored_ = readStars(store());
    applyStars(*stored_, g());
}

void kontr::timer(int index)
{
    if (index != 0) return;
    g().zast = 1;
    goTo(kCounterLoadScreen);
}

void kontr::draw(rt::Canvas& canvas) { canvas.sprite("zastavka", 1, 300, 600); }

void controller4::frame()
{
    loadCounters(g(), store());
    goTo(kMenuScreen);
}

void loadingbig::create()
{
    depth = -8;
    // The screen under it cannot be seen, so it cannot be touched either.
    coversTouches = true;
    setLook(g().zast == 1 ? "zastavka" : "loadingbigspr");
    // The splash picture goes on where the splash left it.
    if (g().zast == 1) frameIndex = 1;
    setTimer(0, 40);
}

void loadingbig::timer(int index)
{
    if (index != 0) return;
    g().zast = 2;
    destroy();
}

void loading::create()
{
    depth = -8;
    setLook("loading");
    setTimer(0, 30);
}

void loading::timer(int index)
{
    if (index == 0) destroy();
}

void bootProfile(Profile& g, rt::IniStore& store)
{
    g.setDefaults();
    loadStars(g, store);
    loadCounters(g, store);
}

}  // namespace core
