// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "elec/ElecState.h"

// Where the force picture draws its parts: the two charges in the x-y plane, seen from above, and
// the forces on them as two equal and opposite arrows, fitted into a rectangle of the window.
// Picture coordinates are pixels with y growing downwards; the world's y axis points up.
struct PicturePoint {
    double x = 0;
    double y = 0;
};

enum class Interaction { Repulsion, Attraction, None };

struct ForcePicture {
    PicturePoint charge1;
    PicturePoint charge2;
    // The arrow of the force on particle 1 runs from charge1 to tip1, that on particle 2 from
    // charge2 to tip2. Their length shows the share of the force in the x-y plane.
    PicturePoint tip1;
    PicturePoint tip2;
    // Unit vector at right angles to the line between the charges (picture coordinates), for
    // placing texts beside the line rather than on the arrows.
    PicturePoint side;
    Interaction interaction = Interaction::None;
    // The particles stand on one vertical line: the picture shows them at one point.
    bool sameXYPoint = false;
};

// The arrow on particle 2 points the way the computed (Fx, Fy) say and has this share of the
// line's length when the force lies wholly in the x-y plane.
inline constexpr double kArrowShare = 0.35;

// 'computed' holds the results of CalcForce. The parts fill the rectangle (left, top, width,
// height) as far as the proportions allow, centred, with equal scales on both axes.
ForcePicture LayOutForcePicture(const ElecState& computed, double left, double top, double width,
                                double height);
