#include <QLocale>
#include <QTextStream>

#include "lab/UncertaintyReport.h"
#include "lab/calc/Commands.h"
#include "platform/Exception.h"
#include "platform/NumText.h"

namespace calc {

// quirza-calc uncertainty SHEET.qzlab [--json] [--lang zh|en]: the report of the window, or its
// figures as JSON. The report's language follows the system's unless --lang names one.
int RunUncertainty(const QStringList& args) {
    QTextStream err(stderr);
    QString path;
    bool json = false;
    bool chinese = QLocale::system().language() == QLocale::Chinese;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--json")) {
            json = true;
        } else if (a == QLatin1String("--lang") && i + 1 < args.size()) {
            const QString lang = args.at(++i);
            if (lang != QLatin1String("zh") && lang != QLatin1String("en")) {
                err << "quirza-calc: --lang takes zh or en\n";
                return 2;
            }
            chinese = lang == QLatin1String("zh");
        } else if (a.startsWith(QLatin1String("--")) || !path.isEmpty()) {
            err << "quirza-calc: unexpected argument " << a << "\n"
                << "Usage: quirza-calc uncertainty SHEET.qzlab [--json] [--lang zh|en]\n";
            return 2;
        } else {
            path = a;
        }
    }
    if (path.isEmpty()) {
        err << "Usage: quirza-calc uncertainty SHEET.qzlab [--json] [--lang zh|en]\n";
        return 2;
    }
    try {
        const std::optional<lab::Evaluation> e = lab::Evaluate(lab::LoadSheet(path));
        QTextStream out(stdout);
        if (json)
            out << lab::EvaluationToJson(*e);
        else
            out << lab::FormatReport(*e, chinese, DecimalSeparator())
                       .replace(QLatin1String("\r\n"), QLatin1String("\n"));
        return 0;
    } catch (const Exception& e) {
        err << "quirza-calc: " << e.Message() << "\n";
        return 2;
    }
}

} // namespace calc
