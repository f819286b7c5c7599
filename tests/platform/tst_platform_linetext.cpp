// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Exception.h"
#include "platform/LineText.h"
#include "platform/MemoText.h"
#include "platform/TextDecoder.h"
#include "platform/TextFile.h"
#include "tests/support/Deadline.h"
#include "tests/support/TestFiles.h"

#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

QStringList LinesOf(const LineText& text) {
    QStringList lines;
    for (qsizetype i = 0; i < text.LineCount(); ++i)
        lines << text.Line(i).toString();
    return lines;
}

// One decode of the whole file by Qt's own converters, as the reference the pieces must give.
// Qt's GB18030 keeps a cut sequence at the very end back; the reader decodes the last line as it
// would before a break.
QString WholeDecode(const QByteArray& bytes) {
    // Makes the decoder treat a sequence cut at the end as an error at once, instead of holding it
    // back for a next call.
    constexpr auto kStateless = QStringConverter::Flag::Stateless;
    // A byte order mark decides the encoding alone. Without one the text is UTF-8 if the whole of
    // it is valid, and GB18030 otherwise.
    if (const auto bom = QStringConverter::encodingForData(bytes))
        return QStringDecoder(*bom, kStateless)(bytes);
    QStringDecoder utf8(QStringConverter::Utf8, kStateless);
    // The call decodes only when its result is turned into a QString, so this must come before
    // hasError() is asked.
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    QString gb = QStringDecoder("GB18030", kStateless)(bytes + '\n');
    gb.chop(1);
    return gb;
}

// Take() comes only after the last piece. Errors pass through to the caller, and the constructor
// can already throw one for a file that is far too large.
LineText ReadAll(const QString& path) {
    TextFileReader reader(path);
    while (!reader.AtEnd())
        reader.ReadNext();
    return reader.Take();
}

} // namespace

class TestLineText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void readInPieces_data();
    void readInPieces();
    void longestLine();
    void append_data();
    void append();
    void saveInOnePass_data();
    void saveInOnePass();
    void capacityFoundBeforeReading();
    void capacityFoundWhileReading();

private:
    // Made anew in init(). Replacing the old one deletes its folder, so no test finds files of
    // another.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestLineText::init() {
    dir_ = std::make_unique<QTemporaryDir>();
}

void TestLineText::cleanup() {
    TextFileReader::SetPieceSizeForTesting(0);
    SetMemoCapacityForTesting(0);
}

