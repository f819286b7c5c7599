#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include "platform/Exception.h"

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
    // 'linesBefore': lines of the input before the first one given here (a piece of a text).
    explicit FitInputReader(QChar decimalSeparator, std::int64_t linesBefore = 0);

    // The next line of the input. Throws Exception naming the line when it is not a pair (or a
    // triple), or when a number is beyond the double range; nothing is kept of that line.
    void Add(QStringView line);
    // Lines given so far, blank ones included.
    std::int64_t LinesSeen() const { return lineNo_; }
    FitData Take();

    // Numbers a line holds (2 or 3), 0 before the first line that holds any; that line's number
    // and text, for a reader of pieces that joins them.
    int Columns() const { return columns_; }
    std::int64_t FirstLine() const { return firstLine_; }
    const QString& FirstText() const { return firstText_; }
    static Exception ColumnsError(std::int64_t line, int count, int columns, QStringView text);

private:
    [[noreturn]] void ThrowNotPair(QStringView text) const;

    QChar sep_;
    bool commaSeparates_;
    std::int64_t lineNo_ = 0;
    int columns_ = 0; // 0 until the first line with numbers
    std::int64_t firstLine_ = 0;
    QString firstText_;
    FitData data_;
};

// All lines as one text, each ended by 'lineEnd' (the last one may lack it), read as the reader
// above reads them line by line: the first bad line in order throws its error. A large text is
// read in pieces of whole lines on several threads.
FitData ReadFitText(QStringView text, QChar lineEnd, QChar decimalSeparator);
FitData ReadFitText(const LineText& text, QChar decimalSeparator);
// Through the bounded reader of the lists (LineText.h): throws Exception("Cannot open file %s"),
// Exception("Text exceeds memo capacity") or the reader's errors above.
FitData ReadFitFile(const QString& path, QChar decimalSeparator);

} // namespace lab
