// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/TextDecoder.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <vector>

namespace fsys {
class ReadFile;
}

// Many lines held as one text, each line followed by '\n', with an index of where lines start:
// a line is a view into the text, so reading one costs no allocation and no search, and the whole
// takes about two bytes a character and eight a line.
class LineText {
public:
    LineText() = default;
    LineText(LineText&&) noexcept = default;
    LineText& operator=(LineText&&) noexcept = default;

    // CR LF, lone CR and lone LF each end a line; a final line without a break is a line.
    static LineText FromText(QStringView text);

    qsizetype LineCount() const { return count_; }
    // What the text holds in memory, in UTF-16 units as the memo capacity counts: its characters
    // and its index of line starts (a qsizetype, four units, a line).
    qsizetype HeldUnits() const { return text_.size() + count_ * kIndexUnits; }
    static constexpr qsizetype kIndexUnits = qsizetype(sizeof(qsizetype) / sizeof(QChar));
    QStringView Line(qsizetype index) const; // past the end: empty
    qsizetype LongestLine() const { return longest_; }
    // Every line followed by '\n'.
    QStringView Text() const { return text_; }
    // The log's add rule (MemoText.h): the piece's lines go after the last line.
    void Append(QStringView piece);
    void Clear() { *this = LineText(); }

private:
    friend class TextFileReader;

    static constexpr int kBlockBits = 16;
    static constexpr qsizetype kBlockSize = qsizetype(1) << kBlockBits;
    static constexpr qsizetype kFirstBlock = 64;

    qsizetype Start(qsizetype index) const {
        return starts_[std::size_t(index >> kBlockBits)][std::size_t(index & (kBlockSize - 1))];
    }
    void AddStart(qsizetype position);
    // Turns CR LF and lone CR into '\n' and indexes the lines of text_ from 'from' on, which the
    // caller has just put there; 'pendingCr_' carries a CR at the end into the next piece.
    void IndexFrom(qsizetype from);
    void Finish(); // a last line without a break gets one

    QString text_;
    // Line starts in fixed blocks: growing never copies the index, so the peak stays near its size.
    std::vector<std::unique_ptr<qsizetype[]>> starts_;
    qsizetype firstBlock_ = 0; // room in the first block (later blocks are whole)
    qsizetype count_ = 0;
    qsizetype longest_ = 0;
    qsizetype lineStart_ = 0; // of the open line
    bool open_ = false;       // a line has begun and not yet ended
    bool pendingCr_ = false;
};

// Reads a text file into a LineText piece by piece, so that the caller can show progress and stop
// between pieces; decoding and errors follow TextFile.h. The capacity rule (what the text holds,
// its line index included, within MemoCapacity()) is checked from the file's size before reading
// and as the text grows, so a file far too large is refused early.
class TextFileReader {
public:
    // Throws Exception("Cannot open file %s") or Exception("Text exceeds memo capacity").
    explicit TextFileReader(const QString& path);
    ~TextFileReader();
    TextFileReader(const TextFileReader&) = delete;
    TextFileReader& operator=(const TextFileReader&) = delete;

    qint64 Size() const { return size_; } // as the file reports it: a first guess only
    qint64 Done() const { return done_; }
    bool AtEnd() const { return finished_; }
    // Reads and decodes the next piece; same errors as the constructor.
    void ReadNext();
    LineText Take();

    // Bytes read at a time; tests make it small to reach the pieces' edges (0: the default).
    static void SetPieceSizeForTesting(qint64 bytes);

private:
    void Start(TextDecoder decoder);
    void Decode(QByteArrayView bytes, bool last);
    [[noreturn]] void ThrowOpen() const;

    QString path_;
    std::unique_ptr<fsys::ReadFile> file_;
    qint64 size_ = 0;
    qint64 done_ = 0;
    bool finished_ = false;
    TextDecoder decoder_{TextDecoder::Kind::Utf8};
    bool guessedUtf8_ = false; // no BOM: UTF-8 until a byte says otherwise
    QByteArray buffer_;
    LineText text_;
};

// Writes a text in a memo's form (lines separated by '\n', the last one with or without its break)
// as the text files want it: one conversion to UTF-8, CR LF after every line, one write through the
// atomic save of TextFile.h. Throws Exception("Cannot create file %s").
void SaveMemoTextToFile(const QString& path, QStringView text);

// Where a text is cut for reading on several threads: pieces of about pieceCharacters (by default
// half a million), at most one a hardware thread (16 at most), each starting at a line start.
// Returns the piece bounds, the text's start first and its end last.
std::vector<qsizetype> LinePieceBounds(QStringView text, QChar lineEnd,
                                       qsizetype pieceCharacters = qsizetype(1) << 19);
