// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "particle/Uparticle.h"

#include <vector>

// The motion of a particle over the interval from T0 to T, sampled for plotting. Every sample is
// what the record's own buttons would give with T moved to that moment, so the end points of a
// plot are the dialog's Xt, Vxt and V to the last bit.
struct MotionSample {
    double t;
    double x, y, z;
    double vx, vy, vz;
    double speed;
};

struct MotionSeries {
    // From T0 to T in the order of time as entered; T before T0 runs backwards. The first sample
    // is at T0, the last at T.
    std::vector<MotionSample> samples;

    const MotionSample& AtT0() const { return samples.front(); }
    const MotionSample& AtT() const { return samples.back(); }
};

// 'intervals' equal steps (at least 1); with T equal to T0 every sample is the same instant.
// Throws Exception with the floating-point message when a formula fails at some moment.
MotionSeries ComputeMotion(const ParticleState& initial, int intervals = 200);
