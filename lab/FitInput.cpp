/*
 * Turns text into the readings of a line fit, checking each line's form and that its column count
 * agrees with the lines before. ReadFitFile collects a file's lines and hands them to ReadFitText,
 * which cuts the text into pieces of whole lines, gives each piece its own FitInputReader and
 * joins the results in order. Since the pieces run side by side, each reader is told how many
 * lines precede it, and errors are held until the join, so the earliest one in the text is
 * reported.
 */
#include "lab/FitInput.h"

#include "platform/Exception.h"
#include "platform/LineText.h"
#include "platform/NumText.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <string>

namespace lab {

namespace {

// A separator outside ASCII stands in the narrow copy as DEL, which no number contains and
// which is no blank either.
constexpr char kWideSep = '\x7f';

// Space, tab, carriage return and the other control codes up to 32 all count as blank. The cast
// keeps a char of 128 or more from going negative and passing as one.
bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

FitInputReader::FitInputReader(QChar decimalSeparator, std::int64_t linesBefore)
    : sep_(decimalSeparator), commaSeparates_(decimalSeparator != QLatin1Char(',')),
      lineNo_(linesBefore) {}

// Static, so that ReadFitText can raise the same error for a mismatch between two pieces, which
// neither reader could notice. The line's text is filled in last, because a "%1" inside it would
// be replaced by a later arg.
Exception FitInputReader::ColumnsError(std::int64_t line, int count, int columns,
                                       QStringView text) {
    return Exception(
        QStringLiteral("第%1行有%2个数，前面的行有%3个 Line %1 holds %2 numbers where the lines "
                       "before it hold %3: '%4'")
            .arg(line)
            .arg(count)
            .arg(columns)
            .arg(text));
}

void FitInputReader::ThrowNotPair(QStringView text) const {
    throw Exception(
        QStringLiteral("第%1行不是一对数值：'%2' Line %1 is not a pair of numbers: '%2'")
            .arg(lineNo_)
            .arg(text));
}

// The line number advances before anything can return or throw, so blank and bad lines are counted
// too.
void FitInputReader::Add(QStringView line) {
    ++lineNo_;
    const QStringView text = Trim(line);
    if (text.isEmpty())
        return;

    // Numbers are ASCII: a narrow copy keeps the common line off the heap, and anything outside
    // ASCII (other than the separator) makes the line no pair.
    const bool wideSep = sep_.unicode() >= 128;
    const char sep = wideSep ? kWideSep : char(sep_.unicode());
    std::array<char, 256> small;
    std::string big;
    char* buf = small.data();
    if (text.size() > qsizetype(small.size())) {
        big.resize(std::size_t(text.size()));
        buf = big.data();
    }
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // A DEL in the input itself is refused below, or it would pass for the decimal separator.
        if (wideSep && c == sep_)
            buf[i] = kWideSep;
        else if (c.unicode() >= 128 || c.unicode() == uchar(kWideSep))
            ThrowNotPair(text);
        else
            buf[i] = char(c.unicode());
    }

