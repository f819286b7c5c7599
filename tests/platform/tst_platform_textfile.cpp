#include "platform/Exception.h"
#include "platform/MemoText.h"
#include "platform/TextFile.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

QString ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

} // namespace

class TestTextFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void load_data();
    void load();
    void save_data();
    void save();
    void roundTripIsByteExact();
    void cannotOpen_data();
    void cannotOpen();
    void cannotCreate_data();
    void cannotCreate();
    void failedSaveKeepsOldFile();
    void capacity();

    void memoLines_data();
    void memoLines();
    void memoAppend_data();
    void memoAppend();

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestTextFile::init() {
    dir_ = std::make_unique<QTemporaryDir>();
}

void TestTextFile::cleanup() {
    SetMemoCapacityForTesting(0);
}

void TestTextFile::load_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    const QStringList ab{"a", "b"};
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << ab;
    QTest::newRow("lone CR") << QByteArray("a\rb\r") << ab;
    QTest::newRow("lone LF") << QByteArray("a\nb\n") << ab;
    QTest::newRow("mixed") << QByteArray("a\r\nb\rc\nd") << QStringList{"a", "b", "c", "d"};
    QTest::newRow("last line without break") << QByteArray("a\r\nb") << ab;
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("one break") << QByteArray("\r\n") << QStringList{""};
    QTest::newRow("empty lines kept")
        << QByteArray("a\r\n\r\n\r\nb") << QStringList{"a", "", "", "b"};
    QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("spaces and tabs kept") << QByteArray(" a\t \r\n") << QStringList{" a\t "};
    QTest::newRow("UTF-8") << QByteArray("\xe4\xb8\xad\xe6\x96\x87 1.5\r\nx")
                           << QStringList{QStringLiteral("中文 1.5"), "x"};
    QTest::newRow("UTF-8 with BOM")
        << QByteArray("\xef\xbb\xbf\xe4\xb8\xad\r\nx") << QStringList{QStringLiteral("中"), "x"};
    QTest::newRow("UTF-16 LE with BOM") << QByteArray("\xff\xfe\x2d\x4e\x0d\x00\x0a\x00x\x00", 10)
                                        << QStringList{QStringLiteral("中"), "x"};
    QTest::newRow("UTF-16 BE with BOM") << QByteArray("\xfe\xff\x4e\x2d\x00\x0d\x00\x0a\x00x", 10)
                                        << QStringList{QStringLiteral("中"), "x"};
    QTest::newRow("GBK") << QByteArray("\xd6\xd0\xce\xc4") << QStringList{QStringLiteral("中文")};
    QTest::newRow("GBK with English and breaks")
        << QByteArray("\xce\xc4\xbc\xfe"
                      "File\r\nX=1.5\r\n")
        << QStringList{QStringLiteral("文件File"), "X=1.5"};
}

void TestTextFile::load() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    const QString path = dir_->filePath("in.txt");
    WriteBytes(path, bytes);
    QCOMPARE(LoadLinesFromFile(path), lines);
}

void TestTextFile::save_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("no lines, empty file") << QStringList{} << QByteArray();
    QTest::newRow("one empty line") << QStringList{""} << QByteArray("\r\n");
    QTest::newRow("each line ends with CR LF")
        << QStringList{"a", "", "b "} << QByteArray("a\r\n\r\nb \r\n");
    QTest::newRow("UTF-8 without BOM") << QStringList{QStringLiteral("质量M(kg)"), "1"}
                                       << QByteArray("\xe8\xb4\xa8\xe9\x87\x8f"
                                                     "M(kg)\r\n1\r\n");
}

void TestTextFile::save() {
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, bytes);
    const QString path = dir_->filePath("out.txt");
    WriteBytes(path, "old content that is longer than the new one\r\n");
    SaveLinesToFile(path, lines);
    QCOMPARE(ReadBytes(path), bytes);
}

void TestTextFile::roundTripIsByteExact() {
    const QByteArray bytes("\xe5\x8d\x95\xe7\xb2\x92\xe5\xad\x90 Single Particle\r\n"
                           "X0(m)=1.5E-5\r\n\r\n\xe4\xb8\xad\xe6\x96\x87\r\n");
    const QString in = dir_->filePath("in.txt");
    const QString out = dir_->filePath("out.txt");
    WriteBytes(in, bytes);
    SaveLinesToFile(out, LoadLinesFromFile(in));
    QCOMPARE(ReadBytes(out), bytes);
}

void TestTextFile::cannotOpen_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("missing file") << "missing.txt";
    QTest::newRow("directory") << "folder";
}

