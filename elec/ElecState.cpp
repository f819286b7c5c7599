// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "elec/ElecState.h"

#include "platform/Fpu.h"

using fpu::Ext;

void ElecState::Reset() {
    *this = ElecState();
}

void ElecState::CalcS() {
    const Ext a = Ext(X1) - X2;
    const Ext b = Ext(Y1) - Y2;
    const Ext c = Ext(Z1) - Z2;
    S = fpu::SqrtExtended((a * a + b * b) + c * c);
}

void ElecState::CalcForce() {
    CalcS();
    // Zero S or Eps fails here, so every division by S below has a non-zero divisor.
    F = fpu::Store(fpu::Div(Ext(Q1) * Q2, (((Ext(kFourPi) * Eps) * kEps0) * S) * S));

    // Signed, from particle 1 to particle 2: the components are those of the force on particle 2.
    const double dx = fpu::Store(Ext(X2) - X1);
    const double dy = fpu::Store(Ext(Y2) - Y1);
    const double dz = fpu::Store(Ext(Z2) - Z1);
    const double dxy = fpu::SqrtExtended(Ext(dx) * dx + Ext(dy) * dy);

    // atan2 is defined for every placement, the axes and atan2(0, 0) = 0 included.
    AngleXY = fpu::Atan2(dy, dx);
    AngleXYZ = fpu::Atan2(dz, dxy);
    Fz = fpu::Store(fpu::Div(Ext(F) * dz, S));
    Fy = fpu::Store(fpu::Div(Ext(F) * dy, S));
    Fx = fpu::Store(fpu::Div(Ext(F) * dx, S));
}

void ElecState::CalcF() {
    F = fpu::SqrtExtended((Ext(Fx) * Fx + Ext(Fy) * Fy) + Ext(Fz) * Fz);
}
