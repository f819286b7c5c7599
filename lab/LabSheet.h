// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/MonteCarlo.h"
#include "lab/Rounding.h"
#include "lab/Uncertainty.h"

#include <QByteArray>
#include <QString>

// A lab sheet, the .qzlab file: the quantities with their readings, the formula and the settings,
// as JSON (UTF-8):
//   {"quantities": [{"name": "L", "unit": "m", "readings": [0.9982, 0.9985], "delta": 0.0005,
//                    "distribution": "uniform", "typeB": [{"delta": 0.0002,
//                    "distribution": "triangular"}]},
//                   {"name": "T", "unit": "s", "value": 2.006, "u": 0.002}],
//    "formula": "4*_pi^2*L/T^2", "name": "g", "unit": "m/s^2",
//    "coverage": {"k": 2} or {"level": 0.95}, "digits": 2, "round_up": false,
//    "montecarlo": {"samples": 1000000, "seed": 1}}
// A quantity has "readings" (Type A, at least two) or "value"; its first Type B component is
// "delta" with "distribution" (uniform, the default, triangular, normal or arcsine) or "u", a
// standard uncertainty given directly; more follow in "typeB", each with "delta" and "distribution"
// or "u". A value's "u" with "dof" beside it ({"value": 2.013, "u": 0.021, "dof": 8}) is a Type A
// standard uncertainty evaluated elsewhere, with those degrees of freedom; without "dof", u is
// Type B (infinite ν). A Type B component's "rel_uncertainty_of_u", Δu/u, gives it degrees of
// freedom of its own, ½(Δu/u)⁻² (0.25: 8). "montecarlo": null leaves the check out; absent, it runs
// with the defaults. A reading or value may be a string as typed, "0.8950", which keeps its digits.
// The report's intermediate figures take "intermediate_digits" significant digits (1 to 14, or
// "full"; absent: two more than the result's value shows). "ua_t_factor": true (p = 0.95) or a
// level p writes readings' u_A as t_p(n − 1)·s/√n. In "montecarlo", "interval": "shortest"
// asks for the shortest coverage interval ("symmetric", the default: probabilistically
// symmetric), "adaptive": true for batches of draws until the figures are stable to δ of u(y)
// at "digits" significant digits (1 to 3; absent: the sheet's), in place of "samples".
// "version": 2 is an experiment sheet of several results (lab/Experiment.h), which ParseSheet
// refuses.
namespace lab {

// What a sheet may hold, the same for the window and quirza-calc: at most kMaxQuantities
// (Uncertainty.h); the window's seed box takes seeds up to kMaxSeed.
inline constexpr quint64 kMaxSeed = 2147483647;
inline constexpr qsizetype kMaxSheetBytes = qsizetype(64) * 1024 * 1024;

struct LabSheet {
    std::vector<Quantity> quantities;
    QString formula;
    QString name;
    QString unit;
    Coverage coverage;
    int digits = 2;
    bool roundUp = false;
    int intermediateDigits = kAutoDigits; // or kFullPrecision, or 1 to 14
    double uaTLevel = 0; // above 0: readings' u_A takes t_p(n − 1) at this level p
    bool monteCarlo = true;
    MonteCarloSettings mc;
};

// Throws a bilingual Exception naming what is wrong; nothing is returned half read. A sheet
// read here shows in the window as it is: every limit above is checked here.
LabSheet ParseSheet(const QByteArray& json);
// The quantities and settings of a sheet of any version, for a reader of the later versions'
// other parts; ParseSheet refuses a version other than 1, whose results it would lose. 'table'
// reads them as a table's columns, where nothing typed may be lost: a reading that is no number
// is kept as typed (its number NaN) for the evaluation to name, a column may hold fewer than two
// readings, and a column may be calculated ("formula", or "differences": {"of", "step"}).
LabSheet ParseSheetParts(const QByteArray& json, bool table = false);
QByteArray SheetToJson(const LabSheet& sheet);

// Through the safe whole-file save. Throws a bilingual Exception: the file cannot be read, is
// larger than kMaxSheetBytes, or the parse error; or it cannot be written.
LabSheet LoadSheet(const QString& path);
void SaveSheet(const QString& path, const LabSheet& sheet);

} // namespace lab
