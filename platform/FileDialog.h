// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QFileDialog;
class QWidget;

// The common open and save dialogs. Each remembers the file name and filter entry last confirmed
// in it and offers them at its next use. The filter is given in the form "Name|*.ext|Name|*.*".
// A dialog starts in the folder of its file, else in the folder last used in any dialog of the
// program, else in the user's Documents folder; never in the program's own folder. Its window is
// made at the first use and kept: making and closing one costs more than the load it opens.
class FileDialog {
public:
    enum class Kind { Open, Save };
    FileDialog(Kind kind, QString filter, QString defaultExt);
    ~FileDialog();
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    // Runs the dialog; true when the user confirmed a name.
    bool Execute(QWidget* parent);
    QString FileName() const { return fileName_; }
    // The name the next Execute offers.
    void SetFileName(const QString& fileName);
    // A new file: the next Execute offers no name, in the folder of the name it had.
    void ForgetFileName();
    // The folder the next Execute starts in.
    QString StartFolder() const;
    int FilterIndex() const { return filterIndex_; } // 1-based, as the entries are numbered

    // The entries as Qt takes them, "Name (patterns)", and as the user sees them: the names alone,
    // which already show their patterns.
    QStringList QtFilters() const;
    QStringList ShownFilters() const;
    QString DefaultExt() const { return defaultExt_; }
    // The extension a name typed without one gets: that of the filter entry (1-based) when the
    // entry is one "*.ext" pattern, else the default extension; none without a default extension.
    QString ExtForFilter(int index) const;

    // Tests answer dialogs without showing them: the responder returns the chosen path (the
    // default extension is then added as the dialog would) or nullopt for Cancel.
    using Responder = std::function<std::optional<QString>(const FileDialog&)>;
    static void SetResponderForTesting(Responder responder);
    // A test that needs the first use of a program's dialogs.
    static void ForgetLastFolderForTesting();

private:
    // The 1-based entry a filter name from Qt stands for, 0 for none.
    int EntryOf(const QString& filter) const;
    QString WithDefaultExt(const QString& path) const;

    QFileDialog* Window(QWidget* parent);

    Kind kind_;
    QString filter_;
    QString defaultExt_;
    QString fileName_;
    QString folder_; // of the last name, kept when the name is forgotten
    int filterIndex_ = 1;
    QPointer<QFileDialog> window_;
    bool windowHasName_ = false;
};
