// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// quirza-calc report: the uncertainty or line fit report written to a file in one of the output
// layer's formats.
#include "lab/CurveFit.h"
#include "lab/CurveFitReport.h"
#include "lab/Derivation.h"
#include "lab/Experiment.h"
#include "lab/FitInput.h"
#include "lab/LabSheet.h"
#include "lab/LineFit.h"
#include "lab/LineFitReport.h"
#include "lab/UncertaintyReport.h"
#include "lab/calc/Commands.h"
#include "platform/Exception.h"
#include "platform/NumText.h"
#include "platform/TextFile.h"

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

namespace calc {

namespace {

const QString kPrefix = QStringLiteral("quirza-calc report: ");
const QString kUsage = QStringLiteral(
    "Usage: quirza-calc report SHEET.qzlab|- --format odt|pdf|html|md|csv|tex|txt [--derivation] "
    "[--lang zh|en|both] -o FILE\n"
    "       quirza-calc report --fit FILE --format ... [--model M [--start NAME=VALUE,...]] "
    "[--method lsq|diff] "
    "[--weighted] [--x-unit UNIT] [--y-unit UNIT] [--lang zh|en] -o FILE");

QString FormatIds() {
    QStringList ids;
    for (const report::FormatRow& row : report::Formats())
        ids << QLatin1String(row.id);
    return ids.join(QLatin1Char('|'));
}

} // namespace

std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv) {
    if (argc < 2 || qstrcmp(argv[1], "report") != 0)
        return std::make_unique<QCoreApplication>(argc, argv);
        // ODT and PDF lay their text out, which takes a GUI application's fonts; a command shows no
        // window, so no display is needed.
#ifndef Q_OS_WIN
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    return std::make_unique<QGuiApplication>(argc, argv);
}

