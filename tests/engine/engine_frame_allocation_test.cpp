// Frames move sprites between preallocated lists and never allocate: this
// program counts every global operator new while frames run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "tests/engine/engine_fixture.h"

namespace {
bool counting = false;
int allocations = 0;
}  // namespace

// The default operator new[] and std::allocator end up here for ordinarily aligned types, so
// arrays and vector buffers are counted as well as single objects.
void* operator new(std::size_t size)
{
    if (counting) {
        ++allocations;
    }
    // malloc(0) may return null, which would read as failure here, while operator new must return
    // a non-null pointer even for size 0.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

// GCC cannot see that the replaced operator new above takes from malloc.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t /*size*/) noexcept { std::free(memory); }
#pragma GCC diagnostic pop

namespace enginetest {
namespace {

using FrameAllocationTest = EngineTest;

TEST_F(FrameAllocationTest, FramesOfAGameAllocateNothing)
{
    counting = true;
    int* volatile probe = new int(1);  // volatile: the allocation cannot be elided
    counting = false;
    delete probe;
    ASSERT_EQ(allocations, 1) << "the counting operator new is the one in use";
    allocations = 0;

    for (int cell = 0; cell < 61; ++cell) {
        spawn(catalogue[BoardGemEntry + cell % 6], static_cast<SHORT>(39 + 16 * (cell % 11)),
              static_cast<SHORT>(39 + 16 * (cell / 11)));
    }
    for (int launcher = 0; launcher < 44; ++launcher) {
        spawn(catalogue[LauncherGemEntry + launcher / 11],
              static_cast<SHORT>(39 + 16 * (launcher % 11)), 7);
    }
    // The gem starts halfway between launcher 0 at y = 7 and cell 0 at y = 39; eight moves of 2
    // pixels bring it from 23 to 39.
    Sprite* gemInFlight = spawn(catalogue[BoardGemEntry], 39, 23);

    counting = true;
    for (int frame = 0; frame < 10; ++frame) {
        frameStep(&scene);
    }
    for (int step = 0; step < 8; ++step) {
        moveSprite(gemInFlight, gemInFlight->x, static_cast<SHORT>(gemInFlight->y + 2));
        frameStep(&scene);
    }
    // Position 7 sends the first six board gems to their destruction, but slot 61, the first
    // launcher, survives it: 61 - 6 + 44 + 1 = 100 sprites remain.
    for (int place = 0; place < 6; ++place) {
        setFrame(slots[place], 7);
    }
    setFrame(slots[61], 7);
    for (int frame = 0; frame < 12; ++frame) {
        frameStep(&scene);
    }
    // Setting the rectangle by hand in place of collectChanged brings unchanged sprites into the
    // redraw too.
    scene.dirtyRect = {0, 0, scene.width, scene.height};
    collectOverlapping(&scene);
    redrawDirty(&scene);
    counting = false;

    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(scene.spriteCount, 61 - 6 + 44 + 1);
}

}  // namespace
}  // namespace enginetest
