// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "tests/support/NonRegularFiles.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kSection = QStringLiteral("Application");

} // namespace

class TestIniFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void read_data();
    void read();
    void readString_data();
    void readString();
    void readWithoutFile();
    void readNeverCreatesTheFile();
    void writeCreatesFile();
    void writeReplacesValueInPlace();
    void writeKeepsEverythingElse_data();
    void writeKeepsEverythingElse();
    void writeString_data();
    void writeString();
    void unwritable();
    void namedPipeIsNoFile();
    void writeKeepsHardLink();

private:
    QString Path() const { return dir_->filePath("Quirza.ini"); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestIniFile::init() {
    dir_ = std::make_unique<QTemporaryDir>();
}

// Each row is read twice, with default true and with default false, so that "absent" and "true"
// are told apart.
void TestIniFile::read_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("expected"); // 0 false, 1 true, -1 the default
    const auto value = [](const char* v) {
        return QByteArray("[Application]\r\nbGUIChinese=") + v + "\r\nbAutoClearMemo=0\r\n";
    };
    QTest::newRow("1") << value("1") << 1;
    QTest::newRow("0") << value("0") << 0;
    QTest::newRow("2") << value("2") << 1;
    QTest::newRow("-1") << value("-1") << 1;
    QTest::newRow("0x10") << value("0x10") << 1;
    QTest::newRow("0X0") << value("0X0") << 0;
    QTest::newRow("spaces around the value") << value("  1 ") << 1;
    QTest::newRow("spaces around zero") << value(" 0  ") << 0;
    QTest::newRow("quoted zero") << value("\"0\"") << 0;
    QTest::newRow("word true") << value("true") << -1;
    QTest::newRow("word false") << value("false") << -1;
    QTest::newRow("empty") << value("") << -1;
    QTest::newRow("fraction") << value("1.5") << -1;
    QTest::newRow("0x without digits") << value("0x") << -1;
    QTest::newRow("beyond a 32-bit integer") << value("4294967296") << -1;
    QTest::newRow("no section") << QByteArray("[Other]\r\nbGUIChinese=0\r\n") << -1;
    QTest::newRow("no key") << QByteArray("[Application]\r\nbAutoClearMemo=0\r\n") << -1;
    QTest::newRow("key of another section")
        << QByteArray("[Other]\r\nbGUIChinese=0\r\n[Application]\r\nx=0\r\n") << -1;
    QTest::newRow("commented out") << QByteArray("[Application]\r\n;bGUIChinese=0\r\n") << -1;
    QTest::newRow("names ignore case") << QByteArray("[APPLICATION]\r\nbguichinese=0\r\n") << 0;
    QTest::newRow("spaces around the name")
        << QByteArray("[ Application ]\r\n  bGUIChinese = 0\r\n") << 0;
    QTest::newRow("LF line ends") << QByteArray("[Application]\nbGUIChinese=0\n") << 0;
    QTest::newRow("no final break") << QByteArray("[Application]\r\nbGUIChinese=0") << 0;
    QTest::newRow("UTF-8 BOM") << QByteArray("\xef\xbb\xbf[Application]\r\nbGUIChinese=0\r\n") << 0;
    QTest::newRow("first of two keys")
        << QByteArray("[Application]\nbGUIChinese=0\nbGUIChinese=1\n") << 0;
    QTest::newRow("garbage lines around")
        << QByteArray("junk\r\n[Application]\r\nno equals sign\r\nbGUIChinese=0\r\n") << 0;
}

void TestIniFile::read() {
    QFETCH(QByteArray, content);
    QFETCH(int, expected);
    WriteBytes(Path(), content);
    const TIniFile ini(Path());
    QCOMPARE(ini.ReadBool(kSection, "bGUIChinese", true), expected != 0);
    QCOMPARE(ini.ReadBool(kSection, "bGUIChinese", false), expected == 1);
}

// Text values are read by the same rules as the flags, and decoded as the text files are.
void TestIniFile::readString_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    const QString absent = QStringLiteral("<default>");
    QTest::newRow("plain") << QByteArray("[Payment]\nPhone=139 1234\n") << "139 1234";
    QTest::newRow("blanks and quotes taken off")
        << QByteArray("[Payment]\nPhone = \" 139 1234 \" \n") << " 139 1234 ";
    QTest::newRow("single quotes") << QByteArray("[Payment]\nPhone='x'\n") << "x";
    QTest::newRow("one quote stays") << QByteArray("[Payment]\nPhone=\"x\n") << "\"x";
    QTest::newRow("empty value") << QByteArray("[Payment]\nPhone=\n") << "";
    QTest::newRow("UTF-8") << QByteArray("[Payment]\r\nPhone=\xe4\xb8\xad\r\n")
                           << QStringLiteral("中");
    QTest::newRow("GBK") << QByteArray("[Payment]\r\nPhone=\xd6\xd0\xce\xc4\r\n")
                         << QStringLiteral("中文");
    QTest::newRow("key of another section")
        << QByteArray("[Other]\nPhone=1\n[Payment]\nBank=2\n") << absent;
    QTest::newRow("names ignore case") << QByteArray("[payment]\nPHONE=1\n") << "1";
}

