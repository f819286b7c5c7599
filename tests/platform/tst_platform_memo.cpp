// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Exception.h"
#include "platform/FileDialog.h"
#include "platform/Memo.h"
#include "platform/TextFile.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UiFixture.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

namespace {

// Checks that a Memo treats its text as a list of lines and that a FileDialog handles names,
// filters and folders as its callers expect. The memo tests put text in by call, key press, cursor
// edit or file, then compare the line methods with a second source such as the document's own
// blocks or the bytes on disk. The dialog tests run in two ways: a responder answers in place of
// the window, or the real modal window is driven through its child widgets. Capacity, working
// folder and last dialog folder outlive a single test, so they are set or restored around the
// tests that depend on them.
const QString kFilter = QStringLiteral("文本文件(*.txt)|*.txt|所有文件(*.*)|*.*");

// Calls 'seen' for each event of 'type' that reaches an object it watches.
class TypeCounter : public QObject {
public:
    TypeCounter(QEvent::Type type, std::function<void(QObject*)> seen)
        : type_(type), seen_(std::move(seen)) {}

protected:
    // Returning false lets the event go on to its receiver, so watching the widgets does not stop
    // them from painting.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == type_)
            seen_(object);
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void(QObject*)> seen_;
};

} // namespace

// Qt Test calls the private slots by name: a slot ending in _data fills the table, and its partner
// runs once per row. The init() and cleanup() pair also runs around every row, so rows share
// nothing through a local Memo or dialog, only through fixture_ and process-wide settings.
class TestMemo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void lines_data();
    void lines();
    void longWrappedLineIsOneLine();
    void forEachLineAgreesWithBlocks_data();
    void forEachLineAgreesWithBlocks();
    void forEachLineStopsWhenAsked();
    void typedTextIsSeenAsLines();
    void add_data();
    void add();
    void loadReplacesContent();
    void loadRepaintsOnlyTheList();
    void failedLoadKeepsContent_data();
    void failedLoadKeepsContent();
    void saveWritesTheLines();

    void responderAddsDefaultExtension_data();
    void responderAddsDefaultExtension();
    void responderCancelKeepsLastName();
    void qtFilters_data();
    void qtFilters();
    void realDialogRemembersNameAndFilter();
    void realDialogFiltersListFiles();
    void saveDialogAsksBeforeOverwriting();
    void realDialogStartFolderAndKeptWindow();

private:
    // Shared by all tests and reset in init(), so a path from TempPath() should be asked for
    // inside the test that uses it and not kept for a later one.
    UiFixture fixture_;
};

// Runs once, before the first init(), so the watchdog is started a single time for the whole run
// and not per row.
void TestMemo::initTestCase() {
    UiFixture::StartWatchdog();
}

void TestMemo::init() {
    fixture_.Reset();
}

// The capacity is a process-wide setting. It is put back here and not at the end of the test that
// lowers it, because a failed check returns early, while cleanup() still runs and keeps the limit
// of 100 out of the next test.
void TestMemo::cleanup() {
    SetMemoCapacityForTesting(0);
}

// A break ends a line and does not start one: "a\n" is one line and "a\n\n" is two, the second
// empty. Empty text has no line at all, while a lone break has one empty line.
void TestMemo::lines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("one line") << "a" << QStringList{"a"};
    QTest::newRow("final break starts no line") << "a\n" << QStringList{"a"};
    QTest::newRow("two lines") << "a\nb" << QStringList{"a", "b"};
    QTest::newRow("empty last line") << "a\n\n" << QStringList{"a", ""};
    QTest::newRow("only a break") << "\n" << QStringList{""};
    // toPlainText() turns these into a space and a break; the lines must keep them.
    QTest::newRow("no-break space kept") << QStringLiteral("a\u00a0b") << QStringList{"a\u00a0b"};
}