    // Fields: runs of blanks separate, and so does one ';' (or ',') with blanks around it.
    double values[3] = {0, 0, 0};
    int count = 0;
    qsizetype i = 0;
    while (true) {
        const qsizetype start = i;
        // With a decimal point, "1,5;2" gives the three fields 1, 5 and 2; with a decimal comma it
        // gives 1,5 and 2.
        while (i < n && !IsBlank(buf[i]) && buf[i] != ';' && !(commaSeparates_ && buf[i] == ','))
            ++i;
        // An empty field comes from a leading or doubled separator, as in "1;;2". A fourth field
        // is stopped here, before it could be written past the end of values.
        if (i == start || count == 3)
            ThrowNotPair(text);
        bool ok = false;
        try {
            ok = TryParseFloat(buf + start, buf + i, sep, values[count]);
        } catch (const Exception& e) {
            throw Exception(
                QStringLiteral("第%1行的数值超出范围 Line %1: %2").arg(lineNo_).arg(e.Message()));
        }
        if (!ok)
            ThrowNotPair(text);
        ++count;
        while (i < n && IsBlank(buf[i]))
            ++i;
        if (i == n)
            break;
        if (buf[i] == ';' || (commaSeparates_ && buf[i] == ',')) {
            ++i;
            while (i < n && IsBlank(buf[i]))
                ++i;
            // A separator promises another number, so "1;2;" is refused although two numbers were
            // read.
            if (i == n)
                ThrowNotPair(text);
        }
    }
    if (count < 2)
        ThrowNotPair(text);
    if (columns_ == 0) {
        columns_ = count;
        firstLine_ = lineNo_;
        firstText_ = text.toString();
    } else if (count != columns_) {
        throw ColumnsError(lineNo_, count, columns_, text);
    }
    // Storing starts only after every check has passed, which keeps x, y, u and line in step when
    // a line throws.
    data_.x.push_back(values[0]);
    data_.y.push_back(values[1]);
    if (count == 3)
        data_.u.push_back(values[2]);
    data_.line.push_back(lineNo_);
}

// Only the readings are handed over and reset. The line count, Columns, FirstLine and FirstText
// stay, and ReadFitText consults them after this call.
FitData FitInputReader::Take() {
    FitData out = std::move(data_);
    data_ = FitData();
    return out;
}

FitData ReadFitText(const LineText& text, QChar decimalSeparator) {
    return ReadFitText(text.Text(), QLatin1Char('\n'), decimalSeparator);
}

namespace {

// Below this many characters a piece costs more to start than it saves.

template <typename T> void Append(std::vector<T>& to, const std::vector<T>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

} // namespace

FitData ReadFitText(QStringView text, QChar lineEnd, QChar sep) {
    const std::vector<qsizetype> bounds = LinePieceBounds(text, lineEnd);
    const qsizetype pieces = qsizetype(bounds.size()) - 1;
    struct Piece {
        QStringView text;
        std::int64_t linesBefore = 0;
        std::optional<FitInputReader> reader;
        FitData data;
        std::exception_ptr error;
    };
    std::vector<Piece> parts(static_cast<std::size_t>(pieces));
    std::int64_t lines = 0;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        parts[p].text = text.sliced(bounds[p], bounds[p + 1] - bounds[p]);
        parts[p].linesBefore = lines;
        lines += parts[p].text.count(lineEnd);
    }
    auto work = [lineEnd, sep](Piece& piece) {
        piece.reader.emplace(sep, piece.linesBefore);
        try {
            qsizetype pos = 0;
            const qsizetype n = piece.text.size();
            while (pos < n) {
                qsizetype end = piece.text.indexOf(lineEnd, pos);
                if (end < 0)
                    end = n;
                piece.reader->Add(piece.text.sliced(pos, end - pos));
                pos = end + 1;
            }
        } catch (...) {
            // Kept rather than thrown, since a later piece may fail sooner than an earlier one.
            piece.error = std::current_exception();
        }
        piece.data = piece.reader->Take();
    };
    // Each call touches only its own element of parts, and the vector is not resized meanwhile, so
    // no lock is needed.
    ForEachPiece(
        parts.size(), [&work, &parts](std::size_t p) { work(parts[p]); }, 16);

    // Joined in order, each piece's first pair checked against the columns before it: the error
    // a reading line by line would meet first.
    FitData out;
    int columns = 0;
    for (const Piece& piece : parts) {
        const FitInputReader& r = *piece.reader;
        if (r.Columns() != 0 && columns != 0 && r.Columns() != columns)
            throw FitInputReader::ColumnsError(r.FirstLine(), r.Columns(), columns, r.FirstText());
        if (piece.error)
            std::rethrow_exception(piece.error);
        if (columns == 0)
            columns = r.Columns();
        Append(out.x, piece.data.x);
        Append(out.y, piece.data.y);
        Append(out.u, piece.data.u);
        Append(out.line, piece.data.line);
    }
    return out;
}

FitData ReadFitFile(const QString& path, QChar decimalSeparator) {
    TextFileReader file(path);
    while (!file.AtEnd())
        file.ReadNext();
    const LineText text = file.Take();
    return ReadFitText(text, decimalSeparator);
}

} // namespace lab
