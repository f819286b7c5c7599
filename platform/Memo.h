// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class LargeTextView;
class LineText;
class QPushButton;
class WorkProgress;

// The memo and list controls: a plain-text edit seen as a list of lines. A line is a paragraph of
// the text, never a piece that word wrap shows on screen.
//
// A large text (more than kViewLines lines, a line longer than kViewLineLength, or more than
// kViewTextLength characters) is shown instead in a read-only view that lays out only the lines on
// screen, under a bar with a button that makes it editable. Everything below reads and writes
// both forms alike.
class Memo : public QPlainTextEdit {
public:
    Memo(const QString& name, QWidget* parent);
    ~Memo() override;

    // Measured: from about this many lines on, filling the editor and painting it costs more than
    // the view does (the editor takes some 1.8 µs a line, the view a fixed 2–3 ms).
    static constexpr qsizetype kViewLines = 2000;
    static constexpr qsizetype kViewLineLength = 10000;
    static constexpr qsizetype kViewTextLength = qsizetype(8) * 1024 * 1024;

    int LineCount() const;
    QString Line(int index) const; // past the end: empty
    QStringList Lines() const;
    // Hands lines first .. first + count - 1 to 'visit' in order, stopping early when it returns
    // false; lines past the end are not visited. Returns how many were visited. The views hold
    // only during the call, and the control must not change while it runs.
    int ForEachLine(int first, int count, const std::function<bool(QStringView)>& visit) const;
    // All lines as one text, each followed by *lineEnd but the last perhaps not: for readers that
    // take the lines in pieces of their own. Valid until the control changes.
    QStringView AllLines(QChar* lineEnd) const;
    // SetLines, Clear and LoadFromFile replace the content as one step that Undo() takes back
    // (Ctrl+Z): the replaced document or view text is kept whole, the document with its own undo
    // history. A content beyond the kept bounds (lines, characters) is not kept, so that a second
    // copy of a file of millions of lines never stays in memory; the steps before it are dropped
    // then, and the next Undo says it cannot bring it back. An empty editor without history is not
    // kept.
    void SetLines(const QStringList& lines);
    void Clear();
    // The log's add rule (MemoText.h). In the view the lines are added to it: making a large log
    // editable to add a report would keep the user waiting for seconds.
    void Add(const QString& text);

    // Load replaces the whole content, with a progress dialog once it takes long; a failing or
    // cancelled load leaves the control as it was. False when cancelled.
    bool LoadFromFile(const QString& path);
    void SaveToFile(const QString& path) const;

    // The editor's undo and redo, then the replacements: what Ctrl+Z, Ctrl+Y and the context
    // menu do.
    void Undo();
    void Redo();
    bool CanUndo() const;
    bool CanRedo() const;

    // Changes whenever the lines may have changed (edits, replacements, additions): a reader can
    // reuse what it took from the lines while it stays the same.
    quint64 Revision() const { return revision_; }

    bool IsLargeView() const { return large_ != nullptr; }
    LargeTextView* View() const { return view_; }
    QPushButton* MakeEditableButton() const { return editButton_; }
    // The view's text into the editor, with a progress dialog; false when the user cancelled,
    // leaving the view as it was. Throws Exception("Text exceeds memo capacity") for a text
    // beyond what the editor takes.
    bool MakeEditable();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // A content taken out of the control for undo or redo: an editor document (a child of the
    // memo, with its cursor) or the view's text.
    struct Kept {
        QTextDocument* doc = nullptr;
        std::unique_ptr<LineText> large;
        int anchor = 0;
        int position = 0;
    };
    static qsizetype KeptCharacters(const Kept& kept);
    static qsizetype KeptLines(const Kept& kept);

    void WatchDocument();
    QTextDocument* NewDocument();
    // Puts 'doc' into the control; returns the document it held, still the memo's child.
    Kept SwapDocument(QTextDocument* doc);
    // The replaced document goes on the undo stack (or is deleted when there is nothing in it to
    // bring back) and the redo stack is dropped.
    void KeepReplaced(Kept&& old);
    // The view's text, replaced, goes on the undo stack like a document.
    void KeepView();
    Kept TakeContent();
    void PutContent(Kept&& kept);
    void DropKept(std::vector<Kept>& stack, std::size_t keep);
    void Touch() { ++revision_; }
    static bool NeedsView(const LineText& text);
    // Puts the text in the form it needs; a cancel leaves the control as it was.
    bool Show(LineText&& text, WorkProgress* progress, double from);
    // 'viewShown': the view is up, though large_ was taken out to be kept.
    void EnterView(std::unique_ptr<LineText> text, bool viewShown = false);
    void LeaveView();
    void HideView();
    bool FillEditor(QStringView text, WorkProgress* progress, double from);

    // The document's text as ForEachLine last took it, and where its last call stopped.
    struct RawText {
        QString text;
        const QTextDocument* document = nullptr;
        bool valid = false;
        int nextLine = -1;
        qsizetype nextPos = 0;
    };
    mutable RawText raw_;
    const QString& Raw() const;

    std::vector<Kept> undo_;
    std::vector<Kept> redo_;
    bool undoLost_ = false; // a replaced content was beyond the kept bounds
    quint64 revision_ = 0;

    std::unique_ptr<LineText> large_;
    QWidget* panel_ = nullptr;
    QPushButton* editButton_ = nullptr;
    LargeTextView* view_ = nullptr;
    bool filling_ = false; // the editor is being filled under the view
    std::pair<Qt::ScrollBarPolicy, Qt::ScrollBarPolicy> editorBars_; // while the view is shown
};
