// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LineText.h"

#include "platform/Exception.h"
#include "platform/FileSystem.h"
#include "platform/TextFile.h"

#include <QStringEncoder>

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>

namespace {
qint64& PieceSizeOverride() {
    static qint64 bytes = 0;
    return bytes;
}

constexpr qint64 kPieceSize = qint64(4) * 1024 * 1024;

// No encoding takes more than 4 bytes per UTF-16 unit (a BOM aside): a file beyond this holds
// more than the memo takes.
qint64 MaxFileBytes() {
    return 4 * qint64(MemoCapacity()) + 4;
}

[[noreturn]] void ThrowCapacity() {
    throw Exception(QStringLiteral("Text exceeds memo capacity"));
}

} // namespace

LineText LineText::FromText(QStringView text) {
    LineText lines;
    lines.text_.resize(text.size());
    std::copy(text.begin(), text.end(), lines.text_.data());
    lines.IndexFrom(0);
    lines.Finish();
    return lines;
}

QStringView LineText::Line(qsizetype index) const {
    if (index < 0 || index >= count_)
        return {};
    const qsizetype start = Start(index);
    const qsizetype end = (index + 1 < count_ ? Start(index + 1) : text_.size()) - 1;
    return QStringView(text_).sliced(start, end - start);
}

void LineText::AddStart(qsizetype position) {
    const auto block = std::size_t(count_ >> kBlockBits);
    if (block == starts_.size()) {
        // The first block grows from a few lines, so that a short text costs no whole block.
        const qsizetype size = block == 0 ? kFirstBlock : kBlockSize;
        if (block == 0)
            firstBlock_ = size;
        starts_.push_back(std::make_unique_for_overwrite<qsizetype[]>(std::size_t(size)));
    } else if (block == 0 && count_ == firstBlock_) {
        firstBlock_ = std::min(2 * firstBlock_, kBlockSize);
        auto grown = std::make_unique_for_overwrite<qsizetype[]>(std::size_t(firstBlock_));
        std::copy_n(starts_[0].get(), count_, grown.get());
        starts_[0] = std::move(grown);
    }
    starts_[block][std::size_t(count_ & (kBlockSize - 1))] = position;
    ++count_;
}

void LineText::IndexFrom(qsizetype from) {
    QChar* d = text_.data();
    const qsizetype n = text_.size();
    const QStringView all(text_);
    if (!pendingCr_ && !all.sliced(from).contains(QLatin1Char('\r'))) {
        // The common case: the text stays as it is and only the breaks are looked for.
        qsizetype pos = from;
        while (pos < n) {
            if (!open_) {
                AddStart(pos);
                lineStart_ = pos;
                open_ = true;
            }
            const qsizetype brk = all.indexOf(QLatin1Char('\n'), pos);
            if (brk < 0)
                break;
            longest_ = std::max(longest_, brk - lineStart_);
            open_ = false;
            pos = brk + 1;
        }
        return;
    }
    qsizetype w = from;
    for (qsizetype r = from; r < n; ++r) {
        QChar c = d[r];
        if (pendingCr_) {
            pendingCr_ = false;
            if (c == QLatin1Char('\n'))
                continue;
        }
        if (c == QLatin1Char('\r')) {
            c = QLatin1Char('\n');
            pendingCr_ = true;
        }
        if (!open_) {
            AddStart(w);
            lineStart_ = w;
            open_ = true;
        }
        d[w] = c;
        if (c == QLatin1Char('\n')) {
            longest_ = std::max(longest_, w - lineStart_);
            open_ = false;
        }
        ++w;
    }
    text_.truncate(w);
}

void LineText::Finish() {
    pendingCr_ = false;
    if (open_) {
        longest_ = std::max(longest_, text_.size() - lineStart_);
        text_.append(QLatin1Char('\n'));
        open_ = false;
    }
}

void LineText::Append(QStringView piece) {
    // Each added text starts a line of its own and is followed by a break, as in the editor.
    const qsizetype from = text_.size();
    text_.append(piece);
    IndexFrom(from);
    if (!open_) {
        AddStart(text_.size());
        lineStart_ = text_.size();
        open_ = true;
    }
    Finish();
}

void TextFileReader::SetPieceSizeForTesting(qint64 bytes) {
    PieceSizeOverride() = bytes;
}

void TextFileReader::ThrowOpen() const {
    throw Exception(QStringLiteral("Cannot open file %1").arg(path_));
}

TextFileReader::TextFileReader(const QString& path) : path_(path) {
    file_ = std::make_unique<fsys::ReadFile>(path);
    size_ = file_->Size();
    if (!file_->IsOpen() || size_ < 0)
        ThrowOpen();
    // Refused before any of it is read; files that report less than they hold are stopped by the
    // same rule as they are read.
    if (size_ > MaxFileBytes())
        ThrowCapacity();
    char head[4];
    const qint64 got = file_->ReadAt(head, sizeof head, 0);
    if (got < 0)
        ThrowOpen();
    std::optional<TextDecoder> bom = TextDecoder::ForBom(QByteArrayView(head, got));
    guessedUtf8_ = !bom;
    Start(bom ? std::move(*bom) : TextDecoder(TextDecoder::Kind::Utf8));
}

