// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "elec/ElecState.h"
#include "report/Document.h"

#include <QList>
#include <QString>

// The 18 quantities of the electromagnetism window with their labels in both languages, in the
// order the window captions them: the one table of those labels.
struct ElecQuantity {
    double ElecState::*field;
    const char16_t* chinese;
    const char16_t* english;
};
const QList<ElecQuantity>& ElecQuantities();

// The Coulomb force report: a "label=value" line a quantity, in the labels of the language
// chosen and the figures as the window shows them, each line ending in CR LF.
report::Document ElecDocument(const ElecState& state, bool chinese);
