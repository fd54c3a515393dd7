#include "core/sounds.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace core {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kRate = kSampleRate;

// A fixed-seed noise source: the same sounds on every launch.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : s_(seed) {}
    double next()
    {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return static_cast<double>(s_) / 2147483648.0 - 1.0;
    }

private:
    std::uint32_t s_;
};

// One-pole low-pass; cutoff in Hz.
class LowPass {
public:
    double operator()(double x, double cutoff)
    {
        const double a = 1 - std::exp(-2 * kPi * cutoff / kRate);
        y_ += a * (x - y_);
        return y_;
    }

private:
    double y_ = 0;
};

Pcm toPcm(const std::vector<double>& v, double peak)
{
    double top = 0;
    for (double x : v) top = std::max(top, std::abs(x));
    const double k = top > 0 ? peak / top : 0;
    Pcm out(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        out[i] = static_cast<std::int16_t>(std::lround(std::clamp(v[i] * k, -1.0, 1.0) * 32767));
    }
    return out;
}

// Ends a one-shot sound at silence, without a click.
void fadeTail(std::vector<double>& v, double seconds)
{
    const auto n = std::min(v.size(), static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < n; ++i) v[v.size() - 1 - i] *= static_cast<double>(i) / n;
}

std::vector<double> jet()
{
    const auto n = static_cast<std::size_t>(0.25 * kRate);
    std::vector<double> v(n);
    Noise noise(0x5EED1);
    LowPass lo, hi;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // A breathy band that slides down as the burst dies away.
        const double cutoff = 3600 - 2400 * (t / 0.25);
        const double band = lo(noise.next(), cutoff) - hi(noise.next() * 0.2, 260);
        const double attack = std::min(1.0, t / 0.012);
        const double decay = std::exp(-t / 0.09) * (1 - t / 0.25);
        v[i] = band * attack * decay;
    }
    fadeTail(v, 0.01);
    return v;
}

// A falling sine body with a filtered noise knock on top.
std::vector<double> thud(double seconds, double f0, double f1, double bodyDecay, double knockCutoff, double knockLevel,
                         double overtone, std::uint32_t seed)
{
    const auto n = static_cast<std::size_t>(seconds * kRate);
    std::vector<double> v(n);
    Noise noise(seed);
    LowPass knockFilter;
    double phase = 0, phase2 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double f = f1 + (f0 - f1) * std::exp(-t / 0.05);
        phase += 2 * kPi * f / kRate;
        phase2 += 2 * kPi * f * 2.02 / kRate;
        const double body = (std::sin(phase) + overtone * std::sin(phase2)) * std::exp(-t / bodyDecay);
        const double knock = knockFilter(noise.next(), knockCutoff) * std::exp(-t / 0.018) * knockLevel;
        const double attack = std::min(1.0, t / 0.002);
        v[i] = std::tanh(1.6 * (body + knock)) * attack;
    }
    fadeTail(v, 0.02);
    return v;
}

// The music: every voice is written around the loop, so what rings past its end
// sounds at its start and the loop has no seam.
class Loop {
public:
    explicit Loop(double seconds) : size_(static_cast<std::size_t>(seconds * kRate))
    {
        for (std::size_t i = 0; i < kTable; ++i) {
            sine_[i] = static_cast<float>(std::sin(2 * kPi * static_cast<double>(i) / kTable));
        }
        sine_[kTable] = sine_[0];
    }

    std::size_t size() const { return size_; }

    struct Partial {
        float ratio, gain;  // of the note's frequency and level
    };

    // A sine voice of three partials with a linear attack and release and, if decay > 0,
    // an exponential fall.
    void note(std::vector<float>& into, double start, double hold, double attack, double release, double freq,
              double level, double decay, std::array<Partial, 3> partials)
    {
        const std::size_t n = size_;
        const auto len = static_cast<long long>(n);
        auto at = static_cast<std::size_t>(((std::llround(start * kRate) % len) + len) % len);
        std::array<std::uint32_t, 3> phase{}, inc{};
        for (int k = 0; k < 3; ++k) {
            inc[k] = static_cast<std::uint32_t>(freq * partials[k].ratio / kRate * 4294967296.0);
        }
        const auto attackN = static_cast<std::size_t>(std::max(1.0, attack * kRate));
        const auto holdN = std::max(attackN, static_cast<std::size_t>(hold * kRate));
        const auto releaseN = std::max<std::size_t>(1, static_cast<std::size_t>(release * kRate));
        const float fall = decay > 0 ? static_cast<float>(std::exp(-1.0 / (decay * kRate))) : 1.0f;
        float env = 0, amp = static_cast<float>(level);
        // Three stretches, each with its own straight envelope step.
        const auto run = [&](std::size_t count, float step) {
            for (std::size_t i = 0; i < count; ++i) {
                const float s = partials[0].gain * lookup(phase[0]) + partials[1].gain * lookup(phase[1]) +
                                partials[2].gain * lookup(phase[2]);
                phase[0] += inc[0];
                phase[1] += inc[1];
                phase[2] += inc[2];
                into[at] += s * env * amp;
                if (++at == n) at = 0;
                env += step;
                amp *= fall;
            }
        };
        run(attackN, 1.0f / static_cast<float>(attackN));
        env = 1;
        run(holdN - attackN, 0);
        run(releaseN, -1.0f / static_cast<float>(releaseN));
    }

private:
    static constexpr std::size_t kTable = 4096;
    float lookup(std::uint32_t phase) const
    {
        const std::size_t i = phase >> 20;
        const float frac = static_cast<float>(phase & 0xFFFFF) * (1.0f / 1048576.0f);
        return sine_[i] + (sine_[i + 1] - sine_[i]) * frac;
    }

