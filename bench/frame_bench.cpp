// The frame itself: a screen of 500 moving entities with contact handlers, every one
// of them touching a partner in every frame.
#include "platform/looks.hpp"
#include "platform/runtime/runtime.hpp"

#include <benchmark/benchmark.h>

namespace {

class Mover final : public rt::Entity {
public:
    Mover() { handlesContacts = true; }
    void create() override
    {
        setLook("disc");
        speed = 2;
        setTimer(0, 30);
    }
    void frame() override { ++frames; }
    long frames = 0;
    // Partners turn together every half second, so every pair keeps touching.
    void timer(int) override
    {
        direction += 90;
        setTimer(0, 30);
    }
    void contact(rt::Entity&) override { ++touches; }
    long touches = 0;
};

void Frame500(benchmark::State& state)
{
    rt::LookTable looks;
    rt::Look disc;
    disc.name = "disc";
    disc.width = disc.height = 40;
    disc.origin = {20, 20};
    disc.shape.type = rt::ShapeDef::Type::Circle;
    disc.shape.radius = 20;
    looks.add(disc);
    rt::Runtime runtime(rt::Services{&looks, nullptr, nullptr, nullptr, nullptr}, 1);
    runtime.kinds().add<Mover>("mover");
    runtime.addScreen({"field", {}});
    runtime.start("field");
    // 250 pairs, the partners of a pair 30 px apart (their discs overlap), pairs 100 px apart.
    for (int i = 0; i < 250; ++i) {
        const double x = (i % 25) * 100.0, y = (i / 25) * 100.0;
        runtime.room().create("mover", x, y, 0);
        runtime.room().create("mover", x + 30, y, 0);
    }
    const rt::PointerInput pointer;
    for (auto _ : state) runtime.step(pointer);
    long touches = 0;
    for (const auto& e : runtime.room().entities()) touches += static_cast<const Mover&>(*e).touches;
    state.counters["frames_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["contacts_per_frame"] = static_cast<double>(touches) / static_cast<double>(state.iterations());
}
BENCHMARK(Frame500)->Unit(benchmark::kMicrosecond);

}  // namespace
