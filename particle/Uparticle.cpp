// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "particle/Uparticle.h"

#include "platform/Fpu.h"
#include "platform/NumText.h"

using fpu::Ext;

ParticleState::ParticleState() {
    Reset();
    Dialog = nullptr;
}

void ParticleState::Reset() {
    bChinese = true;
    X0 = Y0 = Z0 = T0 = 0.0;
    Xt = Yt = Zt = T = 0.0;
    M = 0.0;
    Vx0 = Vy0 = Vz0 = 0.0;
    Vxt = Vyt = Vzt = 0.0;
    Ax = Ay = Az = 0.0;
    Fx = Fy = Fz = 0.0;
    F = A = V = 0.0;
}

namespace {
// Δt is handed to the per-axis steps as a double, so it is rounded (and checked) on the way.
double TimeDifference(double t0, double t) {
    return fpu::Store(Ext(t) - Ext(t0));
}

double Magnitude(double x, double y, double z) {
    return fpu::Sqrt((Ext(x) * x + Ext(y) * y) + Ext(z) * z);
}
} // namespace

int ParticleState::CalcAxisPos(double v0, double a, double dt, double* out) {
    *out = fpu::Store(Ext(v0) * dt + 0.5L * (Ext(a) * dt) * dt);
    return 0;
}

int ParticleState::CalcAxisVt(double v0, double a, double t0, double t, double* out) {
    *out = fpu::Store((Ext(t) - Ext(t0)) * a + v0);
    return 0;
}

int ParticleState::CalcAxisA(double v0, double vt, double dt, double* out) {
    *out = fpu::Store(fpu::Div(Ext(vt) - Ext(v0), dt));
    return 0;
}

int ParticleState::CalcAxisF(double m, double a, double* out) {
    *out = fpu::Store(Ext(m) * a);
    return 0;
}

int ParticleState::CalcXYZ() {
    CalcAxisPos(Vx0, Ax, TimeDifference(T0, T), &Xt);
    CalcAxisPos(Vy0, Ay, TimeDifference(T0, T), &Yt);
    CalcAxisPos(Vz0, Az, TimeDifference(T0, T), &Zt);
    Xt = fpu::Store(Ext(X0) + Xt);
    Yt = fpu::Store(Ext(Y0) + Yt);
    Zt = fpu::Store(Ext(Z0) + Zt);
    return 0;
}

int ParticleState::CalcVt() {
    CalcAxisVt(Vx0, Ax, T0, T, &Vxt);
    CalcAxisVt(Vy0, Ay, T0, T, &Vyt);
    CalcAxisVt(Vz0, Az, T0, T, &Vzt);
    return 0;
}

int ParticleState::CalcA() {
    CalcAxisA(Vx0, Vxt, TimeDifference(T0, T), &Ax);
    CalcAxisA(Vy0, Vyt, TimeDifference(T0, T), &Ay);
    CalcAxisA(Vz0, Vzt, TimeDifference(T0, T), &Az);
    return 0;
}

int ParticleState::CalcF() {
    F = Magnitude(Fx, Fy, Fz);
    return 0;
}

int ParticleState::CalcTotalA() {
    A = Magnitude(Ax, Ay, Az);
    return 0;
}

int ParticleState::CalcTotalV() {
    V = Magnitude(Vxt, Vyt, Vzt);
    return 0;
}

int ParticleState::CalcAllF() {
    CalcAxisF(M, Ax, &Fx);
    CalcAxisF(M, Ay, &Fy);
    CalcAxisF(M, Az, &Fz);
    CalcF();
    return 0;
}

namespace {
struct ReportRow {
    double ParticleState::*field;
    const char* chinese;
    const char* english;
};

// The report's own order: forces before accelerations, the magnitudes last.
const ReportRow kReportRows[] = {
    {&ParticleState::X0, "初始X轴位置X0(m)=", "init X axis position X0(m)="},
    {&ParticleState::Y0, "初始Y轴位置Y0(m)=", "init Y axis position Y0(m)="},
    {&ParticleState::Z0, "初始Z轴位置Z0(m)=", "init Z axis position Z0(m)="},
    {&ParticleState::Xt, "t时刻X轴位置Xt(m)=", "t moment X axis position Xt(m)="},
    {&ParticleState::Yt, "t时刻Y轴位置Yt(m)=", "t moment Y axis position Yt(m)="},
    {&ParticleState::Zt, "t时刻Z轴位置Zt(m)=", "t moment Z axis position Zt(m)="},
    {&ParticleState::Vx0, "X轴初始速度Vx0(m/s)=", "X axis init speed Vx0(m/s)="},
    {&ParticleState::Vy0, "Y轴初始速度Vy0(m/s)=", "Y axis init speed Vy0(m/s)="},
    {&ParticleState::Vz0, "Z轴初始速度Vz0(m/s)=", "Z axis init speed Vz0(m/s)="},
    {&ParticleState::Vxt, "X轴t时刻速度Vxt(m/s)=", "X axis t monent speed Vxt(m/s)="},
    {&ParticleState::Vyt, "Y轴t时刻速度Vyt(m/s)=", "Y axis t moment speed Vyt(m/s)="},
    {&ParticleState::Vzt, "Z轴t时刻速度Vzt(m/s)=", "Z axis t moment spedd Vzt(m/s)="},
    {&ParticleState::Fx, "X轴受力Fx(N)=", "X force Fx(N)="},
    {&ParticleState::Fy, "Y轴受力Fy(N)=", "Y force Fy(N)="},
    {&ParticleState::Fz, "Z轴受力Fz(N)=", "Z force Fz(N)="},
    {&ParticleState::Ax, "X轴加速度Ax(m/s^2)=", "X acc Ax(m/s^2)="},
    {&ParticleState::Ay, "Y轴加速度Ay(m/s^2)=", "Y acc Ay(m/s^2)="},
    {&ParticleState::Az, "Z轴加速度Az(m/s^2)=", "Z acc Az(m/s^2)="},
    {&ParticleState::M, "质量M(kg)=", "Mass M(kg)="},
    {&ParticleState::T0, "初始时刻T0(s)=", "init moment T0(s)="},
    {&ParticleState::T, "计算时刻T(s)=", "Calc moment T(s)="},
    {&ParticleState::A, "总加速度A(m/s^2)=", "Total Acc A(m/s^2)="},
    {&ParticleState::F, "总受力F(N)=", "Total Force F(N)="},
    {&ParticleState::V, "总速度V(m/s)=", "Total Speed V(m/s)="},
};
} // namespace

report::Document ParticleState::ReportDocument(bool chinese) const {
    // The log's report has no title line.
    report::Document doc = report::TitledDocument(
        chinese ? QStringLiteral("单粒子运动") : QStringLiteral("Single particle motion"),
        DecimalSeparator());
    // Each label ends in the '=' that joins it to its value.
    report::Table table = report::QuantityValueTable(chinese);
    for (const ReportRow& row : kReportRows) {
        const QString label = QString::fromUtf8(chinese ? row.chinese : row.english).chopped(1);
        table.rows.append({report::Formula(label), {{FloatToStr(this->*row.field)}}});
    }
    doc.Add({std::move(table)});
    return doc;
}

QString ParticleState::FormatParticleReport(bool chinese) const {
    return report::ToText(ReportDocument(chinese));
}