// Read piece by piece, a file gives the lines of the whole file decoded at once, wherever the
// pieces cut it: inside CR LF, inside a UTF-8 sequence, before the byte that makes it GB18030.
void TestLineText::readInPieces_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("CR, LF and CR LF")
        << QByteArray("a\rb\nc\r\nd") << QStringList{"a", "b", "c", "d"};
    QTest::newRow("blank lines and a final break")
        << QByteArray("\r\n\r\nx\r\n\n\r") << QStringList{"", "", "x", "", ""};
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("no-break space and tabs kept")
        << QByteArray("1\xc2\xa0\r\n\t2 \r\n") << QStringList{QStringLiteral("1\u00a0"), "\t2 "};
    QTest::newRow("UTF-8 across pieces")
        << QByteArray("\xe4\xb8\xad\xe6\x96\x87\r\n\xf0\x9f\x98\x80")
        << QStringList{QStringLiteral("中文"), QStringLiteral("😀")};
    // The first 12 bytes are plain ASCII, so with small pieces several are read as UTF-8 before
    // \xd6\xd0 proves the file is not.
    QTest::newRow("GB18030 found late") << QByteArray("1\r\n2\r\n3\r\n4\r\n\xd6\xd0\xce\xc4\r\n")
                                        << QStringList{"1", "2", "3", "4", QStringLiteral("中文")};
    // Not valid UTF-8 as a whole, though every piece but the last is; GB18030 drops the cut byte.
    QTest::newRow("UTF-8 cut at the end is GB18030")
        << QByteArray("ab\r\n\xe4\xb8") << QStringList{"ab", QStringLiteral("涓")};
    // The size is given because the bytes hold zeros, at which QByteArray would otherwise stop.
    // The literal is split so that the "a" is not read as part of the hex escape.
    QTest::newRow("UTF-16 with BOM") << QByteArray("\xff\xfe"
                                                   "a\0\r\0\n\0b\0",
                                                   10)
                                     << QStringList{"a", "b"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    // Invalid bytes give one U+FFFD each, and the bytes after them their own characters, wherever
    // the cut falls.
    QTest::newRow("UTF-8 BOM, lone lead byte before digits")
        << QByteArray("\xef\xbb\xbfx\r\n\xc3"
                      "12\r\n")
        << QStringList{"x", QStringLiteral("\uFFFD12")};
    QTest::newRow("UTF-8 BOM, cut sequence before a break")
        << QByteArray("\xef\xbb\xbf\xe4\xb8\r\n\xf0\x9f\x98")
        << QStringList{QStringLiteral("\uFFFD\uFFFD"), QStringLiteral("\uFFFD\uFFFD\uFFFD")};
    QTest::newRow("UTF-8 BOM twice: the second is a character")
        << QByteArray("\xef\xbb\xbf\xef\xbb\xbf"
                      "a")
        << QStringList{QStringLiteral("\uFEFFa")};
    QTest::newRow("GB18030 four-byte sequences and a cut one at the end")
        << QByteArray("\x81\x30\x81\x30\xd6\xd0\r\n\x95\x32\x82\x36\xd6")
        << QStringList{QStringLiteral("\u0080\u4e2d"), QStringLiteral("\U00020000\uFFFD")};
    // A lead byte must not swallow the break after it. In \x81\x30\x81 before the LF, the middle
    // byte comes back as the character 0 between two U+FFFD.
    QTest::newRow("GB18030 invalid pairs before a break")
        << QByteArray("\xd6\xd0\x81\r\n\x81\x30\x81\nz")
        << QStringList{QStringLiteral("\u4e2d\uFFFD"), QStringLiteral("\uFFFD0\uFFFD"), "z"};
    // After the mark come a surrogate pair, CR and LF, then a single byte that is half a unit and
    // gives U+FFFD.
    QTest::newRow("UTF-16 LE, surrogate pair and odd last byte")
        << QByteArray("\xff\xfe\x3d\xd8\x00\xde\r\0\n\0x", 11)
        << QStringList{QStringLiteral("\U0001F600"), QStringLiteral("\uFFFD")};
    QTest::newRow("UTF-16 BE, CR LF")
        << QByteArray("\xfe\xff\0a\0\r\0\n\0b", 10) << QStringList{"a", "b"};
}

void TestLineText::readInPieces() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    const QString path = dir_->filePath("in.txt");
    WriteBytes(path, bytes);
    // The whole-file rule, as a second opinion.
    if (!QStringConverter::encodingForData(bytes) && !IsUtf8(bytes) &&
        !QStringDecoder("GB18030").isValid())
        QSKIP("this Qt has no GB18030 of its own (no ICU, as on Windows) to check against");
    // First ties the lines written by hand to the reference decode, so that a wrong row is not
    // blamed on the reader.
    QCOMPARE(LinesOf(LineText::FromText(WholeDecode(bytes))), lines);
    // The small sizes move the cuts through the sequences and breaks of each row. The 0 is the
    // setting that cleanup() leaves.
    for (const qint64 piece : {1, 2, 3, 4, 5, 7, 0}) {
        TextFileReader::SetPieceSizeForTesting(piece);
        const LineText text = ReadAll(path);
        QCOMPARE(LinesOf(text), lines);
        QCOMPARE(text.Text().toString(), MemoTextFromLines(lines));
    }
}

