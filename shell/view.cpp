#include "shell/view.h"

#include "platform/api/device.h"
#include "shell/shell_state.h"

namespace {

constexpr int SceneClientY = 3;
constexpr int TitleClientY = 2;
constexpr int TitleWidth = 240;
constexpr int TitleHeight = 270;
constexpr int TopStripHeight = 12;
constexpr COLORREF NothingTransparent = 0xFFFFFFFF;

void withWindowDC(void (*draw)(HDC))
{
    HDC dc = GetDC(mainWindow);
    draw(dc);
    ReleaseDC(mainWindow, dc);
}

void patBlackStrip(HDC dc) { PatBlt(dc, 0, 0, 240, TopStripHeight, BLACKNESS); }

}  // namespace

void drawScene(HDC dc)
{
    TransparentImage(dc, 0, SceneClientY, scene.width, scene.height, scene.bitmap, 0, 0,
                     scene.width, scene.height, NothingTransparent);
}

void drawTitle(HDC dc)
{
    TransparentImage(dc, 0, TitleClientY, TitleWidth, TitleHeight, titleBitmap, 0, 0, TitleWidth,
                     TitleHeight, NothingTransparent);
}

void showScene() { withWindowDC(drawScene); }
void showTitle() { withWindowDC(drawTitle); }
void blackenTopStrip() { withWindowDC(patBlackStrip); }
