// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The start of a plain number: a minus, digits, at most one separator between digits; reading
// stops at the first other character. Over UTF-16 text (the lists) or bytes (a file read as it
// stands), so both readers take the common number by one rule.
template <typename Char> struct BasicPlainNumber {
    const Char* end = nullptr;   // the first character not read
    std::uint64_t digits = 0;    // exact for up to 19 of them
    int whole = 0, fraction = 0; // digits before and after the separator
    bool negative = false, separator = false;

    // A number as the line reader takes it: digits before and, with a separator, after it.
    bool Complete() const { return whole > 0 && (!separator || fraction > 0); }
    // Where the digits and the power of ten are both exact doubles their quotient is the
    // correctly rounded value, as the general conversion gives it: then true and the value.
    bool Exact(double& value) const {
        static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        if (whole + fraction > 19 || digits > (std::uint64_t(1) << 53) || fraction > 22)
            return false;
        const double v = double(digits) / kPowers[fraction];
        value = negative ? -v : v;
        return true;
    }
};
using PlainNumber = BasicPlainNumber<char16_t>;

template <typename Char>
inline BasicPlainNumber<Char> ScanPlainNumber(const Char* p, const Char* end, Char sep) {
    BasicPlainNumber<Char> number;
    if (p < end && *p == Char('-')) {
        number.negative = true;
        ++p;
    }
    for (; p < end; ++p) {
        const Char c = *p;
        if (c >= Char('0') && c <= Char('9')) {
            number.digits = number.digits * 10 + std::uint64_t(c - Char('0'));
            ++(number.separator ? number.fraction : number.whole);
        } else if (c == sep && !number.separator) {
            number.separator = true;
        } else {
            break;
        }
    }
    number.end = p;
    return number;
}
