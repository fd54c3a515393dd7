#include "platform/math/exact_math.hpp"

#include <cmath>
#include <limits>

namespace rt::math {

namespace {

// A double-double: hi + lo with |lo| at most half an ulp of hi.
struct DD {
    double hi, lo;
};

DD quickTwoSum(double a, double b)
{
    const double s = a + b;
    return {s, b - (s - a)};
}

DD twoSum(double a, double b)
{
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// Dekker's split and exact product: no fused multiply-add, which not every target has.
void split(double a, double* hi, double* lo)
{
    const double c = 134217729.0 * a;  // 2^27 + 1
    *hi = c - (c - a);
    *lo = a - *hi;
}

DD twoProd(double a, double b)
{
    const double p = a * b;
    double ah, al, bh, bl;
    split(a, &ah, &al);
    split(b, &bh, &bl);
    return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

DD add(DD a, DD b)
{
    DD s = twoSum(a.hi, b.hi);
    const DD t = twoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = quickTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return quickTwoSum(s.hi, s.lo);
}

DD neg(DD a) { return {-a.hi, -a.lo}; }

DD mul(DD a, DD b)
{
    DD p = twoProd(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return quickTwoSum(p.hi, p.lo);
}

DD div(DD a, double b)
{
    const double q1 = a.hi / b;
    const DD p = twoProd(q1, b);
    DD r = twoSum(a.hi, -p.hi);
    r.lo -= p.lo;
    r.lo += a.lo;
    const double q2 = (r.hi + r.lo) / b;
    return quickTwoSum(q1, q2);
}

DD div(DD a, DD b)
{
    const double q1 = a.hi / b.hi;
    DD r = add(a, neg(mul(b, {q1, 0})));
    const double q2 = r.hi / b.hi;
    r = add(r, neg(mul(b, {q2, 0})));
    const double q3 = r.hi / b.hi;
    return add(quickTwoSum(q1, q2), {q3, 0});
}

// a > 0.
DD sqrt(DD a)
{
    const double s = std::sqrt(a.hi);
    const DD r = add(a, neg(twoProd(s, s)));
    return quickTwoSum(s, r.hi / (2 * s));
}

double round(DD a) { return a.hi + a.lo; }

// pi/2 in 33-bit pieces, so that k times each is exact for k below 2^20, and the rest.
constexpr double kPio2_1 = 0x1.921fb544p+0;
constexpr double kPio2_2 = 0x1.0b4611a6p-34;
constexpr double kPio2_3 = 0x1.3198a2ep-69;
constexpr double kPio2_3t = 0x1.b839a252049c1p-104;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr DD kPio2 = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};
constexpr DD kPi = {0x1.921fb54442d18p+1, 0x1.1a62633145c07p-53};
constexpr double kReducible = 0x1p20;  // the largest k reduced exactly

// The series' coefficients as double-doubles, each made once from the one before by
// exact-divisor steps, the same bits on every target: (-1)^k / n! for sine and cosine,
// (-1)^m / (2m + 1) for the arc tangent.
struct Coefficients {
    DD factorial[28];  // (-1)^(n/2) / n!
    DD odd[17];        // (-1)^m / (2m + 1)
    Coefficients()
    {
        DD f = {1, 0};
        factorial[0] = f;
        for (int n = 1; n < 28; ++n) {
            f = div(f, static_cast<double>(n));
            factorial[n] = (n / 2) % 2 ? neg(f) : f;
        }
        for (int m = 0; m < 17; ++m) {
            const DD q = div({1, 0}, static_cast<double>(2 * m + 1));
            odd[m] = m % 2 ? neg(q) : q;
        }
    }
};

const Coefficients& coefficients()
{
    static const Coefficients c;
    return c;
}

// Horner's form in x2 over count coefficients: from the exact-th on, the terms are
// below 2^-50 of the sum and go in plain doubles (their rounding lies some 2^-100
// under the sum), the rest on double-doubles.
DD horner(DD x2, const DD* coef, int count, int exact)
{
    double tail = 0;
    for (int i = count - 1; i >= exact; --i) tail = coef[i].hi + x2.hi * tail;
    DD s = {tail, 0};
    for (int i = exact - 1; i >= 0; --i) s = add(coef[i], mul(x2, s));
    return s;
}

// sin r and cos r for |r| <= pi/4 (a little over), by their series to r^27 and r^26.
DD sinSeries(DD r)
{
    const Coefficients& c = coefficients();
    const DD k[14] = {c.factorial[1], c.factorial[3],  c.factorial[5],  c.factorial[7],  c.factorial[9],
                      c.factorial[11], c.factorial[13], c.factorial[15], c.factorial[17], c.factorial[19],
                      c.factorial[21], c.factorial[23], c.factorial[25], c.factorial[27]};
    return mul(r, horner(mul(r, r), k, 14, 8));
}

DD cosSeries(DD r)
{
    const Coefficients& c = coefficients();
    const DD k[14] = {c.factorial[0],  c.factorial[2],  c.factorial[4],  c.factorial[6],  c.factorial[8],
                      c.factorial[10], c.factorial[12], c.factorial[14], c.factorial[16], c.factorial[18],
                      c.factorial[20], c.factorial[22], c.factorial[24], c.factorial[26]};
    return horner(mul(r, r), k, 14, 8);
}

// x less k pi/2, k the nearest whole number; the quarter k falls in, 0..3.
DD reduce(double x, int* quarter)
{
    if (std::fabs(x) <= 0x1.921fb54442d18p-1) {
        *quarter = 0;
        return {x, 0};
    }
    double k = std::floor(x * kTwoOverPi + 0.5);
    if (std::fabs(k) >= kReducible) {
        // Far past any angle the game turns through: reduced by a whole number of
        // turns first, exactly, which keeps the bits alike everywhere though not the
        // true value's.
        x = std::fmod(x, 4 * kPio2.hi * kReducible);
        k = std::floor(x * kTwoOverPi + 0.5);
    }
    DD r = twoSum(x, -k * kPio2_1);
    r = add(r, {-k * kPio2_2, 0});
    r = add(r, {-k * kPio2_3, 0});
    r = add(r, {-k * kPio2_3t, 0});
    const double m = std::fmod(k, 4);
    *quarter = static_cast<int>(m < 0 ? m + 4 : m);
    return r;
}

// atan t for 0 <= t <= 1 (a double-double): the angle halved three times,
// tan(a/2) = t / (1 + sqrt(1 + t^2)), then the series to u^33.
DD atanSeries(DD t)
{
    for (int i = 0; i < 3; ++i) t = div(t, add({1, 0}, sqrt(add({1, 0}, mul(t, t)))));
    const DD a = mul(t, horner(mul(t, t), coefficients().odd, 17, 8));
    return {a.hi * 8, a.lo * 8};
}

}  // namespace

void sincos(double x, double* s, double* c)
{
    if (!std::isfinite(x)) {
        *s = *c = x - x;
        return;
    }
    int q = 0;
    const DD r = reduce(x, &q);
    const DD sr = sinSeries(r), cr = cosSeries(r);
    switch (q) {
    case 0: *s = round(sr), *c = round(cr); break;
    case 1: *s = round(cr), *c = -round(sr); break;
    case 2: *s = -round(sr), *c = -round(cr); break;
    default: *s = -round(cr), *c = round(sr); break;
    }
    // sin of a zero keeps its sign.
    if (x == 0) *s = x;
}

double sin(double x)
{
    if (!std::isfinite(x)) return x - x;
    if (x == 0) return x;
    int q = 0;
    const DD r = reduce(x, &q);
    switch (q) {
    case 0: return round(sinSeries(r));
    case 1: return round(cosSeries(r));
    case 2: return -round(sinSeries(r));
    default: return -round(cosSeries(r));
    }
}

double cos(double x)
{
    if (!std::isfinite(x)) return x - x;
    int q = 0;
    const DD r = reduce(x, &q);
    switch (q) {
    case 0: return round(cosSeries(r));
    case 1: return -round(sinSeries(r));
    case 2: return -round(cosSeries(r));
    default: return round(sinSeries(r));
    }
}

double atan2(double y, double x)
{
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const double pi = kPi.hi, pio2 = kPio2.hi;
    if (std::isinf(y)) {
        if (std::isinf(x)) return std::copysign(x > 0 ? pio2 / 2 : 3 * pio2 / 2, y);
        return std::copysign(pio2, y);
    }
    if (std::isinf(x)) return x > 0 ? std::copysign(0.0, y) : std::copysign(pi, y);
    if (y == 0) return std::signbit(x) ? std::copysign(pi, y) : y;
    if (x == 0) return std::copysign(pio2, y);

    double ax = std::fabs(x), ay = std::fabs(y);
    const bool swap = ay > ax;
    double num = swap ? ax : ay, den = swap ? ay : ax;
    // Kept away from the ends of the range, by a power of two, so the exact products
    // of the division neither overflow nor fall into subnormals.
    if (den > 0x1p900) {
        num *= 0x1p-600;
        den *= 0x1p-600;
    } else if (den < 0x1p-900) {
        num *= 0x1p600;
        den *= 0x1p600;
    }
    // atan t = t - t^3/3 ...: below 2^-27 the rest is under half an ulp of t, and the
    // quotient alone is the answer (subnormal ones included, where a double-double
    // has no room for its low part).
    if (!swap && !std::signbit(x) && num < den * 0x1p-27) {
        const double t = num / den;
        return std::signbit(y) ? -t : t;
    }
    DD a = atanSeries(div({num, 0}, den));
    if (swap) a = add(kPio2, neg(a));
    if (std::signbit(x)) a = add(kPi, neg(a));
    const double v = round(a);
    return std::signbit(y) ? -v : v;
}

double hypot(double x, double y)
{
    if (std::isinf(x) || std::isinf(y)) return std::numeric_limits<double>::infinity();
    if (std::isnan(x) || std::isnan(y)) return x + y;
    double ax = std::fabs(x), ay = std::fabs(y);
    if (ay > ax) std::swap(ax, ay);
    if (ay == 0) return ax;
    double scale = 1;
    if (ax > 0x1p500) {
        ax *= 0x1p-600, ay *= 0x1p-600, scale = 0x1p600;
    } else if (ax < 0x1p-500) {
        ax *= 0x1p600, ay *= 0x1p600, scale = 0x1p-600;
    }
    const DD sum = add(twoProd(ax, ax), twoProd(ay, ay));
    return round(sqrt(sum)) * scale;
}

}  // namespace rt::math
