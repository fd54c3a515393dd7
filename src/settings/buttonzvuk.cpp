/*
 * Works on the live profile flag through the reference flag() returns: music for N = 1, sound for
 * N = 2. A release flips it and clears smena, which refuses further flips until timer 0 sets it
 * again.
 */
#include "settings/buttonzvuk.hpp"

namespace settings {

namespace {

constexpr const char* kMusic = "fon1";

}  // namespace

template <int N>
double& buttonzvuk<N>::flag() const
{
    return N == 1 ? g().muz : g().zvuk;
}

template <int N>
void buttonzvuk<N>::showFlag()
{
    setLook(flag() == 1 ? "sprbuttzvukon" : "sprbuttzvukoff");
}

template <int N>
void buttonzvuk<N>::create()
{
    smena = 1;
    showFlag();
}

template <int N>
void buttonzvuk<N>::frame()
{
    // While a finger is down the look stays as the press left it.
    if (!touch().held && (flag() == 1 || flag() == 0)) showFlag();
}

template <int N>
void buttonzvuk<N>::press()
{
    if (flag() == 1)
        setLook("sprbuttzvukon1");
    else if (flag() == 0)
        setLook("sprbuttzvukoff1");
}

template <int N>
void buttonzvuk<N>::release()
{
    if (smena != 1) return;
    // A flag that is neither 0 nor 1 stays as it is, though the rest still begins.
    double& f = flag();
    if (f == 1) {
        f = 0;
        setLook("sprbuttzvukoff");
        if (N == 1 && audio().playing(kMusic)) audio().stop(kMusic);
    } else if (f == 0) {
        f = 1;
        setLook("sprbuttzvukon");
        if (N == 1 && !audio().playing(kMusic)) audio().loop(kMusic);
    }
    smena = 0;
    setTimer(0, kRest);
}

template <int N>
void buttonzvuk<N>::timer(int index)
{
    if (index == 0) smena = 1;
}

// The bodies are only in this file, so both instances must be made here.
template class buttonzvuk<1>;
template class buttonzvuk<2>;

}  // namespace settings
