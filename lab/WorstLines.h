// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/FitInput.h"

#include <vector>

namespace lab {

// The worst acceptable lines of the graphical method: the steepest and the shallowest straight
// lines y = a + b·x that pass through every error bar y ± u(y) (with u(x) given, through every
// error box x ± u(x), y ± u(y)). Their (a, b) are the extreme vertices of the feasible polygon
// of the half-planes a + b·x ≶ y ± u(y), cut out of a bounding box one half-plane at a time;
// with x errors the half-planes differ for rising and falling lines, so each sign of b is its
// own polygon. Where no line passes through all, throughAll is false and the lines run through
// opposite ends of the first and the last bar (by x).
struct WorstLines {
    double bMax = 0, aMax = 0; // the steepest
    double bMin = 0, aMin = 0; // the shallowest
    bool throughAll = true;
    // The slope's graphical uncertainty, (b_max − b_min)/2.
    double SbGraph() const { return (bMax - bMin) / 2; }
};

// Throws Exception (bilingual) for fewer than 2 readings, a u that is not positive (u(x) may be
// 0), figures that are not finite, or bars (boxes) that leave the slope unbounded (all x equal,
// or the first and last boxes overlapping in x).
WorstLines FindWorstLines(const std::vector<double>& x, const std::vector<double>& y,
                          const std::vector<double>& uy, const std::vector<double>& ux = {});
// The columns x, y, u(y) and optionally u(x) of a fit's input.
WorstLines FindWorstLines(const FitData& data);

} // namespace lab
