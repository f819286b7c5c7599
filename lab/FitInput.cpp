// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/FitInput.h"

#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/LineText.h"
#include "platform/NumText.h"
#include "platform/Parallel.h"
#include "platform/PlainNumber.h"
#include "platform/TextDecoder.h"
#include "platform/TextFile.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <type_traits>

namespace lab {

namespace {

// A separator outside ASCII stands in the narrow copy as DEL, which no number contains and
// which is no blank either.
constexpr char kWideSep = '\x7f';

template <typename Char> std::uint32_t Code(Char c) {
    return static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Char>>(c));
}

// Blanks between and around the numbers; other control characters (a NUL of UTF-16 read as
// bytes) belong to no number and make the line no pair.
template <typename Char> bool IsBlank(Char c) {
    const std::uint32_t u = Code(c);
    return u == ' ' || u == '\t' || u == '\r' || u == '\v' || u == '\f';
}

// Lines up to this long are taken whole for a message or a header; of a longer one, which is no
// header, a message quotes only its start.
constexpr qsizetype kWholeLine = 1024;

// The text of a line: bytes as UTF-8 where they are, else as the legacy text files.
QString LineString(const char16_t* b, const char16_t* e) {
    return QStringView(b, std::min<qsizetype>(e - b, kWholeLine)).toString();
}
QString LineString(const char* b, const char* e) {
    const QByteArrayView bytes(b, std::min<qsizetype>(e - b, kWholeLine));
    // A BOM inside the text is a character, as in one decode of the whole.
    TextDecoder utf8(TextDecoder::Kind::Utf8);
    const QString text = utf8.Decode(bytes, true);
    if (!utf8.HasError() || e - b > kWholeLine)
        return text;
    return TextDecoder(TextDecoder::Kind::Legacy).Decode(bytes, true);
}

template <typename Char> void TrimBlanks(const Char*& b, const Char*& e) {
    while (b < e && IsBlank(*b))
        ++b;
    while (e > b && IsBlank(e[-1]))
        --e;
}

[[noreturn]] void ThrowNotPair(std::int64_t line, const QString& text) {
    throw Exception(
        QStringLiteral("第%1行不是一对数值：'%2' Line %1 is not a pair of numbers: '%2'")
            .arg(line)
            .arg(Excerpt(text)));
}

Exception ColumnsError(std::int64_t line, int count, int columns, const QString& text) {
    return Exception(
        QStringLiteral("第%1行有%2个数，前面的行有%3个 Line %1 holds %2 numbers where the lines "
                       "before it hold %3: '%4'")
            .arg(line)
            .arg(count)
            .arg(columns)
            .arg(Excerpt(text)));
}

Exception HeaderColumnsError(std::int64_t line, int count, std::int64_t headerLine, int columns,
                             const QString& text) {
    return Exception(QStringLiteral("第%1行有%2个数，第%3行的标题有%4列 Line %1 holds %2 numbers "
                                    "where the header in line %3 names %4 columns: '%5'")
                         .arg(line)
                         .arg(count)
                         .arg(headerLine)
                         .arg(columns)
                         .arg(Excerpt(text)));
}

[[noreturn]] void ThrowNul(std::int64_t line) {
    throw Exception(
        QStringLiteral("第%1行有NUL字符：文件可能是没有BOM的UTF-16，请另存为UTF-8 Line %1 holds a "
                       "NUL character: the file may be UTF-16 without a byte-order mark; save it "
                       "as UTF-8")
            .arg(line));
}

// One field as a number: a plain one where it stands, anything else through the general
// grammar on an ASCII copy. False when it is no number; throws for one beyond the double range.
template <typename Char> bool ParseField(const Char* b, const Char* e, Char sep, double& out) {
    const BasicPlainNumber<Char> plain = ScanPlainNumber(b, e, sep);
    if (plain.end == e && plain.Complete() && plain.Exact(out))
        return true;
    const std::size_t n = std::size_t(e - b);
    char small[64];
    std::string big;
    char* buf = small;
    if (n > sizeof small) {
        big.resize(n);
        buf = big.data();
    }
    const bool wideSep = Code(sep) >= 128;
    const char narrowSep = wideSep ? kWideSep : char(Code(sep));
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t c = Code(b[i]);
        if (b[i] == sep)
            buf[i] = narrowSep;
        else if (c >= 128 || c == std::uint32_t(kWideSep))
            return false;
        else
            buf[i] = char(c);
    }
    return TryParseFloat(buf, buf + n, narrowSep, out);
}