void TestMemo::lines() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    Memo memo(QStringLiteral("Memo"), nullptr);
    memo.setPlainText(text);
    QCOMPARE(memo.Lines(), lines);
    QCOMPARE(memo.LineCount(), lines.size());
    for (int i = 0; i < lines.size(); ++i)
        QCOMPARE(memo.Line(i), lines[i]);
    // An index just past the end or below zero gives an empty string, so a caller can't tell it
    // from an empty line without asking LineCount().
    QCOMPARE(memo.Line(int(lines.size())), QString());
    QCOMPARE(memo.Line(-1), QString());

    // Putting the lines back through SetLines() must give the same list, which matters most for
    // {"a", ""}: its empty last line would be lost if the final break were dropped.
    memo.SetLines(lines);
    QCOMPARE(memo.Lines(), lines);
    QCOMPARE(memo.LineCount(), lines.size());
}

void TestMemo::longWrappedLineIsOneLine() {
    Memo memo(QStringLiteral("Memo"), nullptr);
    memo.resize(200, 300);
    memo.show();
    // Wrapping happens in the layout, which depends on the real width, so the window must be
    // exposed before the check on the number of screen lines means anything.
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    QStringList words;
    // The 200 words with the spaces between them make 1489 characters, far more than fits in a
    // width of 200 pixels.
    for (int i = 0; i < 200; ++i)
        words << QStringLiteral("word%1").arg(i);
    const QString line = words.join(QLatin1Char(' '));
    memo.SetLines({line, QStringLiteral("next")});
    QApplication::processEvents();
    const QTextBlock first = memo.document()->firstBlock();
    QVERIFY(first.layout() && first.layout()->lineCount() > 1); // it really wraps on screen
    QCOMPARE(memo.LineCount(), 2);
    QCOMPARE(memo.Line(0), line);
    QCOMPARE(memo.Lines(), (QStringList{line, "next"}));
}

namespace {
// Walks the document's blocks as a reading independent of ForEachLine(). The loop is bounded by
// LineCount() and not by the number of blocks, since text with a final break has an empty last
// block that is not a line.
QStringList BlockTexts(const Memo& memo) {
    QStringList lines;
    QTextBlock block = memo.document()->firstBlock();
    for (int i = 0; i < memo.LineCount(); ++i, block = block.next())
        lines << block.text();
    return lines;
}
} // namespace

// Edits split the document's text into many pieces, stored out of order; every range of lines must
// still read exactly as the blocks' own text.
void TestMemo::forEachLineAgreesWithBlocks_data() {
    // The edited memo has 21 lines, numbered 0 to 20. So 20 and 1 ask for the last line, 19 and 10
    // must give just two lines, and 25 and 3 must give none.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::newRow("all") << 0 << 1000;
    QTest::newRow("from the middle") << 7 << 5;
    QTest::newRow("last line only") << 20 << 1;
    QTest::newRow("past the end") << 19 << 10;
    QTest::newRow("start past the end") << 25 << 3;
    QTest::newRow("nothing") << 3 << 0;
    QTest::newRow("negative start") << -1 << 3;
}

