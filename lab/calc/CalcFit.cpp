// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// quirza-calc fit FILE: the line fit window's computation over a file of pairs.
#include "lab/CurveFit.h"
#include "lab/CurveFitReport.h"
#include "lab/FitInput.h"
#include "lab/FittedParams.h"
#include "lab/LineFit.h"
#include "lab/LineFitReport.h"
#include "lab/WorstLines.h"
#include "lab/YorkFit.h"
#include "lab/calc/Commands.h"
#include "platform/Exception.h"
#include "platform/LineText.h"
#include "platform/NumText.h"
#include "platform/TextFile.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <variant>

namespace calc {

namespace {

// Which computation the command makes: the line fit's (today's output, byte for byte), a
// curve, York's line or the worst lines.
enum class Kind { Line, Curve, York, WorstLines };

struct FitArgs {
    QString file;
    Kind kind = Kind::Line;
    lab::FitOptions options;
    lab::CurveOptions curve;
    std::optional<double> at, atY;
    lab::FitUnits units;
    bool json = false;
    bool chinese = false;
};

std::optional<lab::FitModel> ModelNamed(const QString& name) {
    if (const lab::FitModelRow* row = lab::ModelNamed(name))
        return row->model;
    return std::nullopt;
}

const QString kPrefix = QStringLiteral("quirza-calc fit: ");

// The arguments, or the exit status when the command ends with them (help, or a complaint on
// stderr). Throws Exception with the complaint about a value.
std::variant<FitArgs, int> ParseArgs(const QStringList& args) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The line fit of pairs x y (or x y u(y)), one a line, as the line fit window makes it: "
        "the result lines and the report, or the figures as JSON. Also polynomials, formulas "
        "and built-in curves with their parameters' covariance, York's line with errors in x "
        "and y, the worst lines through every error bar, and predictions with their "
        "uncertainty."));
    const QCommandLineOption model(
        QStringLiteral("model"),
        QStringLiteral("y = a + b x (line, the default), y = b x (origin), y = A e^(B x) (exp), "
                       "y = A x^B (power), y = a + b/x (inverse), a polynomial of degree 2 to 5 "
                       "(poly2 … poly5), A*exp(-x/tau)+C (expdecay) or "
                       "A*exp(-((x-mu)/sigma)^2/2) (gauss) with starting values from the data, "
                       "or a formula of x and named parameters "
                       "(\"A*exp(-x/tau)+C\", with --start)."),
        QStringLiteral("line|origin|exp|power|inverse|poly2…poly5|expdecay|gauss|EXPR"));
    const QCommandLineOption start(
        QStringLiteral("start"),
        QStringLiteral("The starting value of each parameter of a formula: NAME=VALUE,…"),
        QStringLiteral("NAME=VALUE[,…]"));
    const QCommandLineOption method(
        QStringLiteral("method"),
        QStringLiteral("Least squares (lsq, the default), successive differences (diff), York's "
                       "line with errors in x and y (york: columns x y u(x) u(y) [r]), or the "
                       "steepest and shallowest lines through every error bar (minmax: columns "
                       "x y u(y) [u(x)])."),
        QStringLiteral("lsq|diff|york|minmax"));
    const QCommandLineOption weighted(
        QStringLiteral("weighted"),
        QStringLiteral("Weights 1/u(y)² from the third column; a polynomial or formula with a "
                       "fourth column u(x) takes the effective variance u(y)² + (f'(x) u(x))²."));
    const QCommandLineOption scale(
        QStringLiteral("scale"),
        QStringLiteral("Weighted polynomials and formulas: the u(y) are standard uncertainties "
                       "(given, the default) or relative, the covariance scaled by chi²/ν "
                       "(data)."),
        QStringLiteral("data|given"));
    const QCommandLineOption at(
        QStringLiteral("at"),
        QStringLiteral("The fitted y at this x with its standard uncertainty from the full "
                       "covariance."),
        QStringLiteral("X"));
    const QCommandLineOption atY(
        QStringLiteral("at-y"),
        QStringLiteral("For a straight line: the x at this y with its standard uncertainty."),
        QStringLiteral("Y"));
    const QCommandLineOption xUnit(QStringLiteral("x-unit"), QStringLiteral("The unit of x."),
                                   QStringLiteral("UNIT"));
    const QCommandLineOption yUnit(QStringLiteral("y-unit"), QStringLiteral("The unit of y."),
                                   QStringLiteral("UNIT"));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("The figures as JSON instead of the report."));
    const QCommandLineOption lang(
        QStringLiteral("lang"),
        QStringLiteral("The report's language (the system's unless given)."),
        QStringLiteral("zh|en"));
    parser.addOptions({model, start, method, weighted, scale, at, atY, xUnit, yUnit, json, lang});
    FitArgs out;
    if (const std::optional<int> status = ParseCommand(
            parser, QStringLiteral("fit"), QStringLiteral("FILE"), args, kPrefix, out.file))
        return *status;

    out.chinese = QLocale::system().language() == QLocale::Chinese;
    if (parser.isSet(model)) {
        const QString name = parser.value(model);
        if (const auto m = ModelNamed(name)) {
            out.options.model = *m;
        } else {
            // A bare name is a model's name; anything else is a formula, and the fit says
            // what is wrong with it.
            static const QRegularExpression bare(
                QStringLiteral("^\\s*[A-Za-z_][A-Za-z0-9_]*\\s*$"));
            if (lab::PolynomialDegree(name) == 0 && !lab::CurveModelNamed(name) &&
                bare.match(name).hasMatch())
                throw Exception(
                    QStringLiteral("unknown model %1 (line, origin, exp, power, "
                                   "inverse, poly2 … poly5, expdecay, gauss, or a formula of x)")
                        .arg(name));
            out.kind = Kind::Curve;
            out.curve.model = name;
        }
    }
    if (parser.isSet(method)) {
        const QString name = parser.value(method);
        if (name == QLatin1String("lsq"))
            out.options.method = lab::FitMethod::LeastSquares;
        else if (name == QLatin1String("diff"))
            out.options.method = lab::FitMethod::Differences;
        else if (name == QLatin1String("york") || name == QLatin1String("minmax")) {
            if (parser.isSet(model) && out.options.model != lab::FitModel::Line)
                throw Exception(QStringLiteral("--method %1 fits the line y = a + b x only: "
                                               "leave out --model")
                                    .arg(name));
            out.kind = name == QLatin1String("york") ? Kind::York : Kind::WorstLines;
        } else
            throw Exception(
                QStringLiteral("unknown method %1 (lsq, diff, york or minmax)").arg(name));
        if (out.kind == Kind::Curve && out.options.method == lab::FitMethod::Differences)
            throw Exception(QStringLiteral("successive differences fit the line only"));
    }
    out.options.weighted = parser.isSet(weighted);
    out.curve.weighted = out.options.weighted;
    if (parser.isSet(start)) {
        if (out.kind != Kind::Curve)
            throw Exception(QStringLiteral("--start is for a formula or curve given with --model"));
        for (const QString& pair : parser.value(start).split(QLatin1Char(','))) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            const QString name = pair.left(eq).trimmed();
            if (eq <= 0 || name.isEmpty())
                throw Exception(QStringLiteral("--start takes NAME=VALUE, not '%1'").arg(pair));
            double value = 0;
            try {
                value = StrToFloat(pair.mid(eq + 1).trimmed(), QLatin1Char('.'));
            } catch (const Exception&) {
                throw Exception(QStringLiteral("the starting value of %1 is no number: '%2'")
                                    .arg(name, pair.mid(eq + 1)));
            }
            out.curve.start.emplace_back(name, value);
        }
    }
    if (parser.isSet(scale)) {
        const QString name = parser.value(scale);
        if (name == QLatin1String("data"))
            out.curve.scale = lab::WeightScale::Data;
        else if (name != QLatin1String("given"))
            throw Exception(QStringLiteral("unknown scale %1 (data or given)").arg(name));
        if (out.kind != Kind::Curve || !out.options.weighted)
            throw Exception(QStringLiteral("--scale is for a weighted polynomial or formula "
                                           "(--weighted)"));
    }
    for (const auto& [option, target] : {std::pair{&at, &out.at}, std::pair{&atY, &out.atY}}) {
        if (!parser.isSet(*option))
            continue;
        try {
            *target = StrToFloat(parser.value(*option), QLatin1Char('.'));
        } catch (const Exception&) {
            throw Exception(QStringLiteral("--%1 takes a number, not '%2'")
                                .arg(option->names().constFirst(), parser.value(*option)));
        }
    }
    const bool straight =
        out.options.model == lab::FitModel::Line || out.options.model == lab::FitModel::Origin;
    if ((out.at || out.atY) && (out.kind == Kind::WorstLines ||
                                (out.kind == Kind::Line &&
                                 (!straight || out.options.method == lab::FitMethod::Differences))))
        throw Exception(QStringLiteral("--at and --at-y take the least-squares line, the line "
                                       "through the origin, York's line, a polynomial or a "
                                       "formula"));
    if (out.atY && out.kind == Kind::Curve)
        throw Exception(QStringLiteral("--at-y takes a straight line only"));
    if (out.options.weighted && (out.kind == Kind::York || out.kind == Kind::WorstLines))
        throw Exception(QStringLiteral("--weighted is for least squares: York's line and the "
                                       "worst lines take their errors from their columns"));
    out.json = parser.isSet(json);
    if (parser.isSet(xUnit))
        out.units.x = parser.value(xUnit);
    if (parser.isSet(yUnit))
        out.units.y = parser.value(yUnit);
    if (parser.isSet(lang)) {
        const QString name = parser.value(lang);
        if (name != QLatin1String("zh") && name != QLatin1String("en"))
            throw Exception(QStringLiteral("unknown language %1 (zh or en)").arg(name));
        out.chinese = name == QLatin1String("zh");
    }
    if (out.file.isEmpty())
        throw Exception(QStringLiteral("no file given"));
    return out;
}

