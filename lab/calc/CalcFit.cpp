// quirza-calc fit FILE: the line fit window's computation over a file of pairs.
#include "lab/FitInput.h"
#include "lab/LineFit.h"
#include "lab/LineFitReport.h"
#include "lab/calc/Commands.h"
#include "platform/Exception.h"
#include "platform/NumText.h"

#include <QFile>
#include <QLocale>
#include <QTextStream>

#include <cstdio>
#include <optional>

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

// Throws Exception with the complaint about the arguments.
FitArgs ParseArgs(QStringList args) {
    FitArgs out;
    out.chinese = QLocale::system().language() == QLocale::Chinese;
    auto value = [&](const QString& option) {
        if (args.isEmpty())
            throw Exception(QStringLiteral("%1 needs a value").arg(option));
        return args.takeFirst();
    };
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        if (arg == QLatin1String("--model")) {
            const QString name = value(arg);
            const auto model = ModelNamed(name);
            if (!model)
                throw Exception(QStringLiteral("unknown model %1 (line, origin, exp, power or "
                                               "inverse)")
                                    .arg(name));
            out.options.model = *model;
        } else if (arg == QLatin1String("--method")) {
            const QString name = value(arg);
            if (name == QLatin1String("lsq"))
                out.options.method = lab::FitMethod::LeastSquares;
            else if (name == QLatin1String("diff"))
                out.options.method = lab::FitMethod::Differences;
            else
                throw Exception(QStringLiteral("unknown method %1 (lsq or diff)").arg(name));
        } else if (arg == QLatin1String("--weighted")) {
            out.options.weighted = true;
        } else if (arg == QLatin1String("--json")) {
            out.json = true;
        } else if (arg == QLatin1String("--x-unit")) {
            out.units.x = value(arg);
        } else if (arg == QLatin1String("--y-unit")) {
            out.units.y = value(arg);
        } else if (arg == QLatin1String("--lang")) {
            const QString lang = value(arg);
            if (lang != QLatin1String("zh") && lang != QLatin1String("en"))
                throw Exception(QStringLiteral("unknown language %1 (zh or en)").arg(lang));
            out.chinese = lang == QLatin1String("zh");
        } else if (arg.startsWith(QLatin1String("--")) || !out.file.isEmpty()) {
            throw Exception(QStringLiteral("unexpected argument %1").arg(arg));
        } else {
            out.file = arg;
        }
    }
    if (out.file.isEmpty())
        throw Exception(QStringLiteral("no file given"));
    return out;
}

} // namespace

int RunFit(const QStringList& args) {
    QTextStream err(stderr);
    try {
        const FitArgs a = ParseArgs(args);
        const lab::FitData data = lab::ReadFitFile(a.file, DecimalSeparator());
        const lab::FitResult fit = lab::Fit(data, a.options);
        QFile out;
        if (!out.open(stdout, QIODevice::WriteOnly))
            return 2;
        if (a.json) {
            out.write(lab::FitJson(fit, a.units));
        } else {
            QString report = lab::FitReport(fit, a.units, a.chinese, DecimalSeparator());
            report.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            out.write(report.toUtf8());
        }
        return 0;
    } catch (const Exception& e) {
        err << "quirza-calc fit: " << e.Message() << "\n";
        return 2;
    } catch (const std::bad_alloc&) {
        err << "quirza-calc fit: out of memory\n";
        return 2;
    }
}

} // namespace calc