void TestTextFile::cannotOpen() {
    QFETCH(QString, name);
    QVERIFY(QDir(dir_->path()).mkdir("folder"));
    const QString path = dir_->filePath(name);
    QCOMPARE(ErrorOf([&] { LoadLinesFromFile(path); }), "Cannot open file " + path);
}

void TestTextFile::cannotCreate_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("missing folder") << "nowhere/out.txt";
    QTest::newRow("directory at the path") << "folder";
}

void TestTextFile::cannotCreate() {
    QFETCH(QString, name);
    QVERIFY(QDir(dir_->path()).mkdir("folder"));
    const QString path = dir_->filePath(name);
    QCOMPARE(ErrorOf([&] { SaveLinesToFile(path, {"x"}); }), "Cannot create file " + path);
    QVERIFY(QFileInfo(dir_->filePath("folder")).isDir());
    QCOMPARE(QDir(dir_->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"folder"});
}

// A write that fails half-way (here: past the process's file size limit, which binds root too)
// must leave the previous file as it was and no temporary file behind.
void TestTextFile::failedSaveKeepsOldFile() {
    const QString path = dir_->filePath("log.txt");
    const QByteArray old("old line 1\r\nold line 2\r\n");
    WriteBytes(path, old);
    const QStringList big(1000, QString(100, QLatin1Char('n')));

    rlimit saved{};
    QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    const QString error = ErrorOf([&] { SaveLinesToFile(path, big); });
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(error, "Cannot create file " + path);
    QCOMPARE(ReadBytes(path), old);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"log.txt"});
}

// The limit counts characters of the decoded text, not bytes of the file.
void TestTextFile::capacity() {
    SetMemoCapacityForTesting(10);
    const QString path = dir_->filePath("in.txt");

    WriteBytes(path, "12345678\r\n"); // exactly at the limit
    QCOMPARE(LoadLinesFromFile(path), QStringList{"12345678"});

    // 18 bytes of UTF-8 are 6 characters.
    WriteBytes(path, "\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87");
    QCOMPARE(LoadLinesFromFile(path).value(0).size(), 6);

    WriteBytes(path, "12345678\r\nx");
    QCOMPARE(ErrorOf([&] { LoadLinesFromFile(path); }), "Text exceeds memo capacity");

    WriteBytes(path, QByteArray(1000, 'x'));
    QCOMPARE(ErrorOf([&] { LoadLinesFromFile(path); }), "Text exceeds memo capacity");

    SetMemoCapacityForTesting(0);
    QCOMPARE(MemoCapacity(), MemoryCapacity());
    QVERIFY(MemoryCapacity() >= kEditorCapacity);
}

void TestTextFile::memoLines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("rebuilt");
    QTest::newRow("empty text has no lines") << "" << QStringList{} << "";
    QTest::newRow("one line without break") << "a" << QStringList{"a"} << "a\n";
    QTest::newRow("final break starts no line") << "a\n" << QStringList{"a"} << "a\n";
    QTest::newRow("two lines") << "a\nb" << QStringList{"a", "b"} << "a\nb\n";
    QTest::newRow("a lone break is one empty line") << "\n" << QStringList{""} << "\n";
    QTest::newRow("empty last line") << "a\n\n" << QStringList{"a", ""} << "a\n\n";
}

void TestTextFile::memoLines() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(QString, rebuilt);
    QCOMPARE(MemoLines(text), lines);
    QCOMPARE(MemoTextFromLines(lines), rebuilt);
    QCOMPARE(MemoLines(MemoTextFromLines(lines)), lines);
}

void TestTextFile::memoAppend_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QString>("expected");
    QTest::newRow("to empty text") << ""
                                   << "x"
                                   << "x\n";
    QTest::newRow("after a final break") << "a\n"
                                         << "x"
                                         << "a\nx\n";
    QTest::newRow("after a line without break") << "a"
                                                << "x"
                                                << "a\nx";
    QTest::newRow("empty line to empty text") << ""
                                              << ""
                                              << "\n";
    QTest::newRow("empty line after a break") << "a\n"
                                              << ""
                                              << "a\n\n";
    QTest::newRow("CR LF inside becomes one break") << ""
                                                    << "x\r\ny"
                                                    << "x\ny\n";
    QTest::newRow("lone CR inside is a break") << "a"
                                               << "x\ry"
                                               << "a\nx\ny";
    QTest::newRow("CR LF at the end of the added text") << "a\n"
                                                        << "x\r\n"
                                                        << "a\nx\n\n";
}

void TestTextFile::memoAppend() {
    QFETCH(QString, text);
    QFETCH(QString, added);
    QFETCH(QString, expected);
    QCOMPARE(MemoAppend(text, added), expected);
}

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_platform_textfile.moc"
