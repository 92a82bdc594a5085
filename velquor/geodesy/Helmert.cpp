#include "velquor/geodesy/Helmert.h"

namespace velquor {

Helmert FromCoordinateFrame(const Helmert& h)
{
    return {h.tx, h.ty, h.tz, -h.rx, -h.ry, -h.rz, h.ds};
}

namespace {

struct Rotation {
    double x, y, z;  // radians
};

Rotation RotationOf(const Helmert& h)
{
    return {ArcSecondsToRadians(h.rx), ArcSecondsToRadians(h.ry), ArcSecondsToRadians(h.rz)};
}

}  // namespace

Point3 ApplyHelmert(const Helmert& h, const Point3& p)
{
    // The rotation matrix is the small-angle one, I + [w]x, as the published parameters assume.
    const Rotation w = RotationOf(h);
    const double m = 1.0 + h.ds * 1e-6;
    return {m * (p[0] - w.z * p[1] + w.y * p[2]) + h.tx, m * (w.z * p[0] + p[1] - w.x * p[2]) + h.ty,
            m * (-w.y * p[0] + w.x * p[1] + p[2]) + h.tz};
}

Point3 ApplyHelmertInverse(const Helmert& h, const Point3& p)
{
    // The small-angle matrix I + [w]x is not orthogonal, so its inverse is not I - [w]x
    // but (I - [w]x + w w^T) / (1 + |w|^2).
    const Rotation w = RotationOf(h);
    const double m = 1.0 + h.ds * 1e-6;
    const double u = (p[0] - h.tx) / m;
    const double v = (p[1] - h.ty) / m;
    const double t = (p[2] - h.tz) / m;
    const double dot = w.x * u + w.y * v + w.z * t;
    const double norm = 1.0 + w.x * w.x + w.y * w.y + w.z * w.z;
    return {(u + w.z * v - w.y * t + w.x * dot) / norm, (-w.z * u + v + w.x * t + w.y * dot) / norm,
            (w.y * u - w.x * v + t + w.z * dot) / norm};
}

}  // namespace velquor
