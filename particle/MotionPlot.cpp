// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "particle/MotionPlot.h"

#include "platform/Fpu.h"

#include <algorithm>
#include <cmath>

using fpu::Ext;

MotionSeries ComputeMotion(const ParticleState& initial, int intervals) {
    intervals = std::max(intervals, 1);
    MotionSeries series;
    series.samples.reserve(static_cast<std::size_t>(intervals) + 1);
    ParticleState at = initial;
    at.Dialog = nullptr;
    const Ext span = Ext(initial.T) - initial.T0;
    for (int i = 0; i <= intervals; ++i) {
        // The ends are the entered moments themselves, not T0 + span, so that the last sample
        // runs exactly the computation the X/Y/Z button runs.
        if (i == 0)
            at.T = initial.T0;
        else if (i == intervals)
            at.T = initial.T;
        else
            at.T = fpu::Store(Ext(initial.T0) + span * i / intervals);
        at.CalcXYZ();
        at.CalcVt();
        at.CalcTotalV();
        series.samples.push_back({at.T, at.Xt, at.Yt, at.Zt, at.Vxt, at.Vyt, at.Vzt, at.V});
    }
    return series;
}