void TestMemo::forEachLineAgreesWithBlocks() {
    QFETCH(int, first);
    QFETCH(int, count);
    Memo memo(QStringLiteral("Memo"), nullptr);
    QStringList lines;
    for (int i = 0; i < 18; ++i)
        lines << QStringLiteral("%1.25").arg(i * 7);
    memo.SetLines(lines);
    QTextCursor cursor(memo.document());
    // Bold and plain runs inside one line, a line joined to the next, text typed at both ends,
    // a new line in the middle and an empty line.
    cursor.setPosition(memo.document()->findBlockByNumber(2).position() + 1);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("99"), bold);
    cursor.insertText(QStringLiteral("8"));
    cursor.setPosition(memo.document()->findBlockByNumber(5).position());
    cursor.movePosition(QTextCursor::EndOfBlock);
    // At the end of a block the next character is the paragraph break, so deleting it pulls up the
    // following line. With the insert below, "35.25" and "42.25" become "35.25 joined 42.25".
    cursor.deleteChar();
    cursor.insertText(QStringLiteral(" joined "));
    // Block 9 now holds "70.25", because the join moved the later lines up by one. The cursor goes
    // between "70" and ".25".
    cursor.setPosition(memo.document()->findBlockByNumber(9).position() + 2);
    // The break inside the text splits the line, and the two blocks inserted next split it again:
    // "70.25" ends as "70x", "y", an empty line and ".25".
    cursor.insertText(QStringLiteral("x\ny"));
    cursor.insertBlock();
    cursor.insertBlock();
    cursor.movePosition(QTextCursor::Start);
    cursor.insertText(QStringLiteral("-"));
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("tail"));

    const QStringList all = BlockTexts(memo);
    // The count follows from the edits: 18 lines and the empty last paragraph make 19 blocks, the
    // join takes one away, the typed break adds one and the two inserted blocks add two, giving
    // 21.
    QCOMPARE(all.size(), 21); // "tail" fills the empty last paragraph
    QStringList expected;
    // Builds the expected range from the block texts: the end is cut to the number of lines, and a
    // negative start fails the loop condition at once, leaving the list empty.
    for (int i = std::max(first, 0);
         first >= 0 && i < std::min<qsizetype>(first + count, all.size()); ++i)
        expected << all[i];
    QStringList seen;
    // The callback gets a view of the line, so it copies the text with toString() to keep it after
    // the call. Returning true asks for the next line.
    const int visited = memo.ForEachLine(first, count, [&seen](QStringView line) {
        seen << line.toString();
        return true;
    });
    QCOMPARE(seen, expected);
    QCOMPARE(visited, expected.size());
    QCOMPARE(memo.Lines(), all);
}

void TestMemo::forEachLineStopsWhenAsked() {
    Memo memo(QStringLiteral("Memo"), nullptr);
    memo.SetLines({"a", "b", "c", "d"});
    QStringList seen;
    const int visited = memo.ForEachLine(0, 4, [&seen](QStringView line) {
        seen << line.toString();
        // Returning false at "b" ends the walk, but "b" has been handed over already and counts as
        // visited, so the result is 2 and not 1.
        return line != u"b";
    });
    QCOMPARE(seen, (QStringList{"a", "b"}));
    QCOMPARE(visited, 2);
}

// A line break typed with Shift held must not make Lines() and LineCount() disagree.
void TestMemo::typedTextIsSeenAsLines() {
    Memo memo(QStringLiteral("Memo"), nullptr);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.setFocus();
    QTest::keyClicks(&memo, QStringLiteral("ab"));
    QTest::keyClick(&memo, Qt::Key_Return);
    QTest::keyClicks(&memo, QStringLiteral("cd"));
    // Qt's text editors answer Shift+Return with a line separator inside the same block, not with
    // a new block, so code that counts blocks would see two lines here where three are expected.
    QTest::keyClick(&memo, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&memo, QStringLiteral("ef"));
    QCOMPARE(memo.Lines(), (QStringList{"ab", "cd", "ef"}));
    QCOMPARE(memo.LineCount(), 3);
    QCOMPARE(memo.Line(2), QStringLiteral("ef"));
}

// Adding keeps the way the text ended: "a\n" plus "x" gives "a\nx\n", but "a" plus "x" gives
// "a\nx" with no final break. An empty memo takes the form with a final break, even when the added
// text is empty.
void TestMemo::add_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("text");
    QTest::newRow("to an empty memo") << ""
                                      << "x" << QStringList{"x"} << "x\n";
    QTest::newRow("an empty line to an empty memo") << ""
                                                    << "" << QStringList{""} << "\n";
    QTest::newRow("after a final break") << "a\n"
                                         << "x" << QStringList{"a", "x"} << "a\nx\n";
    QTest::newRow("after a line without break") << "a"
                                                << "x" << QStringList{"a", "x"} << "a\nx";
    QTest::newRow("CR LF inside the added text")
        << "a\n"
        << "x\r\ny" << QStringList{"a", "x", "y"} << "a\nx\ny\n";
}

