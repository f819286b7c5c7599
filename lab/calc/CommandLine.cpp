// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the subcommands of quirza-calc share: their arguments through QCommandLineParser, their
// output through the console layer, standard input.
#include "lab/calc/Commands.h"
#include "platform/Console.h"
#include "platform/Exception.h"

#include <QLocale>

namespace calc {

bool Print(QStringView text) {
    return console::Write(console::Stream::Out, text);
}

void Complain(QStringView line) {
    console::Write(console::Stream::Err, line);
    console::Write(console::Stream::Err, u"\n");
}

std::optional<bool> ChineseChosen(const QCommandLineParser& parser,
                                  const QCommandLineOption& lang) {
    if (!parser.isSet(lang))
        return QLocale::system().language() == QLocale::Chinese;
    const QString name = parser.value(lang);
    if (name != QLatin1String("zh") && name != QLatin1String("en")) {
        Complain(QStringLiteral("quirza-calc: --lang takes zh or en"));
        return std::nullopt;
    }
    return name == QLatin1String("zh");
}

std::optional<int> ParseCommand(QCommandLineParser& parser, const QString& command,
                                const QString& inputName, const QStringList& args,
                                const QString& prefix, QString& input) {
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help."));
    parser.addOption(help);
    parser.addPositionalArgument(inputName,
                                 QStringLiteral("The input file, or - for standard input."),
                                 inputName + QStringLiteral("|-"));
    // The parser takes the program's name first.
    if (!parser.parse(QStringList{QStringLiteral("quirza-calc")} + args)) {
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty()) {
            const QString& name = unknown.first();
            Complain(prefix + QStringLiteral("unexpected argument ") +
                     (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
        } else {
            Complain(prefix + parser.errorText());
        }
        return kBadInput;
    }
    if (parser.isSet(help)) {
        // Qt's usage line names the program as it was started; ours names the command.
        QString text = parser.helpText();
        const qsizetype lineEnd = text.indexOf(QLatin1Char('\n'));
        text.replace(
            0, lineEnd,
            QStringLiteral("Usage: quirza-calc %1 [options] %2|-\n").arg(command, inputName));
        return Print(text) ? kDone : kOutputFailed;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        Complain(prefix + QStringLiteral("unexpected argument ") + positional.at(1));
        return kBadInput;
    }
    input = positional.isEmpty() ? QString() : positional.first();
    return std::nullopt;
}

QByteArray ReadStandardInput(qsizetype maxBytes) {
    std::optional<QByteArray> bytes = console::ReadStandardInput(maxBytes);
    if (!bytes)
        throw Exception(QStringLiteral("Cannot read standard input, or it holds more than "
                                       "%1 bytes")
                            .arg(maxBytes));
    return std::move(*bytes);
}

} // namespace calc
