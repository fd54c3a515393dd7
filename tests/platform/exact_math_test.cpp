// The simulation's own sine, cosine, arc tangent and hypotenuse: the ends of their
// ranges as IEEE 754 has them, and, over many arguments, the correctly rounded result
// every time (checked against 113-bit quad precision where the compiler has it), with
// how often the C library's own answer differs told alongside.
#include "platform/math/exact_math.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>

#if JETFALL_TEST_QUADMATH
#include <quadmath.h>
#endif

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

bool sameBits(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

TEST(ExactMath, TheEndsOfTheRangeAsTheCLibraryHasThem)
{
    struct Case {
        double y, x;
    };
    // atan2's signed zeros and infinities, and hypot's, are exact in every C library.
    const Case cases[] = {{0.0, 0.0},   {-0.0, 0.0},  {0.0, -0.0},  {-0.0, -0.0}, {0.0, 5},     {-0.0, 5},
                          {0.0, -5},    {-0.0, -5},   {5, 0.0},     {-5, -0.0},   {kInf, kInf}, {-kInf, kInf},
                          {kInf, -kInf}, {-kInf, -kInf}, {kInf, 3},  {3, kInf},    {3, -kInf},   {-3, -kInf},
                          {kNan, 1},    {1, kNan},    {kInf, kNan}, {1e-310, 1},  {1, 1e-310},  {1e308, 1e-308},
                          {1e300, 1e300}, {3, 4},     {-1e-300, -1e-300}};
    for (const Case& c : cases) {
        EXPECT_PRED2(sameBits, rt::math::atan2(c.y, c.x), std::atan2(c.y, c.x)) << c.y << " " << c.x;
        EXPECT_PRED2(sameBits, rt::math::hypot(c.y, c.x), std::hypot(c.y, c.x)) << c.y << " " << c.x;
    }
    for (double x : {0.0, -0.0, 1e-300, -5e-324, kInf, -kInf, kNan}) {
        EXPECT_PRED2(sameBits, rt::math::sin(x), std::sin(x)) << x;
        EXPECT_PRED2(sameBits, rt::math::cos(x), std::cos(x)) << x;
        double s = 0, c = 0;
        rt::math::sincos(x, &s, &c);
        EXPECT_PRED2(sameBits, s, rt::math::sin(x));
        EXPECT_PRED2(sameBits, c, rt::math::cos(x));
    }
    EXPECT_EQ(rt::math::hypot(3, 4), 5);
    EXPECT_EQ(rt::math::hypot(-5, 12), 13);
    EXPECT_EQ(rt::math::sin(std::numbers::pi / 2), 1);
    EXPECT_EQ(rt::math::cos(std::numbers::pi), -1);
    EXPECT_EQ(rt::math::atan2(1, 1), std::numbers::pi / 4);
    EXPECT_EQ(rt::math::atan2(0.0, -1), std::numbers::pi);
}

// The game turns through whole and fractional degrees, a few turns either way, and
// measures distances of a few thousand pixels; the wider arguments go far past that.
struct Sweep {
    long n;
    long differFromLibrary[4] = {};  // sin, cos, atan2, hypot
    long notCorrectlyRounded[4] = {};
};

Sweep sweep(long n, bool checkQuad)
{
    Sweep s{n};
    std::mt19937_64 gen(2026);
    std::uniform_real_distribution<double> degrees(-1440, 1440), wide(-1e5, 1e5), coord(-3000, 3000);
    for (long i = 0; i < n; ++i) {
        double deg = degrees(gen);
        if (i % 3 == 0) deg = std::round(deg * 4) / 4;
        const double r = i % 5 == 4 ? wide(gen) : deg * std::numbers::pi / 180.0;
        double x = coord(gen), y = coord(gen);
        if (i % 2 == 0) x = std::round(x), y = std::round(y);
        const double mine[4] = {rt::math::sin(r), rt::math::cos(r), rt::math::atan2(y, x), rt::math::hypot(x, y)};
        const double lib[4] = {std::sin(r), std::cos(r), std::atan2(y, x), std::hypot(x, y)};
        for (int f = 0; f < 4; ++f) s.differFromLibrary[f] += mine[f] != lib[f];
#if JETFALL_TEST_QUADMATH
        if (checkQuad) {
            const double exact[4] = {static_cast<double>(sinq(r)), static_cast<double>(cosq(r)),
                                     static_cast<double>(atan2q(y, x)), static_cast<double>(hypotq(x, y))};
            for (int f = 0; f < 4; ++f) s.notCorrectlyRounded[f] += mine[f] != exact[f];
        }
#else
        (void)checkQuad;
#endif
    }
    return s;
}

TEST(ExactMath, CorrectlyRoundedOnEveryArgumentOfASweep)
{
#if !JETFALL_TEST_QUADMATH
    GTEST_SKIP() << "no quad-precision library with this compiler to check the rounding against";
#else
    const Sweep s = sweep(200000, true);
    const char* names[4] = {"sin", "cos", "atan2", "hypot"};
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(s.notCorrectlyRounded[f], 0) << names[f];
        std::cout << "  " << names[f] << ": " << s.notCorrectlyRounded[f] << " of " << s.n
                  << " not correctly rounded; the C library differs on " << s.differFromLibrary[f] << "\n";
    }
#endif
}

// A million arguments against the C library alone: never more than one ulp apart, and
// how often told.
TEST(ExactMath, WithinAnUlpOfTheCLibraryOverAMillionArguments)
{
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> degrees(-1440, 1440), coord(-3000, 3000);
    long apart[4] = {};
    const long n = 1000000;
    for (long i = 0; i < n; ++i) {
        const double r = degrees(gen) * std::numbers::pi / 180.0;
        const double x = coord(gen), y = coord(gen);
        const double mine[4] = {rt::math::sin(r), rt::math::cos(r), rt::math::atan2(y, x), rt::math::hypot(x, y)};
        const double lib[4] = {std::sin(r), std::cos(r), std::atan2(y, x), std::hypot(x, y)};
        for (int f = 0; f < 4; ++f) {
            if (mine[f] == lib[f]) continue;
            ++apart[f];
            ASSERT_TRUE(std::nextafter(mine[f], lib[f]) == lib[f]) << f << " at " << r << " " << x << " " << y;
        }
    }
    std::cout << "  of " << n << ": sin " << apart[0] << ", cos " << apart[1] << ", atan2 " << apart[2] << ", hypot "
              << apart[3] << " one ulp from the C library\n";
}

}  // namespace