// A header's fields: split at tabs, semicolons or commas where it has any, else at runs of
// blanks with a unit in parentheses kept to its name.
std::optional<QStringList> HeaderFields(QStringView text, bool commaSeparates, int maxColumns) {
    for (QChar c : text)
        if (c.unicode() < 32 && c != QLatin1Char('\t'))
            return std::nullopt;
    const auto isSep = [commaSeparates](QChar c) {
        return c == QLatin1Char('\t') || c == QLatin1Char(';') ||
               (commaSeparates && c == QLatin1Char(','));
    };
    QStringList fields;
    if (std::any_of(text.begin(), text.end(), isSep)) {
        qsizetype start = 0;
        for (qsizetype i = 0; i <= text.size(); ++i) {
            if (i == text.size() || isSep(text[i])) {
                const QStringView field = text.sliced(start, i - start).trimmed();
                if (field.isEmpty())
                    return std::nullopt;
                fields << field.toString();
                start = i + 1;
            }
        }
    } else {
        for (QStringView word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QChar first = word.front();
            if (!fields.isEmpty() &&
                (first == QLatin1Char('(') || first == QLatin1Char('[') || first == QChar(0xFF08)))
                fields.back() += QLatin1Char(' ') + word.toString();
            else
                fields << word.toString();
        }
    }
    if (fields.size() < 2 || fields.size() > maxColumns)
        return std::nullopt;
    return fields;
}

// "t (s)", "t(s)", "t [s]" and "时间（s）": the name and the unit.
std::pair<QString, QString> NameAndUnit(const QString& field) {
    static const QChar opens[] = {QLatin1Char('('), QLatin1Char('['), QChar(0xFF08)};
    static const QChar closes[] = {QLatin1Char(')'), QLatin1Char(']'), QChar(0xFF09)};
    for (int k = 0; k < 3; ++k) {
        const qsizetype open = field.lastIndexOf(opens[k]);
        if (open > 0 && field.endsWith(closes[k]))
            return {field.first(open).trimmed(),
                    field.sliced(open + 1, field.size() - open - 2).trimmed()};
    }
    return {field, QString()};
}

// No field of a header is a number.
bool AnyNumber(const QStringList& fields, QChar sep) {
    const char narrowSep = sep.unicode() < 128 ? char(sep.unicode()) : '.';
    for (const QString& f : fields) {
        const QByteArray ascii = f.toLatin1();
        double ignored = 0;
        try {
            if (TryParseFloat(ascii.constData(), ascii.constData() + ascii.size(), narrowSep,
                              ignored))
                return true;
        } catch (const Exception&) {
            return true; // a number beyond the double range is a number still
        }
    }
    return false;
}

// The lines of one piece of the input, read in order; a piece knows the lines before it, not
// what they held, so whether its first line may be a header is settled when pieces are joined.
template <typename Char> class PieceReader {
public:
    PieceReader(QChar sep, std::int64_t linesBefore, int maxColumns)
        : decimal_(sep), sep_(Char(sep.unicode())), commaSeparates_(sep != QLatin1Char(',')),
          lineNo_(linesBefore), maxColumns_(maxColumns) {}

    void Add(const Char* b, const Char* e);
    std::int64_t LinesSeen() const { return lineNo_; }

    FitData data;
    bool sawLine = false;       // a line that is not blank
    int columns = 0;            // numbers a line holds, from the piece's first line of numbers
    std::int64_t firstLine = 0; // that line, and its text
    QString firstText;
    std::int64_t headerLine = 0; // the piece's first line, when it names columns
    QString headerText;

private:
    bool TakeHeader(const QString& text);

    QChar decimal_;
    Char sep_;
    bool commaSeparates_;
    std::int64_t lineNo_;
    int maxColumns_;
};