void TestMemo::add() {
    QFETCH(QString, before);
    QFETCH(QString, added);
    QFETCH(QStringList, lines);
    QFETCH(QString, text);
    Memo memo(QStringLiteral("Memo"), nullptr);
    memo.setPlainText(before);
    memo.Add(added);
    QCOMPARE(memo.Lines(), lines);
    QCOMPARE(memo.LineCount(), lines.size());
    QCOMPARE(memo.toPlainText(), text);
}

void TestMemo::loadReplacesContent() {
    const QString path = fixture_.TempPath("in.txt");
    // The first four bytes are not valid UTF-8 and are read as GB18030. The breaks are CR LF, CR
    // and LF, so one file covers all three kinds, and its three lines must leave nothing of the
    // four old ones.
    WriteBytes(path, "\xd6\xd0\xce\xc4\r\nb\rc\n");
    Memo memo(QStringLiteral("Memo"), nullptr);
    memo.SetLines({"old 1", "old 2", "old 3", "old 4"});
    memo.LoadFromFile(path);
    QCOMPARE(memo.Lines(), (QStringList{QStringLiteral("中文"), "b", "c"}));
}

// The load paints the list's text and scroll bar, not the group around it; the list is an editor
// with its cursor at the start and the old lines one Undo away.
void TestMemo::loadRepaintsOnlyTheList() {
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += QByteArray::number(i * 7) + "\n";
    const QString path = fixture_.TempPath("in.txt");
    WriteBytes(path, bytes);
    QGroupBox group(QStringLiteral("group"));
    group.resize(433, 433);
    // The group owns the memo as its child and deletes it, so the test must not.
    auto* memo = new Memo(QStringLiteral("Memo"), &group);
    memo->setGeometry(8, 24, 417, 369);
    memo->SetLines({"old"});
    group.show();
    QVERIFY(QTest::qWaitForWindowExposed(&group));
    // Handles the paints caused by showing the window before the counter is installed; otherwise
    // they would be counted as if the load had caused them.
    QCoreApplication::processEvents();
    QMap<QObject*, int> paints;
    TypeCounter counter(QEvent::Paint, [&paints](QObject* o) { ++paints[o]; });
    // A scrolling editor paints its text in its viewport, so the filter goes on the viewport and
    // not on the memo itself.
    for (QWidget* w : {static_cast<QWidget*>(&group), memo->viewport(),
                       static_cast<QWidget*>(memo->verticalScrollBar())})
        w->installEventFilter(&counter);
    memo->LoadFromFile(path);
    QCoreApplication::processEvents();
    // The map has no entry for a widget that was never painted, and value() then gives 0.
    QCOMPARE(paints.value(&group), 0);
    QVERIFY(paints.value(memo->viewport()) > 0);
    QVERIFY(paints.value(memo->verticalScrollBar()) > 0);
    QVERIFY(!memo->IsLargeView() && !memo->isReadOnly());
    QCOMPARE(memo->LineCount(), 1000);
    QCOMPARE(memo->textCursor().position(), 0);
    // A single Undo must bring back "old", so the whole load has to be one step in the undo
    // history, not one per line or piece.
    memo->Undo();
    QCOMPARE(memo->Lines(), QStringList{"old"});
}

void TestMemo::failedLoadKeepsContent_data() {
    QTest::addColumn<QString>("name");
    // The message is a pattern because the temporary path is known only when the test runs.
    QTest::addColumn<QString>("message"); // %1: the path
    QTest::newRow("missing file") << "missing.txt"
                                  << "Cannot open file %1";
    QTest::newRow("over capacity") << "big.txt"
                                   << "Text exceeds memo capacity";
}

