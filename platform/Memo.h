#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

// The memo and list controls: a plain-text edit seen as a list of lines. A line is a paragraph of
// the text, never a piece that word wrap shows on screen.
class Memo : public QPlainTextEdit {
public:
    Memo(const QString& name, QWidget* parent);

    int LineCount() const;
    QString Line(int index) const; // past the end: empty
    QStringList Lines() const;
    void SetLines(const QStringList& lines);
    void Clear();
    void Add(const QString& text); // the log's add rule (MemoText.h)

    // Load replaces the whole content; a failing load leaves the control as it was.
    void LoadFromFile(const QString& path);
    void SaveToFile(const QString& path) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