template <typename Char> bool PieceReader<Char>::TakeHeader(const QString& text) {
    const std::optional<QStringList> fields = HeaderFields(text, commaSeparates_, maxColumns_);
    if (!fields || AnyNumber(*fields, decimal_))
        return false;
    headerLine = lineNo_;
    headerText = text;
    for (const QString& f : *fields) {
        const auto [name, unit] = NameAndUnit(f);
        data.names << name;
        data.units << unit;
    }
    return true;
}

template <typename Char> void PieceReader<Char>::Add(const Char* b, const Char* e) {
    ++lineNo_;
    TrimBlanks(b, e);
    if (b == e)
        return;
    const bool first = !sawLine;
    sawLine = true;
    if constexpr (std::is_same_v<Char, char>) {
        if (std::memchr(b, 0, std::size_t(e - b)))
            ThrowNul(lineNo_);
    } else {
        if (std::find(b, e, Char(0)) != e)
            ThrowNul(lineNo_);
    }
    // Fields: runs of blanks separate, and so does one ';' (or ',') with blanks around it.
    double values[kMaxFitColumns] = {};
    int count = 0;
    bool numbers = true;
    const Char* p = b;
    while (true) {
        const Char* start = p;
        while (p < e && !IsBlank(*p) && *p != Char(';') && !(commaSeparates_ && *p == Char(',')))
            ++p;
        if (p == start || count == maxColumns_) {
            numbers = false;
            break;
        }
        bool ok = false;
        try {
            ok = ParseField(start, p, sep_, values[count]);
        } catch (const Exception&) {
            throw Exception(QStringLiteral("第%1行的数值超出了双精度数的范围（约 1.8E308） Line "
                                           "%1: a number is beyond the range of the double "
                                           "numbers (about 1.8E308)")
                                .arg(lineNo_));
        }
        if (!ok) {
            numbers = false;
            break;
        }
        ++count;
        while (p < e && IsBlank(*p))
            ++p;
        if (p == e)
            break;
        if (*p == Char(';') || (commaSeparates_ && *p == Char(','))) {
            ++p;
            while (p < e && IsBlank(*p))
                ++p;
            if (p == e) {
                numbers = false;
                break;
            }
        }
    }
    if (!numbers || count < 2) {
        const QString text = LineString(b, e);
        if (first && count == 0 && e - b <= kWholeLine && TakeHeader(text))
            return;
        ThrowNotPair(lineNo_, text);
    }
    if (columns == 0) {
        if (headerLine != 0 && count != int(data.names.size()))
            throw HeaderColumnsError(lineNo_, count, headerLine, int(data.names.size()),
                                     LineString(b, e));
        columns = count;
        firstLine = lineNo_;
        firstText = LineString(b, e);
    } else if (count != columns) {
        throw ColumnsError(lineNo_, count, columns, LineString(b, e));
    }
    data.x.push_back(values[0]);
    data.y.push_back(values[1]);
    if (count >= 3)
        data.u.push_back(values[2]);
    if (count >= 4)
        data.c4.push_back(values[3]);
    if (count >= 5)
        data.c5.push_back(values[4]);
    data.line.push_back(lineNo_);
}

template <typename T> void Append(std::vector<T>& to, const std::vector<T>& from) {
    to.insert(to.end(), from.begin(), from.end());
}

// Pieces joined in order into one FitData: each piece's first line checked against what came
// before it, so the error is the one a reading line by line would meet first.
class Joiner {
public:
    explicit Joiner(std::size_t maxPairs = std::size_t(-1)) : maxPairs_(maxPairs) {}

