// The simulation's own sine, cosine, arc tangent and hypotenuse, built only from
// + - * / and sqrt, which IEEE 754 rounds the same way on every target. The C
// library's versions differ between x86-64 (glibc), WebAssembly (musl) and phones in
// the last bit for some arguments, and a run replayed elsewhere would part from its
// original at the first such frame.
//
// Each function reduces its argument exactly, evaluates its series on a double-double
// (a pair of doubles holding about 106 bits), and rounds once at the end: the results
// are the correctly rounded ones except for arguments whose exact value lies within
// about 2^-100 of a halfway point, and whatever they are they are the same bits
// everywhere. The simulation must be compiled with floating-point contraction off
// (-ffp-contract=off) so that no compiler fuses a multiply and an add on one target
// only.
#pragma once

namespace rt::math {

double sin(double x);
double cos(double x);
// Both at once, for a direction in radians.
void sincos(double x, double* s, double* c);
double atan2(double y, double x);
double hypot(double x, double y);

}  // namespace rt::math
