// quirza-calc: Quirza's lab computations from the command line, for scripts and for checking a
// class's data against the windows.
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <exception>
#include <new>

#include "lab/calc/Commands.h"

namespace {
int Usage(QTextStream& out) {
    out << "Usage: quirza-calc uncertainty SHEET.qzlab [--json]\n"
           "       quirza-calc fit FILE [--model line|origin|exp|power|inverse] [--method lsq|diff]"
           " [--weighted] [--json]\n"
           "       [--x-unit UNIT] [--y-unit UNIT] [--lang zh|en]\n";
    return 2;
}

int Dispatch(QStringList args) {
    QTextStream err(stderr);
    if (args.isEmpty())
        return Usage(err);
    const QString command = args.takeFirst();
    if (command == QLatin1String("uncertainty"))
        return calc::RunUncertainty(args);
    if (command == QLatin1String("fit"))
        return calc::RunFit(args);
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        QTextStream out(stdout);
        Usage(out);
        return 0;
    }
    err << "quirza-calc: unknown command " << command << "\n";
    return Usage(err);
}
} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    // The commands catch the program's own errors; whatever else escapes (memory running out
    // among them) ends here with a message instead of an abort.
    try {
        return Dispatch(std::move(args));
    } catch (const std::bad_alloc&) {
        std::fputs("quirza-calc: 内存不足：输入太大\nOut of memory: the input is too large\n",
                   stderr);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quirza-calc: 内部错误 internal error: %s\n", e.what());
        return 3;
    } catch (...) {
        std::fputs("quirza-calc: 内部错误 internal error\n", stderr);
        return 3;
    }
}
