// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OpenDocument.h"

#include "app/Forms.h"
#include "app/UMain.h"
#include "lab/Experiment.h"
#include "lab/ExperimentWindow.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/NumText.h"
#include "stats/UFrmDyamTotal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Enough lines to tell a column of numbers from a log, few enough to read at once.
constexpr qint64 kSniffBytes = 4096;

bool ReadsAsNumbers(const QString& path) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(kSniffBytes);
    QList<QByteArray> lines = head.split('\n');
    // The last piece may be a line cut short.
    if (head.size() == kSniffBytes && lines.size() > 1)
        lines.removeLast();
    const char separators[] = {DecimalSeparator().toLatin1(), '.'};
    int numbers = 0;
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        bool read = false;
        for (const char separator : separators) {
            double value = 0;
            try {
                read = separator &&
                       TryParseFloat(line.constBegin(), line.constEnd(), separator, value);
            } catch (const Exception&) {
                read = true; // a number, if one too large for a double
            }
            if (read)
                break;
        }
        if (!read)
            return false;
        ++numbers;
    }
    return numbers > 0;
}

void ShowCannotOpen(const QString& path) {
    const QString shown = QDir::toNativeSeparators(path);
    ShowMessageBox({QStringLiteral("系统提示System Hint"),
                    QStringLiteral("无法打开文件%1\r\nCannot open file %1").arg(shown),
                    MsgIcon::Warning});
}

// False when the user cancelled the load.
bool OpenOne(const QString& path, bool intoStatistics) {
    switch (KindOfDocument(path, intoStatistics)) {
    case DocumentKind::Sheet:
        OpenSheetDocument(path);
        return true;
    case DocumentKind::Numbers:
        if (!FrmDyamTotal || !FrmDyamTotal->LoadInputFile(path))
            return false;
        if (!FrmDyamTotal->isVisible())
            FrmDyamTotal->ShowModal();
        return true;
    case DocumentKind::Log:
        return FrmMain && FrmMain->OpenLogFile(path);
    }
    return false;
}

} // namespace

const QStringList& DocumentSuffixes() {
    static const QStringList suffixes{QStringLiteral("qzlab"), QStringLiteral("csv"),
                                      QStringLiteral("txt")};
    return suffixes;
}

DocumentKind KindOfDocument(const QString& path, bool intoStatistics) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("qzlab"))
        return DocumentKind::Sheet;
    if (suffix == QLatin1String("csv") || intoStatistics || ReadsAsNumbers(path))
        return DocumentKind::Numbers;
    return DocumentKind::Log;
}

void OpenSheetDocument(const QString& path) {
    // Read first: a file that cannot be read is named and no window opens for it (the window
    // itself would open with the sheet it held).
    lab::LoadExperiment(path);
    lab::ShowExperimentWindow(FrmMain, path);
}

void OpenDocuments(const QStringList& paths, bool intoStatistics) {
    for (const QString& given : paths) {
        const QString path = QFileInfo(given).absoluteFilePath();
        if (!QFileInfo(path).isFile()) {
            ShowCannotOpen(path);
            continue;
        }
        // In the list while its window is up (the windows are modal), and out of it again when
        // it did not open. Each file's error is its own: the error box shows it and the next file
        // still opens.
        if (FrmMain)
            FrmMain->AddRecentFile(path);
        bool opened = false;
        const bool ran = RunGuarded([&] {
            try {
                opened = OpenOne(path, intoStatistics);
            } catch (const Exception& e) {
                // Which of the files it was.
                throw Exception(QDir::toNativeSeparators(path) + QStringLiteral("\r\n") +
                                e.Message());
            }
        });
        if (!(ran && opened) && FrmMain)
            FrmMain->RemoveRecentFile(path);
    }
}
