#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <memory>
#include <utility>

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

    static constexpr qsizetype kViewLines = 100000;
    static constexpr qsizetype kViewLineLength = 10000;
    static constexpr qsizetype kViewTextLength = qsizetype(8) * 1024 * 1024;

    int LineCount() const;
    QString Line(int index) const; // past the end: empty
    QStringList Lines() const;
    // Hands lines first .. first + count - 1 to 'visit' in order, stopping early when it returns
    // false; lines past the end are not visited. Returns how many were visited. The views hold
    // only during the call, and the control must not change while it runs.
    int ForEachLine(int first, int count, const std::function<bool(QStringView)>& visit) const;
    void SetLines(const QStringList& lines);
    void Clear();
    // The log's add rule (MemoText.h). In the view the lines are added to it: making a large log
    // editable to add a report would keep the user waiting for seconds.
    void Add(const QString& text);

    // Load replaces the whole content, with a progress dialog once it takes long; a failing or
    // cancelled load leaves the control as it was.
    void LoadFromFile(const QString& path);
    void SaveToFile(const QString& path) const;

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

private:
    void WatchDocument();
    static bool NeedsView(const LineText& text);
    // Puts the text in the form it needs; a cancel leaves the control as it was.
    void Show(LineText&& text, WorkProgress* progress, double from);
    void EnterView(std::unique_ptr<LineText> text);
    void LeaveView();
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

    std::unique_ptr<LineText> large_;
    QWidget* panel_ = nullptr;
    QPushButton* editButton_ = nullptr;
    LargeTextView* view_ = nullptr;
    bool filling_ = false; // the editor is being filled under the view
    std::pair<Qt::ScrollBarPolicy, Qt::ScrollBarPolicy> editorBars_; // while the view is shown
};