    template <typename Char>
    void Join(const PieceReader<Char>& piece, const std::exception_ptr& error) {
        if (piece.headerLine != 0) {
            // A header only as the input's first line that is not blank.
            if (sawLine_)
                ThrowNotPair(piece.headerLine, piece.headerText);
            headerLine_ = piece.headerLine;
            columns_ = int(piece.data.names.size());
            out_.names = piece.data.names;
            out_.units = piece.data.units;
        }
        if (piece.columns != 0 && columns_ != 0 && piece.columns != columns_) {
            if (headerLine_ != 0 && !readings_)
                throw HeaderColumnsError(piece.firstLine, piece.columns, headerLine_, columns_,
                                         piece.firstText);
            throw ColumnsError(piece.firstLine, piece.columns, columns_, piece.firstText);
        }
        if (error)
            std::rethrow_exception(error);
        sawLine_ = sawLine_ || piece.sawLine;
        if (piece.columns != 0) {
            columns_ = piece.columns;
            readings_ = true;
        }
        if (out_.x.size() + piece.data.x.size() > maxPairs_)
            throw Exception(QStringLiteral("读数太多：内存最多容纳 %1 对 Too many readings: the "
                                           "memory takes at most %1 pairs")
                                .arg(maxPairs_));
        Append(out_.x, piece.data.x);
        Append(out_.y, piece.data.y);
        Append(out_.u, piece.data.u);
        Append(out_.c4, piece.data.c4);
        Append(out_.c5, piece.data.c5);
        Append(out_.line, piece.data.line);
    }
    void Reserve(std::size_t pairs, bool withU) {
        pairs = std::min(pairs, maxPairs_);
        out_.x.reserve(pairs);
        out_.y.reserve(pairs);
        out_.line.reserve(pairs);
        if (withU)
            out_.u.reserve(pairs);
    }
    std::size_t Pairs() const { return out_.x.size(); }
    int Columns() const { return columns_; }
    FitData Take() { return std::move(out_); }

private:
    FitData out_;
    std::size_t maxPairs_;
    bool sawLine_ = false;
    bool readings_ = false;
    int columns_ = 0;
    std::int64_t headerLine_ = 0;
};

// Reads the lines of [b, e) with 'reader'. CR LF, lone CR and lone LF each end a line;
// 'skipLf': b follows a CR of the piece before, so a LF first is that CR's.
template <typename Char>
void ReadLines(const Char* b, const Char* e, bool skipLf, PieceReader<Char>& reader) {
    const Char* p = b;
    if (skipLf && p < e && *p == Char('\n'))
        ++p;
    while (p < e) {
        const Char* q = p;
        while (q < e && *q != Char('\n') && *q != Char('\r'))
            ++q;
        reader.Add(p, q);
        if (q == e)
            break;
        q += *q == Char('\r') && q + 1 < e && q[1] == Char('\n') ? 2 : 1;
        p = q;
    }
}

// Line ends in [b, e) counted as ReadLines meets them.
template <typename Char> std::int64_t CountLineEnds(const Char* b, const Char* e, bool skipLf) {
    const Char* p = b;
    if (skipLf && p < e && *p == Char('\n'))
        ++p;
    std::int64_t ends = 0;
    for (; p < e; ++p) {
        if (*p == Char('\n'))
            ++ends;
        else if (*p == Char('\r') && !(p + 1 < e && p[1] == Char('\n')))
            ++ends;
    }
    return ends;
}