// Standard input read as a list file is: decoded by the text files' rule, any line end.
lab::FitData ReadFitInput(const QString& file, QChar sep, int maxColumns) {
    if (!IsStandardInput(file))
        return lab::ReadFitFile(file, sep, maxColumns);
    const QByteArray bytes = ReadStandardInput(MemoCapacity());
    std::optional<TextDecoder> decoder =
        TextDecoder::ForBom(QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 4)));
    if (!decoder)
        decoder.emplace(IsUtf8(bytes) ? TextDecoder::Kind::Utf8 : TextDecoder::Kind::Legacy);
    const LineText text = LineText::FromText(decoder->Decode(bytes, true));
    return lab::ReadFitText(text, sep, maxColumns);
}

// The fits beyond the line fit's own output: printed, or the reason they give none.
int RunOther(const FitArgs& a, const lab::FitData& data) {
    const QChar sep = DecimalSeparator();
    QByteArray json;
    QString text;
    if (a.kind == Kind::Curve) {
        lab::CurveOptions options = a.curve;
        options.xErrors = a.options.weighted && !data.c4.empty();
        const lab::CurveFit fit = lab::FitCurve(data, options);
        if (!fit.params.converged)
            throw Exception(fit.params.failure);
        std::optional<lab::Prediction> at;
        if (a.at)
            at = lab::PredictCurve(fit, *a.at);
        json = lab::CurveJson(fit, at);
        text = lab::CurveText(fit, at, a.chinese, sep);
    } else if (a.kind == Kind::York) {
        const lab::YorkFit fit = lab::FitYork(data);
        std::optional<lab::Prediction> at;
        if (a.at)
            at = lab::LinePrediction(fit.params, *a.at);
        json = lab::YorkJson(fit, at);
        text = lab::YorkText(fit, at, a.chinese, sep);
        if (a.atY) {
            const lab::Prediction p = lab::LineInverse(fit.params, *a.atY);
            json.chop(2);
            json += ", " + lab::PredictionJsonField(p) + "}\n";
            text += lab::PredictionText(p, true, a.chinese, sep);
        }
    } else {
        const lab::WorstLines w = lab::FindWorstLines(data);
        json = lab::WorstLinesJson(w, data.Size());
        text = lab::WorstLinesText(w, a.chinese, sep);
    }
    if (a.json)
        return Print(QString::fromUtf8(json)) ? kDone : kOutputFailed;
    return Print(text) ? kDone : kOutputFailed;
}