void TestMemo::failedLoadKeepsContent() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    WriteBytes(fixture_.TempPath("big.txt"), QByteArray(200, 'x'));
    // The file of 200 bytes is twice this limit, while the lines "keep" and "me" set below stay
    // well under it, so only the load can fail.
    SetMemoCapacityForTesting(100);
    const QString path = fixture_.TempPath(name);
    Memo memo(QStringLiteral("Memo"), nullptr);
    memo.SetLines({"keep", "me"});
    try {
        memo.LoadFromFile(path);
        QFAIL("no error");
    } catch (const Exception& e) {
        // The path is filled in only where the pattern has a place for it, since QString::arg()
        // prints a warning when there is none.
        QCOMPARE(e.Message(), message.contains("%1") ? message.arg(path) : message);
    }
    QCOMPARE(memo.Lines(), (QStringList{"keep", "me"}));
}

// The file gets UTF-8 without a BOM and CR LF after every line. "last" has no break in the memo
// but gets one in the file, and the empty third line stays as a bare CR LF.
void TestMemo::saveWritesTheLines() {
    Memo memo(QStringLiteral("Memo"), nullptr);
    memo.setPlainText(QStringLiteral("中文\nEnglish\n\nlast"));
    const QString path = fixture_.TempPath("out.txt");
    memo.SaveToFile(path);
    QCOMPARE(ReadBytes(path), QByteArray("\xe4\xb8\xad\xe6\x96\x87\r\nEnglish\r\n\r\nlast\r\n"));
}

// The extension is added only when the part after the last slash has no dot: "/d.x/name" gets one,
// "/d/name.log" doesn't. A name ending in a dot is left as it is, dot included.
void TestMemo::responderAddsDefaultExtension_data() {
    QTest::addColumn<QString>("defaultExt");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no extension") << ".txt"
                                  << "/d/name"
                                  << "/d/name.txt";
    QTest::newRow("extension given without dot") << "txt"
                                                 << "/d/name"
                                                 << "/d/name.txt";
    QTest::newRow("own extension kept") << ".txt"
                                        << "/d/name.log"
                                        << "/d/name.log";
    QTest::newRow("dot in the folder only") << ".txt"
                                            << "/d.x/name"
                                            << "/d.x/name.txt";
    QTest::newRow("trailing dot means none wanted") << ".txt"
                                                    << "/d/name."
                                                    << "/d/name.";
    QTest::newRow("no default extension") << ""
                                          << "/d/name"
                                          << "/d/name";
}

void TestMemo::responderAddsDefaultExtension() {
    QFETCH(QString, defaultExt);
    QFETCH(QString, chosen);
    QFETCH(QString, expected);
    FileDialog dialog(FileDialog::Kind::Save, kFilter, defaultExt);
    // The responder's answer stands for the name the user confirmed. It holds references to this
    // test's locals, so it is usable only until the test returns.
    FileDialog::SetResponderForTesting([&](const FileDialog&) { return chosen; });
    QVERIFY(dialog.Execute(nullptr));
    QCOMPARE(dialog.FileName(), expected);
}

void TestMemo::responderCancelKeepsLastName() {
    FileDialog dialog(FileDialog::Kind::Open, kFilter, ".txt");
    QStringList offered;
    std::optional<QString> answer = QStringLiteral("/d/first");
    // An answer without a value means cancel. The lambda holds 'answer' by reference, so the reset
    // below changes what the second Execute() gets. It also notes the name offered at each
    // opening.
    FileDialog::SetResponderForTesting([&](const FileDialog& d) {
        offered << d.FileName();
        return answer;
    });
    QVERIFY(dialog.Execute(nullptr));
    answer.reset();
    QVERIFY(!dialog.Execute(nullptr));
    QCOMPARE(dialog.FileName(), QStringLiteral("/d/first.txt"));
    // The second opening offers the name with the extension already added, not the "/d/first" that
    // was answered.
    QCOMPARE(offered, (QStringList{"", "/d/first.txt"}));
}

