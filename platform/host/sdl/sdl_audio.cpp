/*
 * Plays one cue at a time through an SDL audio queue and shuts the device down after a quiet
 * spell. play() starts the audio on first use, takes the cue from the cache or converts it, and
 * replaces whatever is queued. It also sets quietAt, from which msUntilQuiet gives the host its
 * waiting time and closeWhenQuiet decides when to stop. Stopping clears the start flag and the
 * cache, so a later play() begins afresh, perhaps with another device format.
 */
#include "platform/host/sdl/sdl_audio.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>

namespace device {

namespace {

// The cue converted to the device's format; empty when SDL cannot read it.
std::vector<std::uint8_t> convert(const std::uint8_t* wave, std::size_t size,
                                  const SDL_AudioSpec& output)
{
    if (wave == nullptr || size == 0 || size > INT_MAX) {
        return {};
    }
    SDL_AudioSpec input = {};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    // The 1 hands the stream to SDL, which closes it whether or not loading succeeds.
    if (SDL_LoadWAV_RW(SDL_RWFromConstMem(wave, static_cast<int>(size)), 1, &input, &samples,
                       &length) == nullptr) {
        return {};
    }
    SDL_AudioCVT conversion = {};
    const int needed = SDL_BuildAudioCVT(&conversion, input.format, input.channels, input.freq,
                                         output.format, output.channels, output.freq);
    std::vector<std::uint8_t> data;
    // The sign is tested first, so a failed build never gets as far as dividing by len_mult. The
    // division keeps the enlarged size within int: with a factor of 4, at most 536870911 bytes
    // pass.
    if (needed >= 0 && length <= INT_MAX / static_cast<Uint32>(conversion.len_mult)) {
        data.assign(samples, samples + length);
        // 1 means a conversion is needed; with 0 the samples already fit and are kept as copied.
        if (needed == 1) {
            // SDL converts in place and may need len_mult times the input on the way; len_cvt is
            // the size that remains at the end. A failed conversion leaves the data empty.
            data.resize(static_cast<std::size_t>(length) *
                        static_cast<std::size_t>(conversion.len_mult));
            conversion.buf = data.data();
            conversion.len = static_cast<int>(length);
            data.resize(SDL_ConvertAudio(&conversion) == 0
                            ? static_cast<std::size_t>(conversion.len_cvt)
                            : 0);
        }
    }
    SDL_FreeWAV(samples);
    return data;
}

// Audio back ends report a missing device on standard error themselves
// (ALSA names each card it cannot find); here that is only silence.
class QuietStandardError {
public:
    QuietStandardError()
    {
        // Text buffered before this point still goes to the real standard error.
        std::fflush(stderr);
        saved = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Redirected only when the original was saved, as it could not be put back otherwise. This
        // affects the whole process, other threads included, until the destructor runs.
        if (saved >= 0 && nowhere >= 0) {
            ::dup2(nowhere, STDERR_FILENO);
        }
        if (nowhere >= 0) {
            ::close(nowhere);
        }
    }
    ~QuietStandardError()
    {
        // Flushed before the original returns, so text buffered meanwhile goes to /dev/null.
        std::fflush(stderr);
        if (saved >= 0) {
            ::dup2(saved, STDERR_FILENO);
            ::close(saved);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved = -1;
};

}  // namespace

SdlAudio::~SdlAudio() { stop(); }

void SdlAudio::stop()
{
    if (device != 0) {
        SDL_CloseAudioDevice(device);
        device = 0;
    }
    // Tracked apart from the device, since the subsystem may have started although no device
    // opened.
    if (subsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted = false;
    }
    startTried = false;
    // The cues are in the closed device's format, and the next one may differ.
    sounds.clear();
}

void SdlAudio::start()
{
    // Set before anything can fail, so that play() does not retry a missing device for each sound;
    // closeWhenQuiet() clears it through stop().
    startTried = true;
    const QuietStandardError quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return;
    }
    subsystemStarted = true;
    SDL_AudioSpec desired = {};
    desired.freq = 44100;
    desired.format = AUDIO_S16SYS;
    desired.channels = 2;
    desired.samples = 1024;
    SDL_AudioSpec obtained = {};
    device =
        SDL_OpenAudioDevice(nullptr, 0, &desired, &obtained,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device != 0) {
        // Frequency and channels may differ from those asked for, so cues are converted to what
        // was obtained.
        frequency = obtained.freq;
        format = obtained.format;
        channels = obtained.channels;
        // SDL opens a device paused.
        SDL_PauseAudioDevice(device, 0);
    }
}

void SdlAudio::play(const std::uint8_t* wave, std::size_t size, unsigned resourceId)
{
    if (!startTried) {
        start();
    }
    if (device == 0) {
        return;
    }
    const std::vector<std::uint8_t>& samples = converted(wave, size, resourceId);
    // Cleared even when the new cue is empty, so an unreadable image still ends the sound before
    // it.
    SDL_ClearQueuedAudio(device);
    if (!samples.empty()) {
        SDL_QueueAudio(device, samples.data(), static_cast<Uint32>(samples.size()));
    }
    // At 44100 Hz, 2 channels and 16 bits this is 176400 bytes a second, so 88200 bytes last 500
    // ms and quietAt lies 5500 ms ahead.
    const std::uint64_t bytesPerSecond =
        static_cast<std::uint64_t>(frequency) * channels * SDL_AUDIO_BITSIZE(format) / 8;
    const std::uint64_t playMs = bytesPerSecond != 0 ? 1000 * samples.size() / bytesPerSecond : 0;
    quietAt = SDL_GetTicks64() + playMs + LingerMs;
}

void SdlAudio::closeWhenQuiet()
{
    // quietAt is only computed from the cue's length, so the queue must be empty too. After a
    // failed start nothing is queued, and the flag is cleared as soon as quietAt has passed.
    if (startTried && SDL_GetTicks64() >= quietAt && queuedBytes() == 0) {
        stop();
    }
}

std::uint32_t SdlAudio::msUntilQuiet() const
{
    if (!startTried) {
        return 0xFFFFFFFF;
    }
    const std::uint64_t now = SDL_GetTicks64();
    // 1 rather than 0 once the time is up, giving a short wait while the queue may still drain.
    // The upper bound keeps a long wait apart from 0xFFFFFFFF, which means stopped.
    return now >= quietAt
               ? 1
               : static_cast<std::uint32_t>(std::min<std::uint64_t>(quietAt - now, 0xFFFFFFFE));
}

std::uint32_t SdlAudio::queuedBytes() const
{
    return device != 0 ? SDL_GetQueuedAudioSize(device) : 0;
}

const std::vector<std::uint8_t>& SdlAudio::converted(const std::uint8_t* wave, std::size_t size,
                                                     unsigned resourceId)
{
    // The id alone is the key: once cached, wave and size are not looked at, so an id must always
    // stand for the same image. Empty results are cached too, and the reference returned stays
    // valid until stop() clears the map.
    auto found = sounds.find(resourceId);
    if (found == sounds.end()) {
        SDL_AudioSpec output = {};
        output.freq = frequency;
        output.format = format;
        output.channels = channels;
        found = sounds.emplace(resourceId, convert(wave, size, output)).first;
    }
    return found->second;
}

}  // namespace device
