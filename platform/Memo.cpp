#include "platform/Memo.h"

#include "platform/MemoText.h"
#include "platform/TextFile.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

Memo::Memo(const QString& name, QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(name);
    setAccessibleName(name);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    WatchDocument();
}

void Memo::WatchDocument() {
    raw_.valid = false;
    connect(document(), &QTextDocument::contentsChange, this, [this] { raw_.valid = false; });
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
    // One copy of the text serves every call until the document changes (a run reads a range
    // between two pumps, then the next one); block positions are offsets into it, each block
    // followed by one separator.
    if (!raw_.valid || raw_.document != doc) {
        raw_.text = doc->toRawText();
        raw_.document = doc;
        raw_.valid = true;
        raw_.nextLine = -1;
    }
    qsizetype pos =
        raw_.nextLine == first ? raw_.nextPos : doc->findBlockByNumber(first).position();
    const QStringView text(raw_.text);
    int visited = 0;
    int i = first;
    while (i < last) {
        qsizetype end = text.indexOf(QChar::ParagraphSeparator, pos);
        if (end < 0)
            end = text.size();
        const QStringView line = text.sliced(pos, end - pos);
        pos = end + 1;
        ++i;
        ++visited;
        if (!visit(line))
            break;
    }
    raw_.nextLine = i;
    raw_.nextPos = pos;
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
