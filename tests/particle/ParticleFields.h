// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "particle/Uparticle.h"

#include <QMap>
#include <QString>

// The 24 quantities by name, so that test rows can say which fields they set and expect.
struct NamedField {
    const char* name;
    double ParticleState::*member;
};

inline constexpr NamedField kParticleFields[] = {
    {"X0", &ParticleState::X0},   {"Y0", &ParticleState::Y0},   {"Z0", &ParticleState::Z0},
    {"T0", &ParticleState::T0},   {"Xt", &ParticleState::Xt},   {"Yt", &ParticleState::Yt},
    {"Zt", &ParticleState::Zt},   {"T", &ParticleState::T},     {"M", &ParticleState::M},
    {"Vx0", &ParticleState::Vx0}, {"Vy0", &ParticleState::Vy0}, {"Vz0", &ParticleState::Vz0},
    {"Vxt", &ParticleState::Vxt}, {"Vyt", &ParticleState::Vyt}, {"Vzt", &ParticleState::Vzt},
    {"Ax", &ParticleState::Ax},   {"Ay", &ParticleState::Ay},   {"Az", &ParticleState::Az},
    {"Fx", &ParticleState::Fx},   {"Fy", &ParticleState::Fy},   {"Fz", &ParticleState::Fz},
    {"F", &ParticleState::F},     {"A", &ParticleState::A},     {"V", &ParticleState::V},
};

using FieldValues = QMap<QString, double>;

inline double& Field(ParticleState& p, const QString& name) {
    for (const NamedField& f : kParticleFields)
        if (name == QLatin1String(f.name))
            return p.*f.member;
    qFatal("no field %s", qPrintable(name));
}

inline void Assign(ParticleState& p, const FieldValues& values) {
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        Field(p, it.key()) = it.value();
}

// What the dialog's sample button stores.
inline FieldValues SampleValues() {
    FieldValues v;
    for (const NamedField& f : kParticleFields)
        v[QLatin1String(f.name)] = 1;
    v["Xt"] = v["Yt"] = v["Zt"] = 2;
    v["T0"] = 0;
    return v;
}