void TestLineText::longestLine() {
    // The lines are "ab", "", "abcde" and "abc": the break characters are not counted in the
    // longest, and the last line needs no break. An index outside 0 to 3 gives an empty view.
    const LineText text = LineText::FromText(u"ab\r\n\r\nabcde\rabc");
    QCOMPARE(text.LineCount(), 4);
    QCOMPARE(text.LongestLine(), 5);
    QCOMPARE(text.Line(3), u"abc");
    QCOMPARE(text.Line(4), QStringView());
    QCOMPARE(text.Line(-1), QStringView());
}

// The view's add rule is the editor's.
void TestLineText::append_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("added");
    QTest::newRow("to nothing") << ""
                                << "x";
    QTest::newRow("nothing to nothing") << ""
                                        << "";
    QTest::newRow("an empty line") << "a\n"
                                   << "";
    QTest::newRow("a text with its own breaks") << "a\n"
                                                << "x\r\ny\rz\n";
    QTest::newRow("ending in CR") << "a\nb\n"
                                  << "x\r";
}

void TestLineText::append() {
    QFETCH(QString, before);
    QFETCH(QString, added);
    LineText text = LineText::FromText(before);
    text.Append(added);
    const QString expected = MemoAppend(before, added);
    QCOMPARE(text.Text().toString(), expected);
    // The index kept by Append() is compared with one built afresh, as it could be wrong while the
    // text is right.
    QCOMPARE(LinesOf(text), LinesOf(LineText::FromText(expected)));
}

void TestLineText::saveInOnePass_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("nothing") << "" << QByteArray();
    QTest::newRow("one empty line") << "\n" << QByteArray("\r\n");
    // Each LF is written as CR LF, and the last line gets a break it did not have.
    QTest::newRow("last line without break") << "a\n\nb" << QByteArray("a\r\n\r\nb\r\n");
    QTest::newRow("UTF-8, no BOM")
        << QStringLiteral("中\u00a0文\n") << QByteArray("\xe4\xb8\xad\xc2\xa0\xe6\x96\x87\r\n");
}

void TestLineText::saveInOnePass() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const QString path = dir_->filePath("out.txt");
    // Longer than what any row writes, so a file that was not cut to its new length would show old
    // bytes at the end.
    WriteBytes(path, "an older and longer content\r\n");
    SaveMemoTextToFile(path, text);
    QCOMPARE(ReadBytes(path), bytes);
}

// A file far beyond what memory holds is refused from its size, without reading it: a sparse
// file of 1 TB would otherwise take hours.
void TestLineText::capacityFoundBeforeReading() {
    const QString path = dir_->filePath("huge.txt");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (!file.resize(qint64(1) << 40))
            QSKIP("this file system takes no sparse file of 1 TB");
    }
    // Reading it would take hours: a generous deadline tells a refusal from a read.
    WithinDeadline(QStringLiteral("refusing a file of 1 TB"), std::chrono::seconds(60), [&] {
        QCOMPARE(ErrorOf([&] { TextFileReader reader(path); }), "Text exceeds memo capacity");
    });
}

void TestLineText::capacityFoundWhileReading() {
    const QString path = dir_->filePath("big.txt");
    WriteBytes(path, QByteArray(400, 'x'));
    SetMemoCapacityForTesting(100);
    TextFileReader::SetPieceSizeForTesting(50);
    // Made outside ErrorOf(), so opening must succeed here: the check on the file's size lets 400
    // bytes pass, and the limit is met only in reading.
    TextFileReader reader(path);
    const QString error = ErrorOf([&] {
        while (!reader.AtEnd())
            reader.ReadNext();
    });
    QCOMPARE(error, "Text exceeds memo capacity");
    // Pieces of 50 bring the count to 50, 100 and 150. The third goes over 100, so reading must
    // have stopped there.
    QVERIFY2(reader.Done() <= 150, qPrintable(QString::number(reader.Done())));
}

// Uses no widgets, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestLineText)
#include "tst_platform_linetext.moc"
