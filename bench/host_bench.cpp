// The SDL host's present, paying for what changed: one gem's worth of
// changed pixels against the whole screen changing, at scale 4, in CPU time
// of this process. Run it with a display, or under Xvfb
// (`xvfb-run -a -s "-screen 0 1920x1440x24" bench/host_bench`); SDL's dummy
// video driver measures only the painting.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "platform/device/screen.h"
#include "platform/host/sdl/sdl_host.h"

namespace {

constexpr int Scale = 4;
constexpr int GemSize = 15;

std::unique_ptr<device::SdlHost> host;

double cpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Changes every pixel of the area to a new value, then presents.
double presentChange(int left, int top, int width, int height, std::uint16_t value)
{
    device::Screen& screen = device::screen();
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            screen.pixels[y][x] = value;
        }
    }
    device::touchScreen();
    const double start = cpuSeconds();
    host->idle(0);
    return cpuSeconds() - start;
}

double presentGem(std::uint16_t value) { return presentChange(112, 150, GemSize, GemSize, value); }
double presentWhole(std::uint16_t value)
{
    return presentChange(0, 0, device::ScreenWidth, device::ScreenHeight, value);
}

// `gem/whole` is the one-gem present's CPU time over the whole screen's.
void BM_PresentOneGemAgainstWholeScreen(benchmark::State& state)
{
    double gem = 0;
    double whole = 0;
    std::uint16_t value = 1;
    for (auto _ : state) {
        const double seconds = presentGem(value++);
        whole += presentWhole(value++);
        gem += seconds;
        state.SetIterationTime(seconds);
    }
    const auto presents = static_cast<double>(state.iterations());
    state.counters["gem/whole"] = gem / whole;
    state.counters["gem us"] = 1e6 * gem / presents;
    state.counters["whole us"] = 1e6 * whole / presents;
}
BENCHMARK(BM_PresentOneGemAgainstWholeScreen)->UseManualTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    std::string error;
    host = device::SdlHost::open({Scale, false, {}}, error);
    if (host == nullptr) {
        std::fprintf(stderr, "host_bench: no window: %s\n", error.c_str());
        return 1;
    }
    std::printf("video driver %s, window scale %d\n", SDL_GetCurrentVideoDriver(), Scale);
    host->idle(0);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    host.reset();
    return 0;
}
