// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace {
FileDialog::Responder& TestResponder() {
    static FileDialog::Responder responder;
    return responder;
}

// The folder of the name last confirmed in any of the program's dialogs.
QString& LastFolder() {
    static QString folder;
    return folder;
}

QString FolderOf(const QString& fileName) {
    const QFileInfo info(fileName);
    return info.isAbsolute() ? info.absolutePath() : QString();
}
} // namespace

FileDialog::FileDialog(Kind kind, QString filter, QString defaultExt)
    : kind_(kind), filter_(std::move(filter)), defaultExt_(std::move(defaultExt)) {
    if (defaultExt_.startsWith(QLatin1Char('.')))
        defaultExt_.remove(0, 1);
}

FileDialog::~FileDialog() {
    // A dialog kept past the application (a static one) goes with the process.
    if (window_ && QCoreApplication::instance())
        delete window_.data();
}

void FileDialog::SetFileName(const QString& fileName) {
    fileName_ = fileName;
    if (const QString folder = FolderOf(fileName); !folder.isEmpty())
        folder_ = folder;
}

void FileDialog::ForgetFileName() {
    fileName_.clear();
}

QString FileDialog::StartFolder() const {
    if (const QString own = FolderOf(fileName_); !own.isEmpty())
        return own;
    if (!folder_.isEmpty())
        return folder_;
    if (!LastFolder().isEmpty())
        return LastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void FileDialog::ForgetLastFolderForTesting() {
    LastFolder().clear();
}

void FileDialog::SetResponderForTesting(Responder responder) {
    TestResponder() = std::move(responder);
}

QStringList FileDialog::QtFilters() const {
    // "Name|pattern|Name|pattern" -> "Name (pattern)"; "*.*" means every file, as on Windows.
    const QStringList parts = filter_.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        filters << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')');
    }
    return filters;
}

QStringList FileDialog::ShownFilters() const {
    const QStringList parts = filter_.split(QLatin1Char('|'));
    QStringList names;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        names << parts[i];
    return names;
}

int FileDialog::EntryOf(const QString& filter) const {
    // Qt names the entry as it shows it: with its patterns, or (details hidden) the name alone.
    const qsizetype full = QtFilters().indexOf(filter);
    if (full >= 0)
        return int(full) + 1;
    const QStringList names = ShownFilters();
    for (qsizetype i = 0; i < names.size(); ++i)
        if (names[i].simplified() == filter.simplified())
            return int(i) + 1;
    return 0;
}

QString FileDialog::WithDefaultExt(const QString& path) const {
    // The rule of the real dialog: only a file name without any dot gets the extension.
    const QString ext = ExtForFilter(filterIndex_);
    if (ext.isEmpty() || QFileInfo(path).fileName().contains(QLatin1Char('.')))
        return path;
    return path + QLatin1Char('.') + ext;
}

QFileDialog* FileDialog::Window(QWidget* parent) {
    // Qt's own dialog cannot be told to offer no name once it has offered one: a new one is made.
    if (window_ && fileName_.isEmpty() && windowHasName_)
        delete window_.data();
    if (window_) {
        if (window_->parentWidget() != parent)
            window_->setParent(parent, window_->windowFlags());
        return window_;
    }
    window_ = new QFileDialog(parent);
    QFileDialog* dialog = window_;
    dialog->setAcceptMode(kind_ == Kind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // The open dialog takes a name that does not exist; loading then reports it.
    dialog->setFileMode(QFileDialog::AnyFile);
    // The names carry their patterns already ("所有文件(*.*)"), and Qt's own part holds what
    // really matches ("*": files without extension too), so only the names are shown.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilters(QtFilters());
    // Choosing "SVG (*.svg)" makes a typed name a .svg file, not one of the default extension.
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog,
                     [this, dialog](const QString& filter) {
                         dialog->setDefaultSuffix(ExtForFilter(EntryOf(filter)));
                     });
    windowHasName_ = false;
    return dialog;
}

bool FileDialog::Execute(QWidget* parent) {
    if (TestResponder()) {
        const std::optional<QString> chosen = TestResponder()(*this);
        if (!chosen)
            return false;
        SetFileName(WithDefaultExt(*chosen));
        LastFolder() = FolderOf(fileName_);
        return true;
    }
    QFileDialog* dialog = Window(parent);
    const QStringList filters = QtFilters();
    if (filterIndex_ >= 1 && filterIndex_ <= filters.size())
        dialog->selectNameFilter(filters[filterIndex_ - 1]);
    dialog->setDefaultSuffix(ExtForFilter(filterIndex_));
    dialog->setDirectory(StartFolder());
    if (!fileName_.isEmpty()) {
        dialog->selectFile(fileName_);
        windowHasName_ = true;
    }
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return false;
    SetFileName(dialog->selectedFiles().constFirst());
    LastFolder() = FolderOf(fileName_);
    filterIndex_ = std::max(EntryOf(dialog->selectedNameFilter()), 1);
    windowHasName_ = true;
    return true;
}

QString FileDialog::ExtForFilter(int index) const {
    if (defaultExt_.isEmpty())
        return {};
    const QStringList parts = filter_.split(QLatin1Char('|'));
    const qsizetype at = 2 * qsizetype(index - 1) + 1;
    if (index >= 1 && at < parts.size()) {
        const QString pattern = parts[at].trimmed();
        if (pattern.startsWith(QLatin1String("*.")) && pattern.size() > 2 &&
            !pattern.contains(QLatin1Char(';')) && !pattern.mid(2).contains(QLatin1Char('*')))
            return pattern.mid(2);
    }
    return defaultExt_;
}