// The filter is a run of names and patterns separated by bars, with semicolons between patterns.
// The Qt form repeats the patterns in brackets after the name, and "*.*" turns into "*", which
// also matches names without a dot. The shown form is the name alone.
void TestMemo::qtFilters_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("the program's filter")
        << kFilter
        << QStringList{QStringLiteral("文本文件(*.txt) (*.txt)"),
                       QStringLiteral("所有文件(*.*) (*)")}
        << QStringList{QStringLiteral("文本文件(*.txt)"), QStringLiteral("所有文件(*.*)")};
    QTest::newRow("several patterns")
        << "Data|*.txt;*.*" << QStringList{"Data (*.txt *)"} << QStringList{"Data"};
    QTest::newRow("spaces around patterns")
        << "T|*.txt; *.*" << QStringList{"T (*.txt *)"} << QStringList{"T"};
    QTest::newRow("a name without pattern is dropped")
        << "A|*.a|B" << QStringList{"A (*.a)"} << QStringList{"A"};
}

void TestMemo::qtFilters() {
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, shown);
    const FileDialog dialog(FileDialog::Kind::Open, filter, ".txt");
    QCOMPARE(dialog.QtFilters(), expected);
    QCOMPARE(dialog.ShownFilters(), shown);
}

// The dialog the user sees: the typed name gets the extension, and the next use offers the name
// and the filter entry confirmed last.
void TestMemo::realDialogRemembersNameAndFilter() {
    FileDialog dialog(FileDialog::Kind::Open, kFilter, ".txt");
    const QString typed = fixture_.TempPath("notes");
    QStringList firstFilters;
    QString firstSelected;
    bool confirmed = false;
    QVERIFY(UiFixture::WithModal([&] { confirmed = dialog.Execute(nullptr); },
                                 [&](QWidget* w) {
                                     auto* fd = qobject_cast<QFileDialog*>(w);
                                     // A failed check leaves only this callback, not the test, so
                                     // without the guard the modal dialog would stay open and
                                     // Execute() would not return. After a normal confirmation the
                                     // close has nothing left to do.
                                     const auto closeOnFailure = qScopeGuard([w] { w->close(); });
                                     QVERIFY(fd);
                                     // These are the object names inside Qt's own file dialog, so
                                     // the test depends on that dialog being shown and not the
                                     // platform's native one.
                                     auto* types = fd->findChild<QComboBox*>("fileTypeCombo");
                                     auto* name = fd->findChild<QLineEdit*>("fileNameEdit");
                                     QVERIFY(types && name);
                                     for (int i = 0; i < types->count(); ++i)
                                         firstFilters << types->itemText(i);
                                     firstSelected = types->currentText();
                                     types->setCurrentIndex(1);
                                     // Setting the index from code does not emit activated(), the
                                     // signal the dialog follows for a change of filter, so it is
                                     // sent by hand.
                                     Q_EMIT types->activated(1);
                                     name->setText(typed);
                                     QTest::keyClick(name, Qt::Key_Return);
                                 }));
    QVERIFY(confirmed);
    QCOMPARE(dialog.FileName(), typed + ".txt");
    // FilterIndex() counts from 1 and the combo box from 0, so the second entry is 2 here and 1
    // when read from the box below.
    QCOMPARE(dialog.FilterIndex(), 2);
    // Each entry shows its pattern once.
    QCOMPARE(firstFilters,
             (QStringList{QStringLiteral("文本文件(*.txt)"), QStringLiteral("所有文件(*.*)")}));
    QCOMPARE(firstSelected, firstFilters.at(0));

    QString offeredName;
    int offeredFilter = -1;
    QVERIFY(UiFixture::WithModal([&] { confirmed = dialog.Execute(nullptr); },
                                 [&](QWidget* w) {
                                     auto* fd = qobject_cast<QFileDialog*>(w);
                                     const auto closeOnFailure = qScopeGuard([w] { w->close(); });
                                     QVERIFY(fd);
                                     offeredName =
                                         fd->findChild<QLineEdit*>("fileNameEdit")->text();
                                     offeredFilter =
                                         fd->findChild<QComboBox*>("fileTypeCombo")->currentIndex();
                                     fd->reject();
                                 }));
    QVERIFY(!confirmed);
    // The name box shows the bare file name, because the dialog opens in the file's folder;
    // FileName() still holds the full path.
    QCOMPARE(offeredName, QStringLiteral("notes.txt"));
    QCOMPARE(offeredFilter, 1);
    // Cancelling the second dialog leaves the name confirmed in the first.
    QCOMPARE(dialog.FileName(), typed + ".txt");
}

