// The sprite engine against the usual approaches: dirty-rectangle frames
// against redrawing the whole scene every frame (both presenting with the
// same row copies), and against writing their dirty bytes once; drawSprite
// against SDL's colour-keyed surface blit. Each benchmark reports its ratio.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/demo_frames.h"

#include "engine/catalogue.h"
#include "engine/display.h"
#include "engine/image_bank.h"
#include "engine/scene.h"
#include "platform/device/start.h"
#include "platform/host/headless/headless_host.h"
#include "resources/resource_table.h"

namespace {

using Clock = std::chrono::steady_clock;

device::HeadlessHost host;
ImageBank bank;
Display screenDisplay;
Sprite* slots[200];
WORD nextSlot = 0;

constexpr WORD InFlightSlot = 199;
constexpr WORD FirstGroupSlot = 190;

SHORT cellX(int cell) { return static_cast<SHORT>(39 + 16 * (cell % 11)); }
SHORT cellY(int cell) { return static_cast<SHORT>(39 + 16 * (cell / 11)); }

void place(int entry, int x, int y)
{
    spawnSprite(slots, nextSlot++, scene, catalogue[entry], 1, static_cast<SHORT>(x),
                static_cast<SHORT>(y));
}

void settle()
{
    for (int frame = 0; frame < 8; ++frame) {
        frameStep(&scene);
    }
}

// The game's scene in play: 61 gems on the board (every even cell but one
// group's corner), 44 launchers, the score, attempts, level and next colours.
void buildGameScene()
{
    device::setHost(&host);
    device::installResources(programResources());
    loadImageBank(&bank, 67, 1000, 66, device::programInstance());
    statusLineFrame = appendBlankFrame(&bank, 240, 13);
    openDisplay(&screenDisplay, nullptr, 0);
    createScene(&scene, &bank, &screenDisplay, 200, 0, 0, 29, 240, 265);
    buildCatalogue();
    for (int cell = 0; cell < 121 && nextSlot < 61; cell += 2) {
        place(BoardGemEntry + cell % 5, cellX(cell), cellY(cell));
    }
    for (int k = 0; k < 11; ++k) {
        place(LauncherGemEntry + 0, 39 + 16 * k, 7);
        place(LauncherGemEntry + 1, 231, 39 + 16 * k);
        place(LauncherGemEntry + 2, 199 - 16 * k, 231);
        place(LauncherGemEntry + 3, 7, 199 - 16 * k);
    }
    for (int i = 0; i < 8; ++i) {
        place(DigitEntry + i, 9 * i, 249);
    }
    for (int i = 0; i < 5; ++i) {
        place(i == 2 ? SlashEntry : DigitEntry + i, 153 + 9 * i, 249);
    }
    for (int i = 0; i < 6; ++i) {
        place(LetterEntry + i, 84 + 9 * i, 249);
    }
    place(SmallGemEntry + 0, 223, 241);
    place(SmallGemEntry + 1, 231, 249);
    place(SmallGemEntry + 2, 223, 257);
    place(SmallGemEntry + 3, 215, 249);
    settle();
}

enum class Redraw { DirtyRectangle, WholeScene };

// Bytes of the dirty rectangle left by the frame just run.
std::size_t dirtyBytes()
{
    const RECT& dirty = scene.dirtyRect;
    if (dirty.right <= dirty.left || dirty.bottom <= dirty.top) {
        return 0;
    }
    return static_cast<std::size_t>(dirty.right - dirty.left) *
           static_cast<std::size_t>(dirty.bottom - dirty.top) * sizeof(WORD);
}

// Frames of one kind; the dirty bytes of each are noted for the copy
// they are measured against.
struct Frames {
    double seconds = 0;
    std::vector<std::size_t> bytes;
};

void runFrame(Redraw redraw, Frames& frames)
{
    const auto start = Clock::now();
    if (redraw == Redraw::DirtyRectangle) {
        frameStep(&scene);
    } else {
        scene.dirtyRect = {0, 0, scene.width, scene.height};
        collectOverlapping(&scene);
        redrawDirty(&scene);
    }
    frames.seconds += std::chrono::duration<double>(Clock::now() - start).count();
    frames.bytes.push_back(dirtyBytes());
}

// Writing each frame's dirty bytes once, with memcpy between two buffers of
// the back buffer's size; repeated so that the clock's own cost is small.
double copyTime(const std::vector<std::size_t>& bytes)
{
    constexpr int Repeats = 32;
    static std::vector<BYTE> from(std::size_t{240} * 265 * 2, 0x5A);
    static std::vector<BYTE> to(from.size());
    const auto start = Clock::now();
    for (int repeat = 0; repeat < Repeats; ++repeat) {
        for (const std::size_t count : bytes) {
            std::memcpy(to.data(), from.data(), count);
            benchmark::ClobberMemory();
        }
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / Repeats;
}

Frames timeFrames(Redraw redraw, int count, void (*beforeFrame)(int frame))
{
    Frames frames;
    for (int frame = 0; frame < count; ++frame) {
        beforeFrame(frame);
        runFrame(redraw, frames);
    }
    return frames;
}

void nothing(int /*frame*/) {}

// A gem appears in front of a launcher and grows in over seven frames.
Frames growIn(Redraw redraw)
{
    spawnSprite(slots, InFlightSlot, scene, catalogue[BoardGemEntry + 2], 1, cellX(1), 23);
    Frames frames = timeFrames(redraw, 7, nothing);
    removeSprite(&scene, slots[InFlightSlot]);
    return frames;
}

// A gem slides one cell: eight frames of two pixels.
Frames slideOneCell(Redraw redraw)
{
    spawnSprite(slots, InFlightSlot, scene, catalogue[BoardGemEntry + 2], 1, cellX(1), 23);
    settle();
    Frames frames = timeFrames(redraw, 8, [](int /*frame*/) {
        Sprite* gem = slots[InFlightSlot];
        moveSprite(gem, gem->x, static_cast<SHORT>(gem->y + 2));
    });
    removeSprite(&scene, slots[InFlightSlot]);
    return frames;
}

// A group of five gems vanishes: six frames and the extra one.
Frames vanishGroup(Redraw redraw)
{
    const int cells[] = {23, 24, 25, 35, 36};
    for (int i = 0; i < 5; ++i) {
        spawnSprite(slots, static_cast<WORD>(FirstGroupSlot + i), scene,
                    catalogue[BoardGemEntry + 4], 1, cellX(cells[i]), cellY(cells[i]));
    }
    settle();
    for (int i = 0; i < 5; ++i) {
        setFrame(slots[FirstGroupSlot + i], 7);
    }
    return timeFrames(redraw, 7, nothing);
}

// Reports the dirty-rectangle frames' time; the counter `whole/dirty` is how
// many times dearer redrawing the whole scene was for the same frames, and
// `dirty/memcpy` how many times dearer the frames were than writing their
// dirty bytes once.
void compareRedraws(benchmark::State& state, Frames (*scenario)(Redraw))
{
    double dirty = 0;
    double whole = 0;
    double copies = 0;
    for (auto _ : state) {
        const Frames frames = scenario(Redraw::DirtyRectangle);
        whole += scenario(Redraw::WholeScene).seconds;
        copies += copyTime(frames.bytes);
        dirty += frames.seconds;
        state.SetIterationTime(frames.seconds);
    }
    state.counters["whole/dirty"] = whole / dirty;
    state.counters["dirty/memcpy"] = dirty / copies;
}

void BM_GrowInAtLauncher(benchmark::State& state) { compareRedraws(state, growIn); }
void BM_SlideOneCell(benchmark::State& state) { compareRedraws(state, slideOneCell); }
void BM_VanishGroupOfFive(benchmark::State& state) { compareRedraws(state, vanishGroup); }
BENCHMARK(BM_GrowInAtLauncher)->UseManualTime();
BENCHMARK(BM_SlideOneCell)->UseManualTime();
BENCHMARK(BM_VanishGroupOfFive)->UseManualTime();

// The demo's own frames (grow-ins, slides, vanishes, launchers recoloured
// after a move, the status line), recorded before the benchmarks run.
std::vector<bench::ReplayFrame> demoFrames;

Frames replayDemo(Redraw redraw)
{
    Frames frames;
    for (bench::ReplayFrame& frame : demoFrames) {
        frame.stage(scene);
        runFrame(redraw, frames);
    }
    return frames;
}

// The bench's game scene steps aside while the recorded frames are staged.
void BM_DemoFrameMix(benchmark::State& state)
{
    const std::vector<Sprite*> gameSprites(scene.spriteList, scene.spriteList + scene.spriteCount);
    compareRedraws(state, replayDemo);
    state.counters["frames"] = static_cast<double>(demoFrames.size());
    bench::unstage(scene);
    std::copy(gameSprites.begin(), gameSprites.end(), scene.spriteList);
    scene.spriteCount = static_cast<WORD>(gameSprites.size());
}
BENCHMARK(BM_DemoFrameMix)->UseManualTime();

// drawSprite against SDL_BlitSurface of the same pixels between 16-bit
// surfaces (keyed on the image's top-left pixel when the sprite is keyed).
// One iteration is a thousand draws; `ours/SDL` is our time over SDL's.
void compareBlits(benchmark::State& state, int entry, WORD position)
{
    constexpr int Draws = 1000;
    Sprite sprite{};
    initSprite(&sprite, catalogue[entry], 1, 100, 100);
    setFrameHeld(&sprite, position);
    const ImageFrame& frame = bank.frames[sprite.frames[0]];
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormatFrom(frame.pixels, frameWidth(frame), frameHeight(frame), 16,
                                           static_cast<int>(frame.stride), SDL_PIXELFORMAT_RGB565);
    if (sprite.colour < 0) {
        SDL_SetColorKey(source, SDL_TRUE, frame.pixels[0]);
    }
    SDL_Surface* backBuffer =
        SDL_CreateRGBSurfaceWithFormatFrom(scene.pixels, scene.width, scene.height, 16,
                                           static_cast<int>(scene.stride), SDL_PIXELFORMAT_RGB565);
    const RECT bounds = currentBounds(sprite, bank);
    scene.dirtyRect = {0, 0, scene.width, scene.height};

    double ours = 0;
    double sdl = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (int i = 0; i < Draws; ++i) {
            drawSprite(&scene, sprite);
            benchmark::ClobberMemory();
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        for (int i = 0; i < Draws; ++i) {
            SDL_Rect at{bounds.left, bounds.top, 0, 0};
            SDL_BlitSurface(source, nullptr, backBuffer, &at);
            benchmark::ClobberMemory();
        }
        sdl += std::chrono::duration<double>(Clock::now() - start).count();
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["ours/SDL"] = ours / sdl;
    state.counters["ns/draw"] = 1e9 * ours / (static_cast<double>(state.iterations()) * Draws);
    state.counters["SDL ns/draw"] = 1e9 * sdl / (static_cast<double>(state.iterations()) * Draws);
    SDL_FreeSurface(backBuffer);
    SDL_FreeSurface(source);
}

void BM_DrawKeyedGlyph(benchmark::State& state) { compareBlits(state, DigitEntry + 8, 0); }
// The board gem at full size (15 x 15), as it rests on the board.
void BM_DrawOpaqueGem(benchmark::State& state) { compareBlits(state, BoardGemEntry + 3, 6); }
BENCHMARK(BM_DrawKeyedGlyph)->UseManualTime();
BENCHMARK(BM_DrawOpaqueGem)->UseManualTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const std::vector<bench::ShownScene> shown = bench::recordDemo();
    for (std::size_t i = 1; i < shown.size(); ++i) {
        demoFrames.emplace_back(shown[i - 1], shown[i]);
    }
    buildGameScene();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    destroyScene(&scene);
    releaseImageBank(&bank);
    closeDisplay(&screenDisplay);
    releaseCatalogue();
    return 0;
}
