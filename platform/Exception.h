// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>

#include <exception>

// The error every failing operation of the program raises; the error box shows its message.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A user's text as a message quotes it: a line of a file may be a gigabyte long, so at most 'max'
// characters of its start, then "…".
inline QString Excerpt(QStringView text, qsizetype max = 40) {
    if (text.size() <= max)
        return text.toString();
    // Never half of a surrogate pair.
    if (text.at(max - 1).isHighSurrogate())
        --max;
    return text.first(max).toString() + QChar(0x2026);
}

// Exact texts of the floating-point errors; the program and its users know them by these words.
inline constexpr const char* kMsgDivByZero = "Floating point division by zero";
inline constexpr const char* kMsgInvalidOp = "Invalid floating point operation";
inline constexpr const char* kMsgOverflow = "Floating point overflow";
