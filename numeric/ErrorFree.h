// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "numeric/Wide.h"

#include <cmath>
#include <type_traits>

// Error-free steps and the numbers built from them: a value as the unevaluated sum hi + lo of
// two doubles (double-double, about 32 significant digits) or of two extended values (about 38).
// The steps are Knuth's TwoSum and Dekker's product with Veltkamp's split, which needs no fused
// multiply-add (emulated ones are not exact everywhere); a file that uses them is compiled with
// quirza_exact_arithmetic() (numeric/CMakeLists.txt), so no contraction merges two roundings.
namespace numeric {

// The steps run a few times per value in the statistics' passes: inlined, they stay in registers.
#if defined(__GNUC__)
#define QUIRZA_NUMERIC_HOT [[gnu::always_inline]] inline
#else
#define QUIRZA_NUMERIC_HOT inline
#endif

template <typename T> struct Pair {
    T hi = 0;
    T lo = 0;
};
using DD = Pair<double>;
using ExtPair = Pair<Ext>;

template <typename T> QUIRZA_NUMERIC_HOT Pair<T> TwoSum(T a, T b) {
    const T s = a + b;
    const T bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// |a| >= |b| (or a == 0).
template <typename T> QUIRZA_NUMERIC_HOT Pair<T> FastTwoSum(T a, T b) {
    const T s = a + b;
    return {s, b - (s - a)};
}

// Veltkamp's split into two halves of the significand: 26 bits each for a double, 32 for an
// extended value.
template <typename T> QUIRZA_NUMERIC_HOT Pair<T> Split(T a) {
    static_assert(std::is_same_v<T, double> || std::is_same_v<T, Ext>);
    constexpr T factor = std::is_same_v<T, double> ? T(134217729.0)    // 2^27 + 1
                                                   : T(4294967297.0L); // 2^32 + 1
    const T c = factor * a;
    const T hi = c - (c - a);
    return {hi, a - hi};
}

// a * b exactly, as p + err.
template <typename T> QUIRZA_NUMERIC_HOT Pair<T> TwoProd(T a, T b) {
    const T p = a * b;
    const Pair<T> x = Split(a), y = Split(b);
    return {p, ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo};
}

template <typename T> QUIRZA_NUMERIC_HOT Pair<T> Mul(Pair<T> a, Pair<T> b) {
    Pair<T> p = TwoProd(a.hi, b.hi);
    p.lo += a.hi * b.lo + a.lo * b.hi;
    return FastTwoSum(p.hi, p.lo);
}

template <typename T> Wide ValueOf(Pair<T> a) {
    return Wide(a.hi) + Wide(a.lo);
}

// Double-double arithmetic; the sum is the accurate one (both parts added error-free).
inline DD D(double v) {
    return {v, 0};
}

inline DD operator+(DD a, DD b) {
    DD s = TwoSum(a.hi, b.hi);
    const DD t = TwoSum(a.lo, b.lo);
    s.lo += t.hi;
    s = FastTwoSum(s.hi, s.lo);
    s.lo += t.lo;
    return FastTwoSum(s.hi, s.lo);
}

inline DD operator-(DD a) {
    return {-a.hi, -a.lo};
}

inline DD operator-(DD a, DD b) {
    return a + (-b);
}

inline DD operator*(DD a, DD b) {
    return Mul(a, b);
}

inline DD operator/(DD a, DD b) {
    const double q1 = a.hi / b.hi;
    DD r = a - b * DD{q1};
    const double q2 = r.hi / b.hi;
    r = r - b * DD{q2};
    const double q3 = r.hi / b.hi;
    return FastTwoSum(q1, q2) + DD{q3};
}

// 0 for a <= 0.
inline DD Sqrt(DD a) {
    if (a.hi <= 0)
        return {};
    const double s = std::sqrt(a.hi);
    const DD r = a - TwoProd(s, s);
    return FastTwoSum(s, r.hi / (2 * s));
}

// A running sum of pairs, renormalized after every step (the quick sum: the low parts are added
// in plain arithmetic). Each step errs by a few units of 2^-106 (doubles) or 2^-128 (extended)
// of the magnitudes involved.
template <typename T> struct PairSum {
    Pair<T> sum;
    QUIRZA_NUMERIC_HOT void Add(Pair<T> x) {
        Pair<T> s = TwoSum(sum.hi, x.hi);
        s.lo += sum.lo + x.lo;
        sum = FastTwoSum(s.hi, s.lo);
    }
    Wide Value() const { return ValueOf(sum); }
};

// A sum of doubles as two doubles, each term given as x + y: the same error as PairSum<double>
// in fewer steps.
struct DoubleSum {
    double hi = 0, lo = 0;
    QUIRZA_NUMERIC_HOT void Add(double x, double y) {
        const double s = hi + x;
        const double bb = s - hi;
        const double l = lo + ((hi - (s - bb)) + (x - bb)) + y;
        hi = s + l;
        lo = l - (hi - s);
    }
    Wide Value() const { return Wide(hi) + Wide(lo); }
};

} // namespace numeric
