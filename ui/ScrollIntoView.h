#pragma once

// How far the window scrolls to bring a control into view; no platform calls, so it is tested
// natively.

#include <algorithm>

// The scroll, along one axis, that shows the span from `start` to `end` (in pixels of the
// visible area, which runs from 0 to `visible`): none when it is wholly in view, otherwise only
// as far as needed. A span longer than the visible area shows its start.
constexpr int ScrollToShow(int start, int end, int visible)
{
    if (start < 0)
        return start;
    if (end > visible)
        return std::min(start, end - visible);
    return 0;
}