void TestIniFile::readString() {
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    WriteBytes(Path(), content);
    QCOMPARE(TIniFile(Path()).ReadString("Payment", "Phone", "<default>"), expected);
}

void TestIniFile::readWithoutFile() {
    const TIniFile ini(Path());
    QCOMPARE(ini.ReadBool(kSection, "bGUIChinese", true), true);
    QCOMPARE(ini.ReadBool(kSection, "bGUIChinese", false), false);
    QVERIFY(QDir(dir_->path()).mkdir("Quirza.ini")); // unreadable: a directory
    QCOMPARE(ini.ReadBool(kSection, "bGUIChinese", false), false);
}

void TestIniFile::readNeverCreatesTheFile() {
    {
        const TIniFile ini(Path());
        ini.ReadBool(kSection, "bGUIChinese", true);
    }
    QVERIFY(!QFile::exists(Path()));
}

void TestIniFile::writeCreatesFile() {
    TIniFile ini(Path());
    QVERIFY(!QFile::exists(Path())); // creating the object touches nothing
    ini.WriteBool(kSection, "bGUIChinese", true);
    ini.WriteBool(kSection, "bAutoClearMemo", false);
    QCOMPARE(ReadBytes(Path()),
             QByteArray("[Application]\r\nbGUIChinese=1\r\nbAutoClearMemo=0\r\n"));
    QCOMPARE(ini.ReadBool(kSection, "bGUIChinese", false), true);
    QCOMPARE(ini.ReadBool(kSection, "bAutoClearMemo", true), false);
}

void TestIniFile::writeReplacesValueInPlace() {
    WriteBytes(Path(), "[application]\r\nBGUICHINESE = 1\r\nbAutoClearMemo=1\r\n");
    TIniFile ini(Path());
    ini.WriteBool(kSection, "bGUIChinese", false);
    ini.WriteBool(kSection, "bAutoClearMemo", false);
    ini.WriteBool(kSection, "bAutoClearMemo", true);
    QCOMPARE(ReadBytes(Path()),
             QByteArray("[application]\r\nBGUICHINESE = 0\r\nbAutoClearMemo=1\r\n"));
}

void TestIniFile::writeKeepsEverythingElse_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("comments, blank lines and other sections")
        << QByteArray("; written by hand\r\n\r\n[Window]\r\nLeft = 10\r\n# note\r\n\r\n"
                      "[Application]\r\n; the language\r\nbGUIChinese=1\r\nother=x\r\n\r\n"
                      "[Last]\r\nk=v\r\n; trailing comment\r\n")
        << QByteArray("; written by hand\r\n\r\n[Window]\r\nLeft = 10\r\n# note\r\n\r\n"
                      "[Application]\r\n; the language\r\nbGUIChinese=0\r\nother=x\r\n"
                      "bAutoClearMemo=0\r\n\r\n[Last]\r\nk=v\r\n; trailing comment\r\n");
    QTest::newRow("section added at the end")
        << QByteArray("[Other]\r\nk=v\r\n")
        << QByteArray("[Other]\r\nk=v\r\n[Application]\r\nbGUIChinese=0\r\nbAutoClearMemo=0\r\n");
    QTest::newRow("LF file stays LF, missing final break is added")
        << QByteArray("[Other]\nk=v")
        << QByteArray("[Other]\nk=v\n[Application]\nbGUIChinese=0\nbAutoClearMemo=0\n");
    QTest::newRow("BOM kept")
        << QByteArray("\xef\xbb\xbf[Application]\r\nbGUIChinese=1\r\n")
        << QByteArray("\xef\xbb\xbf[Application]\r\nbGUIChinese=0\r\nbAutoClearMemo=0\r\n");
    QTest::newRow("only the first of two keys changes")
        << QByteArray("[Application]\r\nbGUIChinese=1\r\nbGUIChinese=1\r\nbAutoClearMemo=1\r\n")
        << QByteArray("[Application]\r\nbGUIChinese=0\r\nbGUIChinese=1\r\nbAutoClearMemo=0\r\n");
    QTest::newRow("non-ASCII bytes untouched")
        << QByteArray("[\xd6\xd0\xce\xc4]\r\n\xce\xc4=\xff\r\n")
        << QByteArray("[\xd6\xd0\xce\xc4]\r\n\xce\xc4=\xff\r\n"
                      "[Application]\r\nbGUIChinese=0\r\nbAutoClearMemo=0\r\n");
}

