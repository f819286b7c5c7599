// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLocale>

#include "lab/LabSheet.h"
#include "lab/UncertaintyReport.h"
#include "lab/calc/Commands.h"
#include "platform/Exception.h"
#include "platform/NumText.h"

namespace calc {

namespace {
const QString kPrefix = QStringLiteral("quirza-calc: ");
const QString kUsage =
    QStringLiteral("Usage: quirza-calc uncertainty SHEET.qzlab|- [--json] [--lang zh|en]");
} // namespace

// quirza-calc uncertainty SHEET.qzlab [--json] [--lang zh|en]: the report of the window, or its
// figures as JSON. The report's language follows the system's unless --lang names one.
int RunUncertainty(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The evaluation of a measurement uncertainty from a lab sheet (.qzlab), as the "
        "uncertainty window makes it: the report, or its figures as JSON."));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("The figures as JSON instead of the report."));
    const QCommandLineOption lang(
        QStringLiteral("lang"),
        QStringLiteral("The report's language (the system's unless given)."),
        QStringLiteral("zh|en"));
    parser.addOptions({json, lang});
    QString path;
    if (const std::optional<int> status =
            ParseCommand(parser, QStringLiteral("uncertainty"), QStringLiteral("SHEET.qzlab"), args,
                         kPrefix, path)) {
        if (*status == kBadInput)
            Complain(kUsage);
        return *status;
    }
    const std::optional<bool> chosen = ChineseChosen(parser, lang);
    if (!chosen)
        return kBadInput;
    const bool chinese = *chosen;
    if (path.isEmpty()) {
        Complain(kUsage);
        return kBadInput;
    }
    try {
        const lab::LabSheet sheet = IsStandardInput(path)
                                        ? lab::ParseSheet(ReadStandardInput(lab::kMaxSheetBytes))
                                        : lab::LoadSheet(path);
        const std::optional<lab::Evaluation> e = lab::Evaluate(sheet);
        if (parser.isSet(json))
            return Print(QString::fromUtf8(lab::EvaluationToJson(*e))) ? kDone : kOutputFailed;
        return Print(lab::FormatReport(*e, chinese, DecimalSeparator())
                         .replace(QLatin1String("\r\n"), QLatin1String("\n")))
                   ? kDone
                   : kOutputFailed;
    } catch (const Exception& e) {
        Complain(kPrefix + e.Message());
        return kBadInput;
    }
}

} // namespace calc
