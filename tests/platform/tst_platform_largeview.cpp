// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Exception.h"
#include "platform/LargeTextView.h"
#include "platform/LineText.h"
#include "platform/Memo.h"
#include "platform/TextFile.h"
#include "platform/WorkProgress.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UiFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>

namespace {

// The lines of a text split by the simplest reading of the rule, as a second opinion on the view's
// index: CR LF, lone CR and lone LF each end a line.
QStringList SplitLines(QStringView text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            lines << text.sliced(start, i - start).toString();
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        lines << text.sliced(start).toString();
    return lines;
}

// More lines than the editor takes, with the given ones around them.
QByteArray LargeFile(const QByteArray& head, const QByteArray& eol, const QByteArray& tail,
                     int padding = 0) {
    QByteArray bytes = head;
    for (int i = 0; i <= Memo::kViewLines; ++i)
        bytes += QByteArray(padding, ' ') + QByteArray::number(i % 977) + eol;
    return bytes + tail;
}

void ClickCancel(QWidget* modal) {
    auto* dialog = qobject_cast<QProgressDialog*>(modal);
    QVERIFY(dialog);
    auto* cancel = dialog->findChild<QPushButton*>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("取消Cancel"));
    cancel->click();
}

} // namespace

class TestLargeView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void viewAndEditorAgree_data();
    void viewAndEditorAgree();
    void whichFormOpens_data();
    void whichFormOpens();
    void addClearAndSetLines();
    void undoAcrossTheView();
    void undoBringsBackTheViewsText_data();
    void undoBringsBackTheViewsText();
    void undoSaysWhenItCannot();
    void switchToEditable();
    void cancelSwitchKeepsView();
    void switchBeyondEditorCapacity();
    void cancelLoadKeepsContent_data();
    void cancelLoadKeepsContent();
    void longLineIsCutAndScrolled();
    void selectAndCopyLines();
    void pageKeysAndFont();
    void tabLeavesTheViewInOrder();

private:
    UiFixture fixture_;
};

void TestLargeView::initTestCase() {
    UiFixture::StartWatchdog();
}

void TestLargeView::init() {
    fixture_.Reset();
    WorkProgress::SetDelayForTesting(-1);
}

void TestLargeView::cleanup() {
    SetMemoCapacityForTesting(0);
    TextFileReader::SetPieceSizeForTesting(0);
    WorkProgress::SetDelayForTesting(std::numeric_limits<int>::min());
}

// The same file read in the view and, once made editable, in the editor: the same lines by every
// way of reading them, and the same bytes saved.
void TestLargeView::viewAndEditorAgree_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray odd = "\xc2\xa0"
                           "1\xc2\xa0";
    QTest::newRow("LF, blank lines, no-break spaces")
        << LargeFile("\n \n" + odd + "\n", "\n", "\n\nlast");
    QTest::newRow("CR LF, final line without break")
        << LargeFile("\r\n\r\n" + odd + "\r\n", "\r\n", "\t\r\nlast");
    QTest::newRow("lone CR, final break") << LargeFile("\r\r", "\r", odd + "\r");
    QTest::newRow("mixed") << LargeFile("a\r\nb\rc\n", "\n", "\r\n\n\r");
}

void TestLargeView::viewAndEditorAgree() {
    QFETCH(QByteArray, bytes);
    const QString path = fixture_.TempPath("in.txt");
    WriteBytes(path, bytes);
    const QStringList expected = SplitLines(QString::fromUtf8(bytes));
    Memo memo(QStringLiteral("Memo"), nullptr);
    memo.LoadFromFile(path);
    QVERIFY(memo.IsLargeView());

    // By index, by ranges as the statistics run reads them, and as one list.
    auto readAll = [&memo] {
        QStringList byIndex;
        QStringList byRanges;
        for (int i = 0; i < memo.LineCount(); ++i)
            byIndex << memo.Line(i);
        for (int i = 0; i < memo.LineCount() + 100; i += 97)
            memo.ForEachLine(i, 97, [&byRanges](QStringView line) {
                byRanges << line.toString();
                return true;
            });
        return QList<QStringList>{byIndex, byRanges, memo.Lines()};
    };
    QCOMPARE(readAll(), QList<QStringList>(3, expected));
    const QString viewSaved = fixture_.TempPath("view.txt");
    memo.SaveToFile(viewSaved);

    QVERIFY(memo.MakeEditable());
    QVERIFY(!memo.IsLargeView());
    QCOMPARE(readAll(), QList<QStringList>(3, expected));
    const QString editorSaved = fixture_.TempPath("editor.txt");
    memo.SaveToFile(editorSaved);
    QCOMPARE(ReadBytes(viewSaved), ReadBytes(editorSaved));
    QCOMPARE(SplitLines(QString::fromUtf8(ReadBytes(viewSaved))), expected);
}

