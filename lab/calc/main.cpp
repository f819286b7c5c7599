// quirza-calc: Quirza's lab computations from the command line, for scripts and for checking a
// class's data against the windows.
#include <QCoreApplication>
#include <QTextStream>

#include "lab/calc/Commands.h"

namespace {
int Usage(QTextStream& out) {
    out << "Usage: quirza-calc uncertainty SHEET.qzlab [--json]\n"
           "       quirza-calc fit FILE [--model line|origin|exp|power|inverse] [--method lsq|diff]"
           " [--weighted] [--json]\n"
           "       [--x-unit UNIT] [--y-unit UNIT] [--lang zh|en]\n";
    return 2;
}
}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    QTextStream err(stderr);
    if (args.isEmpty()) return Usage(err);
    const QString command = args.takeFirst();
    if (command == QLatin1String("uncertainty")) return calc::RunUncertainty(args);
    if (command == QLatin1String("fit")) return calc::RunFit(args);
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        QTextStream out(stdout);
        Usage(out);
        return 0;
    }
    err << "quirza-calc: unknown command " << command << "\n";
    return Usage(err);
}
