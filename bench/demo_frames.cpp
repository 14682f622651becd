/*
 * Runs the whole program on the headless host, taps its way into the demo and keeps a snapshot of
 * the drawn sprites whenever it differs from the last one kept. A pair of snapshots makes a
 * ReplayFrame, which rebuilds the sprites with their earlier and later states. stage lends those
 * sprites to a scene and can be repeated; unstage has to clear the scene's list before the
 * ReplayFrame goes away, because the list points into it.
 */
#include "bench/demo_frames.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/api/winmain.h"
#include "platform/host/headless/driver.h"
#include "resources/resource_table.h"

namespace bench {

namespace {

// The demo starts from the title's menu, as the player starts it.
constexpr int GameMenuX = 20;
constexpr int GameMenuY = 307;
constexpr int DemoItemX = 30;
constexpr int DemoItemY = 213;
constexpr std::uint32_t DemoRunMs = 150000;

ShownScene shownNow()
{
    // The prev fields hold the state last drawn, so a move or image change still waiting for its
    // frame is left out.
    ShownScene shown;
    for (WORD i = 0; i < scene.spriteCount; ++i) {
        const Sprite& sprite = *scene.spriteList[i];
        if (sprite.visible != 0) {
            shown.push_back({&sprite, sprite.frames[sprite.prevFramePos], sprite.prevX,
                             sprite.prevY, sprite.anchor, sprite.colour});
        }
    }
    return shown;
}

bool reached(std::uint64_t time) { return driver::runningHost().virtualTime() >= time; }

}  // namespace

bool operator==(const ShownSprite& a, const ShownSprite& b)
{
    return a.identity == b.identity && a.frame == b.frame && a.x == b.x && a.y == b.y &&
           a.anchor == b.anchor && a.colour == b.colour;
}

std::vector<ShownScene> recordDemo()
{
    std::vector<ShownScene> frames;
    // Every idle point between frames; a frame that changed nothing shows
    // the same scene again.
    auto record = [&frames](std::uint64_t until) {
        // The step's condition doubles as the recorder: each call may add a scene, and the step
        // ends once virtual time reaches 600 + 150000 = 150600 ms.
        return [&frames, until] {
            if (scene.bitmap != nullptr) {
                ShownScene shown = shownNow();
                // Vectors compare element by element, so the same sprites in another list order
                // count as a new scene.
                if (frames.empty() || !(frames.back() == shown)) {
                    frames.push_back(std::move(shown));
                }
            }
            return reached(until);
        };
    };
    const driver::RunResult result = driver::runProgram(
        {WinMain, &programResources()},
        {
            {"title", [] { return reached(500); }, driver::tap(GameMenuX, GameMenuY)},
            {"menu", [] { return reached(600); }, driver::tap(DemoItemX, DemoItemY)},
            {"demo", record(600 + DemoRunMs), driver::close(), DemoRunMs + 1000},
        });
    if (!result.failure.empty()) {
        std::fprintf(stderr, "engine_bench: the demo did not run: %s\n", result.failure.c_str());
        std::exit(1);
    }
    return frames;
}

ReplayFrame::ReplayFrame(const ShownScene& before, const ShownScene& after)
{
    frames.reserve(2 * after.size());
    for (const ShownSprite& now : after) {
        const auto earlier =
            std::find_if(before.begin(), before.end(),
                         [&](const ShownSprite& then) { return then.identity == now.identity; });
        const bool appeared = earlier == before.end();
        // A sprite that has just appeared takes its present state as its past one too. Place and
        // image then show no difference, which is why dirty is set for it below.
        const ShownSprite& then = appeared ? now : *earlier;
        // Image 3 turning into image 4 stores the pair 3, 4, with prevFramePos 0 and framePos 1;
        // an unchanged image leaves both positions at 0.
        frames.push_back(then.frame);
        frames.push_back(now.frame);
        Sprite sprite{};
        sprite.anchor = now.anchor;
        sprite.colour = now.colour;
        sprite.prevX = then.x;
        sprite.prevY = then.y;
        sprite.x = now.x;
        sprite.y = now.y;
        // Position 1 only when the image changed: a new position is a change.
        sprite.prevFramePos = 0;
        sprite.framePos = then.frame == now.frame ? 0 : 1;
        sprite.frameCount = 2;
        sprite.mode = ModeHold;
        sprite.visible = 1;
        sprite.dirty = appeared ? 1 : 0;
        recorded.push_back(sprite);
    }
    // Sprites point into the frames buffer, so it must not grow after this. Moving a ReplayFrame
    // takes the buffer along and keeps the pointers good; a copy would still point into the
    // original's buffer.
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        recorded[i].frames = &frames[2 * i];
    }
    working.resize(recorded.size());
}

void ReplayFrame::stage(Scene& target)
{
    // The scene works on copies, so recorded keeps the starting state for the next replay.
    std::copy(recorded.begin(), recorded.end(), working.begin());
    const auto count = static_cast<WORD>(std::min<std::size_t>(working.size(), target.capacity));
    for (WORD i = 0; i < count; ++i) {
        target.spriteList[i] = &working[i];
        target.shownBounds[i] = previousBounds(working[i], *target.bank);
    }
    target.spriteCount = count;
    target.redrawCount = 0;
}

void unstage(Scene& target)
{
    // Clear before zeroing the count, which says how many slots were staged.
    std::fill_n(target.spriteList, target.spriteCount, nullptr);
    target.spriteCount = 0;
}

}  // namespace bench
