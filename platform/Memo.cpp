// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Memo.h"

#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/LargeTextView.h"
#include "platform/LineText.h"
#include "platform/MemoText.h"
#include "platform/TextFile.h"
#include "platform/WorkProgress.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextDocumentLayout>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QString kBarText = QStringLiteral("大文件只读显示Large file, read-only");
const QString kEditText = QStringLiteral("转为可编辑Editable");
const QString kLoadingText = QStringLiteral("正在装入文件Loading the file...");
const QString kMakingEditableText = QStringLiteral("正在转为可编辑Making it editable...");
const QString kUndoLostText =
    QStringLiteral("被替换的文本太大，未能保留，撤销无法恢复它。\r\n"
                   "The text that was replaced was too large to keep: Undo cannot bring it back.");
// Reading takes this share of a load's progress, filling the editor the rest.
constexpr double kReadShare = 0.7;
// What the undo stack may hold of replaced documents: the newest always, older ones while they
// stay within these bounds.
// A document larger than this (one made editable from the view) is not kept, as the view's text
// is not.
constexpr std::size_t kMaxKeptSteps = 32;
constexpr int kMaxKeptLines = 100000;
constexpr qsizetype kMaxKeptCharacters = qsizetype(8) * 1024 * 1024;
} // namespace

Memo::Memo(const QString& name, QWidget* parent) : QPlainTextEdit(parent) {
    setObjectName(name);
    setAccessibleName(name);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Opaque scroll bars repaint alone when the text changes their range, not the window and the
    // group under them as well; they fill their whole area anyway.
    verticalScrollBar()->setAutoFillBackground(true);
    horizontalScrollBar()->setAutoFillBackground(true);
    WatchDocument();
}

Memo::~Memo() = default;

void Memo::WatchDocument() {
    raw_.valid = false;
    connect(document(), &QTextDocument::contentsChange, this, [this] {
        raw_.valid = false;
        Touch();
        // Text put into the editor from outside (setPlainText) replaces the view's.
        if (large_ && !filling_ && !document()->isEmpty())
            LeaveView();
    });
}

int Memo::LineCount() const {
    if (large_)
        return int(large_->LineCount());
    const QTextDocument* doc = document();
    int count = doc->blockCount();
    // The empty paragraph after a final line break is no line of its own.
    if (doc->lastBlock().length() <= 1)
        --count;
    return count;
}

