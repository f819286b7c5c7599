#include "platform/ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& Override() {
    static QString dir;
    return dir;
}
} // namespace

QString ProgramDir() {
    QString dir = Override().isEmpty() ? QCoreApplication::applicationDirPath() : Override();
    dir = QDir::toNativeSeparators(dir);
    if (!dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    return dir;
}

QString ProgramFile(const QString& name) {
    return ProgramDir() + name;
}

void SetProgramDirForTesting(const QString& dir) {
    Override() = dir;
}
