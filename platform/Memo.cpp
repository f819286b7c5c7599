#include "platform/Memo.h"

#include "platform/MemoText.h"
#include "platform/TextFile.h"

#include <QTextBlock>
#include <QTextDocument>

Memo::Memo(const QString& name, QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(name);
    setAccessibleName(name);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

int Memo::LineCount() const {
    const QTextDocument* doc = document();
    int count = doc->blockCount();
    // The empty paragraph after a final line break is no line of its own.
    if (doc->lastBlock().length() <= 1)
        --count;
    return count;
}

QString Memo::Line(int index) const {
    if (index < 0 || index >= LineCount())
        return {};
    return document()->findBlockByNumber(index).text();
}

QStringList Memo::Lines() const { return MemoLines(toPlainText()); }

void Memo::SetLines(const QStringList& lines) { setPlainText(MemoTextFromLines(lines)); }

void Memo::Clear() { clear(); }

void Memo::Add(const QString& text) {
    const QString before = toPlainText();
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // Insert only the new part so the existing text keeps its layout and undo history.
    cursor.insertText(MemoAppend(before, text).mid(before.size()));
}

void Memo::LoadFromFile(const QString& path) { SetLines(LoadLinesFromFile(path)); }

void Memo::SaveToFile(const QString& path) const { SaveLinesToFile(path, Lines()); }
