// The game's own sounds: the right names and lengths, audible, click-free at their ends,
// two hits that differ, and music that loops without a seam.
#include "core/sounds.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

double rms(const core::Pcm& p, std::size_t from, std::size_t count)
{
    double sum = 0;
    for (std::size_t i = from; i < from + count; ++i) sum += static_cast<double>(p[i]) * p[i];
    return std::sqrt(sum / static_cast<double>(count));
}

int zeroCrossingsPerSecond(const core::Pcm& p)
{
    int n = 0;
    for (std::size_t i = 1; i < p.size(); ++i) n += (p[i - 1] < 0) != (p[i] < 0);
    return static_cast<int>(n * core::kSampleRate / static_cast<double>(p.size()));
}

}  // namespace

TEST(SoundSynth, EffectsAreShortAudibleAndEndInSilence)
{
    std::map<std::string, core::Pcm> fx;
    for (auto& [name, pcm] : core::soundEffects()) fx[name] = pcm;
    ASSERT_EQ(fx.size(), 3u);
    struct Case {
        const char* name;
        double minSeconds, maxSeconds;
    };
    for (const Case& c : {Case{"pshsh", 0.2, 0.3}, Case{"hit1", 0.15, 0.5}, Case{"hit2", 0.15, 0.5}}) {
        ASSERT_TRUE(fx.contains(c.name)) << c.name;
        const core::Pcm& p = fx[c.name];
        const double seconds = static_cast<double>(p.size()) / core::kSampleRate;
        EXPECT_GE(seconds, c.minSeconds) << c.name;
        EXPECT_LE(seconds, c.maxSeconds) << c.name;
        EXPECT_GT(rms(p, 0, p.size() / 4), 2000) << c.name;
        EXPECT_LT(std::abs(p.front()), 200) << c.name;
        EXPECT_LT(std::abs(p.back()), 200) << c.name;
        EXPECT_LT(*std::max_element(p.begin(), p.end()), 32000) << c.name;  // no clipping
    }
    // The jet is a hiss; the two hits are low thuds, one deeper than the other.
    EXPECT_GT(zeroCrossingsPerSecond(fx["pshsh"]), 2000);
    EXPECT_LT(zeroCrossingsPerSecond(fx["hit1"]), 500);
    EXPECT_LT(zeroCrossingsPerSecond(fx["hit2"]), 800);
    EXPECT_GT(zeroCrossingsPerSecond(fx["hit2"]), zeroCrossingsPerSecond(fx["hit1"]) * 3 / 2);
    // The same on every launch.
    EXPECT_EQ(core::soundEffects()[0].second, fx["pshsh"]);
}

TEST(SoundSynth, TheMusicLoopsWithoutASeamAndKeepsItsLevel)
{
    const core::Pcm music = core::musicLoop();
    const double seconds = static_cast<double>(music.size()) / core::kSampleRate;
    EXPECT_GE(seconds, 20);
    EXPECT_LE(seconds, 40);
    int biggestStep = 0;
    for (std::size_t i = 1; i < music.size(); ++i)
        biggestStep = std::max(biggestStep, std::abs(music[i] - music[i - 1]));
    // From the last sample back to the first is no bigger a step than any inside.
    EXPECT_LE(std::abs(music.back() - music.front()), biggestStep);
    // No fade at either end: the first and last seconds are as loud as the middle.
    const auto second = static_cast<std::size_t>(core::kSampleRate);
    const double middle = rms(music, music.size() / 2, second);
    EXPECT_GT(middle, 1000);
    EXPECT_NEAR(rms(music, 0, second) / middle, 1.0, 0.35);
    EXPECT_NEAR(rms(music, music.size() - second, second) / middle, 1.0, 0.35);
    // Soft: well below full scale, leaving room for the effects.
    EXPECT_LT(*std::max_element(music.begin(), music.end()), 20000);
}
