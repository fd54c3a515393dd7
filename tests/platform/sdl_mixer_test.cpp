// The mixer on SDL's dummy driver, and on a driver that does not exist: the game's
// sounds play, a track asked for before its sound is made starts once it is.
#include "platform/sdl_fixture.hpp"

#include <SDL_mixer.h>

#include <atomic>
#include <cmath>

namespace {

rt::sdl::Sample tone(double seconds)
{
    rt::sdl::Sample s;
    s.pcm.resize(static_cast<std::size_t>(seconds * 44100));
    for (std::size_t i = 0; i < s.pcm.size(); ++i) {
        s.pcm[i] = static_cast<std::int16_t>(8000 * std::sin(static_cast<double>(i) * 0.05));
    }
    return s;
}

class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~EnvVar()
    {
        if (old_.empty())
            unsetenv(name_);
        else
            setenv(name_, old_.c_str(), 1);
    }

private:
    const char* name_;
    std::string old_;
};

}  // namespace

TEST(SdlMixer, PlaysEffectsAndLoopsATrackMadeLater)
{
    EnvVar driver("SDL_AUDIODRIVER", "dummy");
    std::atomic<bool> release{false};
    std::string error;
    auto audio = rt::sdl::MixerAudio::open({{"pshsh", tone(0.25)}, {"hit1", tone(0.3)}},
                                           {{"fon1",
                                             [&] {
                                                 while (!release) SDL_Delay(1);
                                                 return tone(2);
                                             }}},
                                           &error);
    ASSERT_NE(audio, nullptr) << error;
    audio->play("pshsh");
    audio->play("nosuchsound");
    for (int i = 0; i < 40; ++i) audio->play("hit1");  // more than there are channels

    // Asked for before it exists, the music counts as playing and starts when made.
    EXPECT_FALSE(audio->playing("fon1"));
    audio->loop("fon1");
    EXPECT_TRUE(audio->playing("fon1"));
    release = true;
    audio->waitForLater();
    EXPECT_TRUE(audio->playing("fon1"));
    EXPECT_EQ(Mix_Playing(0), 1);  // the first track channel carries it now
    audio->loop("fon1");           // already looping: it goes on
    EXPECT_TRUE(audio->playing("fon1"));

    audio->pause(true);
    audio->play("pshsh");
    EXPECT_TRUE(audio->playing("fon1"));
    audio->pause(false);

    audio->stop("fon1");
    EXPECT_FALSE(audio->playing("fon1"));
    EXPECT_EQ(Mix_Playing(0), 0);
    audio->stop("fon1");
    audio->stop("neverstarted");
    EXPECT_FALSE(audio->playing("neverstarted"));
}

TEST(SdlMixer, FallsBackToTheDummyDriverWhenTheDeviceWillNotOpen)
{
    EnvVar driver("SDL_AUDIODRIVER", "nosuchaudiodriver");
    std::string error;
    auto audio = rt::sdl::MixerAudio::open({{"hit2", tone(0.2)}}, {}, &error);
    ASSERT_NE(audio, nullptr) << error;
    EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    audio->play("hit2");
    audio->loop("hit2");
    EXPECT_TRUE(audio->playing("hit2"));
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
}
