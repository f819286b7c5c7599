// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// quirza-calc: Quirza's lab computations from the command line, for scripts and for checking a
// class's data against the windows.
#include <QCommandLineParser>
#include <QCoreApplication>

#include "lab/calc/Commands.h"
#include "platform/Console.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>

namespace {

const char* const kUsage =
    "Usage: quirza-calc uncertainty SHEET.qzlab|- [--json] [--lang zh|en]\n"
    "       quirza-calc sheet SHEET.qzlab|- | --template ID [--json] [--lang zh|en]\n"
    "       quirza-calc fit FILE|- [--model line|origin|exp|power|inverse] [--method lsq|diff]\n"
    "           [--weighted] [--x-unit UNIT] [--y-unit UNIT] [--json] [--lang zh|en]\n"
    "       quirza-calc fit FILE|- --model poly2..poly5|EXPR [--start NAME=VALUE[,...]]\n"
    "           [--weighted [--scale data|given]] [--at X] [--json] [--lang zh|en]\n"
    "       quirza-calc fit FILE|- --method york|minmax [--at X|--at-y Y] [--json]\n"
    "       quirza-calc report SHEET.qzlab|- | --fit FILE --format odt|pdf|html|md|csv|txt\n"
    "           [--lang zh|en] -o FILE\n"
    "       quirza-calc COMMAND --help\n"
    "       quirza-calc --help | --version\n";

int Usage() {
    console::Write(console::Stream::Err, QString::fromLatin1(kUsage));
    return calc::kBadInput;
}

int Run() {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Quirza's lab computations: the evaluation of a measurement uncertainty "
                       "from a lab sheet (.qzlab), every result of an experiment sheet, and the "
                       "line fit of a file of pairs (x y, or "
                       "x y u(y), a pair a line). \"-\" reads the input from standard input."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addPositionalArgument(
        QStringLiteral("command"),
        QStringLiteral("uncertainty, sheet, fit or report; COMMAND --help tells more."),
        QStringLiteral("COMMAND [options]"));
    // What follows the command is the command's own.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    if (!parser.parse(QCoreApplication::arguments())) {
        calc::Complain(QStringLiteral("quirza-calc: ") + parser.errorText());
        return Usage();
    }
    QStringList args = parser.positionalArguments();
    if (args.isEmpty()) {
        if (parser.isSet(version))
            return calc::Print(QStringLiteral("quirza-calc %1\n")
                                   .arg(QCoreApplication::applicationVersion()))
                       ? calc::kDone
                       : calc::kOutputFailed;
        if (parser.isSet(help)) {
            QString text = parser.helpText();
            // Qt's first line names the program as it was started; the synopsis names every
            // option.
            text.replace(0, text.indexOf(QLatin1Char('\n')) + 1,
                         QString::fromLatin1(kUsage) + QLatin1Char('\n'));
            return calc::Print(text) ? calc::kDone : calc::kOutputFailed;
        }
        return Usage();
    }
    const QString command = args.takeFirst();
    if (command == QLatin1String("uncertainty"))
        return calc::RunUncertainty(args);
    if (command == QLatin1String("sheet"))
        return calc::RunSheet(args);
    if (command == QLatin1String("fit"))
        return calc::RunFit(args);
    if (command == QLatin1String("report"))
        return calc::RunReport(args);
    calc::Complain(QStringLiteral("quirza-calc: unknown command ") + command);
    return Usage();
}

} // namespace

int main(int argc, char* argv[]) {
    const std::unique_ptr<QCoreApplication> app = calc::MakeApplication(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quirza-calc"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUIRZA_VERSION));
    // The commands catch the program's own errors; whatever else escapes (memory running out
    // among them) ends here with a message instead of an abort.
    int status = calc::kInternalError;
    try {
        status = Run();
    } catch (const std::bad_alloc&) {
        calc::Complain(u"quirza-calc: 内存不足：输入太大\nOut of memory: the input is too large");
        status = calc::kBadInput;
    } catch (const std::exception& e) {
        calc::Complain(QStringLiteral("quirza-calc: 内部错误 internal error: ") +
                       QString::fromLocal8Bit(e.what()));
    } catch (...) {
        calc::Complain(u"quirza-calc: 内部错误 internal error");
    }
    // Output held back in the stream's buffer meets a full disk or a closed pipe only here.
    const bool failed = status == calc::kOutputFailed;
    if (!failed)
        errno = 0;
    if (!console::Flush(console::Stream::Out) || failed) {
        const int error = errno;
        calc::Complain(QStringLiteral("quirza-calc: cannot write the output") +
                       (error ? QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error))
                              : QString()));
        status = calc::kOutputFailed;
    }
    return status;
}
