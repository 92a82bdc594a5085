#pragma once

namespace velquor {

// The seven parameters of a similarity transformation between two geocentric frames, as
// their source gives them.
struct Helmert {
    double tx = 0, ty = 0, tz = 0;  // metres
    double rx = 0, ry = 0, rz = 0;  // arc-seconds
    double ds = 0;                  // scale difference, parts per million
};

}  // namespace velquor
