/*
 * Rectangle arithmetic in which left and top belong to the rectangle and right and bottom do not.
 * A rectangle with no width or height, or with its edges reversed, counts as empty, and
 * IntersectRect and UnionRect both rely on IsRectEmpty for that. Null pointers make the functions
 * return FALSE, except that IsRectEmpty reports null as empty.
 */
#include "platform/api/gdi.h"

BOOL SetRect(RECT* rect, int left, int top, int right, int bottom)
{
    if (!rect) return FALSE;
    *rect = {left, top, right, bottom};
    return TRUE;
}

BOOL IsRectEmpty(const RECT* rect)
{
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top;
}

BOOL PtInRect(const RECT* rect, POINT point)
{
    // {0, 0, 10, 10} holds (9, 9) but not (10, 9), so a point on a shared edge belongs to one
    // neighbour only.
    return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
           point.y < rect->bottom;
}

BOOL OffsetRect(RECT* rect, int dx, int dy)
{
    if (!rect) return FALSE;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE;
}

// An empty result is (0, 0, 0, 0), as callers test it with IsRectEmpty or
// compare it whole.
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b)
{
    if (!out || !a || !b) return FALSE;
    // Built in a local first, so `out` may be `a` or `b`, as drawLine in text.cpp needs.
    const RECT both = {a->left > b->left ? a->left : b->left, a->top > b->top ? a->top : b->top,
                       a->right < b->right ? a->right : b->right,
                       a->bottom < b->bottom ? a->bottom : b->bottom};
    // Rectangles that merely touch end here: {0, 0, 10, 10} and {10, 0, 20, 10} give left = right
    // = 10.
    if (IsRectEmpty(&both)) {
        *out = {0, 0, 0, 0};
        return FALSE;
    }
    *out = both;
    return TRUE;
}

// An empty rectangle adds nothing to the union.
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b)
{
    if (!out || !a || !b) return FALSE;
    if (IsRectEmpty(a) && IsRectEmpty(b)) {
        *out = {0, 0, 0, 0};
        return FALSE;
    }
    // Empty inputs are left out because their coordinates would stretch the result: {0, 0, 0, 0}
    // with {5, 5, 9, 9} must stay {5, 5, 9, 9}.
    if (IsRectEmpty(a)) {
        *out = *b;
        return TRUE;
    }
    if (IsRectEmpty(b)) {
        *out = *a;
        return TRUE;
    }
    *out = {a->left < b->left ? a->left : b->left, a->top < b->top ? a->top : b->top,
            a->right > b->right ? a->right : b->right,
            a->bottom > b->bottom ? a->bottom : b->bottom};
    return TRUE;
}
