// The menu's living backdrop: comets (kometa1, kometa2) and UFOs (nlofon2, nlofon3)
// that fly in from a side, and twinkling stars (star, star1) that flare up inside the
// view. Each picks its size, lives a fixed number of frames and is gone; the comets
// and stars travel with the map during a scroll.
#pragma once
#include "core/game_entity.hpp"

#include <array>
#include <span>

namespace menu {

class Decoration : public core::GameEntity {
public:
    void create() override;
    void frame() override;
    void timer(int index) override;
    void fields(rt::FieldVisitor& v) override;

    double razmer = 1;
    double skor = 0;

protected:
    enum class Flight { None, Comet, Ufo };
    Decoration(int lifetime, std::span<const double> sizes, double animFactor, Flight flight, bool follows)
        : lifetime_(lifetime), sizes_(sizes), animFactor_(animFactor), flight_(flight), follows_(follows)
    {
    }

private:
    int lifetime_;
    std::span<const double> sizes_;
    double animFactor_;
    Flight flight_;
    bool follows_;
};

// The scales each picks from.
inline constexpr std::array<double, 9> kKometa1Sizes{0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1};
inline constexpr std::array<double, 6> kKometa2Sizes{0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
inline constexpr std::array<double, 3> kStarSizes{0.5, 0.6, 0.7};
inline constexpr std::array<double, 5> kStar1Sizes{0.3, 0.4, 0.5, 0.6, 0.7};
inline constexpr std::array<double, 3> kNlofon2Sizes{0.09, 0.08, 0.07};
inline constexpr std::array<double, 5> kNlofon3Sizes{0.2, 0.1, 0.09, 0.08, 0.07};

class kometa1 final : public Decoration {
public:
    kometa1() : Decoration(500, kKometa1Sizes, 0.2, Flight::Comet, true) {}
};
class kometa2 final : public Decoration {
public:
    kometa2() : Decoration(500, kKometa2Sizes, 2, Flight::Comet, true) {}
};
class star final : public Decoration {
public:
    star() : Decoration(80, kStarSizes, 0.5, Flight::None, true) {}
};
class star1 final : public Decoration {
public:
    star1() : Decoration(50, kStar1Sizes, 2, Flight::None, true) {}
};
class nlofon2 final : public Decoration {
public:
    nlofon2() : Decoration(500, kNlofon2Sizes, 2, Flight::Ufo, false) {}
};
class nlofon3 final : public Decoration {
public:
    nlofon3() : Decoration(500, kNlofon3Sizes, 2, Flight::Ufo, false) {}
};

}  // namespace menu
