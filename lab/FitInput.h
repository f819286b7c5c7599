// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "platform/Exception.h"

#include <cstdint>
#include <memory>
#include <vector>

class LineText;

namespace lab {

// Columns a line of a fit's input may hold: x, y, u(y) for the line fit; up to two more for fits
// with errors in x (maxColumns below).
inline constexpr int kMaxFitColumns = 5;

// The readings of a line fit: x, y and, when the input has a third column, the standard
// uncertainty u(y) of each y. line[i] is where reading i stood in the input, counted from 1, so
// that a reading can be named in a message. A header line names the columns: names[i] and
// units[i] (empty where it gives none), both empty without a header.
struct FitData {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> u; // empty without a third column
    // The fourth and fifth columns, where the reader was let take them: York's line reads x, y,
    // u(x), u(y), r; the worst lines x, y, u(y), u(x).
    std::vector<double> c4, c5;
    std::vector<std::int64_t> line;
    QStringList names;
    QStringList units;

    std::size_t Size() const { return x.size(); }
    bool HasU() const { return !u.empty(); }
};

// Reads a fit's input line by line: a pair (or x, y, u(y)) a line, the numbers in the program's
// number grammar, separated by a tab, spaces, a semicolon, or a comma where the decimal separator
// is not a comma. Blank lines are skipped. The first line that is not blank may instead name the
// columns, a spreadsheet's header: two or three names, none a number, each with its unit in
// parentheses if it has one ("t (s)	x (m)"). Every line of numbers must hold as many numbers as
// the first one, and as the header names.
class FitInputReader {
public:
    explicit FitInputReader(QChar decimalSeparator, int maxColumns = 3);
    ~FitInputReader();
    FitInputReader(const FitInputReader&) = delete;
    FitInputReader& operator=(const FitInputReader&) = delete;

    // The next line of the input. Throws Exception naming the line when it is not a pair (or a
    // triple), or when a number is beyond the double range; nothing is kept of that line.
    void Add(QStringView line);
    // Lines given so far, blank ones included.
    std::int64_t LinesSeen() const;
    FitData Take();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// All lines as one text, each ended by 'lineEnd' (the last one may lack it), read as the reader
// above reads them line by line: the first bad line in order throws its error. A large text is
// read in pieces of whole lines on several threads.
FitData ReadFitText(QStringView text, QChar lineEnd, QChar decimalSeparator, int maxColumns = 3);
FitData ReadFitText(const LineText& text, QChar decimalSeparator, int maxColumns = 3);
// A file of the text files' encodings (TextFile.h), read as above; CR LF, lone CR and lone LF
// each end a line. UTF-8 (and so ASCII) is read straight from the bytes in pieces, so only the
// readings are held (some 24 bytes a pair, 32 with u); other encodings are decoded first. A
// file with NUL characters (UTF-16 without a byte-order mark) is refused. Throws the reader's
// errors above or a bilingual Exception: the file cannot be opened, or holds more readings than
// the memory takes.
FitData ReadFitFile(const QString& path, QChar decimalSeparator, int maxColumns = 3);
// Bytes read at a time; tests make it small to reach the reads' edges (0: the default).
void SetFitReadBytesForTesting(qsizetype bytes);

} // namespace lab