void TestLargeView::whichFormOpens_data() {
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("others"); // length of the other lines
    QTest::addColumn<bool>("view");
    QTest::newRow("as many lines as the limit stay editable")
        << int(Memo::kViewLines) << 3 << 2 << false;
    QTest::newRow("one line more is viewed") << int(Memo::kViewLines) + 1 << 3 << 2 << true;
    QTest::newRow("a line of 10,000 stays editable")
        << 2 << int(Memo::kViewLineLength) << 2 << false;
    QTest::newRow("a line of 10,001 is viewed") << 2 << int(Memo::kViewLineLength) + 1 << 2 << true;
    QTest::newRow("much text in few lines is viewed") << 1000 << 9000 << 9000 << true;
}

void TestLargeView::whichFormOpens() {
    QFETCH(int, lines);
    QFETCH(int, length);
    QFETCH(int, others);
    QFETCH(bool, view);
    QByteArray bytes;
    for (int i = 0; i < lines; ++i)
        bytes += QByteArray(i == lines / 2 ? length : others, '7') + "\r\n";
    const QString path = fixture_.TempPath("in.txt");
    WriteBytes(path, bytes);
    Memo memo(QStringLiteral("Memo"), nullptr);
    memo.show();
    memo.LoadFromFile(path);
    QCOMPARE(memo.IsLargeView(), view);
    QCOMPARE(memo.View() && memo.View()->isVisible(), view);
    QCOMPARE(memo.LineCount(), lines);
    QCOMPARE(memo.Line(lines / 2).size(), length);
}

void TestLargeView::addClearAndSetLines() {
    Memo memo(QStringLiteral("Memo"), nullptr);
    QStringList many;
    for (int i = 0; i <= Memo::kViewLines; ++i)
        many << QString::number(i);
    memo.SetLines(many);
    QVERIFY(memo.IsLargeView());
    QCOMPARE(memo.LineCount(), many.size());

    // The log's rule, as in the editor: the report starts a line of its own.
    memo.Add(QStringLiteral("report\r\nend"));
    QCOMPARE(memo.LineCount(), many.size() + 2);
    QCOMPARE(memo.Line(int(many.size())), QStringLiteral("report"));
    QCOMPARE(memo.Line(int(many.size()) + 1), QStringLiteral("end"));
    QVERIFY(memo.IsLargeView());

    memo.Clear();
    QVERIFY(!memo.IsLargeView());
    QCOMPARE(memo.LineCount(), 0);
    QCOMPARE(memo.toPlainText(), QString());
    memo.SetLines({"a", "b"});
    QVERIFY(!memo.IsLargeView());
    QCOMPARE(memo.Lines(), (QStringList{"a", "b"}));

    // The editor's own calls replace the view's text too.
    memo.SetLines(many);
    QVERIFY(memo.IsLargeView());
    memo.setPlainText(QStringLiteral("x\ny"));
    QVERIFY(!memo.IsLargeView());
    QCOMPARE(memo.Lines(), (QStringList{"x", "y"}));
}

