// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "numeric/Wide.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace numeric {

// The exact sum of doubles as non-overlapping extended partials (Shewchuk's algorithm, as in
// Python's math.fsum): the extended exponent keeps every partial of a sum of doubles finite, and
// infinities and NaNs add as they would in plain arithmetic.
class ExactSum {
public:
    void Add(Ext x) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count_; ++i) {
            Ext y = partials_[i];
            if (std::fabs(x) < std::fabs(y))
                std::swap(x, y);
            const Ext hi = x + y;
            const Ext lo = y - (hi - x);
            if (lo != 0)
                partials_[kept++] = lo;
            x = hi;
        }
        if (kept == partials_.size())
            partials_.push_back(x);
        else
            partials_[kept] = x;
        count_ = kept + 1;
    }
    void Add(const ExactSum& other) {
        for (std::size_t i = 0; i < other.count_; ++i)
            Add(other.partials_[i]);
    }
    Wide Value() const;

private:
    // Non-overlapping partials, the first count_ of them in use: a handful for ordinary data,
    // more only for values spread over hundreds of binary orders of magnitude.
    std::vector<Ext> partials_;
    std::size_t count_ = 0;
};

// The exact sum of finite doubles in fixed point (a "superaccumulator"): every double is an
// integer multiple of 2^-1074, cut into 32-bit digits that go into 64-bit chunks; a chunk takes
// 2^31 additions before it could overflow. A few integer steps a value, where the partials above
// take a search and many extended steps. Add(const FixedSum&) carries, so any number of sums of
// up to 2^31 values each can be joined.
class FixedSum {
public:
    void Add(double x) {
        std::uint64_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        const int biased = int((bits >> 52) & 0x7FF);
        std::uint64_t mant = bits & ((std::uint64_t(1) << 52) - 1);
        if (biased != 0)
            mant |= std::uint64_t(1) << 52;
        // x = mant * 2^(pos - 1074)
        const int pos = biased == 0 ? 0 : biased - 1;
        const int chunk = pos >> 5;
        const int shift = pos & 31;
        const std::uint64_t low = mant << shift; // bits 0-63 of the shifted significand
        const std::int64_t neg = -std::int64_t(bits >> 63);
        const auto put = [neg](std::int64_t& c, std::uint64_t digit) {
            c += (std::int64_t(digit) ^ neg) - neg;
        };
        put(chunks_[chunk], low & 0xFFFFFFFFu);
        put(chunks_[chunk + 1], low >> 32);
        put(chunks_[chunk + 2], (mant >> 32) >> (32 - shift));
    }
    void Add(const FixedSum& other) {
        for (int i = 0; i < kChunks; ++i)
            chunks_[i] += other.chunks_[i];
        Carry();
    }
    // The sum, rounded once to the wide type's 166 bits.
    Wide Value() const;

private:
    void Carry();
    // 2046 positions of 53 bits, plus room for the carries of the top.
    static constexpr int kChunks = 68;
    std::int64_t chunks_[kChunks] = {};
};

} // namespace numeric
