// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/IniFile.h"

#include "platform/Exception.h"

#include "platform/TextDecoder.h"
#include "platform/TextFile.h"

#include <QFileInfo>

#include <cstdint>
#include <vector>

// A line-preserving reader and writer of our own: a general INI library rewrites the file in its
// own layout (spacing, blank lines, comments moved or dropped, duplicate keys merged), and users
// edit this file by hand. Only the one line that changes is rewritten.

namespace {

struct Line {
    QByteArray text; // without its line break
    QByteArray eol;  // the break it had: "\r\n", "\n", "\r" or nothing on the last line
};

struct Document {
    QByteArray bom;
    std::vector<Line> lines;
    bool utf8 = true; // else the bytes are GB18030
};

const QByteArray kUtf8Bom("\xef\xbb\xbf");

Document Parse(const QByteArray& bytes) {
    Document doc;
    qsizetype i = 0;
    if (bytes.startsWith(kUtf8Bom)) {
        doc.bom = kUtf8Bom;
        i = kUtf8Bom.size();
    }
    const qsizetype n = bytes.size();
    while (i < n) {
        qsizetype j = i;
        while (j < n && bytes[j] != '\r' && bytes[j] != '\n')
            ++j;
        Line line{bytes.mid(i, j - i), {}};
        if (j < n) {
            const qsizetype len = (bytes[j] == '\r' && j + 1 < n && bytes[j + 1] == '\n') ? 2 : 1;
            line.eol = bytes.mid(j, len);
            j += len;
        }
        doc.lines.push_back(std::move(line));
        i = j;
    }
    return doc;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

QByteArray TrimBlanks(QByteArrayView s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.sliced(b, e - b).toByteArray();
}

// The profile functions compare names without regard to ASCII case; other bytes (GBK in old
// files) must match exactly.
bool SameName(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool SectionName(const Line& line, QByteArray& name) {
    const QByteArray t = TrimBlanks(line.text);
    if (!t.startsWith('['))
        return false;
    qsizetype close = t.indexOf(']');
    if (close < 0)
        close = t.size();
    name = TrimBlanks(QByteArrayView(t).sliced(1, close - 1));
    return true;
}

// The position of '=' in a key line, or -1 for comments, headers and other lines.
qsizetype KeyLineEquals(const Line& line, QByteArray* name) {
    const QByteArray t = TrimBlanks(line.text);
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('#') || t.startsWith('['))
        return -1;
    const qsizetype eq = line.text.indexOf('=');
    if (eq < 0)
        return -1;
    if (name)
        *name = TrimBlanks(QByteArrayView(line.text).first(eq));
    return eq;
}

struct Found {
    qsizetype section = -1; // index of the header line
    qsizetype key = -1;     // index of the key line
    qsizetype lastKey = -1; // last key line of the section (or the header)
};

Found Find(const Document& doc, const QByteArray& section, const QByteArray& key) {
    Found f;
    QByteArray name;
    const qsizetype n = qsizetype(doc.lines.size());
    for (qsizetype i = 0; i < n && f.section < 0; ++i)
        if (SectionName(doc.lines[std::size_t(i)], name) && SameName(name, section))
            f.section = i;
    if (f.section < 0)
        return f;
    f.lastKey = f.section;
    for (qsizetype i = f.section + 1; i < n; ++i) {
        const Line& line = doc.lines[std::size_t(i)];
        if (SectionName(line, name))
            break;
        if (KeyLineEquals(line, &name) < 0)
            continue;
        f.lastKey = i;
        if (f.key < 0 && SameName(name, key))
            f.key = i;
    }
    return f;
}

// Values may be quoted; the quotes are not part of them.
QByteArray ValueOf(const Line& line, qsizetype eq) {
    QByteArray v = TrimBlanks(QByteArrayView(line.text).sliced(eq + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.sliced(1, v.size() - 2);
    return v;
}

// An integer as the settings are read: decimal or 0x hexadecimal, in the 32-bit range.
bool ParseInt(const QByteArray& s, std::int64_t& out) {
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    int base = 10;
    if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size())
        return false;
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return false;
        v = v * base + d;
        // Hexadecimal may spell the full 32 bits (0xFFFFFFFF is -1).
        if (v > (base == 16 ? 0xFFFFFFFFLL : 0x80000000LL))
            return false;
    }
    if (base == 10 && !negative && v > 0x7FFFFFFFLL)
        return false;
    out = negative ? -v : v;
    return true;
}

// Far more than settings need; a larger file is no settings file of ours.
constexpr qsizetype kMaxIniBytes = qsizetype(16) * 1024 * 1024;

// Only a regular file counts: a pipe or a device at the path reads as no file.
bool ReadDocument(const QString& path, Document& doc) {
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kMaxIniBytes);
    if (!bytes)
        return false;
    doc = Parse(*bytes);
    doc.utf8 = !doc.bom.isEmpty() || IsUtf8(*bytes);
    return true;
}

bool IsAscii(const QString& s) {
    for (const QChar c : s)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

} // namespace

TIniFile::TIniFile(QString path) : path_(std::move(path)) {}
TIniFile::~TIniFile() = default;

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const {
    Document doc;
    if (!ReadDocument(path_, doc))
        return defaultValue;
    const Found f = Find(doc, section.toUtf8(), key.toUtf8());
    if (f.key < 0)
        return defaultValue;
    const Line& line = doc.lines[std::size_t(f.key)];
    std::int64_t value = 0;
    if (!ParseInt(ValueOf(line, KeyLineEquals(line, nullptr)), value))
        return defaultValue;
    return value != 0;
}

QString TIniFile::ReadString(const QString& section, const QString& key,
                             const QString& defaultValue) const {
    Document doc;
    if (!ReadDocument(path_, doc))
        return defaultValue;
    const Found f = Find(doc, section.toUtf8(), key.toUtf8());
    if (f.key < 0)
        return defaultValue;
    const Line& line = doc.lines[std::size_t(f.key)];
    const QByteArray value = ValueOf(line, KeyLineEquals(line, nullptr));
    return doc.utf8 ? QString::fromUtf8(value)
                    : TextDecoder(TextDecoder::Kind::Legacy).Decode(value, true);
}

void TIniFile::WriteBool(const QString& section, const QString& key, bool value) {
    WriteValue(section, key, value ? QByteArray("1") : QByteArray("0"), true);
}

void TIniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    WriteValue(section, key, value.toUtf8(), IsAscii(value));
}

