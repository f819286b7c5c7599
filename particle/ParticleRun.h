// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class ParticleState;

// Edits the record in a dialog of its own, made and destroyed by this run and held in the record's
// Dialog meanwhile; 6 when the user accepted, else 0. openNote shows the kinematics note.
int RunParticleDialog(ParticleState& particle, const std::function<void()>& openNote = {});
