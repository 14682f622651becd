// The sprite engine against the usual approaches: dirty-rectangle frames
// against redrawing the whole scene every frame, and drawSprite against
// SDL's colour-keyed surface blit. Each benchmark reports its ratio.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

#include "engine/catalogue.h"
#include "engine/display.h"
#include "engine/image_bank.h"
#include "engine/scene.h"
#include "platform/device/services.h"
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

void runFrame(Redraw redraw)
{
    if (redraw == Redraw::DirtyRectangle) {
        frameStep(&scene);
        return;
    }
    scene.dirtyRect = {0, 0, scene.width, scene.height};
    collectOverlapping(&scene);
    redrawDirty(&scene);
}

double timeFrames(Redraw redraw, int frames, void (*beforeFrame)(int frame))
{
    const auto start = Clock::now();
    for (int frame = 0; frame < frames; ++frame) {
        beforeFrame(frame);
        runFrame(redraw);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void nothing(int /*frame*/) {}

// A gem appears in front of a launcher and grows in over seven frames.
double growIn(Redraw redraw)
{
    spawnSprite(slots, InFlightSlot, scene, catalogue[BoardGemEntry + 2], 1, cellX(1), 23);
    const double seconds = timeFrames(redraw, 7, nothing);
    removeSprite(&scene, slots[InFlightSlot]);
    return seconds;
}

// A gem slides one cell: eight frames of two pixels.
double slideOneCell(Redraw redraw)
{
    spawnSprite(slots, InFlightSlot, scene, catalogue[BoardGemEntry + 2], 1, cellX(1), 23);
    settle();
    const double seconds = timeFrames(redraw, 8, [](int /*frame*/) {
        Sprite* gem = slots[InFlightSlot];
        moveSprite(gem, gem->x, static_cast<SHORT>(gem->y + 2));
    });
    removeSprite(&scene, slots[InFlightSlot]);
    return seconds;
}

// A group of five gems vanishes: six frames and the extra one.
double vanishGroup(Redraw redraw)
{
    const int cells[] = {23, 24, 25, 35, 36};
    for (int i = 0; i < 5; ++i) {
        spawnSprite(slots, static_cast<WORD>(FirstGroupSlot + i), scene, catalogue[BoardGemEntry + 4],
                    1, cellX(cells[i]), cellY(cells[i]));
    }
    settle();
    for (int i = 0; i < 5; ++i) {
        setFrame(slots[FirstGroupSlot + i], 7);
    }
    return timeFrames(redraw, 7, nothing);
}

// Reports the dirty-rectangle frames' time; the counter `whole/dirty` is how
// many times dearer redrawing the whole scene was for the same frames.
void compareRedraws(benchmark::State& state, double (*scenario)(Redraw))
{
    double dirty = 0;
    double whole = 0;
    for (auto _ : state) {
        const double seconds = scenario(Redraw::DirtyRectangle);
        whole += scenario(Redraw::WholeScene);
        dirty += seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["whole/dirty"] = whole / dirty;
}

void BM_GrowInAtLauncher(benchmark::State& state) { compareRedraws(state, growIn); }
void BM_SlideOneCell(benchmark::State& state) { compareRedraws(state, slideOneCell); }
void BM_VanishGroupOfFive(benchmark::State& state) { compareRedraws(state, vanishGroup); }
BENCHMARK(BM_GrowInAtLauncher)->UseManualTime();
BENCHMARK(BM_SlideOneCell)->UseManualTime();
BENCHMARK(BM_VanishGroupOfFive)->UseManualTime();

// drawSprite against SDL_BlitSurface of the same pixels between 16-bit
// surfaces (keyed on the image's top-left pixel when the sprite is keyed).
// One iteration is a thousand draws; `ours/SDL` is our time over SDL's.
void compareBlits(benchmark::State& state, int entry)
{
    constexpr int Draws = 1000;
    Sprite sprite{};
    initSprite(&sprite, catalogue[entry], 1, 100, 100);
    const ImageFrame& frame = bank.frames[sprite.frames[0]];
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        frame.pixels, frameWidth(frame), frameHeight(frame), 16, static_cast<int>(frame.stride),
        SDL_PIXELFORMAT_RGB565);
    if (sprite.colour < 0) {
        SDL_SetColorKey(source, SDL_TRUE, frame.pixels[0]);
    }
    SDL_Surface* backBuffer = SDL_CreateRGBSurfaceWithFormatFrom(
        scene.pixels, scene.width, scene.height, 16, static_cast<int>(scene.stride),
        SDL_PIXELFORMAT_RGB565);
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

void BM_DrawKeyedGlyph(benchmark::State& state) { compareBlits(state, DigitEntry + 8); }
void BM_DrawOpaqueGem(benchmark::State& state) { compareBlits(state, BoardGemEntry + 3); }
BENCHMARK(BM_DrawKeyedGlyph)->UseManualTime();
BENCHMARK(BM_DrawOpaqueGem)->UseManualTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    buildGameScene();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    destroyScene(&scene);
    releaseImageBank(&bank);
    closeDisplay(&screenDisplay);
    releaseCatalogue();
    return 0;
}
