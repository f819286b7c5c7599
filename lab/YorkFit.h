// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/FitInput.h"
#include "lab/FittedParams.h"

#include <vector>

namespace lab {

// The straight line y = a + b·x through readings with errors in both x and y, by York's method
// (York, Evensen, Martínez López, De Basabe Delgado 2004, Am. J. Phys. 72, 367: the iteration of
// their section III). u(x_i), u(y_i) > 0 and the correlation r_i of the two errors of a reading
// (0 where not given). params holds a and b with York's standard errors σ_a, σ_b and their
// covariance −x̄·σ_b²; chi2Dof is S/(n − 2), the goodness of fit.
struct YorkFit {
    FittedParams params;
    std::size_t n = 0;
    double S = 0; // Σ W_i (y_i − b x_i − a)², the minimised sum
};

// Throws Exception (bilingual) for fewer than 3 readings, u(x) or u(y) missing or not positive,
// |r| > 1, all x equal, or no convergence of the slope.
YorkFit FitYork(const std::vector<double>& x, const std::vector<double>& y,
                const std::vector<double>& ux, const std::vector<double>& uy,
                const std::vector<double>& r = {});
// The columns x, y, u(x), u(y) and optionally r of a fit's input.
YorkFit FitYork(const FitData& data);

} // namespace lab
