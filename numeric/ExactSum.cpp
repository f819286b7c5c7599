// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "numeric/ExactSum.h"

namespace numeric {

Wide ExactSum::Value() const {
    Wide sum = 0;
    for (std::size_t i = 0; i < count_; ++i)
        sum += Wide(partials_[i]);
    return sum;
}

Wide FixedSum::Value() const {
    FixedSum n = *this;
    n.Carry();
    // Digits below the top are now in [0, 2^32); the top one carries the sign. Added from the
    // top, the running sum is exact until it holds more bits than the wide type.
    Wide sum = 0;
    for (int i = kChunks - 1; i >= 0; --i)
        if (n.chunks_[i] != 0)
            sum += ldexp(Wide(n.chunks_[i]), 32 * i - 1074);
    return sum;
}

void FixedSum::Carry() {
    for (int i = 0; i + 1 < kChunks; ++i) {
        const std::int64_t carry = chunks_[i] >> 32; // arithmetic: floor division
        chunks_[i] -= carry * (std::int64_t(1) << 32);
        chunks_[i + 1] += carry;
    }
}

} // namespace numeric
