// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QLocale>

#include "lab/Experiment.h"
#include "lab/Templates.h"
#include "lab/calc/Commands.h"
#include "platform/Exception.h"
#include "platform/NumText.h"

namespace calc {

namespace {
const QString kPrefix = QStringLiteral("quirza-calc: ");
const QString kUsage = QStringLiteral(
    "Usage: quirza-calc sheet SHEET.qzlab|- | --template ID [--json] [--lang zh|en]");
} // namespace

// quirza-calc sheet SHEET.qzlab [--json] [--lang zh|en]: every result of an experiment sheet with
// its budget, and the correlations between the results. --template ID takes a built-in template
// (or one of the user's) in place of the file.
int RunSheet(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Every result of an experiment sheet (.qzlab, version 1 or 2) with its uncertainty "
        "budget, and the correlations between the results: as text, or as JSON."));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("The figures as JSON instead of the text."));
    const QCommandLineOption lang(
        QStringLiteral("lang"), QStringLiteral("The text's language (the system's unless given)."),
        QStringLiteral("zh|en"));
    const QCommandLineOption templateId(
        QStringLiteral("template"),
        QStringLiteral("A template's sample sheet in place of the file: a built-in's id (pendulum, "
                       "young, hooke, archimedes, freefall, lens, ohm, newton-rings, michelson, "
                       "sound) or the name of one of your own."),
        QStringLiteral("ID"));
    parser.addOptions({json, lang, templateId});
    QString path;
    if (const std::optional<int> status = ParseCommand(
            parser, QStringLiteral("sheet"), QStringLiteral("SHEET.qzlab"), args, kPrefix, path)) {
        if (*status == kBadInput)
            Complain(kUsage);
        return *status;
    }
    const std::optional<bool> chosen = ChineseChosen(parser, lang);
    if (!chosen)
        return kBadInput;
    const bool chinese = *chosen;
    if (path.isEmpty() == !parser.isSet(templateId)) {
        Complain(kUsage);
        return kBadInput;
    }
    try {
        const lab::ExperimentSheet sheet =
            parser.isSet(templateId) ? lab::LoadTemplate(parser.value(templateId))
            : IsStandardInput(path)  ? lab::ParseExperiment(ReadStandardInput(lab::kMaxSheetBytes))
                                     : lab::LoadExperiment(path);
        if (sheet.results.empty()) {
            Complain(kPrefix + lab::Bilingual(QStringLiteral("实验表中没有结果（results）"),
                                              QStringLiteral("The sheet holds no result")));
            return kBadInput;
        }
        const lab::ExperimentEvaluation e = lab::EvaluateExperiment(sheet);
        if (!e.Ok()) {
            // Each result that has no value says why: the cell, the formula or the fit.
            for (const lab::ExperimentResult& y : e.results)
                if (!y.Ok())
                    Complain(kPrefix + y.error);
            return kBadInput;
        }
        if (parser.isSet(json))
            return Print(QString::fromUtf8(lab::ExperimentEvaluationToJson(e))) ? kDone
                                                                                : kOutputFailed;
        return Print(lab::FormatExperiment(e, chinese, DecimalSeparator())) ? kDone : kOutputFailed;
    } catch (const Exception& e) {
        Complain(kPrefix + e.Message());
        return kBadInput;
    }
}

} // namespace calc
