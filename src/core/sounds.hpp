// The game's sounds, made by its own code rather than recorded: the jet's soft hiss, two
// thuds for hits and the calm space music. 16-bit mono at 44,100 Hz.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace core {

constexpr int kSampleRate = 44100;
using Pcm = std::vector<std::int16_t>;

// pshsh (the jet), hit1 and hit2 (hits, shield touches, the explosion). A few
// milliseconds to make.
std::vector<std::pair<std::string, Pcm>> soundEffects();

// fon1: a seamless loop of soft pads, bass and arpeggio (32 seconds). Tens of
// milliseconds to make, so the window makes it off the main thread.
Pcm musicLoop();

}  // namespace core
