// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>

// The reported result of a measurement: the uncertainty rounded to one or two significant digits,
// the value to the same decimal place. Rounding is GB/T 8170 (half to even) or, where asked, the
// uncertainty upwards; it works on the decimal digits the user sees (the 15 significant digits of
// the program's number text), never on a scaled double, so 0.0185 is a tie and goes to 0.018,
// also where arithmetic made it (5 × 0.0037 is the double 0.018500000000000003).
namespace lab {

struct RoundedResult {
    QString value;       // fixed notation in the program's number text, e.g. "9.794"
    QString uncertainty; // e.g. "0.018"
    // Exponent of the last digit kept: -3 for 0.018, 2 for 1200. A carry that adds a digit
    // (0.0996 -> 0.10) keeps the number of significant digits asked for.
    int lastDecimalExponent = 0;
};

// 'u' must be finite and > 0 to be rounded; otherwise both texts are the number text of the
// unrounded numbers (FloatToStr) and lastDecimalExponent is 0. 'significantDigits' is 1 or 2
// (anything below 1 counts as 1). 'roundUp' raises the uncertainty's last digit whenever a
// non-zero digit is dropped; the value is always rounded half to even. No place finer than the
// value's 15th significant digit is kept (what a double holds): a smaller u is raised to one unit
// of that place, 1.9949999999999999 ± 9.1E-17 giving 1.99500000000000 ± 0.00000000000001.
RoundedResult RoundResult(double value, double u, int significantDigits, bool roundUp,
                          QChar decimalSeparator);

// "k = 2", "k = 2.26": the coverage factor to three significant digits.
QString CoverageText(double k, QChar decimalSeparator);

// "g = (9.794 ± 0.018) m/s², k = 2": name, the rounded value and expanded uncertainty U, the unit
// (left out when empty) and the coverage text. Very small or large numbers share the power of ten
// of their leading digit: below 1E-3, "C = (8.854 ± 0.012)E-12 F, k = 2"; from 1E6 on where the
// kept place is left of the units, "(6.0221 ± 0.0031)E23". Numbers near the units stay plain.
QString ResultLine(const QString& name, double value, double U, const QString& unit,
                   const QString& coverage, int significantDigits, bool roundUp,
                   QChar decimalSeparator);

// "0.19 %": U / |value| in per cent, to the same number of significant digits and rule; below
// 1E-3 % with its power of ten, "4.6E-15 %". Empty when the value is 0 or either number is not
// finite.
QString RelativeUncertaintyText(double value, double U, int significantDigits, bool roundUp,
                                QChar decimalSeparator);

// The significant digits of r.value as written: "9.794" 4, "0.0012" 2, 1200 with its last digit
// at 10^2 2 (the zeros after it only hold the place); 0 for a value rounded to zero.
int ShownDigits(const RoundedResult& r);

// How a report writes the figures it works out on the way: to as many significant digits as
// a user chooses (1 to 14), by default two more than the result's value shows, or all of them.
inline constexpr int kAutoDigits = 0;
inline constexpr int kFullPrecision = -1;
// The digits to write intermediates with for a choice and a result (value ± u, rounded to
// 'resultDigits'); 0 for all of them. Without a result to go by, auto gives six.
int IntermediateDigits(int chosen, double value, double u, int resultDigits, bool roundUp);

// x rounded half to even on its decimal digits to 'significantDigits' (1 to 14) and written in
// the program's number text: 0.0185 to 2 digits is "0.018", 2.0 to 4 is "2". Other counts, and
// numbers that are not finite, give the number text of x itself.
QString SignificantText(double x, int significantDigits, QChar decimalSeparator);

} // namespace lab