    std::size_t size_;
    std::array<float, kTable + 1> sine_{};
};

double midi(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

}  // namespace

std::vector<std::pair<std::string, Pcm>> soundEffects()
{
    std::vector<double> hit1 = thud(0.34, 150, 46, 0.11, 900, 0.5, 0.25, 0xBEEF1);
    std::vector<double> hit2 = thud(0.28, 230, 70, 0.07, 2600, 0.9, 0.5, 0xBEEF2);
    return {{"pshsh", toPcm(jet(), 0.55)}, {"hit1", toPcm(hit1, 0.8)}, {"hit2", toPcm(hit2, 0.75)}};
}

Pcm musicLoop()
{
    constexpr double kChord = 8;  // seconds per chord, four chords
    Loop loop(4 * kChord);
    const std::size_t n = loop.size();

    // A minor, drifting: Am9, Fmaj7, Cmaj7, G6.
    const std::array<std::array<int, 4>, 4> chords{
        {{57, 60, 64, 71}, {53, 57, 64, 67}, {55, 60, 64, 71}, {55, 59, 62, 64}}};
    const std::array<int, 4> roots{45, 41, 48, 43};
    // The arpeggio walks the chord an octave up, with rests to breathe.
    const std::array<int, 16> pattern{0, 1, 2, 3, 2, -1, 1, 2, 3, -1, 2, 1, 0, -1, 2, -1};

    // The whole loop lives in one buffer: the arpeggio, then its echo in its place, then
    // the pads added over the echo.
    std::vector<float> mix(n, 0.0f);
    for (int c = 0; c < 4; ++c) {
        const double t0 = c * kChord;
        for (std::size_t k = 0; k < pattern.size(); ++k) {
            if (pattern[k] < 0) continue;
            const double start = t0 + static_cast<double>(k) * (kChord / 16);
            loop.note(mix, start, 0.02, 0.006, 2.2, midi(chords[c][pattern[k]] + 12), 0.16, 0.55,
                      {{{1.0f, 1.0f}, {2.0f, 0.22f}, {3.0f, 0.04f}}});
        }
    }

    // A soft echo on the arpeggio, run twice round the loop so its tail is in place at the
    // start. The first time round only its last delay's worth matters (the second takes it
    // up at the start), so it is kept in a ring instead of a second loop-long buffer.
    const auto delay = std::min(static_cast<std::size_t>(0.75 * kRate), n);
    std::vector<float> tail(delay);
    for (std::size_t i = 0; i < n; ++i) {
        const float before = i < delay ? mix[i + n - delay] : tail[i % delay];
        tail[i % delay] = mix[i] + 0.38f * before;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const float before = i < delay ? tail[(i + n - delay) % delay] : mix[i - delay];
        mix[i] = mix[i] + 0.38f * before;
    }
    tail = {};

    for (float& v : mix) v *= 0.8f;
    for (int c = 0; c < 4; ++c) {
        const double t0 = c * kChord;
        // Two partials a few cents apart give the pad its slow shimmer.
        const float detune = static_cast<float>(std::pow(2.0, 5.0 / 1200));
        for (int note : chords[c]) {
            loop.note(mix, t0 - 0.6, kChord, 2.4, 3.2, midi(note), 0.10, 0,
                      {{{1 / detune, 1.0f}, {detune, 1.0f}, {2.0f, 0.3f}}});
        }
        loop.note(mix, t0, kChord - 0.5, 0.8, 2.5, midi(roots[c]), 0.22, 0,
                  {{{1.0f, 1.0f}, {2.0f, 0.12f}, {3.0f, 0}}});
    }

    // Scaled to its peak as it is written out. The samples go into the front half of the
    // mix's own bytes (a sample is written only once the mix it covers has been read).
    double top = 0;
    for (float v : mix) top = std::max(top, std::abs(static_cast<double>(v)));
    const double k = top > 0 ? 0.42 / top : 0;
    auto* bytes = reinterpret_cast<unsigned char*>(mix.data());
    for (std::size_t i = 0; i < n; ++i) {
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(mix[i] * k, -1.0, 1.0) * 32767));
        std::memcpy(bytes + i * sizeof v, &v, sizeof v);
    }
    Pcm out(n);
    if (n > 0) std::memcpy(out.data(), bytes, n * sizeof(std::int16_t));
    return out;
}

}  // namespace core
