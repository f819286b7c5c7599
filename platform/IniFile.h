// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// A Windows-style INI file, read and written on every access. Other sections, keys and comments
// survive a write; writing goes through WriteWholeFile (TextFile.h). Anything at the path that is
// no regular file reads as no file and is never written.
class TIniFile {
public:
    explicit TIniFile(QString path);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const QString& FileName() const { return path_; }

    // An integer in decimal or with 0x: 0 is false, any other true; empty or not an integer
    // (or no file, section or key) gives the default. Never reports an error.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    // The value as it stands after '=', blanks and one pair of quotes around it taken off; the
    // default when there is no file, section or key. The file's text is decoded by the text
    // files' rule (TextDecoder.h). Never reports an error.
    QString ReadString(const QString& section, const QString& key,
                       const QString& defaultValue) const;
    // Writes "1" or "0"; throws Exception("Unable to write to %s") with the full path.
    void WriteBool(const QString& section, const QString& key, bool value);
    // Written as it is, in UTF-8 (a file in GB18030 is rewritten in UTF-8 for a value beyond
    // ASCII); the same errors as WriteBool. A value with a line break cannot be read back.
    void WriteString(const QString& section, const QString& key, const QString& value);

private:
    void WriteValue(const QString& section, const QString& key, const QByteArray& text, bool ascii);

    QString path_;
};
