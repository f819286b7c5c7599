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
qsizetype ReadPiece(QStringView text, QChar lineEnd, QChar sep, double* out) {
    qsizetype count = 0;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = text.indexOf(lineEnd, pos);
        if (end < 0)
            end = n;
        double value = 0;
        if (ReadStatsLine(text.sliced(pos, end - pos), sep, value))
            out[count++] = value;
        pos = end + 1;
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
