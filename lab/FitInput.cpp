#include "lab/FitInput.h"

#include "platform/Exception.h"
#include "platform/LineText.h"
#include "platform/NumText.h"

#include <array>
#include <string>

namespace lab {

namespace {

// A separator outside ASCII stands in the narrow copy as DEL, which no number contains and
// which is no blank either.
constexpr char kWideSep = '\x7f';

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

} // namespace

FitInputReader::FitInputReader(QChar decimalSeparator)
    : sep_(decimalSeparator), commaSeparates_(decimalSeparator != QLatin1Char(',')) {}

void FitInputReader::ThrowNotPair(QStringView text) const {
    throw Exception(
        QStringLiteral("第%1行不是一对数值：'%2' Line %1 is not a pair of numbers: '%2'")
            .arg(lineNo_)
            .arg(text));
}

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
        while (i < n && !IsBlank(buf[i]) && buf[i] != ';' && !(commaSeparates_ && buf[i] == ','))
            ++i;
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
            if (i == n)
                ThrowNotPair(text);
        }
    }
    if (count < 2)
        ThrowNotPair(text);
    if (columns_ == 0) {
        columns_ = count;
    } else if (count != columns_) {
        throw Exception(
            QStringLiteral(
                "第%1行有%2个数，前面的行有%3个 Line %1 holds %2 numbers where the lines "
                "before it hold %3: '%4'")
                .arg(lineNo_)
                .arg(count)
                .arg(columns_)
                .arg(text));
    }
    data_.x.push_back(values[0]);
    data_.y.push_back(values[1]);
    if (count == 3)
        data_.u.push_back(values[2]);
    data_.line.push_back(lineNo_);
}

FitData FitInputReader::Take() {
    FitData out = std::move(data_);
    data_ = FitData();
    return out;
}

FitData ReadFitText(const LineText& text, QChar decimalSeparator) {
    FitInputReader reader(decimalSeparator);
    const qsizetype lines = text.LineCount();
    for (qsizetype i = 0; i < lines; ++i)
        reader.Add(text.Line(i));
    return reader.Take();
}

FitData ReadFitFile(const QString& path, QChar decimalSeparator) {
    TextFileReader file(path);
    while (!file.AtEnd())
        file.ReadNext();
    const LineText text = file.Take();
    return ReadFitText(text, decimalSeparator);
}

} // namespace lab