// Columns each computation reads: York's line x y u(x) u(y) r, the worst lines x y u(y) u(x),
// a curve x y u(y) u(x).
int MaxColumns(Kind kind) {
    switch (kind) {
    case Kind::York:
        return 5;
    case Kind::WorstLines:
    case Kind::Curve:
        return 4;
    case Kind::Line:
        break;
    }
    return 3;
}

} // namespace

int RunFit(const QStringList& args) {
    try {
        const std::variant<FitArgs, int> parsed = ParseArgs(args);
        if (const int* status = std::get_if<int>(&parsed))
            return *status;
        const FitArgs& a = std::get<FitArgs>(parsed);
        const lab::FitData data = ReadFitInput(a.file, DecimalSeparator(), MaxColumns(a.kind));
        if (a.kind != Kind::Line)
            return RunOther(a, data);
        const lab::FitResult fit = lab::Fit(data, a.options);
        // A header's units where the command line gives none.
        lab::FitUnits units = a.units;
        if (units.x.isEmpty())
            units.x = data.units.value(0);
        if (units.y.isEmpty())
            units.y = data.units.value(1);
        // A prediction asked for: the parameters with their covariance and the predicted value
        // follow what the line fit writes.
        std::optional<lab::Prediction> prediction;
        std::optional<lab::FittedParams> params;
        if (a.at || a.atY) {
            params = lab::LineParams(fit);
            if (!params)
                throw Exception(QStringLiteral("没有自由度，预测值没有不确定度。 With no degree "
                                               "of freedom the prediction has no uncertainty."));
            prediction =
                a.at ? lab::LinePrediction(*params, *a.at) : lab::LineInverse(*params, *a.atY);
        }
        if (a.json) {
            QByteArray json = lab::FitJson(fit, units);
            if (prediction) {
                json.chop(2);
                json += ", " + lab::ParamsJsonFields(*params, false) + ", " +
                        lab::PredictionJsonField(*prediction) + "}\n";
            }
            return Print(QString::fromUtf8(json)) ? kDone : kOutputFailed;
        }
        QString report = lab::FitReport(fit, units, a.chinese, DecimalSeparator());
        report.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        if (prediction)
            report += lab::PredictionText(*prediction, !a.at, a.chinese, DecimalSeparator());
        return Print(report) ? kDone : kOutputFailed;
    } catch (const Exception& e) {
        Complain(kPrefix + e.Message());
        return kBadInput;
    } catch (const std::bad_alloc&) {
        Complain(kPrefix +
                 QStringLiteral("内存不足：文件太大\nOut of memory: the file is too large"));
        return kBadInput;
    }
}

} // namespace calc
