/*
 * Copies the scene's buffer and the title picture to the window, either into a DC the caller has,
 * as in a paint, or at once through a DC borrowed for the call.
 */
#include "shell/view.h"

#include "platform/api/device.h"
#include "resources/title_layout.h"
#include "shell/shell_state.h"

namespace {

constexpr int TopStripHeight = 12;
// A bitmap's colours leave the top byte zero, so this key matches no pixel and TransparentImage
// copies the whole picture.
constexpr COLORREF NothingTransparent = 0xFFFFFFFF;

void withWindowDC(void (*draw)(HDC))
{
    HDC dc = GetDC(mainWindow);
    draw(dc);
    ReleaseDC(mainWindow, dc);
}

void patBlackStrip(HDC dc) { PatBlt(dc, 0, 0, ClientWidth, TopStripHeight, BLACKNESS); }

}  // namespace

void drawScene(HDC dc)
{
    TransparentImage(dc, 0, SceneClientY, scene.width, scene.height, scene.bitmap, 0, 0,
                     scene.width, scene.height, NothingTransparent);
}

void drawTitle(HDC dc)
{
    TransparentImage(dc, 0, title::ClientY, title::Width, title::Height, titleBitmap, 0, 0,
                     title::Width, title::Height, NothingTransparent);
}

void showScene() { withWindowDC(drawScene); }
void showTitle() { withWindowDC(drawTitle); }
void blackenTopStrip() { withWindowDC(patBlackStrip); }
