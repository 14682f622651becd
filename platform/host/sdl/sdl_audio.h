// SDL audio for the desktop host: one sound at a time, silent without a device.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace device {

class SdlAudio {
public:
    SdlAudio() = default;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;
    ~SdlAudio();

    // Starts SDL's audio on its own, after video: a failure leaves the host
    // silent and never touches the window. play() starts it when needed.
    void start();
    // Plays a RIFF WAVE image in place of the sound playing; an image SDL
    // cannot read plays nothing.
    void play(const std::uint8_t* wave, std::size_t size, unsigned resourceId);
    // Bytes still to be played; 0 without a device.
    std::uint32_t queuedBytes() const;
    // The device and SDL's audio (and their threads) are stopped once the
    // last sound has ended and LingerMs more have passed without a new one;
    // msUntilQuiet tells how long until then (0xFFFFFFFF when stopped).
    static constexpr std::uint32_t LingerMs = 5000;
    void closeWhenQuiet();
    std::uint32_t msUntilQuiet() const;

private:
    const std::vector<std::uint8_t>& converted(const std::uint8_t* wave, std::size_t size,
                                               unsigned resourceId);

    void stop();

    bool subsystemStarted = false;
    bool startTried = false;    // start() ran since the last stop()
    std::uint64_t quietAt = 0;  // SDL ticks when the device may be stopped
    std::uint32_t device = 0;
    int frequency = 0;
    std::uint16_t format = 0;
    std::uint8_t channels = 0;
    // Each cue in the device's format, converted once.
    std::map<unsigned, std::vector<std::uint8_t>> sounds;
};

}  // namespace device
