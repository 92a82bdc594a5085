#pragma once

#include "velquor/geodesy/Point3.h"

namespace velquor {

// Seven-parameter similarity transformation between two geocentric frames, in the
// position-vector convention (rotations positive anticlockwise, seen from the
// positive end of the axis, rotating the point, not the frame).
struct Helmert {
    double tx = 0, ty = 0, tz = 0;  // metres
    double rx = 0, ry = 0, rz = 0;  // arc-seconds
    double ds = 0;                  // scale difference, parts per million
};

// The same transformation with the coordinate-frame sign of its rotations: the two
// conventions differ only in that sign.
Helmert FromCoordinateFrame(const Helmert& coordinateFrame);

// Source frame to target frame.
Point3 ApplyHelmert(const Helmert& helmert, const Point3& geocentric);
// Target frame back to source: the exact inverse of ApplyHelmert, not the same
// formula with the signs turned round.
Point3 ApplyHelmertInverse(const Helmert& helmert, const Point3& geocentric);

}  // namespace velquor
