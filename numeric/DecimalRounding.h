// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>

#include <string>

// Rounding of results on decimal digits, GB/T 8170 (round half to even) or upwards, never on a
// scaled double: a number is first the decimal digits a report shows of it (15 significant
// digits), and those are rounded. So U = 5 × 0.0037, the double 0.018500000000000003 that a report
// shows as 0.0185, is a tie and goes to 0.018, as a reader rounding the shown figure would.
namespace numeric {

// ±digits × 10^exponent, digits without leading or trailing zeros; empty digits for zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int exponent = 0;

    bool IsZero() const { return digits.empty(); }
    // Exponent of the most significant digit.
    int Msd() const { return exponent + int(digits.size()) - 1; }
};

// x to the 15 significant digits that the program's number text shows (x finite).
Decimal ShownDecimal(double x);

enum class RoundingMode { HalfEven, Up };

// d rounded so that its last digit has exponent >= last; Up raises the last kept digit whenever
// a non-zero digit is dropped.
Decimal RoundAt(const Decimal& d, int last, RoundingMode mode);

// Fixed notation of d with its last digit at exponent 'last' (d.exponent >= last).
QString FixedText(const Decimal& d, int last, QChar decimalSeparator);

// A value and its uncertainty u rounded together: u to 'digits' significant digits (at least 1),
// the value to the same place, both first divided by 10^scale (exactly, on the digits). No place
// finer than the value's 15th significant digit is kept (what a double holds): a smaller u is
// raised to one unit of that place. A carry that adds a digit (0.0996 -> 0.10) keeps the number
// of significant digits asked for. value and u finite, u > 0.
struct RoundedPair {
    Decimal value, u;
    int last = 0; // exponent of the last digit kept
};
RoundedPair RoundPair(double value, double u, int digits, bool roundUp, int scale);

} // namespace numeric
