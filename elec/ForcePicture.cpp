// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "elec/ForcePicture.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {
// Scale that brings 'extent' world units into 'room' pixels; 0 when the extent gives no bound.
double FitScale(double room, double extent) {
    if (!(extent > 0))
        return 0;
    const double scale = room / extent;
    return std::isfinite(scale) ? scale : 0;
}
} // namespace

ForcePicture LayOutForcePicture(const ElecState& e, double left, double top, double width,
                                double height) {
    ForcePicture picture;
    // Relative to particle 1, so that far-off positions keep the digits of their distance.
    const double dx = e.X2 - e.X1;
    const double dy = e.Y2 - e.Y1;
    const double dxy = std::hypot(dx, dy);
    picture.sameXYPoint = !(dxy > 0);
    picture.interaction = e.F > 0   ? Interaction::Repulsion
                          : e.F < 0 ? Interaction::Attraction
                                    : Interaction::None;

    // Arrow of the force on particle 2, in world units; the one on particle 1 is its opposite.
    double ax = 0, ay = 0;
    const double f = std::fabs(e.F);
    if (f > 0 && !picture.sameXYPoint) {
        const double length = kArrowShare * dxy;
        ax = length * (e.Fx / f);
        ay = length * (e.Fy / f);
    }

    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (auto [x, y] : {std::pair{dx, dy}, std::pair{-ax, -ay}, std::pair{dx + ax, dy + ay}}) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    const double sx = FitScale(width, maxX - minX);
    const double sy = FitScale(height, maxY - minY);
    const double scale = sx > 0 && sy > 0 ? std::min(sx, sy) : std::max(sx, sy);

    const double midX = minX / 2 + maxX / 2;
    const double midY = minY / 2 + maxY / 2;
    auto place = [&](double x, double y) {
        return PicturePoint{left + width / 2 + (x - midX) * scale,
                            top + height / 2 - (y - midY) * scale};
    };
    picture.charge1 = place(0, 0);
    picture.charge2 = place(dx, dy);
    picture.tip1 = place(-ax, -ay);
    picture.tip2 = place(dx + ax, dy + ay);

    if (picture.sameXYPoint) {
        picture.side = {0, -1};
    } else {
        // The line runs along (dx, -dy) in the picture, whose y points down.
        picture.side = {dy / dxy, dx / dxy};
        if (picture.side.y > 0) // texts above the line where they can be
            picture.side = {-picture.side.x, -picture.side.y};
    }
    return picture;
}
