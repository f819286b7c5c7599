// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Checked floating-point steps. Expressions are evaluated in long double (80-bit on x86-64) and
// rounded to double where a value is stored; a failing step throws Exception with the platform's
// message and stores nothing. Underflow and inexact results pass silently.
namespace fpu {

using Ext = long double;

// Sets the x87 precision control of the calling thread to 64 bits, which the extended
// evaluation needs (some run times and system libraries leave or set 53 bits), and says whether
// it had to. Done at start-up.
bool EnsureExtendedPrecision();
// The precision control now in force, in bits of significand: 24, 53 or 64 (0 without x87).
int PrecisionBits();
void SetPrecisionBitsForTesting(int bits);

[[noreturn]] void RaiseDivByZero();
[[noreturn]] void RaiseInvalidOp();
[[noreturn]] void RaiseOverflow();

// a / b: 0/0 (and NaN operands) -> invalid, x/0 -> division by zero, infinite result -> overflow.
Ext Div(Ext a, Ext b);

// Round to double for storing: NaN -> invalid, beyond the double range -> overflow.
double Store(Ext value);

// The library functions take and give doubles; the argument is rounded (and checked) first.
double Sqrt(Ext value); // negative -> invalid
// The same root taken in extended precision and then rounded to double when stored, as the x87
// root does: two roundings, which can give the double next to Sqrt's (302.47479233813851 in place
// of 302.47479233813846 for 91491). The electromagnetism formulas are defined this way.
double SqrtExtended(Ext value);
double Atan(Ext value);
double Atan2(Ext y, Ext x); // atan2(0, 0) is 0, as the C library gives it
double Fabs(Ext value);

} // namespace fpu