void TIniFile::WriteValue(const QString& section, const QString& key, const QByteArray& text,
                          bool ascii) {
    const auto fail = [this] {
        throw Exception(QStringLiteral("Unable to write to %1").arg(path_));
    };
    Document doc;
    // A file that is there but cannot be read must not be replaced by our two keys alone, and
    // whatever is at the path and is no regular file is left alone.
    if (QFileInfo::exists(path_) && !ReadDocument(path_, doc))
        fail();

    QByteArray eol("\r\n");
    for (const Line& line : doc.lines) {
        if (!line.eol.isEmpty()) {
            eol = line.eol;
            break;
        }
    }
    const QByteArray sectionName = section.toUtf8();
    const QByteArray keyName = key.toUtf8();
    // A value in UTF-8 would make a GB18030 file of an older version read as neither: the file
    // becomes UTF-8 as a whole.
    if (!ascii && !doc.utf8) {
        for (Line& line : doc.lines)
            line.text = TextDecoder(TextDecoder::Kind::Legacy).Decode(line.text, true).toUtf8();
        doc.utf8 = true;
    }

    const auto insertAt = [&](qsizetype at, Line line) {
        if (at > 0 && doc.lines[std::size_t(at - 1)].eol.isEmpty())
            doc.lines[std::size_t(at - 1)].eol = eol;
        doc.lines.insert(doc.lines.begin() + at, std::move(line));
    };

    const Found f = Find(doc, sectionName, keyName);
    if (f.key >= 0) {
        Line& line = doc.lines[std::size_t(f.key)];
        qsizetype keep = KeyLineEquals(line, nullptr) + 1;
        while (keep < line.text.size() && IsBlank(line.text[keep]))
            ++keep;
        line.text = line.text.first(keep) + text;
    } else if (f.section >= 0) {
        const qsizetype at = f.lastKey + 1;
        const bool last = at == qsizetype(doc.lines.size());
        insertAt(at, {keyName + '=' + text, last ? eol : doc.lines[std::size_t(f.lastKey)].eol});
    } else {
        const qsizetype end = qsizetype(doc.lines.size());
        insertAt(end, {'[' + sectionName + ']', eol});
        insertAt(end + 1, {keyName + '=' + text, eol});
    }

    QByteArray bytes = doc.bom;
    for (const Line& line : doc.lines)
        bytes += line.text + line.eol;
    if (!WriteWholeFile(path_, bytes))
        fail();
}
