#include <QTextStream>

#include "lab/calc/Commands.h"

namespace calc {
int RunFit(const QStringList&) {
    QTextStream(stderr) << "quirza-calc: this command is not available in this build\n";
    return 2;
}
}  // namespace calc
