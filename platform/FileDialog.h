#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The common open and save dialogs. Each remembers the file name and filter entry last confirmed
// in it and offers them at its next use. The filter is given in the form "Name|*.ext|Name|*.*".
class FileDialog {
public:
    enum class Kind { Open, Save };
    FileDialog(Kind kind, QString filter, QString defaultExt);

    // Runs the dialog; true when the user confirmed a name.
    bool Execute(QWidget* parent);
    QString FileName() const { return fileName_; }
    // The name the next Execute offers.
    void SetFileName(const QString& fileName) { fileName_ = fileName; }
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

private:
    // The 1-based entry a filter name from Qt stands for, 0 for none.
    int EntryOf(const QString& filter) const;
    QString WithDefaultExt(const QString& path) const;

    Kind kind_;
    QString filter_;
    QString defaultExt_;
    QString fileName_;
    int filterIndex_ = 1;
};