// "*.*" means every file, as the name says: files without an extension are listed too.
void TestMemo::realDialogFiltersListFiles() {
    const QDir folder(fixture_.TempPath("files"));
    QVERIFY(QDir().mkpath(folder.path()));
    for (const char* name : {"a.txt", "b.dat", "noext"})
        WriteBytes(folder.filePath(name), "1\r\n");
    FileDialog dialog(FileDialog::Kind::Open, kFilter, ".txt");
    QStringList byFilter[2];
    QVERIFY(UiFixture::WithModal(
        [&] { dialog.Execute(nullptr); },
        [&](QWidget* w) {
            auto* fd = qobject_cast<QFileDialog*>(w);
            const auto closeDialog = qScopeGuard([w] { w->close(); });
            QVERIFY(fd);
            fd->setDirectory(folder);
            auto* types = fd->findChild<QComboBox*>("fileTypeCombo");
            auto* list = fd->findChild<QListView*>("listView");
            QVERIFY(types && list);
            for (int f = 0; f < 2; ++f) {
                types->setCurrentIndex(f);
                Q_EMIT types->activated(f); // as the user's choice does
                const auto names = [list] {
                    QStringList shown;
                    // The model covers more of the file system than the open folder, so the rows
                    // are counted under the view's root index.
                    const QModelIndex root = list->rootIndex();
                    for (int r = 0; r < list->model()->rowCount(root); ++r)
                        shown << list->model()->index(r, 0, root).data().toString();
                    shown.sort();
                    return shown;
                };
                const QStringList expected =
                    f == 0 ? QStringList{"a.txt"} : QStringList{"a.txt", "b.dat", "noext"};
                // Qt reads folders in the background, so the list may still be empty or show the
                // old filter just after the switch. The macro keeps calling names() until it
                // matches or time runs out.
                QTRY_COMPARE(names(), expected);
                byFilter[f] = names();
            }
        }));
    // Compared again outside the callback, so that a callback that ended early, before both
    // filters were tried, shows up here as an empty list.
    QCOMPARE(byFilter[0], QStringList{"a.txt"});
    QCOMPARE(byFilter[1], (QStringList{"a.txt", "b.dat", "noext"}));
}

void TestMemo::saveDialogAsksBeforeOverwriting() {
    const QString existing = fixture_.TempPath("old.txt");
    WriteBytes(existing, "keep\r\n");
    FileDialog dialog(FileDialog::Kind::Save, kFilter, ".txt");
    bool confirmed = false;
    bool asked = false;
    QVERIFY(UiFixture::WithModal([&] { confirmed = dialog.Execute(nullptr); },
                                 [&](QWidget* w) {
                                     const auto closeDialog = qScopeGuard([w] { w->close(); });
                                     auto* name = w->findChild<QLineEdit*>("fileNameEdit");
                                     QVERIFY(name);
                                     name->setText(existing);
                                     // The key press itself opens the overwrite question and does
                                     // not return until that box closes, so a second WithModal()
                                     // has to answer it from inside the first.
                                     asked = UiFixture::WithModal(
                                         [&] { QTest::keyClick(name, Qt::Key_Return); },
                                         [](QWidget* box) {
                                             // Declining keeps the file dialog open.
                                             QTest::keyClick(box, Qt::Key_Escape);
                                         });
                                 }));
    QVERIFY(asked);
    // Only the question was declined, so the file dialog was still open when the guard closed it,
    // and that counts as a cancel.
    QVERIFY(!confirmed);
}

