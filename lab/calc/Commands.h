// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The subcommands of quirza-calc. Each takes the arguments after its name and returns the exit
// status below (the message of a failure went to stderr).
#include <QCommandLineParser>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <optional>

class QCoreApplication;

namespace calc {

inline constexpr int kDone = 0;
// The output could not be written whole (a full disk, a closed pipe); said on stderr.
inline constexpr int kOutputFailed = 1;
// Bad input or arguments, or input too large for memory.
inline constexpr int kBadInput = 2;
// An internal error.
inline constexpr int kInternalError = 3;

int RunUncertainty(const QStringList& args);
int RunFit(const QStringList& args);
int RunReport(const QStringList& args);
int RunSheet(const QStringList& args);

// The application the command needs: a GUI one, on no display, for the report's layout.
std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv);

// Standard output, checked: false when it could not be written.
bool Print(QStringView text);
// A line to stderr.
void Complain(QStringView line);

// Parses a subcommand's arguments with its options already added to 'parser': -h/--help and one
// positional argument, a file or "-" for standard input. Returns the exit status when the
// command ends here (help shown: 0; an unknown option or a second argument: 2, the complaint
// after 'prefix' on stderr), else nullopt with the file in 'input', which is empty when none was
// given.
std::optional<int> ParseCommand(QCommandLineParser& parser, const QString& command,
                                const QString& inputName, const QStringList& args,
                                const QString& prefix, QString& input);

// Whether the text is to be Chinese: --lang zh or en, else the system's language. nullopt, with
// the complaint on stderr, for any other value.
std::optional<bool> ChineseChosen(const QCommandLineParser& parser, const QCommandLineOption& lang);

// The bytes of standard input; throws Exception when it cannot be read or holds more than
// maxBytes.
QByteArray ReadStandardInput(qsizetype maxBytes);
// Names standard input in the arguments.
inline bool IsStandardInput(const QString& path) {
    return path == QLatin1String("-");
}

} // namespace calc