void TestIniFile::writeKeepsEverythingElse() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    WriteBytes(Path(), before);
    TIniFile ini(Path());
    ini.WriteBool(kSection, "bGUIChinese", false);
    ini.WriteBool(kSection, "bAutoClearMemo", false);
    QCOMPARE(ReadBytes(Path()), after);
}

void TestIniFile::writeString_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("new key, UTF-8 beside UTF-8")
        << QByteArray("[Other]\r\nk=\xe4\xb8\xad\r\n") << QStringLiteral("/数据/a.csv")
        << QByteArray("[Other]\r\nk=\xe4\xb8\xad\r\n[RecentFiles]\r\n"
                      "File1=/\xe6\x95\xb0\xe6\x8d\xae/a.csv\r\n");
    QTest::newRow("value replaced, emptied")
        << QByteArray("[RecentFiles]\nFile1=C:\\old.txt\nFile2=x\n") << QString()
        << QByteArray("[RecentFiles]\nFile1=\nFile2=x\n");
    // Mixed, neither reader would read both back: the old GBK text turns into UTF-8 with it.
    QTest::newRow("GBK file becomes UTF-8 for a Chinese value")
        << QByteArray("[\xd6\xd0]\r\nk=\xce\xc4\r\n") << QStringLiteral("中")
        << QByteArray("[\xe4\xb8\xad]\r\nk=\xe6\x96\x87\r\n[RecentFiles]\r\n"
                      "File1=\xe4\xb8\xad\r\n");
    QTest::newRow("GBK file kept for an ASCII value")
        << QByteArray("[\xd6\xd0]\r\nk=\xce\xc4\r\n") << QStringLiteral("a.txt")
        << QByteArray("[\xd6\xd0]\r\nk=\xce\xc4\r\n[RecentFiles]\r\nFile1=a.txt\r\n");
}

void TestIniFile::writeString() {
    QFETCH(QByteArray, before);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    WriteBytes(Path(), before);
    TIniFile ini(Path());
    ini.WriteString("RecentFiles", "File1", value);
    QCOMPARE(ReadBytes(Path()), after);
    QCOMPARE(ini.ReadString("RecentFiles", "File1", "<none>"), value);
}

// Tests run as root, which no permission stops; a directory standing at the path stops anyone.
void TestIniFile::unwritable() {
    QVERIFY(QDir(dir_->path()).mkdir("Quirza.ini"));
    TIniFile ini(Path());
    try {
        ini.WriteBool(kSection, "bGUIChinese", false);
        QFAIL("no error");
    } catch (const Exception& e) {
        QCOMPARE(e.Message(), "Unable to write to " + Path());
    }
    QVERIFY(QFileInfo(Path()).isDir());
    QCOMPARE(QDir(dir_->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"Quirza.ini"});
}

// A pipe at the path would block the program before its first window: it reads as no file, and a
// write leaves it as it is.
void TestIniFile::namedPipeIsNoFile() {
    if (kWindows)
        QSKIP(kNoFifoReason);
    QVERIFY(MakeFifo(Path()));
    TIniFile ini(Path());
    const Deadline deadline("a settings access on a pipe");
    QCOMPARE(ini.ReadBool(kSection, "bGUIChinese", true), true);
    QCOMPARE(ini.ReadBool(kSection, "bGUIChinese", false), false);
    try {
        ini.WriteBool(kSection, "bGUIChinese", false);
        QFAIL("no error");
    } catch (const Exception& e) {
        QCOMPARE(e.Message(), "Unable to write to " + Path());
    }
    QVERIFY(IsFifo(Path()));
}

void TestIniFile::writeKeepsHardLink() {
    const QString other = dir_->filePath("shared.ini");
    WriteBytes(Path(), "[Application]\r\nbGUIChinese=1\r\n");
    QVERIFY(MakeHardLink(Path(), other));
    TIniFile ini(Path());
    ini.WriteBool(kSection, "bGUIChinese", false);
    QCOMPARE(ReadBytes(other), QByteArray("[Application]\r\nbGUIChinese=0\r\n"));
    QCOMPARE(QFileInfo(Path()).size(), QFileInfo(other).size());
    QCOMPARE(LinkCount(Path()), 2u);
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_platform_inifile.moc"
