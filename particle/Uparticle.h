// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/Document.h"

#include <QString>

// The dialog of a run over the record (ParticleRun.h); the record needs no more of it.
class TFrmCalcParticle;

// One point particle under constant acceleration, as the particle dialog shows it: the initial
// moment and the calculation moment, per-axis position, velocity, acceleration and force, the
// mass and three magnitudes. Nothing keeps the quantities consistent: a result holds whatever was
// last computed or typed until its button recomputes it.
class ParticleState {
public:
    ParticleState();

    void Reset();

    // Each operation stores every result at once, so a failing step (Exception with the
    // floating-point message) keeps what the earlier steps wrote. They return 0.
    int CalcXYZ();
    int CalcVt();
    int CalcA();
    int CalcF();
    int CalcTotalA();
    int CalcTotalV();
    int CalcAllF();

    // Per-axis steps: they use only their arguments and write one value through 'out'.
    int CalcAxisPos(double v0, double a, double dt, double* out);
    int CalcAxisVt(double v0, double a, double t0, double t, double* out);
    int CalcAxisA(double v0, double vt, double dt, double* out);
    int CalcAxisF(double m, double a, double* out);

    // The 24 quantities as labelled lines, each ending in CR LF; 'chinese' picks the labels.
    QString FormatParticleReport(bool chinese) const;
    // The same as the output layer's content, for export in its formats: its plain text is
    // FormatParticleReport's.
    report::Document ReportDocument(bool chinese) const;

    bool bChinese;
    double X0;
    double Y0;
    double Z0;
    double T0;
    double Xt;
    double Yt;
    double Zt;
    double T;
    double M;
    double Vx0;
    double Vy0;
    double Vz0;
    double Vxt;
    double Vyt;
    double Vzt;
    double Ax;
    double Ay;
    double Az;
    double Fx;
    double Fy;
    double Fz;
    double F;
    double A;
    double V;
    TFrmCalcParticle* Dialog;
};
