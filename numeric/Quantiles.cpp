// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/Quantiles.h"

#include <boost/math/distributions/normal.hpp>
#include <boost/math/distributions/students_t.hpp>

namespace numeric {

// Upper quantiles go through Boost's complement, which takes the tail itself: for a tail of 1e-20
// the difference 1 - tail would round to 1 and lose it.
double NormalUpperQuantile(double tail) {
    return boost::math::quantile(boost::math::complement(boost::math::normal(), tail));
}

double StudentUpperQuantile(double nu, double tail) {
    return boost::math::quantile(boost::math::complement(boost::math::students_t(nu), tail));
}

Wide StudentQuantileWide(std::int64_t dof, int num, int den) {
    // Divided in the wide type, since 39/40 has no exact binary form and a double quotient would
    // carry an error near its 17th digit into the Newton step below.
    const Wide p = Wide(num) / den;
    const boost::math::students_t_distribution<Wide> t{Wide(dof)};
    const Wide x = Wide(boost::math::quantile(boost::math::students_t_distribution<Ext>(Ext(dof)),
                                              Ext(num) / Ext(den)));
    return x - (boost::math::cdf(t, x) - p) / boost::math::pdf(t, x);
}

} // namespace numeric