// The editor's text replaced by a large one comes back with Ctrl+Z, also from the view; a viewed
// text that is replaced is not kept, so Ctrl+Z then goes back to the editor's text before it.
void TestLargeView::undoAcrossTheView() {
    const QString path = fixture_.TempPath("in.txt");
    WriteBytes(path, LargeFile("first\n", "\n", "last\n"));
    Memo memo(QStringLiteral("Memo"), nullptr);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.SetLines({"small", "text"});
    memo.LoadFromFile(path);
    QVERIFY(memo.IsLargeView());
    const int large = memo.LineCount();
    memo.View()->setFocus();
    QTest::keyClick(memo.View(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!memo.IsLargeView());
    QCOMPARE(memo.Lines(), (QStringList{"small", "text"}));
    QTest::keyClick(&memo, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(memo.IsLargeView());
    QCOMPARE(memo.LineCount(), large);
    QCOMPARE(memo.Line(large - 1), QStringLiteral("last"));
}

// Whatever replaces the view's text, Undo brings it back as it was, a line added to it included,
// and only then what the view replaced.
void TestLargeView::undoBringsBackTheViewsText_data() {
    QTest::addColumn<QString>("replace");
    QTest::newRow("cleared (File > New)") << "clear";
    QTest::newRow("a large file loaded") << "load large";
    QTest::newRow("a small file loaded") << "load small";
    QTest::newRow("lines set") << "set";
}

void TestLargeView::undoBringsBackTheViewsText() {
    QFETCH(QString, replace);
    const QString path = fixture_.TempPath("in.txt");
    WriteBytes(path, LargeFile("first\n", "\n", "last\n"));
    const QString other = fixture_.TempPath("other.txt");
    WriteBytes(other, replace == "load large" ? LargeFile("other\n", "\n", "") : "other\n");
    Memo memo(QStringLiteral("Memo"), nullptr);
    memo.SetLines({"small", "text"});
    QVERIFY(memo.LoadFromFile(path));
    memo.Add(QStringLiteral("report"));
    const QStringList viewed = memo.Lines();
    QVERIFY(memo.IsLargeView());
    if (replace == "clear")
        memo.Clear();
    else if (replace == "set")
        memo.SetLines({"set"});
    else
        QVERIFY(memo.LoadFromFile(other));
    QCOMPARE(memo.Line(0), replace == "clear" ? QString() : replace == "set" ? "set" : "other");
    QVERIFY(memo.CanUndo());
    memo.Undo();
    QVERIFY(memo.IsLargeView());
    QCOMPARE(memo.Lines(), viewed);
    QCOMPARE(memo.Line(memo.LineCount() - 1), QStringLiteral("report"));
    memo.Undo();
    QCOMPARE(memo.Lines(), (QStringList{"small", "text"}));
    QVERIFY(!memo.CanUndo());
    QVERIFY(fixture_.Messages().isEmpty());
}

// A text too large to keep is not kept: Undo says so once, and does not skip to what came before
// it, which the user did not replace.
void TestLargeView::undoSaysWhenItCannot() {
    QByteArray huge;
    for (int i = 0; i <= 100'000; ++i)
        huge += QByteArray::number(i) + '\n';
    const QString path = fixture_.TempPath("huge.txt");
    WriteBytes(path, huge);
    Memo memo(QStringLiteral("Memo"), nullptr);
    memo.SetLines({"small", "text"});
    QVERIFY(memo.LoadFromFile(path));
    memo.Clear();
    QVERIFY(memo.CanUndo());
    memo.Undo();
    QCOMPARE(memo.LineCount(), 0);
    QCOMPARE(fixture_.Messages().size(), 1);
    QCOMPARE(fixture_.Messages()[0].caption, QStringLiteral("系统提示System Hint"));
    QCOMPARE(fixture_.LastMessageText(),
             QStringLiteral("被替换的文本太大，未能保留，撤销无法恢复它。\r\n"
                            "The text that was replaced was too large to keep: Undo cannot bring "
                            "it back."));
    QVERIFY(!memo.CanUndo());
    memo.Undo();
    QCOMPARE(fixture_.Messages().size(), 1);
}

void TestLargeView::switchToEditable() {
    const QString path = fixture_.TempPath("in.txt");
    WriteBytes(path, LargeFile("first\r\n", "\r\n", "last\r\n"));
    Memo memo(QStringLiteral("Memo"), nullptr);
    memo.resize(400, 300);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.LoadFromFile(path);
    QPushButton* button = memo.MakeEditableButton();
    QVERIFY(button && button->isVisible());
    // Nothing of the editor shows through: the view's own scroll bar, the whole button.
    QVERIFY(!memo.verticalScrollBar()->isVisible());
    QVERIFY(memo.View()->verticalScrollBar()->isVisible());
    QVERIFY(memo.rect().contains(button->mapTo(&memo, button->rect().bottomRight())));
    QCOMPARE(button->width(), std::max(button->sizeHint().width(), button->minimumWidth()));
    const QLabel* label = memo.findChild<QLabel*>(QStringLiteral("LargeFileLabel"));
    QVERIFY(label && label->isVisible());
    QCOMPARE(label->text(), QStringLiteral("大文件只读显示Large file, read-only"));
    QCOMPARE(button->text(), QStringLiteral("转为可编辑Editable"));
    const QStringList lines = memo.Lines();

    button->click();
    QVERIFY(!memo.IsLargeView());
    QVERIFY(!memo.View()->isVisible());
    QVERIFY(memo.verticalScrollBar()->isVisible());
    QCOMPARE(memo.Lines(), lines);
    QVERIFY(!memo.document()->isUndoAvailable());
    QVERIFY(!memo.document()->isModified());
    // An editor like any other: typing goes to the first line.
    memo.setFocus();
    QTest::keyClicks(&memo, QStringLiteral("0"));
    QCOMPARE(memo.Line(0), QStringLiteral("0first"));
    QCOMPARE(memo.LineCount(), lines.size());
}

void TestLargeView::cancelSwitchKeepsView() {
    const QString path = fixture_.TempPath("in.txt");
    WriteBytes(path, LargeFile("", "\n", "", 3000)); // long enough to fill in many pieces
    Memo memo(QStringLiteral("Memo"), nullptr);
    memo.LoadFromFile(path);
    const QStringList lines = memo.Lines();
    WorkProgress::SetDelayForTesting(0);
    bool done = true;
    QVERIFY(UiFixture::WithModal([&] { done = memo.MakeEditable(); }, ClickCancel));
    QVERIFY(!done);
    QVERIFY(memo.IsLargeView());
    QCOMPARE(memo.Lines(), lines);
    QCOMPARE(memo.toPlainText(), QString());
}

void TestLargeView::switchBeyondEditorCapacity() {
    const QString path = fixture_.TempPath("in.txt");
    WriteBytes(path, LargeFile("", "\n", ""));
    Memo memo(QStringLiteral("Memo"), nullptr);
    memo.LoadFromFile(path);
    SetMemoCapacityForTesting(1000);
    QCOMPARE(ErrorOf([&] { memo.MakeEditable(); }), "Text exceeds memo capacity");
    QVERIFY(memo.IsLargeView());
    QCOMPARE(memo.LineCount(), int(Memo::kViewLines) + 1);
}

// Cancelled while reading, or while filling the editor, the memo keeps what it held.
void TestLargeView::cancelLoadKeepsContent_data() {
    QTest::addColumn<bool>("large");
    QTest::addColumn<bool>("viewBefore");
    QTest::newRow("into the view, editor before") << true << false;
    QTest::newRow("into the editor, view before") << false << true;
}

void TestLargeView::cancelLoadKeepsContent() {
    QFETCH(bool, large);
    QFETCH(bool, viewBefore);
    const QString path = fixture_.TempPath("in.txt");
    // Within the editor's limits when not large: few lines, but text for many pieces.
    QByteArray bytes;
    for (int i = 0; bytes.size() < 2'000'000; ++i)
        bytes += QByteArray::number(i) + (large ? "\n" : QByteArray(5000, ' ') + "\n");
    WriteBytes(path, bytes);
    Memo memo(QStringLiteral("Memo"), nullptr);
    QStringList before{"keep", "me"};
    if (viewBefore)
        for (int i = 0; i < Memo::kViewLines; ++i)
            before << QString::number(i);
    memo.SetLines(before);
    QCOMPARE(memo.IsLargeView(), viewBefore);
    TextFileReader::SetPieceSizeForTesting(large ? 256 : 1 << 20);
    WorkProgress::SetDelayForTesting(0);
    QVERIFY(UiFixture::WithModal([&] { memo.LoadFromFile(path); }, ClickCancel));
    QCOMPARE(memo.IsLargeView(), viewBefore);
    QCOMPARE(memo.Lines(), before);
}

// A line of a megabyte: shown cut at the edge, scrolled sideways, read whole.
void TestLargeView::longLineIsCutAndScrolled() {
    QByteArray line;
    for (int i = 0; line.size() < 1'000'000; ++i)
        line += QByteArray::number(i % 1000) + ',';
    const QString path = fixture_.TempPath("in.txt");
    WriteBytes(path, line);
    Memo memo(QStringLiteral("Memo"), nullptr);
    memo.resize(417, 369);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.LoadFromFile(path);
    QVERIFY(memo.IsLargeView());
    QCOMPARE(memo.LineCount(), 1);
    QCOMPARE(memo.Line(0), QString::fromLatin1(line));
    LargeTextView* view = memo.View();
    QScrollBar* h = view->horizontalScrollBar();
    QVERIFY(h->isVisible());
    QVERIFY(h->maximum() > line.size() - 200 && h->maximum() < line.size());
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End);
    QCOMPARE(h->value(), h->maximum());
    QVERIFY(!view->grab().isNull());
    QTest::keyClick(view, Qt::Key_Home);
    QCOMPARE(h->value(), 0);
}

void TestLargeView::selectAndCopyLines() {
    QStringList lines;
    for (int i = 0; i <= Memo::kViewLines; ++i)
        lines << QStringLiteral("line %1").arg(i);
    Memo memo(QStringLiteral("Memo"), nullptr);
    memo.resize(300, 200);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.SetLines(lines);
    LargeTextView* view = memo.View();
    const int row = view->fontMetrics().lineSpacing();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(20, 2 * row + row / 2));
    QCOMPARE(view->CurrentLine(), 2);
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keySequence(view, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("line 2\nline 3\nline 4"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(20, row / 2));
    QCOMPARE(view->SelectionFirst(), 0);
    QCOMPARE(view->SelectionLast(), 2);
    QTest::keySequence(view, QKeySequence::SelectAll);
    QCOMPARE(view->SelectedText(), lines.join(QLatin1Char('\n')));
}

void TestLargeView::pageKeysAndFont() {
    QStringList lines;
    for (int i = 0; i <= Memo::kViewLines; ++i)
        lines << QString::number(i);
    Memo memo(QStringLiteral("Memo"), nullptr);
    memo.resize(300, 200);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.setFocus();
    memo.SetLines(lines);
    LargeTextView* view = memo.View();
    QVERIFY(view->hasFocus());
    const int rows = view->RowsOnScreen();
    QTest::keyClick(view, Qt::Key_PageDown);
    QCOMPARE(view->FirstVisibleLine(), rows);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(view->CurrentLine(), lines.size() - 1);
    QCOMPARE(view->FirstVisibleLine(), lines.size() - rows);
    QTest::keyClick(view, Qt::Key_PageUp);
    QCOMPARE(view->FirstVisibleLine(), lines.size() - 2 * rows);

    // Setup Font sets the memo's font; the view shows the text in it.
    QFont big = memo.font();
    big.setPointSize(big.pointSize() * 2);
    memo.setFont(big);
    QCOMPARE(view->font(), big);
    QVERIFY(view->RowsOnScreen() < rows);
}

void TestLargeView::tabLeavesTheViewInOrder() {
    QWidget window;
    auto* before = new QPushButton(QStringLiteral("before"), &window);
    auto* memo = new Memo(QStringLiteral("Memo"), &window);
    auto* after = new QPushButton(QStringLiteral("after"), &window);
    memo->setTabChangesFocus(true);
    memo->setGeometry(0, 30, 300, 200);
    after->move(0, 240);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList lines;
    for (int i = 0; i <= Memo::kViewLines; ++i)
        lines << QString::number(i);
    memo->SetLines(lines);
    before->setFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), memo->View());
    QTest::keyClick(memo->View(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), after);
}

QTEST_MAIN(TestLargeView)
#include "tst_platform_largeview.moc"
