// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStringView>

#include <optional>

// The standard streams of a command-line program. Text goes to a console as characters, so that
// a Windows console shows them whatever its code page; to a file or a pipe as UTF-8, each '\n'
// written as the platform's C library writes a text stream's line end. One implementation a
// platform (Console_posix.cpp, Console_win.cpp), chosen by the build.
namespace console {

enum class Stream { Out, Err };

// False when the text could not be written whole (a full disk, a closed pipe).
bool Write(Stream stream, QStringView text);
// Pushes out what is held back; false when anything written to the stream since it was opened
// did not reach its file.
bool Flush(Stream stream);

// All bytes of the standard input, as they are (no line ends changed); nullopt when it cannot be
// read or holds more than maxBytes.
std::optional<QByteArray> ReadStandardInput(qsizetype maxBytes);

namespace detail {
// What a platform does to the standard input before it is read as bytes.
void SetStandardInputBinary();
} // namespace detail

} // namespace console