// Reads [b, e), which ends with a line end unless it is the input's end, in pieces of whole
// lines on several threads, joined in order; counts its lines into 'lines'.
template <typename Char>
void ReadRange(const Char* b, const Char* e, bool skipLf, QChar sep, int maxColumns,
               std::int64_t& lines, Joiner& joiner, std::size_t pieceBytes) {
    const std::size_t n = std::size_t(e - b);
    const std::size_t wanted =
        std::clamp<std::size_t>(n / std::max<std::size_t>(1, pieceBytes), 1, 16);
    std::vector<const Char*> bounds{b};
    for (std::size_t k = 1; k < wanted; ++k) {
        const Char* at = std::max(bounds.back(), b + n * k / wanted);
        const Char* brk = std::find(at, e, Char('\n'));
        bounds.push_back(brk == e ? e : brk + 1);
    }
    bounds.push_back(e);
    struct Piece {
        std::optional<PieceReader<Char>> reader;
        std::exception_ptr error;
        std::int64_t ends = 0;
    };
    std::vector<Piece> parts(bounds.size() - 1);
    ForEachPiece(
        parts.size(),
        [&](std::size_t k) {
            parts[k].ends = CountLineEnds(bounds[k], bounds[k + 1], k == 0 && skipLf);
        },
        16);
    std::int64_t before = lines;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        parts[k].reader.emplace(sep, before, maxColumns);
        before += parts[k].ends;
    }
    ForEachPiece(
        parts.size(),
        [&](std::size_t k) {
            try {
                ReadLines(bounds[k], bounds[k + 1], k == 0 && skipLf, *parts[k].reader);
            } catch (...) {
                parts[k].error = std::current_exception();
            }
        },
        16);
    for (const Piece& piece : parts)
        joiner.Join(*piece.reader, piece.error);
    lines = before;
}

} // namespace

struct FitInputReader::Impl {
    Impl(QChar sep, int maxColumns) : reader(sep, 0, maxColumns) {}
    PieceReader<char16_t> reader;
};

FitInputReader::FitInputReader(QChar decimalSeparator, int maxColumns)
    : impl_(std::make_unique<Impl>(decimalSeparator, std::clamp(maxColumns, 3, kMaxFitColumns))) {}
FitInputReader::~FitInputReader() = default;

void FitInputReader::Add(QStringView line) {
    impl_->reader.Add(line.utf16(), line.utf16() + line.size());
}

std::int64_t FitInputReader::LinesSeen() const {
    return impl_->reader.LinesSeen();
}

FitData FitInputReader::Take() {
    FitData out = std::move(impl_->reader.data);
    impl_->reader.data = FitData();
    return out;
}

FitData ReadFitText(const LineText& text, QChar decimalSeparator, int maxColumns) {
    return ReadFitText(text.Text(), QLatin1Char('\n'), decimalSeparator, maxColumns);
}

FitData ReadFitText(QStringView text, QChar lineEnd, QChar sep, int maxColumns) {
    maxColumns = std::clamp(maxColumns, 3, kMaxFitColumns);
    const std::vector<qsizetype> bounds = LinePieceBounds(text, lineEnd);
    struct Piece {
        QStringView text;
        std::optional<PieceReader<char16_t>> reader;
        std::exception_ptr error;
    };
    std::vector<Piece> parts(bounds.size() - 1);
    std::int64_t lines = 0;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        parts[p].text = text.sliced(bounds[p], bounds[p + 1] - bounds[p]);
        parts[p].reader.emplace(sep, lines, maxColumns);
        lines += parts[p].text.count(lineEnd);
    }
    const char16_t le = lineEnd.unicode();
    ForEachPiece(
        parts.size(),
        [&](std::size_t p) {
            Piece& piece = parts[p];
            try {
                const char16_t* b = piece.text.utf16();
                const char16_t* const e = b + piece.text.size();
                while (b < e) {
                    const char16_t* q = std::find(b, e, le);
                    piece.reader->Add(b, q);
                    b = q + (q < e);
                }
            } catch (...) {
                piece.error = std::current_exception();
            }
        },
        16);
    Joiner joiner;
    for (const Piece& piece : parts)
        joiner.Join(*piece.reader, piece.error);
    return joiner.Take();
}

