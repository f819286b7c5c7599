// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <boost/multiprecision/cpp_bin_float.hpp>

namespace numeric {

// The x87's 80-bit type on x86-64 (64 bits of significand, a 15-bit exponent).
using Ext = long double;

// Wide enough that a statistic computed from exact sums is its exact value to far more digits
// than a double keeps: rounding it once gives the nearest double.
using Wide = boost::multiprecision::cpp_bin_float_50;

} // namespace numeric
