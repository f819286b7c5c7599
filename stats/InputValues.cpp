// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/InputValues.h"

#include "platform/Parallel.h"
#include "stats/DataStats.h"

#include "platform/LineText.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

qsizetype CountLines(QStringView text, QChar lineEnd) {
    const qsizetype ends = text.count(lineEnd);
    return ends + (!text.isEmpty() && text.back() != lineEnd ? 1 : 0);
}

// Reads the lines of 'text' into 'out', which has room for all of them; returns how many values.
// A line that is a plain number with exact digits, between codes of 32 and below, is converted
// where it stands; any other goes to the line reader, which gives the same value for those.
qsizetype ReadPiece(QStringView text, QChar lineEnd, QChar sep, double* out) {
    const char16_t* p = text.utf16();
    const char16_t* const end = p + text.size();
    const char16_t le = lineEnd.unicode();
    const bool plainSeparator = sep.unicode() < 128;
    const auto blank = [le](char16_t c) { return c <= 32 && c != le; };
    qsizetype count = 0;
    while (p < end) {
        const char16_t* const line = p;
        while (p < end && blank(*p))
            ++p;
        if (p == end || *p == le) { // a blank line
            p += p < end;
            continue;
        }
        if (plainSeparator) {
            const PlainNumber number = ScanPlainNumber(p, end, sep.unicode());
            const char16_t* q = number.end;
            while (q < end && blank(*q))
                ++q;
            if ((q == end || *q == le) && number.Complete() && number.Exact(out[count])) {
                ++count;
                p = q + (q < end);
                continue;
            }
        }
        const char16_t* lineEndAt = std::find(p, end, le);
        double value = 0;
        if (ReadStatsLine(QStringView(line, lineEndAt), sep, value))
            out[count++] = value;
        p = lineEndAt + (lineEndAt < end);
    }
    return count;
}

} // namespace

std::vector<double> ReadStatsValues(QStringView text, QChar lineEnd, QChar sep) {
    // Pieces of some 5,000 lines: the pool's threads start at once, so even 10^5 lines gain
    // from all of them.
    const std::vector<qsizetype> bounds = LinePieceBounds(text, lineEnd, qsizetype(1) << 16);
    const qsizetype pieces = qsizetype(bounds.size()) - 1;

    struct Piece {
        QStringView text;
        qsizetype lines = 0;
        qsizetype offset = 0; // where its values go
        qsizetype values = 0;
        std::exception_ptr error;
    };
    std::vector<Piece> parts(static_cast<std::size_t>(pieces));
    for (std::size_t p = 0; p < parts.size(); ++p)
        parts[p].text = text.sliced(bounds[p], bounds[p + 1] - bounds[p]);

    // Counting the lines first lets every piece write its values straight into the result.
    auto inParallel = [&parts](auto&& work) {
        ForEachPiece(
            parts.size(), [&](std::size_t p) { work(parts[p]); }, 16);
    };
    inParallel([lineEnd](Piece& piece) { piece.lines = CountLines(piece.text, lineEnd); });
    qsizetype total = 0;
    for (Piece& piece : parts) {
        piece.offset = total;
        total += piece.lines;
    }
    std::vector<double> values(static_cast<std::size_t>(total));
    inParallel([&values, lineEnd, sep](Piece& piece) {
        try {
            piece.values = ReadPiece(piece.text, lineEnd, sep, values.data() + piece.offset);
        } catch (...) {
            piece.error = std::current_exception();
        }
    });
    // The error of the first bad line, as a reading in order would meet it.
    qsizetype kept = 0;
    for (const Piece& piece : parts) {
        if (piece.error)
            std::rethrow_exception(piece.error);
        if (kept != piece.offset && piece.values > 0)
            std::memmove(values.data() + kept, values.data() + piece.offset,
                         std::size_t(piece.values) * sizeof(double));
        kept += piece.values;
    }
    values.resize(std::size_t(kept));
    return values;
}
