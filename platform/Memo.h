#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

// The memo and list controls: a plain-text edit seen as a list of lines. A line is a paragraph of
// the text, never a piece that word wrap shows on screen.
class Memo : public QPlainTextEdit {
public:
    Memo(const QString& name, QWidget* parent);

    int LineCount() const;
    QString Line(int index) const; // past the end: empty
    QStringList Lines() const;
    // Hands lines first .. first + count - 1 to 'visit' in order, stopping early when it returns
    // false; lines past the end are not visited. Returns how many were visited. The views hold
    // only during the call, and the control must not change while it runs.
    int ForEachLine(int first, int count, const std::function<bool(QStringView)>& visit) const;
    void SetLines(const QStringList& lines);
    void Clear();
    void Add(const QString& text); // the log's add rule (MemoText.h)

    // Load replaces the whole content; a failing load leaves the control as it was.
    void LoadFromFile(const QString& path);
    void SaveToFile(const QString& path) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void WatchDocument();

    // The document's text as ForEachLine last took it, and where its last call stopped.
    struct RawText {
        QString text;
        const QTextDocument* document = nullptr;
        bool valid = false;
        int nextLine = -1;
        qsizetype nextPos = 0;
    };
    mutable RawText raw_;
};