// The first dialog opens in Documents, not the folder the program was started in; later ones
// where the user last went; a forgotten name leaves the name box empty in that folder. A dialog
// used again is the same window.
void TestMemo::realDialogStartFolderAndKeptWindow() {
    // The last folder is shared by all dialogs in the process, so one left by an earlier test
    // would hide the start in Documents.
    FileDialog::ForgetLastFolderForTesting();
    const QString program = fixture_.TempPath("program");
    const QString work = fixture_.TempPath("work");
    QVERIFY(QDir().mkpath(program) && QDir().mkpath(work));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(program));
    // The working folder belongs to the whole process, so it must be restored even when a check
    // fails halfway.
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    // A system may have no Documents folder, or name one that doesn't exist; the expected start is
    // then the home folder.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty() || !QFileInfo(documents).isDir())
        documents = QDir::homePath();

    struct Seen {
        QFileDialog* window = nullptr;
        QString folder, name;
    };
    // Runs the dialog; 'typed' confirms that name, an empty one cancels.
    const auto run = [](FileDialog& d, const QString& typed, Seen& seen) {
        return UiFixture::WithModal(
            [&] { d.Execute(nullptr); },
            [&](QWidget* w) {
                auto* fd = qobject_cast<QFileDialog*>(w);
                const auto closeOnFailure = qScopeGuard([w] { w->close(); });
                QVERIFY(fd);
                auto* name = fd->findChild<QLineEdit*>("fileNameEdit");
                QVERIFY(name);
                // Folders are compared in canonical form, since a temporary path may run through a
                // symbolic link and then be spelled in two ways.
                seen = {fd, QFileInfo(fd->directory().absolutePath()).canonicalFilePath(),
                        name->text()};
                if (typed.isEmpty()) {
                    fd->reject();
                    return;
                }
                name->setText(typed);
                QTest::keyClick(name, Qt::Key_Return);
            });
    };
    const auto canonical = [](const QString& p) { return QFileInfo(p).canonicalFilePath(); };

    FileDialog open(FileDialog::Kind::Open, kFilter, ".txt");
    Seen first, second, again, fresh;
    QVERIFY(run(open, QDir(work).filePath("notes.txt"), first));
    QCOMPARE(first.folder, canonical(documents));
    QVERIFY(first.folder != canonical(program));
    QCOMPARE(open.FileName(), QDir(work).filePath("notes.txt"));

    FileDialog save(FileDialog::Kind::Save, kFilter, ".txt");
    QVERIFY(run(save, QString(), second));
    // A different FileDialog object opens where the first one ended, so the folder is shared
    // between dialogs, while the empty name shows that the file name is not.
    QCOMPARE(second.folder, canonical(work));
    QCOMPARE(second.name, QString());

    QVERIFY(run(open, QString(), again));
    // The same pointer shows that the window was kept after the first Execute() and not built
    // anew.
    QCOMPARE(again.window, first.window);
    QCOMPARE(again.name, QStringLiteral("notes.txt"));

    open.ForgetFileName();
    QVERIFY(run(open, QString(), fresh));
    // Forgetting the name must not send the dialog back to Documents: the folder is remembered
    // apart from the name.
    QCOMPARE(fresh.folder, canonical(work));
    QCOMPARE(fresh.name, QString());
}

// Widgets, key events and modal dialogs need a QApplication, which this macro creates before the
// tests run; the variant without a GUI would not do.
QTEST_MAIN(TestMemo)
#include "tst_platform_memo.moc"
