// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "numeric/Wide.h"

#include <cstdint>

// Quantiles of Student's t and of the normal distribution (Boost.Math).
namespace numeric {

// The upper quantile z with P(Z > z) = tail for the standard normal distribution.
double NormalUpperQuantile(double tail);
// The upper quantile t with P(T > t) = tail for Student's t with nu degrees of freedom.
double StudentUpperQuantile(double nu, double tail);

// The quantile of Student's t at p = num / den with dof degrees of freedom, some 37 digits right:
// the extended quantile can be a unit off in its 18th digit, which where a mean and a half width
// nearly cancel reaches a double's 15th. One Newton step on the wide distribution from the
// extended quantile, in a third of the time of a wide search. The x87 must compute with its full
// 64 bits in the calling thread (fpu::EnsureExtendedPrecision).
Wide StudentQuantileWide(std::int64_t dof, int num, int den);

} // namespace numeric