TextFileReader::~TextFileReader() = default;

void TextFileReader::Start(TextDecoder decoder) {
    decoder_ = std::move(decoder);
    done_ = 0;
    finished_ = false;
    text_ = LineText();
    // Every encoding here gives at most one UTF-16 unit a byte (UTF-16 and UTF-32 half that);
    // reserving the bound once keeps the text from being copied as it grows.
    const qint64 bound = std::min<qint64>(size_, MemoCapacity() + 1) + 16;
    try {
        text_.text_.reserve(qsizetype(bound));
    } catch (const std::bad_alloc&) {
        ThrowCapacity();
    }
}

void TextFileReader::Decode(QByteArrayView bytes, bool last) {
    QString& text = text_.text_;
    const qsizetype from = text.size();
    try {
        text.resize(from + decoder_.RequiredSpace(bytes.size()));
    } catch (const std::bad_alloc&) {
        ThrowCapacity();
    }
    QChar* end = decoder_.Append(text.data() + from, bytes, last);
    text.truncate(end - text.constData());
    if (guessedUtf8_ && decoder_.HasError())
        return;
    text_.IndexFrom(from);
    if (text_.HeldUnits() > MemoCapacity())
        ThrowCapacity();
}

void TextFileReader::ReadNext() {
    if (finished_)
        return;
    const qint64 piece = PieceSizeOverride() > 0 ? PieceSizeOverride() : kPieceSize;
    buffer_.resize(qsizetype(piece));
    const qint64 got = file_->Read(buffer_.data(), piece);
    if (got < 0)
        ThrowOpen();
    done_ += got;
    if (done_ > MaxFileBytes())
        ThrowCapacity();
    const bool atEnd = got == 0;
    Decode(QByteArrayView(buffer_.constData(), qsizetype(got)), atEnd);
    if (guessedUtf8_ && decoder_.HasError()) {
        // Not UTF-8 after all: the whole file again, as GB18030.
        if (!file_->Rewind())
            ThrowOpen();
        guessedUtf8_ = false;
        Start(TextDecoder(TextDecoder::Kind::Legacy));
        return;
    }
    if (atEnd) {
        text_.Finish();
        if (text_.HeldUnits() > MemoCapacity())
            ThrowCapacity();
        finished_ = true;
    }
}

LineText TextFileReader::Take() {
    // Room reserved for a text that decoded shorter than its bytes is given back when it matters.
    QString& text = text_.text_;
    if (text.capacity() - text.size() > text.size() / 4 + 1024)
        text.squeeze();
    return std::move(text_);
}

void SaveMemoTextToFile(const QString& path, QStringView text) {
    const qsizetype breaks = text.count(QLatin1Char('\n'));
    const bool lastOpen = !text.isEmpty() && !text.endsWith(QLatin1Char('\n'));
    QStringEncoder utf8(QStringConverter::Utf8);
    // One buffer for the whole: the UTF-8 goes in after room for a CR per line, and the CRs are
    // then put in front to back, so nothing is copied twice. Pages of the bound that the text
    // does not need are never touched.
    const qsizetype room = breaks + (lastOpen ? 1 : 0);
    QByteArray bytes(room + utf8.requiredSpace(text.size()) + 1, Qt::Uninitialized);
    char* d = bytes.data();
    char* const end = utf8.appendToBuffer(d + room, text);
    const char* r = d + room;
    char* w = d;
    while (r < end) {
        const auto* brk = static_cast<const char*>(std::memchr(r, '\n', std::size_t(end - r)));
        const char* stop = brk ? brk : end;
        std::memmove(w, r, std::size_t(stop - r));
        w += stop - r;
        r = stop;
        if (brk) {
            *w++ = '\r';
            *w++ = '\n';
            ++r;
        }
    }
    if (lastOpen) {
        *w++ = '\r';
        *w++ = '\n';
    }
    bytes.truncate(w - d);
    WriteTextFileBytes(path, bytes);
}

std::vector<qsizetype> LinePieceBounds(QStringView text, QChar lineEnd, qsizetype pieceCharacters) {
    constexpr unsigned kMaxThreads = 16;
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const qsizetype pieces = std::clamp<qsizetype>(
        text.size() / std::max<qsizetype>(1, pieceCharacters), 1, std::min(hardware, kMaxThreads));
    std::vector<qsizetype> bounds{0};
    for (qsizetype p = 1; p < pieces; ++p) {
        const qsizetype at = std::max(bounds.back(), text.size() * p / pieces);
        const qsizetype brk = text.indexOf(lineEnd, at - 1);
        bounds.push_back(brk < 0 ? text.size() : brk + 1);
    }
    bounds.push_back(text.size());
    return bounds;
}
