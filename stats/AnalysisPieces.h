// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Parallel.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

// What the summary, the quartiles, the histogram and the box plot share: their passes over the
// values in pieces, and the reading of the decimals they make.
namespace stats {

// 'work' over consecutive pieces of the values, one result per piece in their order. Pieces have
// a fixed size, so the results do not depend on the number of threads that share them.
inline constexpr std::size_t kPiece = std::size_t(1) << 14;

template <typename Result, typename Work>
std::vector<Result> OverPieces(std::span<const double> values, const Work& work) {
    const std::size_t pieces = std::max<std::size_t>(1, (values.size() + kPiece - 1) / kPiece);
    std::vector<Result> results(pieces);
    ForEachPiece(pieces, [&](std::size_t i) {
        results[i] = work(values.subspan(i * kPiece, std::min(kPiece, values.size() - i * kPiece)));
    });
    return results;
}

// The double nearest a decimal in the C form, whatever the locale's separator; nothing where it
// lies beyond the double range (a decimal too small for a subnormal is 0).
inline std::optional<double> ParseDecimal(const char* begin, const char* end) {
    double v = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, v);
    if (ec == std::errc())
        return v;
    if (ec == std::errc::result_out_of_range) {
        const char* e = std::find_if(begin, end, [](char c) { return c == 'e' || c == 'E'; });
        if (e != end && e + 1 != end && e[1] == '-')
            return *begin == '-' ? -0.0 : 0.0;
    }
    return std::nullopt;
}

} // namespace stats