namespace {

[[noreturn]] void ThrowOpen(const QString& path) {
    throw Exception(QStringLiteral("无法打开文件 %1\nCannot open file %1").arg(path));
}

// Other encodings than UTF-8, and a decimal separator outside ASCII: the text decoded whole.
FitData ReadDecoded(const QString& path, QChar sep, int maxColumns) {
    TextFileReader file(path);
    while (!file.AtEnd())
        file.ReadNext();
    const LineText text = file.Take();
    return ReadFitText(text, sep, maxColumns);
}

// Bytes read at a time; each read is cut at its last line end and read on several threads.
constexpr qsizetype kReadBytes = qsizetype(16) * 1024 * 1024;
qsizetype& ReadBytesOverride() {
    static qsizetype bytes = 0;
    return bytes;
}

} // namespace

void SetFitReadBytesForTesting(qsizetype bytes) {
    ReadBytesOverride() = bytes;
}

FitData ReadFitFile(const QString& path, QChar sep, int maxColumns) {
    maxColumns = std::clamp(maxColumns, 3, kMaxFitColumns);
    fsys::ReadFile file(path);
    const qint64 size = file.Size();
    if (!file.IsOpen() || size < 0)
        ThrowOpen(path);
    char head[4];
    const qint64 got = file.ReadAt(head, sizeof head, 0);
    if (got < 0)
        ThrowOpen(path);
    const std::optional<TextDecoder> bom = TextDecoder::ForBom(QByteArrayView(head, got));
    const bool utf8Bom = bom && got >= 3 && std::memcmp(head, "\xEF\xBB\xBF", 3) == 0;
    if ((bom && !utf8Bom) || sep.unicode() >= 128)
        return ReadDecoded(path, sep, maxColumns);

    // A reading takes 24 bytes (32 with u); half the memory the program may use is the bound.
    const std::size_t maxPairs = std::size_t(MemoCapacity()) * sizeof(QChar) / 32;
    Joiner joiner(maxPairs);
    // A small file takes a small buffer; one that grows as it is read still fits lines of 64 KB.
    const qsizetype bufferBytes =
        ReadBytesOverride() > 0 ? ReadBytesOverride()
                                : qsizetype(std::clamp<qint64>(size + 65536, 65536, kReadBytes));
    std::vector<char> buffer(static_cast<std::size_t>(bufferBytes));
    std::size_t held = 0; // an unfinished line carried over from the read before
    std::int64_t lines = 0;
    bool skipLf = false, first = true;
    for (;;) {
        const qint64 n = file.Read(buffer.data() + held, qint64(buffer.size() - held));
        if (n < 0)
            ThrowOpen(path);
        const bool atEnd = n == 0;
        const std::size_t total = held + std::size_t(n);
        const char* const b = buffer.data();
        const std::size_t from = first && utf8Bom ? std::min<std::size_t>(3, total) : 0;
        std::size_t cut = total;
        if (!atEnd) {
            while (cut > from && b[cut - 1] != '\n' && b[cut - 1] != '\r')
                --cut;
            if (cut == from) {
                if (total < buffer.size()) {
                    held = total;
                    continue;
                }
                // One line fills the whole buffer: more than any pair of numbers takes.
                const char* s = b + from;
                const char* e = b + total;
                TrimBlanks(s, e);
                ThrowNotPair(lines + 1, LineString(s, e));
            }
        }
        const std::size_t pairsBefore = joiner.Pairs();
        ReadRange(b + from, b + cut, skipLf, sep, maxColumns, lines, joiner, std::size_t(1) << 20);
        skipLf = cut > from && b[cut - 1] == '\r';
        if (first && !atEnd && joiner.Pairs() > pairsBefore) {
            // The vectors sized once from the first read's lines, so they do not double (and
            // copy) as they grow.
            const double perPair = double(cut - from) / double(joiner.Pairs());
            joiner.Reserve(std::size_t(double(size) / perPair * 1.05) + 1024,
                           joiner.Columns() == 3);
        }
        if (atEnd)
            break;
        first = false;
        held = total - cut;
        std::memmove(buffer.data(), buffer.data() + cut, held);
    }
    return joiner.Take();
}

} // namespace lab
