#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

class LineText;

namespace lab {

// The readings of a line fit: x, y and, when the input has a third column, the standard
// uncertainty u(y) of each y. line[i] is where reading i stood in the input, counted from 1, so
// that a reading can be named in a message.
struct FitData {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> u; // empty without a third column
    std::vector<std::int64_t> line;

    std::size_t Size() const { return x.size(); }
    bool HasU() const { return !u.empty(); }
};

// Reads a fit's input line by line: a pair (or x, y, u(y)) a line, the numbers in the program's
// number grammar, separated by a tab, spaces, a semicolon, or a comma where the decimal separator
// is not a comma. Blank lines are skipped. Every line must hold as many numbers as the first
// one that holds any.
class FitInputReader {
public:
    explicit FitInputReader(QChar decimalSeparator);

    // The next line of the input. Throws Exception naming the line when it is not a pair (or a
    // triple), or when a number is beyond the double range; nothing is kept of that line.
    void Add(QStringView line);
    // Lines given so far, blank ones included.
    std::int64_t LinesSeen() const { return lineNo_; }
    FitData Take();

private:
    [[noreturn]] void ThrowNotPair(QStringView text) const;

    QChar sep_;
    bool commaSeparates_;
    std::int64_t lineNo_ = 0;
    int columns_ = 0; // 0 until the first line with numbers
    FitData data_;
};

FitData ReadFitText(const LineText& text, QChar decimalSeparator);
// Through the bounded reader of the lists (LineText.h): throws Exception("Cannot open file %s"),
// Exception("Text exceeds memo capacity") or the reader's errors above.
FitData ReadFitFile(const QString& path, QChar decimalSeparator);

} // namespace lab
