// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Two point charges in a medium and the Coulomb force between them. Every operation evaluates in
// extended precision, rounds to double where it stores, and throws Exception with the platform's
// floating-point message at its first failing step; what it stored before that stays stored.
class ElecState {
public:
    // Declared pair by pair; the window reads and shows them in its own order.
    double X1 = 0, X2 = 0; // m
    double Y1 = 0, Y2 = 0;
    double Z1 = 0, Z2 = 0;
    double M1 = 0, M2 = 0;         // kg, entered and shown only
    double Q1 = 0, Q2 = 0;         // C
    double Fx = 0, Fy = 0, Fz = 0; // N, force on particle 2 from particle 1
    double AngleXY = 0;            // rad, direction from particle 1 to 2 in the XY plane, -pi..pi
    double AngleXYZ = 0;           // rad, its elevation over the XY plane, -pi/2..pi/2
    double F = 0;                  // N, positive for like charges (repulsion)
    double S = 0;                  // m
    double Eps = 1;                // relative permittivity

    static constexpr double kFourPi = 12.566370614359172;
    // Kept at this value on purpose: users compare against tables that use it.
    static constexpr double kEps0 = 8.85418781762e-12;

    void Reset();
    void CalcS();
    void CalcForce();
    void CalcF();
};
