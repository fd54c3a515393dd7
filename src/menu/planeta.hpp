// The planets of the map, one per level (planeta1 .. planeta16, one class with its
// number): locked or opened, chosen by a press, with a star badge above each opened
// one (sstar1 .. sstar16) and the ring around the chosen one (kolco).
#pragma once
#include "core/game_entity.hpp"

#include <string>

namespace menu {

class planeta final : public core::GameEntity {
public:
    explicit planeta(int n) : n_(n) {}
    void create() override;
    void frame() override;
    void press() override;
    void release() override;
    void fields(rt::FieldVisitor& v) override;

    int number() const { return n_; }
    double dostup = 0;

private:
    void showLook();
    int n_;
};

// The badge of planet N's star rating, 50 px above it.
class sstar final : public core::GameEntity {
public:
    explicit sstar(int n) : n_(n) {}
    void create() override;
    void frame() override;

private:
    int n_;
};

// The ring around the chosen planet; it goes when the choice is cleared.
class kolco final : public core::GameEntity {
public:
    void create() override;
    void frame() override;
};

std::string planetKind(int n);
std::string badgeKind(int n);
// Planet n on the current screen, if it is there.
const rt::Entity* findPlanet(const rt::Room& room, double n);

}  // namespace menu
