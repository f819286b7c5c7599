// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProgramFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString& ProgramOverride() {
    static QString dir;
    return dir;
}
QString& ConfigOverride() {
    static QString dir;
    return dir;
}

QString WithSeparator(QString dir) {
    dir = QDir::toNativeSeparators(dir);
    if (!dir.endsWith(QDir::separator()))
        dir += QDir::separator();
    return dir;
}
} // namespace

QString ProgramDir() {
    return WithSeparator(ProgramOverride().isEmpty() ? QCoreApplication::applicationDirPath()
                                                     : ProgramOverride());
}

QString ProgramFile(const QString& name) {
    return ProgramDir() + name;
}

QString InstalledDataDir() {
    return WithSeparator(QDir::cleanPath(ProgramDir() + QStringLiteral(QUIRZA_DATA_DIR_FROM_BIN)));
}

QString UserConfigDir() {
    if (!ConfigOverride().isEmpty())
        return WithSeparator(ConfigOverride());
    // ~/.config/Quirza (on Windows %LOCALAPPDATA%\Quirza) whichever of the programs asks:
    // quirza-calc, an application of its own name, reads the templates the window saved there.
    return WithSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                         QStringLiteral("/Quirza"));
}

QString WritableProgramFile(const QString& name) {
    const QString beside = ProgramFile(name);
    const QFileInfo file(beside);
    const bool writable =
        file.exists() ? file.isFile() && file.isWritable() : QFileInfo(ProgramDir()).isWritable();
    return writable ? beside : UserConfigDir() + name;
}

void SetProgramDirForTesting(const QString& dir) {
    ProgramOverride() = dir;
}

void SetUserConfigDirForTesting(const QString& dir) {
    ConfigOverride() = dir;
}
