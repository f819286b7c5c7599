// quirza-calc fit FILE: the line fit window's computation over a file of pairs.
#include "lab/FitInput.h"
#include "lab/LineFit.h"
#include "lab/LineFitReport.h"
#include "lab/calc/Commands.h"
#include "platform/Exception.h"
#include "platform/LineText.h"
#include "platform/NumText.h"
#include "platform/TextFile.h"

#include <QLocale>

#include <algorithm>
#include <optional>
#include <variant>

namespace calc {

namespace {

struct FitArgs {
    QString file;
    lab::FitOptions options;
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
        "the result lines and the report, or the figures as JSON."));
    const QCommandLineOption model(
        QStringLiteral("model"),
        QStringLiteral("y = a + b x (line, the default), y = b x (origin), y = A e^(B x) (exp), "
                       "y = A x^B (power) or y = a + b/x (inverse)."),
        QStringLiteral("line|origin|exp|power|inverse"));
    const QCommandLineOption method(
        QStringLiteral("method"),
        QStringLiteral("Least squares (lsq, the default) or successive differences (diff)."),
        QStringLiteral("lsq|diff"));
    const QCommandLineOption weighted(QStringLiteral("weighted"),
                                      QStringLiteral("Weights 1/u(y)² from the third column."));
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
    parser.addOptions({model, method, weighted, xUnit, yUnit, json, lang});
    FitArgs out;
    if (const std::optional<int> status = ParseCommand(
            parser, QStringLiteral("fit"), QStringLiteral("FILE"), args, kPrefix, out.file))
        return *status;

    out.chinese = QLocale::system().language() == QLocale::Chinese;
    if (parser.isSet(model)) {
        const QString name = parser.value(model);
        const auto m = ModelNamed(name);
        if (!m)
            throw Exception(
                QStringLiteral("unknown model %1 (line, origin, exp, power or inverse)").arg(name));
        out.options.model = *m;
    }
    if (parser.isSet(method)) {
        const QString name = parser.value(method);
        if (name == QLatin1String("lsq"))
            out.options.method = lab::FitMethod::LeastSquares;
        else if (name == QLatin1String("diff"))
            out.options.method = lab::FitMethod::Differences;
        else
            throw Exception(QStringLiteral("unknown method %1 (lsq or diff)").arg(name));
    }
    out.options.weighted = parser.isSet(weighted);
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
lab::FitData ReadFitInput(const QString& file, QChar sep) {
    if (!IsStandardInput(file))
        return lab::ReadFitFile(file, sep);
    const QByteArray bytes = ReadStandardInput(MemoCapacity());
    std::optional<TextDecoder> decoder =
        TextDecoder::ForBom(QByteArrayView(bytes).first(std::min<qsizetype>(bytes.size(), 4)));
    if (!decoder)
        decoder.emplace(IsUtf8(bytes) ? TextDecoder::Kind::Utf8 : TextDecoder::Kind::Legacy);
    const LineText text = LineText::FromText(decoder->Decode(bytes, true));
    return lab::ReadFitText(text, sep);
}

} // namespace

int RunFit(const QStringList& args) {
    try {
        const std::variant<FitArgs, int> parsed = ParseArgs(args);
        if (const int* status = std::get_if<int>(&parsed))
            return *status;
        const FitArgs& a = std::get<FitArgs>(parsed);
        const lab::FitData data = ReadFitInput(a.file, DecimalSeparator());
        const lab::FitResult fit = lab::Fit(data, a.options);
        // A header's units where the command line gives none.
        lab::FitUnits units = a.units;
        if (units.x.isEmpty())
            units.x = data.units.value(0);
        if (units.y.isEmpty())
            units.y = data.units.value(1);
        if (a.json)
            return Print(QString::fromUtf8(lab::FitJson(fit, units))) ? kDone : kOutputFailed;
        QString report = lab::FitReport(fit, units, a.chinese, DecimalSeparator());
        report.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return Print(report) ? kDone : kOutputFailed;
    } catch (const Exception& e) {
        Complain(kPrefix + e.Message());
        return kBadInput;
    } catch (const std::bad_alloc&) {
        Complain(kPrefix + QStringLiteral("内存不足：文件太大\nOut of memory: the file is too large"));
        return kBadInput;
    }
}

} // namespace calc
