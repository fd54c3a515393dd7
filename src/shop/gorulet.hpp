// The spin button on the wheel's hub: lit once a spin has been bought, it starts the
// spin on any release over it while the wheel is at rest, with one of the twelve prizes
// picked at random. Before a spin is bought a release on it only says how to get one.
#pragma once
#include "core/game_entity.hpp"

namespace shop {

class gorulet final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
    void press() override;
    void release() override;
    void fields(rt::FieldVisitor& v) override { v.field("krut", krut); }

    double krut = 0;  // 1 while the wheel is at rest

    // The hint of a release on the hub before a spin is bought, over the wheel.
    static constexpr const char* kBuyHint = "Сначала посмотрите видео";
    static constexpr int kHintFrames = 120;
    static constexpr double kHintY = 230;

private:
    void showState();
    void draw(rt::Canvas& c) override;

    int hintLeft_ = 0;  // frames the hint still shows
};

}  // namespace shop
