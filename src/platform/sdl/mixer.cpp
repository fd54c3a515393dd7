#include "platform/sdl/backend.hpp"
#include "platform/string_map.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#if !defined(__EMSCRIPTEN__)
#include <dlfcn.h>
#endif

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <type_traits>

namespace rt::sdl {

namespace {

// SDL_mixer brings its decoders' libraries with it (FluidSynth, JACK, PulseAudio, GLib,
// FLAC, Opus and some thirty more), and the sound device is opened only once the first
// frame is on screen: the library is opened then too, rather than loaded at launch. The
// browser's build links it.
//
// The entry points the mixer uses, each named once: the table's fields take the
// header's own types, and each is bound to the library's symbol of the same name.
#define JETFALL_MIX_ENTRIES(X)                                                                                    \
    X(OpenAudio)                                                                                                  \
    X(CloseAudio) X(QuerySpec) X(AllocateChannels) X(ReserveChannels) X(QuickLoad_RAW) X(LoadWAV_RW) X(FreeChunk) \
        X(PlayChannel) X(HaltChannel) X(Playing) X(Pause) X(Resume)
struct Mix {
#define JETFALL_MIX_FIELD(name) decltype(&::Mix_##name) name;
    JETFALL_MIX_ENTRIES(JETFALL_MIX_FIELD)
#undef JETFALL_MIX_FIELD
};

// The library's entry points, or null with the reason in WHY; opened once, and open for
// the rest of the game.
const Mix* mix(std::string* why)
{
#if defined(__EMSCRIPTEN__)
    (void)why;
    static const Mix linked{
#define JETFALL_MIX_LINKED(name) &::Mix_##name,
        JETFALL_MIX_ENTRIES(JETFALL_MIX_LINKED)
#undef JETFALL_MIX_LINKED
    };
    return &linked;
#else
    static std::string failed;
    static const Mix* const loaded = []() -> const Mix* {
        void* lib = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* e = dlerror();
            failed = e ? e : "libSDL2_mixer-2.0.so.0 does not open";
            return nullptr;
        }
        static Mix m;
        const auto bind = [&](auto& fn, const char* name) {
            void* sym = dlsym(lib, name);
            if (!sym && failed.empty()) failed = std::string("SDL_mixer lacks ") + name;
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(sym);
        };
#define JETFALL_MIX_BIND(name) bind(m.name, "Mix_" #name);
        JETFALL_MIX_ENTRIES(JETFALL_MIX_BIND)
#undef JETFALL_MIX_BIND
        return failed.empty() ? &m : nullptr;
    }();
    if (!loaded && why) *why = failed;
    return loaded;
#endif
}

// The open library; only called once mix() has opened it.
const Mix& lib()
{
    return *mix(nullptr);
}

constexpr int kRate = 44100;
constexpr int kChannels = 16;
// Channels 0..kTrackChannels-1 carry the looping tracks; effects take the others.
constexpr int kTrackChannels = 4;

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// A browser build without threads makes the later sounds when they are first wanted.
constexpr bool kWorkerThreads = false;
#else
constexpr bool kWorkerThreads = true;
#endif

void putLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The samples as a WAV file in memory, so SDL_mixer converts them to whatever format
// the device was opened with and keeps its own copy.
std::vector<std::uint8_t> wavOf(const Sample& s)
{
    const auto data = static_cast<std::uint32_t>(s.pcm.size() * 2);
    std::vector<std::uint8_t> out;
    out.reserve(44 + data);
    const auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    putLe(out, 36 + data, 4);
    tag("WAVE");
    tag("fmt ");
    putLe(out, 16, 4);
    putLe(out, 1, 2);  // PCM
    putLe(out, 1, 2);  // mono
    putLe(out, kRate, 4);
    putLe(out, kRate * 2, 4);
    putLe(out, 2, 2);
    putLe(out, 16, 2);
    tag("data");
    putLe(out, data, 4);
    for (std::int16_t v : s.pcm) putLe(out, static_cast<std::uint16_t>(v), 2);
    return out;
}

Mix_Chunk* chunkOf(const Sample& s)
{
    if (s.pcm.empty()) return nullptr;
    // A device that plays our own rate and sample format takes the samples as they are,
    // copied once to every channel: no file in memory and no conversion buffers, which
    // for the music are three times its size.
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (lib().QuerySpec(&rate, &format, &channels) && rate == kRate && format == AUDIO_S16SYS && channels >= 1 &&
        channels <= 8) {
        const std::size_t bytes = s.pcm.size() * static_cast<std::size_t>(channels) * sizeof(std::int16_t);
        if (bytes <= 0xFFFFFFFFu) {
            auto* out = static_cast<std::int16_t*>(SDL_malloc(bytes));
            if (!out) return nullptr;
            std::int16_t* at = out;
            for (std::int16_t v : s.pcm)
                for (int c = 0; c < channels; ++c) *at++ = v;
            if (Mix_Chunk* chunk = lib().QuickLoad_RAW(reinterpret_cast<Uint8*>(out), static_cast<Uint32>(bytes))) {
                chunk->allocated = 1;  // Mix_FreeChunk gives the samples back
                return chunk;
            }
            SDL_free(out);
            return nullptr;
        }
    }
    const std::vector<std::uint8_t> wav = wavOf(s);
    SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
    return rw ? lib().LoadWAV_RW(rw, 1) : nullptr;
}

bool openDevice(std::string* why)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        *why = SDL_GetError();
        return false;
    }
    // Every sound of the game is mono: a mono device keeps each sound at its own size
    // (the music's 32 seconds in 2.8 MB, not 5.6), and the system spreads it to the speakers.
    if (lib().OpenAudio(kRate, AUDIO_S16SYS, 1, 1024) != 0) {
        *why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

}  // namespace

