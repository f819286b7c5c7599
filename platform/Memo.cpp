#include "platform/Memo.h"

#include "platform/MemoText.h"
#include "platform/TextFile.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVarLengthArray>

// The document's own fragment list: the public per-block text() searches the document's trees for
// every line, which makes reading a long list line by line many times slower than converting it.
#include <QtGui/private/qtextdocument_p.h>

#include <algorithm>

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
    lines.reserve(LineCount());
    ForEachLine(0, LineCount(), [&lines](QStringView line) {
        lines.append(line.toString());
        return true;
    });
    return lines;
}

int Memo::ForEachLine(int first, int count, const std::function<bool(QStringView)>& visit) const {
    const int last = std::min(first + count, LineCount());
    if (first < 0 || first >= last)
        return 0;
    const QTextDocument* doc = document();
    const QTextDocumentPrivate* d = QTextDocumentPrivate::get(doc);
    const QString buffer = d->buffer(); // shared with the document, released on return
    const QChar* text = buffer.constData();

    // A block's text is the length() - 1 characters from its position; its separator follows.
    QTextBlock block = doc->findBlockByNumber(first);
    auto fragment = d->find(block.position());
    int offset = block.position() - fragment.position();
    QVarLengthArray<QChar, 256> pieces; // a line that spans fragments is gathered here
    int visited = 0;
    for (int i = first; i < last; ++i, block = block.next()) {
        int need = block.length() - 1;
        QStringView line;
        pieces.clear();
        while (need > 0) {
            const QTextFragmentData* f = fragment.value();
            const int available = int(f->size_array[0]) - offset;
            const int take = std::min(need, available);
            const QChar* chars = text + f->stringPosition + offset;
            if (take == need && pieces.isEmpty()) {
                line = QStringView(chars, take);
            } else {
                pieces.append(chars, take);
                line = QStringView(pieces.constData(), pieces.size());
            }
            need -= take;
            offset += take;
            if (offset == int(f->size_array[0])) {
                ++fragment;
                offset = 0;
            }
        }
        // Step over the block separator.
        if (++offset >= int(fragment.value()->size_array[0])) {
            ++fragment;
            offset = 0;
        }
        ++visited;
        if (!visit(line))
            break;
    }
    return visited;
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