QString Memo::Line(int index) const {
    if (large_)
        return large_->Line(index).toString();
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
    if (large_) {
        int visited = 0;
        for (int i = first; i < last; ++i) {
            ++visited;
            if (!visit(large_->Line(i)))
                break;
        }
        return visited;
    }
    const QTextDocument* doc = document();
    const QStringView text(Raw());
    qsizetype pos =
        raw_.nextLine == first ? raw_.nextPos : doc->findBlockByNumber(first).position();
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

// One copy of the text serves every call until the document changes (a run reads a range between
// two pumps, then the next one); block positions are offsets into it, each block followed by one
// separator.
const QString& Memo::Raw() const {
    const QTextDocument* doc = document();
    if (!raw_.valid || raw_.document != doc) {
        raw_.text = doc->toRawText();
        raw_.document = doc;
        raw_.valid = true;
        raw_.nextLine = -1;
    }
    return raw_.text;
}

QStringView Memo::AllLines(QChar* lineEnd) const {
    if (large_) {
        *lineEnd = QLatin1Char('\n');
        return large_->Text();
    }
    *lineEnd = QChar::ParagraphSeparator;
    return Raw();
}

void Memo::SetLines(const QStringList& lines) {
    const QString text = MemoTextFromLines(lines);
    LineText large = LineText::FromText(text);
    if (NeedsView(large))
        Show(std::move(large), nullptr, 0);
    else if (FillEditor(text, nullptr, 0))
        KeepView();
}

void Memo::Clear() {
    if (large_) {
        // The editor under the view is empty already.
        KeepView();
        return;
    }
    KeepReplaced(SwapDocument(NewDocument()));
}

QTextDocument* Memo::NewDocument() {
    const QTextDocument* now = document();
    auto* doc = new QTextDocument(this);
    doc->setDocumentLayout(new QPlainTextDocumentLayout(doc));
    doc->setDefaultFont(now->defaultFont());
    doc->setDocumentMargin(now->documentMargin());
    doc->setDefaultTextOption(now->defaultTextOption());
    return doc;
}

Memo::Kept Memo::SwapDocument(QTextDocument* doc) {
    Kept old;
    old.doc = document();
    const QTextCursor cursor = textCursor();
    old.anchor = cursor.anchor();
    old.position = cursor.position();
    disconnect(old.doc, nullptr, this, nullptr);
    old.doc->setParent(this); // the control deletes a document it owns when it lets go of it
    // A font chosen while the document was kept.
    doc->setDefaultFont(old.doc->defaultFont());
    setDocument(doc);
    WatchDocument();
    Touch();
    return old;
}

qsizetype Memo::KeptCharacters(const Kept& kept) {
    return kept.doc ? kept.doc->characterCount() : kept.large->Text().size();
}

qsizetype Memo::KeptLines(const Kept& kept) {
    return kept.doc ? kept.doc->blockCount() : kept.large->LineCount();
}

void Memo::KeepReplaced(Kept&& old) {
    DropKept(redo_, 0);
    if (old.doc && old.doc->isEmpty() && !old.doc->isUndoAvailable()) {
        delete old.doc;
        return;
    }
    if (KeptLines(old) > kMaxKeptLines || KeptCharacters(old) > kMaxKeptCharacters) {
        // Older steps would take the user past this one to a content they did not replace.
        delete old.doc;
        DropKept(undo_, 0);
        undoLost_ = true;
        return;
    }
    undo_.push_back(std::move(old));
    qsizetype characters = 0;
    qsizetype lines = 0;
    std::size_t keep = 0;
    for (auto it = undo_.rbegin(); it != undo_.rend() && keep < kMaxKeptSteps; ++it, ++keep) {
        characters += KeptCharacters(*it);
        lines += KeptLines(*it);
        if (characters > kMaxKeptCharacters || lines > kMaxKeptLines)
            break;
    }
    DropKept(undo_, keep);
}

void Memo::KeepView() {
    if (!large_)
        return;
    HideView();
    Kept kept;
    kept.large = std::move(large_);
    KeepReplaced(std::move(kept));
}

// Drops the oldest entries beyond the newest 'keep'.
void Memo::DropKept(std::vector<Kept>& stack, std::size_t keep) {
    if (stack.size() <= keep)
        return;
    const auto end = stack.end() - std::ptrdiff_t(keep);
    for (auto it = stack.begin(); it != end; ++it)
        delete it->doc;
    stack.erase(stack.begin(), end);
}

Memo::Kept Memo::TakeContent() {
    if (large_) {
        HideView();
        Kept kept;
        kept.large = std::move(large_);
        return kept;
    }
    return SwapDocument(NewDocument());
}

void Memo::PutContent(Kept&& kept) {
    if (kept.large) {
        EnterView(std::move(kept.large));
        return;
    }
    delete SwapDocument(kept.doc).doc;
    QTextCursor cursor(kept.doc);
    cursor.setPosition(std::clamp(kept.anchor, 0, kept.doc->characterCount() - 1));
    cursor.setPosition(std::clamp(kept.position, 0, kept.doc->characterCount() - 1),
                       QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool Memo::CanUndo() const {
    // A step that could not be kept is still offered, to say so.
    return (!large_ && document()->isUndoAvailable()) || !undo_.empty() || undoLost_;
}

bool Memo::CanRedo() const {
    return (!large_ && document()->isRedoAvailable()) || !redo_.empty();
}

void Memo::Undo() {
    if (!large_ && document()->isUndoAvailable()) {
        undo();
        return;
    }
    if (undo_.empty()) {
        if (std::exchange(undoLost_, false))
            ShowMessageBox(
                {QStringLiteral("系统提示System Hint"), kUndoLostText, MsgIcon::Information});
        return;
    }
    Kept back = std::move(undo_.back());
    undo_.pop_back();
    redo_.push_back(TakeContent());
    PutContent(std::move(back));
}

void Memo::Redo() {
    if (!large_ && document()->isRedoAvailable()) {
        redo();
        return;
    }
    if (redo_.empty())
        return;
    Kept next = std::move(redo_.back());
    redo_.pop_back();
    undo_.push_back(TakeContent());
    PutContent(std::move(next));
}

void Memo::Add(const QString& text) {
    if (large_) {
        large_->Append(text);
        view_->TextChanged();
        Touch();
        return;
    }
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
    // Past the editor's own history, the keys take back a replacement; in the view too.
    const bool undo = event->matches(QKeySequence::Undo);
    if ((undo || event->matches(QKeySequence::Redo)) && !isReadOnly()) {
        undo ? Undo() : Redo();
        event->accept();
        return;
    }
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

void Memo::contextMenuEvent(QContextMenuEvent* event) {
    const std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    for (QAction* action : menu->actions()) {
        const bool undo = action->objectName() == QLatin1String("edit-undo");
        if (!undo && action->objectName() != QLatin1String("edit-redo"))
            continue;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        action->setEnabled(undo ? CanUndo() : CanRedo());
        ConnectGuarded(action, &QAction::triggered, this, [this, undo] { undo ? Undo() : Redo(); });
    }
    menu->exec(event->globalPos());
}

void Memo::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    if (panel_)
        panel_->setGeometry(rect());
}

bool Memo::NeedsView(const LineText& text) {
    return text.LineCount() > kViewLines || text.LongestLine() > kViewLineLength ||
           text.Text().size() > kViewTextLength;
}

bool Memo::LoadFromFile(const QString& path) {
    TextFileReader reader(path);
    WorkProgress progress(this, kLoadingText);
    while (!reader.AtEnd()) {
        reader.ReadNext();
        const double read =
            reader.Size() > 0 ? std::min(1.0, double(reader.Done()) / double(reader.Size())) : 0;
        if (!progress.Advance(read * kReadShare))
            return false;
    }
    return Show(reader.Take(), &progress, kReadShare);
}

bool Memo::Show(LineText&& text, WorkProgress* progress, double from) {
    if (NeedsView(text)) {
        Kept old;
        if (large_)
            old.large = std::move(large_);
        else
            old = SwapDocument(NewDocument());
        // The view is shown before the old text goes on the undo stack: the old text of a view
        // stays the only copy, and the editor's scroll bars are the ones kept aside.
        EnterView(std::make_unique<LineText>(std::move(text)), old.large != nullptr);
        KeepReplaced(std::move(old));
        return true;
    }
    if (!FillEditor(text.Text(), progress, from))
        return false;
    KeepView();
    return true;
}

// The text goes into a fresh document that is the control's own from the start: one handed to the
// control when full would get a layout object for each of its lines at once. The old document is
// kept aside until the end, so a cancel puts it back as it was, and then goes on the undo stack.
bool Memo::FillEditor(QStringView text, WorkProgress* progress, double from) {
    // The editor's scroll bars are back before the fill: a change of width afterwards would lay
    // out every line again, with a layout object each.
    const bool viewed = large_ != nullptr;
    if (viewed) {
        setHorizontalScrollBarPolicy(editorBars_.first);
        setVerticalScrollBarPolicy(editorBars_.second);
        panel_->raise();
    }
    QTextDocument* doc = NewDocument();
    doc->setUndoRedoEnabled(false);
    filling_ = true;
    constexpr qsizetype kPiece = qsizetype(256) * 1024;
    // The events handled between pieces repaint nothing of the list until the text is all there.
    // A text of one piece handles none before it is there, and turning updates back on would
    // repaint the whole list and what lies under its frame, not only what the text changed.
    const bool pieces = text.size() > kPiece;
    if (pieces)
        setUpdatesEnabled(false);
    const auto filled = qScopeGuard([this, pieces] {
        filling_ = false;
        if (pieces)
            setUpdatesEnabled(true);
    });
    Kept old = SwapDocument(doc);
    QTextCursor cursor(doc);
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = std::min(pos + kPiece, n);
        if (end < n) {
            // Whole lines at a time.
            const qsizetype brk = text.lastIndexOf(QLatin1Char('\n'), end - 1);
            end = brk >= pos ? brk + 1 : end;
        }
        cursor.insertText(text.sliced(pos, end - pos).toString());
        pos = end;
        if (progress && !progress->Advance(from + (1 - from) * double(pos) / double(n))) {
            delete SwapDocument(old.doc).doc;
            if (viewed) {
                setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
                setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            }
            return false;
        }
    }
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
    setTextCursor(QTextCursor(doc));
    KeepReplaced(std::move(old));
    return true;
}

void Memo::EnterView(std::unique_ptr<LineText> text, bool viewShown) {
    if (!panel_) {
        panel_ = new QWidget(this);
        panel_->setObjectName(objectName() + QStringLiteral("Large"));
        auto* column = new QVBoxLayout(panel_);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* bar = new QFrame(panel_);
        bar->setObjectName(QStringLiteral("LargeFileBar"));
        bar->setFrameShape(QFrame::StyledPanel);
        bar->setAutoFillBackground(true);
        bar->setBackgroundRole(QPalette::ToolTipBase);
        // The bar keeps the window's font when Setup Font changes the text's.
        if (parentWidget())
            bar->setFont(parentWidget()->font());
        auto* row = new QHBoxLayout(bar);
        row->setContentsMargins(4, 2, 2, 2);
        auto* barLabel = new QLabel(kBarText, bar);
        barLabel->setObjectName(QStringLiteral("LargeFileLabel"));
        barLabel->setForegroundRole(QPalette::ToolTipText);
        // The button always shows whole; a narrow memo cuts the notice instead.
        barLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        barLabel->setToolTip(kBarText);
        editButton_ = new QPushButton(kEditText, bar);
        editButton_->setObjectName(QStringLiteral("BtnMakeEditable"));
        row->addWidget(barLabel, 1);
        row->addWidget(editButton_);
        view_ = new LargeTextView(panel_);
        view_->setObjectName(QStringLiteral("LargeFileView"));
        view_->setAccessibleName(objectName());
        column->addWidget(bar);
        column->addWidget(view_, 1);
        ConnectGuarded(editButton_, &QPushButton::clicked, this, [this] { MakeEditable(); });
        // Made after the window's other controls, they would come last in its tab order.
        QWidget::setTabOrder(this, editButton_);
        QWidget::setTabOrder(editButton_, view_);
    }
    const bool focused = hasFocus();
    const bool largeBefore = viewShown || large_ != nullptr;
    large_ = std::move(text);
    view_->SetText(large_.get());
    Touch();
    // The editor underneath holds nothing meanwhile (the caller took its document). Its own
    // scroll bars would stay above the panel.
    if (!largeBefore) {
        editorBars_ = {horizontalScrollBarPolicy(), verticalScrollBarPolicy()};
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    panel_->setGeometry(rect());
    panel_->show();
    panel_->raise();
    setFocusProxy(view_);
    if (focused)
        view_->setFocus();
}

void Memo::LeaveView() {
    if (!large_)
        return;
    HideView();
    large_.reset();
}

void Memo::HideView() {
    const bool focused = view_->hasFocus();
    setFocusProxy(nullptr);
    panel_->hide();
    setHorizontalScrollBarPolicy(editorBars_.first);
    setVerticalScrollBarPolicy(editorBars_.second);
    view_->SetText(nullptr);
    Touch();
    if (focused)
        setFocus();
}

bool Memo::MakeEditable() {
    if (!large_)
        return true;
    if (large_->Text().size() > std::min(kEditorCapacity, MemoCapacity()))
        throw Exception(QStringLiteral("Text exceeds memo capacity"));
    WorkProgress progress(this, kMakingEditableText);
    if (!FillEditor(large_->Text(), &progress, 0))
        return false;
    LeaveView();
    return true;
}

void Memo::SaveToFile(const QString& path) const {
    if (large_) {
        SaveMemoTextToFile(path, large_->Text());
        return;
    }
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    SaveMemoTextToFile(path, text);
}