struct MixerAudio::Impl {
    ~Impl()
    {
        for (std::thread& t : makers) {
            if (t.joinable()) t.join();
        }
        lib().HaltChannel(-1);
        for (auto& [name, chunk] : chunks) lib().FreeChunk(chunk);
        lib().CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    int channelOf(const std::string& track)
    {
        if (auto it = channels.find(track); it != channels.end()) return it->second;
        if (channels.size() >= kTrackChannels) return -1;
        const int ch = static_cast<int>(channels.size());
        channels.emplace(track, ch);
        return ch;
    }

    // Starts a wanted track once its sound exists; called with the lock held.
    void startLoop(const std::string& track)
    {
        auto it = chunks.find(track);
        if (it == chunks.end()) return;
        const int ch = channelOf(track);
        if (ch < 0 || lib().Playing(ch)) return;
        lib().PlayChannel(ch, it->second, -1);
        if (paused) lib().Pause(ch);
    }

    // Without worker threads: makes the later sounds still to be made, all or one; called
    // with the lock held.
    void makePending(std::string_view only)
    {
        for (auto it = pending.begin(); it != pending.end();) {
            if (!only.empty() && it->name != only) {
                ++it;
                continue;
            }
            if (Mix_Chunk* c = chunkOf(it->make())) chunks.emplace(it->name, c);
            it = pending.erase(it);
        }
    }

    std::mutex mutex;
    StringMap<Mix_Chunk*> chunks;
    std::vector<LaterSample> pending;
    StringMap<int> channels;
    std::set<std::string, std::less<>> looping;
    bool paused = false;
    std::vector<std::thread> makers;
};

std::unique_ptr<MixerAudio> MixerAudio::open(std::vector<std::pair<std::string, Sample>> sounds,
                                             std::vector<LaterSample> later, std::string* error)
{
    std::string why;
    if (!mix(&why)) {
        if (error) *error = "audio: " + why;
        return nullptr;
    }
    if (!openDevice(&why)) {
        // No sound device: the dummy driver plays into nothing, and the game runs on.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        std::string dummyWhy;
        if (!openDevice(&dummyWhy)) {
            if (error) *error = "audio: " + why + "; dummy driver: " + dummyWhy;
            return nullptr;
        }
    }
    lib().AllocateChannels(kChannels);
    lib().ReserveChannels(kTrackChannels);

    auto impl = std::make_unique<Impl>();
    for (auto& [name, sample] : sounds) {
        if (Mix_Chunk* c = chunkOf(sample)) impl->chunks.emplace(name, c);
    }
    Impl* m = impl.get();
    for (LaterSample& l : later) {
        if (!l.make) continue;
        if (!kWorkerThreads) {
            m->pending.push_back(std::move(l));
            continue;
        }
        m->makers.emplace_back([m, name = std::move(l.name), make = std::move(l.make)] {
#if defined(__linux__)
            // The music is made while the first screens are drawn: those come first.
            setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
            Mix_Chunk* c = chunkOf(make());
            if (!c) return;
            std::lock_guard lock(m->mutex);
            m->chunks.emplace(name, c);
            if (m->looping.contains(name)) m->startLoop(name);
        });
    }
    return std::unique_ptr<MixerAudio>(new MixerAudio(std::move(impl)));
}

MixerAudio::MixerAudio(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
MixerAudio::~MixerAudio() = default;

void MixerAudio::play(std::string_view sound)
{
    std::lock_guard lock(impl_->mutex);
    if (impl_->paused) return;
    auto it = impl_->chunks.find(sound);
    // With every effect channel busy the newest sound is simply not heard.
    if (it != impl_->chunks.end()) lib().PlayChannel(-1, it->second, 0);
}

void MixerAudio::loop(std::string_view track)
{
    std::lock_guard lock(impl_->mutex);
    const std::string name(track);
    impl_->looping.insert(name);
    impl_->makePending(name);
    impl_->startLoop(name);
}

void MixerAudio::stop(std::string_view track)
{
    std::lock_guard lock(impl_->mutex);
    if (auto it = impl_->looping.find(track); it != impl_->looping.end()) impl_->looping.erase(it);
    if (auto it = impl_->channels.find(track); it != impl_->channels.end()) lib().HaltChannel(it->second);
}

bool MixerAudio::playing(std::string_view track) const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->looping.find(track) != impl_->looping.end();
}

void MixerAudio::pause(bool paused)
{
    std::lock_guard lock(impl_->mutex);
    if (impl_->paused == paused) return;
    impl_->paused = paused;
    if (paused)
        lib().Pause(-1);
    else
        lib().Resume(-1);
}

void MixerAudio::add(std::string name, Sample sample)
{
    Mix_Chunk* c = chunkOf(sample);
    if (!c) return;
    std::lock_guard lock(impl_->mutex);
    if (auto it = impl_->chunks.find(name); it != impl_->chunks.end()) {
        lib().FreeChunk(c);
        return;
    }
    impl_->chunks.emplace(name, c);
    if (impl_->looping.contains(name)) impl_->startLoop(name);
}

int MixerAudio::deviceChannels() const
{
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (lib().QuerySpec(&rate, &format, &channels) && rate == kRate && format == AUDIO_S16SYS && channels >= 1 &&
        channels <= 8)
        return channels;
    return 0;
}

void MixerAudio::addLaidOut(std::string name, std::int16_t* samples, std::size_t count)
{
    const std::size_t bytes = count * sizeof(std::int16_t);
    Mix_Chunk* c = bytes > 0 && bytes <= 0xFFFFFFFFu
                       ? lib().QuickLoad_RAW(reinterpret_cast<Uint8*>(samples), static_cast<Uint32>(bytes))
                       : nullptr;
    if (!c) {
        SDL_free(samples);
        return;
    }
    c->allocated = 1;  // Mix_FreeChunk gives the samples back
    std::lock_guard lock(impl_->mutex);
    if (impl_->chunks.find(name) != impl_->chunks.end()) {
        lib().FreeChunk(c);
        return;
    }
    impl_->chunks.emplace(name, c);
    if (impl_->looping.contains(name)) impl_->startLoop(name);
}

void MixerAudio::waitForLater()
{
    {
        std::lock_guard lock(impl_->mutex);
        impl_->makePending({});
    }
    for (std::thread& t : impl_->makers) {
        if (t.joinable()) t.join();
    }
}

}  // namespace rt::sdl
