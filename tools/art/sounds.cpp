#include "tools/art/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int SampleRate = 22050;
constexpr double Pi = 3.14159265358979323846;
// Peak level of every cue: loud enough to hear, clear of clipping.
constexpr double Peak = 0.7;

using Signal = std::vector<double>;

Signal silence(double seconds)
{
    return Signal(static_cast<std::size_t>(seconds * SampleRate), 0.0);
}

double seconds(std::size_t sample) { return static_cast<double>(sample) / SampleRate; }

// A raised-cosine ramp from 0 to 1 over `length` seconds.
double ramp(double t, double length)
{
    return t >= length ? 1 : 0.5 - 0.5 * std::cos(Pi * t / length);
}

struct Tone {
    double start;      // seconds
    double frequency;  // Hz
    double level;
    double decay;   // per second; upper partials fade faster
    double attack;  // seconds
};

// A bell-like tone with two soft overtones, faded out before the cue ends.
void addTone(Signal& signal, const Tone& tone)
{
    constexpr double Overtones[] = {1.0, 0.3, 0.1};
    const double end = seconds(signal.size());
    for (auto i = static_cast<std::size_t>(tone.start * SampleRate); i < signal.size(); ++i) {
        const double t = seconds(i) - tone.start;
        const double release = std::min(1.0, (end - seconds(i)) / 0.02);
        double value = 0;
        for (int k = 0; k < 3; ++k) {
            value += Overtones[k] * std::exp(-tone.decay * (1 + k) * t) *
                     std::sin(2 * Pi * tone.frequency * (k + 1) * t);
        }
        signal[i] += tone.level * ramp(t, tone.attack) * release * value;
    }
}

// Lets the last `length` seconds of the cue die away along a raised cosine,
// so that it ends in silence rather than being cut off while it rings.
void fadeTail(Signal& signal, double length)
{
    const double end = seconds(signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i) {
        signal[i] *= ramp(std::max(0.0, end - seconds(i)), length);
    }
}

// Scales the cue to the common peak and fades both ends to silence.
void finish(Signal& signal)
{
    double loudest = 0;
    for (double value : signal) {
        loudest = std::max(loudest, std::abs(value));
    }
    const double gain = loudest > 0 ? Peak / loudest : 0;
    const std::size_t fadeIn = SampleRate * 3 / 1000;
    const std::size_t fadeOut = SampleRate * 15 / 1000;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const double in = ramp(seconds(i), seconds(fadeIn));
        const double out = ramp(seconds(signal.size() - 1 - i), seconds(fadeOut));
        signal[i] *= gain * in * out;
    }
}

void put(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
    }
}

Bytes waveFile(const Signal& signal)
{
    const auto dataSize = static_cast<std::uint32_t>(signal.size() * 2);
    Bytes out = {'R', 'I', 'F', 'F'};
    put(out, 36 + dataSize, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(out, 16, 4);
    put(out, 1, 2);  // PCM
    put(out, 1, 2);  // mono
    put(out, SampleRate, 4);
    put(out, SampleRate * 2, 4);
    put(out, 2, 2);
    put(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(out, dataSize, 4);
    for (double value : signal) {
        const auto sample =
            static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767));
        put(out, static_cast<std::uint16_t>(sample), 2);
    }
    return out;
}

}  // namespace

Bytes fanfareCue()
{
    Signal signal = silence(1.4);
    constexpr double Chord[] = {523.25, 659.26, 783.99, 1046.50};
    for (int i = 0; i < 4; ++i) {
        addTone(signal, {0.07 * i, Chord[i], 1.0, 3.0, 0.012});
    }
    fadeTail(signal, 0.6);
    finish(signal);
    return waveFile(signal);
}

Bytes clickCue()
{
    Signal signal = silence(0.04);
    double phase = 0;
    double noise = 0;
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const double t = seconds(i);
        phase += 2 * Pi * (900 + 1300 * std::exp(-t * 90)) / SampleRate;
        state = state * 1664525u + 1013904223u;
        // Softened noise for the tap itself, over the first few milliseconds.
        noise += 0.25 * ((state >> 8) / double(1 << 24) * 2 - 1 - noise);
        signal[i] = std::exp(-t * 110) * (std::sin(phase) + 0.6 * noise * std::exp(-t * 600));
    }
    finish(signal);
    return waveFile(signal);
}

Bytes dropCue()
{
    Signal signal = silence(0.4);
    constexpr double Run[] = {1567.98, 1318.51, 1174.66, 1046.50, 880.00, 783.99};
    for (int i = 0; i < 6; ++i) {
        addTone(signal, {0.055 * i, Run[i], 1.0 - 0.08 * i, 14.0, 0.004});
    }
    finish(signal);
    return waveFile(signal);
}

Bytes chimeCue()
{
    Signal signal = silence(0.3);
    addTone(signal, {0.0, 1760.00, 1.0, 9.0, 0.003});
    addTone(signal, {0.0, 2217.46, 0.6, 10.0, 0.003});
    addTone(signal, {0.035, 2637.02, 0.7, 11.0, 0.003});
    finish(signal);
    return waveFile(signal);
}
