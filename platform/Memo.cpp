#include "platform/Memo.h"

#include "platform/MemoText.h"
#include "platform/TextFile.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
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

// From the paragraphs themselves: toPlainText() would turn no-break spaces into spaces.
QStringList Memo::Lines() const {
    QStringList lines;
    const int count = LineCount();
    lines.reserve(count);
    QTextBlock block = document()->firstBlock();
    for (int i = 0; i < count; ++i, block = block.next())
        lines.append(block.text());
    return lines;
}

void Memo::SetLines(const QStringList& lines) {
    setPlainText(MemoTextFromLines(lines));
}

void Memo::Clear() {
    clear();
}

void Memo::Add(const QString& text) {
    // Only whether the text is empty or ends with a break matters to the rule, and only the new
    // part is inserted, so the existing text keeps its layout and undo history.
    const QTextDocument* doc = document();
    const bool openLine = !doc->isEmpty() && doc->lastBlock().length() > 1;
    const QString piece = MemoAppend(openLine ? QStringLiteral("x") : QString(), text);
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(openLine ? piece.mid(1) : piece);
}

void Memo::keyPressEvent(QKeyEvent* event) {
    // Shift+Enter would insert a line separator inside the paragraph: a break on screen that is
    // no line of the memo. Every typed break starts a line.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ShiftModifier) && !isReadOnly()) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                        event->text(), event->isAutoRepeat(), ushort(event->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void Memo::LoadFromFile(const QString& path) {
    const QString text = LoadMemoTextFromFile(path);
    // Straight into the document: the widget's own setPlainText adds a pass over the whole text
    // that resets a character format the memos never change. The rest of what it does follows.
    document()->setPlainText(text);
    setTextCursor(QTextCursor(document()));
    document()->setModified(false);
}

void Memo::SaveToFile(const QString& path) const {
    SaveLinesToFile(path, Lines());
}