int RunReport(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The report of a lab sheet's uncertainty evaluation, or of a line fit, written to a file: "
        "OpenDocument text, PDF, HTML, Markdown, CSV of its tables, LaTeX (its figures as PDF "
        "files "
        "beside it), or plain text. An experiment sheet (version 2) gives every result worked out, "
        "with its budget."));
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("The file's format."),
                                    FormatIds());
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("The file to write."), QStringLiteral("FILE"));
    const QCommandLineOption lang(
        QStringLiteral("lang"),
        QStringLiteral("The report's language (the system's unless given); both: each line in "
                       "Chinese, then in English, for the worked derivation."),
        QStringLiteral("zh|en|both"));
    const QCommandLineOption derivation(
        QStringLiteral("derivation"),
        QStringLiteral("The worked derivation: every formula with the figures put in, the partial "
                       "derivatives written out."));
    const QCommandLineOption fitFile(
        QStringLiteral("fit"), QStringLiteral("A line fit's file of pairs instead of a sheet."),
        QStringLiteral("FILE"));
    const QCommandLineOption model(QStringLiteral("model"),
                                   QStringLiteral("The fit's model, as for quirza-calc fit."),
                                   QStringLiteral("line|origin|exp|power|inverse|poly2…poly5|"
                                                  "expdecay|gauss|FORMULA"));
    const QCommandLineOption start(
        QStringLiteral("start"),
        QStringLiteral("The starting values of a formula's parameters: NAME=VALUE,…"),
        QStringLiteral("LIST"));
    const QCommandLineOption method(QStringLiteral("method"),
                                    QStringLiteral("Least squares (lsq) or successive differences "
                                                   "(diff)."),
                                    QStringLiteral("lsq|diff"));
    const QCommandLineOption weighted(QStringLiteral("weighted"),
                                      QStringLiteral("Weights 1/u(y)² from the third column."));
    const QCommandLineOption xUnit(QStringLiteral("x-unit"), QStringLiteral("The unit of x."),
                                   QStringLiteral("UNIT"));
    const QCommandLineOption yUnit(QStringLiteral("y-unit"), QStringLiteral("The unit of y."),
                                   QStringLiteral("UNIT"));
    parser.addOptions(
        {format, output, lang, derivation, fitFile, model, start, method, weighted, xUnit, yUnit});
    QString sheetPath;
    if (const std::optional<int> status =
            ParseCommand(parser, QStringLiteral("report"), QStringLiteral("SHEET.qzlab"), args,
                         kPrefix, sheetPath)) {
        if (*status == kBadInput)
            Complain(kUsage);
        return *status;
    }
    try {
        const report::FormatRow* row =
            parser.isSet(format) ? report::FormatNamed(parser.value(format)) : nullptr;
        if (!row)
            throw Exception(parser.isSet(format)
                                ? QStringLiteral("unknown format %1 (%2)")
                                      .arg(parser.value(format), FormatIds())
                                : QStringLiteral("no --format given (%1)").arg(FormatIds()));
        if (!parser.isSet(output) || parser.value(output).isEmpty())
            throw Exception(QStringLiteral("no output file given (-o FILE)"));
        bool chinese = QLocale::system().language() == QLocale::Chinese;
        bool both = false;
        if (parser.isSet(lang)) {
            const QString name = parser.value(lang);
            if (name != QLatin1String("zh") && name != QLatin1String("en") &&
                name != QLatin1String("both"))
                throw Exception(QStringLiteral("unknown language %1 (zh, en or both)").arg(name));
            chinese = name == QLatin1String("zh");
            both = name == QLatin1String("both");
        }
        const lab::ReportLanguage language = both      ? lab::ReportLanguage::Both
                                             : chinese ? lab::ReportLanguage::Chinese
                                                       : lab::ReportLanguage::English;
        const bool fit = parser.isSet(fitFile);
        if (fit == !sheetPath.isEmpty())
            throw Exception(fit ? QStringLiteral("a sheet and --fit given: one of them")
                                : QStringLiteral("no sheet given, nor --fit FILE"));
        if (!fit)
            for (const QCommandLineOption* o : {&model, &start, &method, &weighted, &xUnit, &yUnit})
                if (parser.isSet(*o))
                    throw Exception(
                        QStringLiteral("--%1 belongs to --fit").arg(o->names().first()));
        const QChar sep = DecimalSeparator();
        report::Document doc;
        if (fit) {
            // A model beyond the line fit's is a curve: a polynomial, a built-in curve or a
            // formula of x, fitted as quirza-calc fit fits it.
            const QString modelName = parser.value(model);
            const lab::FitModelRow* m = parser.isSet(model) ? lab::ModelNamed(modelName) : nullptr;
            static const QRegularExpression bare(
                QStringLiteral("^\\s*[A-Za-z_][A-Za-z0-9_]*\\s*$"));
            const bool curve =
                parser.isSet(model) && !m &&
                (lab::PolynomialDegree(modelName) > 0 || lab::CurveModelNamed(modelName) ||
                 !bare.match(modelName).hasMatch());
            if (parser.isSet(model) && !m && !curve)
                throw Exception(
                    QStringLiteral("unknown model %1 (line, origin, exp, power, inverse, "
                                   "poly2 … poly5, expdecay, gauss, or a formula of x)")
                        .arg(modelName));
            if (parser.isSet(start) && !curve)
                throw Exception(
                    QStringLiteral("--start is for a formula or curve given with --model"));
            if (curve) {
                if (parser.isSet(method))
                    throw Exception(QStringLiteral("--method belongs to the line fit's models"));
                lab::CurveOptions c;
                c.model = modelName;
                c.weighted = parser.isSet(weighted);
                if (parser.isSet(start))
                    for (const QString& pair : parser.value(start).split(QLatin1Char(','))) {
                        const qsizetype eq = pair.indexOf(QLatin1Char('='));
                        bool ok = false;
                        const double value = pair.mid(eq + 1).trimmed().toDouble(&ok);
                        if (eq <= 0 || !ok)
                            throw Exception(
                                QStringLiteral("--start takes NAME=VALUE, not '%1'").arg(pair));
                        c.start.emplace_back(pair.left(eq).trimmed(), value);
                    }
                const lab::FitData data = lab::ReadFitFile(parser.value(fitFile), sep, 4);
                c.xErrors = c.weighted && !data.c4.empty();
                const lab::CurveFit result = lab::FitCurve(data, c);
                if (!result.params.converged)
                    throw Exception(result.params.failure);
                doc = lab::CurveDocument(result, &data, std::nullopt, chinese, sep);
            }
        }
        if (fit && doc.blocks.isEmpty()) {
            lab::FitOptions options;
            if (const lab::FitModelRow* m = lab::ModelNamed(parser.value(model)))
                options.model = m->model;
            if (parser.isSet(method)) {
                const QString name = parser.value(method);
                if (name == QLatin1String("lsq"))
                    options.method = lab::FitMethod::LeastSquares;
                else if (name == QLatin1String("diff"))
                    options.method = lab::FitMethod::Differences;
                else
                    throw Exception(QStringLiteral("unknown method %1 (lsq or diff)").arg(name));
            }
            options.weighted = parser.isSet(weighted);
            const lab::FitData data = lab::ReadFitFile(parser.value(fitFile), sep);
            const lab::FitResult result = lab::Fit(data, options);
            lab::FitUnits units{parser.value(xUnit), parser.value(yUnit)};
            if (units.x.isEmpty())
                units.x = data.units.value(0);
            if (units.y.isEmpty())
                units.y = data.units.value(1);
            doc = parser.isSet(derivation) || both
                      ? lab::LineFitDerivation(result, data, units, language, sep)
                      : lab::FitDocument(result, &data, units, chinese, sep);
        } else if (!fit) {
            std::optional<QByteArray> bytes;
            if (IsStandardInput(sheetPath))
                bytes = ReadStandardInput(lab::kMaxSheetBytes);
            else if (!(bytes = ReadRegularFile(sheetPath, lab::kMaxSheetBytes)))
                lab::LoadSheet(sheetPath); // throws what is wrong with the file
            const QJsonValue version =
                QJsonDocument::fromJson(*bytes).object().value(QLatin1String("version"));
            if (version == QJsonValue(2)) {
                const lab::ExperimentSheet sheet = lab::ParseExperiment(*bytes);
                doc = lab::ExperimentDocument(lab::EvaluateExperiment(sheet), language, sep);
            } else {
                const lab::Evaluation e = *lab::Evaluate(lab::ParseSheet(*bytes));
                if (parser.isSet(derivation) || both)
                    doc = lab::DerivationDocument(e, language, sep);
                else
                    doc = lab::UncertaintyDocument(e, chinese, sep);
            }
        }
        if (!report::WriteToPath(doc, row->format, parser.value(output))) {
            Complain(kPrefix + QStringLiteral("cannot write ") + parser.value(output));
            return kOutputFailed;
        }
        return kDone;
    } catch (const Exception& e) {
        Complain(kPrefix + e.Message());
        return kBadInput;
    }
}

} // namespace calc
