// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Exception.h"
#include "platform/LineText.h"
#include "platform/MemoText.h"
#include "platform/TextFile.h"
#include "tests/support/NonRegularFiles.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

// What stands at a path before a load or a save.
enum class Target { Missing, Folder, Fifo, FifoWithWriter, LinkToDevZero, Device, Console };

// A file's lines as the memos load them.
QStringList LoadLines(const QString& path) {
    TextFileReader reader(path);
    while (!reader.AtEnd())
        reader.ReadNext();
    const LineText text = reader.Take();
    QStringList lines;
    for (qsizetype i = 0; i < text.LineCount(); ++i)
        lines << text.Line(i).toString();
    return lines;
}

// Lines saved as the memos save them.
void SaveLines(const QString& path, const QStringList& lines) {
    SaveMemoTextToFile(path, MemoTextFromLines(lines));
}

// Pipes and device nodes made at a path of our own are POSIX's; Windows has its devices at fixed
// names (NUL, CON), which are found in every folder.
bool PosixOnly(Target target) {
#ifdef Q_OS_WIN
    return target == Target::Fifo || target == Target::FifoWithWriter ||
           target == Target::LinkToDevZero;
#else
    Q_UNUSED(target);
    return false;
#endif
}

#ifndef Q_OS_WIN
struct stat StatOf(const QString& path) {
    struct stat st {};
    lstat(QFile::encodeName(path).constData(), &st);
    return st;
}
#endif

} // namespace

Q_DECLARE_METATYPE(Target)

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
    void failedSaveKeepsOldFile_data();
    void failedSaveKeepsOldFile();
    void saveKeepsHardLinks();
    void cutShortInPlaceSaveKeepsOldContent_data();
    void cutShortInPlaceSaveKeepsOldContent();
    void saveInFolderWeCannotWrite_data();
    void saveInFolderWeCannotWrite();
    void readOnlyFileIsKept_data();
    void readOnlyFileIsKept();
    void fileHeldOpenIsKept();
    void capacity();
    void sizeTheFileReportsIsNotTrusted();
    void readRegularFileBound();

    void memoLines_data();
    void memoLines();
    void memoAppend_data();
    void memoAppend();

private:
    // Where 'target' stands (a device has its own name on Windows).
    QString PathFor(Target target, const QString& name) const;
    // Puts 'target' at 'path'; a writer of a pipe stays open in writer_ until cleanup().
    void Make(Target target, const QString& path);

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<QTemporaryDir> cache_; // where saves in place keep the old content
    int writer_ = -1;
};

void TestTextFile::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    cache_ = std::make_unique<QTemporaryDir>();
    SetSaveCopyFolderForTesting(cache_->filePath("saves"));
}

void TestTextFile::cleanup() {
    SetSaveCopyFolderForTesting(QString());
    SetSaveInterruptForTesting({});
    SetMemoCapacityForTesting(0);
#ifndef Q_OS_WIN
    if (writer_ >= 0)
        close(writer_);
#endif
    writer_ = -1;
}

QString TestTextFile::PathFor(Target target, const QString& name) const {
#ifndef Q_OS_WIN
    Q_UNUSED(target);
#else
    if (target == Target::Device)
        return dir_->filePath("NUL");
    if (target == Target::Console)
        return dir_->filePath("CON");
#endif
    return dir_->filePath(name);
}

void TestTextFile::Make(Target target, const QString& path) {
    QVERIFY2(!PosixOnly(target), "the test skips this target here");
#ifdef Q_OS_WIN
    if (target == Target::Folder)
        QVERIFY(QDir().mkdir(path));
#else
    const QByteArray native = QFile::encodeName(path);
    switch (target) {
    case Target::Missing:
        break;
    case Target::Folder:
        QVERIFY(QDir().mkdir(path));
        break;
    case Target::Fifo:
        QVERIFY(mkfifo(native.constData(), 0666) == 0);
        break;
    case Target::FifoWithWriter:
        // Opening for reading and writing does not wait for a reader; the data stays unread and
        // the writer never closes.
        QVERIFY(mkfifo(native.constData(), 0666) == 0);
        writer_ = open(native.constData(), O_RDWR | O_NONBLOCK);
        QVERIFY(writer_ >= 0);
        QVERIFY(write(writer_, "1\n2\n", 4) == 4);
        break;
    case Target::LinkToDevZero:
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        break;
    case Target::Device:
        // A node of our own for /dev/null: a faulty save would replace it, not the system's.
        if (mknod(native.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
        break;
    case Target::Console:
        break;
    }
#endif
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
    QCOMPARE(LoadLines(path), lines);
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
    SaveLines(path, lines);
    QCOMPARE(ReadBytes(path), bytes);
}

void TestTextFile::roundTripIsByteExact() {
    const QByteArray bytes("\xe5\x8d\x95\xe7\xb2\x92\xe5\xad\x90 Single Particle\r\n"
                           "X0(m)=1.5E-5\r\n\r\n\xe4\xb8\xad\xe6\x96\x87\r\n");
    const QString in = dir_->filePath("in.txt");
    const QString out = dir_->filePath("out.txt");
    WriteBytes(in, bytes);
    SaveLines(out, LoadLines(in));
    QCOMPARE(ReadBytes(out), bytes);
}

void TestTextFile::cannotOpen_data() {
    QTest::addColumn<Target>("target");
    QTest::newRow("missing file") << Target::Missing;
    QTest::newRow("directory") << Target::Folder;
    QTest::newRow("named pipe without writer") << Target::Fifo;
    QTest::newRow("named pipe with a writer that never closes") << Target::FifoWithWriter;
    QTest::newRow("link to /dev/zero") << Target::LinkToDevZero;
    QTest::newRow("device node") << Target::Device;
    if (kWindows)
        QTest::newRow("console CON") << Target::Console;
}

// Only regular files are read, and nothing else may block the window or fill the memory.
void TestTextFile::cannotOpen() {
    QFETCH(Target, target);
    if (PosixOnly(target))
        QSKIP(kNoFifoReason);
    const QString path = PathFor(target, "in");
    Make(target, path);
    const Deadline deadline("a load");
    QCOMPARE(ErrorOf([&] { LoadLines(path); }), "Cannot open file " + path);
    QCOMPARE(ErrorOf([&] { TextFileReader reader(path); }), "Cannot open file " + path);
    QVERIFY(!ReadRegularFile(path, 100));
}

void TestTextFile::cannotCreate_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Target>("target");
    QTest::newRow("missing folder") << "nowhere/out.txt" << Target::Missing;
    QTest::newRow("directory at the path") << "out" << Target::Folder;
    QTest::newRow("named pipe at the path") << "out" << Target::Fifo;
    QTest::newRow("named pipe with a writer") << "out" << Target::FifoWithWriter;
    QTest::newRow("device at the path") << "out" << Target::Device;
    if (kWindows)
        QTest::newRow("console CON at the path") << "out" << Target::Console;
}

// What is no regular file is refused and left exactly as it was: never replaced by a file.
void TestTextFile::cannotCreate() {
    QFETCH(QString, name);
    QFETCH(Target, target);
    if (PosixOnly(target))
        QSKIP(kNoFifoReason);
    const QString path = PathFor(target, name);
    Make(target, path);
#ifndef Q_OS_WIN
    const struct stat before = StatOf(path);
#endif
    {
        const Deadline deadline("a save");
        QCOMPARE(ErrorOf([&] { SaveLines(path, {"x"}); }), "Cannot create file " + path);
        QVERIFY(!WriteWholeFile(path, "x"));
    }
#ifndef Q_OS_WIN
    const struct stat after = StatOf(path);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_rdev, before.st_rdev);
#endif
    // A device of Windows is no entry of the folder: nothing may have been made in its place.
    const bool entry = target == Target::Folder || (!kWindows && target != Target::Missing);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System),
             entry ? QStringList{name} : QStringList{});
}

void TestTextFile::failedSaveKeepsOldFile_data() {
    QTest::addColumn<bool>("hardLinked");
    QTest::newRow("replaced by a new file") << false;
    QTest::newRow("written in place (other hard link)") << true;
}

// A write that fails half-way (here: past the process's file size limit, which binds root too)
// must leave the previous file as it was and no temporary file behind.
void TestTextFile::failedSaveKeepsOldFile() {
#ifdef Q_OS_WIN
    QSKIP("Windows has no file size limit of a process to make a write fail half-way");
#else
    QFETCH(bool, hardLinked);
    const QString path = dir_->filePath("log.txt");
    const QString other = dir_->filePath("other.txt");
    const QByteArray old("old line 1\r\nold line 2\r\n");
    WriteBytes(path, old);
    if (hardLinked)
        QVERIFY(MakeHardLink(path, other));
    const QStringList big(1000, QString(100, QLatin1Char('n')));

    QString error;
    {
        const FileSizeLimit limit(4096);
        error = ErrorOf([&] { SaveLines(path, big); });
    }

    QCOMPARE(error, "Cannot create file " + path);
    QCOMPARE(ReadBytes(path), old);
    QStringList names{"log.txt"};
    if (hardLinked) {
        QCOMPARE(LinkCount(path), 2u);
        QCOMPARE(IdentityOf(other)->id, IdentityOf(path)->id);
        names.append("other.txt");
    }
    QCOMPARE(QDir(dir_->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), names);
#endif
}

// Replacing the file would split it from its other names.
void TestTextFile::saveKeepsHardLinks() {
    const QString path = dir_->filePath("log.txt");
    const QString other = dir_->filePath("other.txt");
    WriteBytes(path, "an old content longer than the new one\r\n");
    QVERIFY(MakeHardLink(path, other));
    const quint64 id = IdentityOf(path).value_or(FileIdentity{}).id;

    SaveLines(path, {"a", "b"});
    QCOMPARE(ReadBytes(other), QByteArray("a\r\nb\r\n"));
    QCOMPARE(IdentityOf(path).value_or(FileIdentity{}).id, id);
    QCOMPARE(LinkCount(path), 2u);

    const QStringList longer(200, QStringLiteral("longer than before"));
    SaveLines(path, longer);
    QCOMPARE(LoadLines(other), longer);
    QCOMPARE(IdentityOf(other).value_or(FileIdentity{}).id, id);
    // The old content was kept only while the new one was written.
    QCOMPARE(QDir(SaveCopyFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList());
}

void TestTextFile::cutShortInPlaceSaveKeepsOldContent_data() {
    QTest::addColumn<bool>("killed");
    QTest::newRow("the program killed half-way") << true;
    QTest::newRow("the disk full half-way") << false;
}

// A file written in place holds new text in front of old when the write stops half-way. Killed,
// the save leaves a copy of the old content that the next start finds; a write that fails puts
// the old content back.
void TestTextFile::cutShortInPlaceSaveKeepsOldContent() {
#ifdef Q_OS_WIN
    QSKIP("needs fork() and a file size limit of the process, which Windows has not");
#else
    QFETCH(bool, killed);
    const QString path = dir_->filePath("log.txt");
    const QByteArray old("old line 1\r\nold line 2\r\n");
    WriteBytes(path, old);
    QVERIFY(MakeHardLink(path, dir_->filePath("other.txt")));
    const QByteArray text(20000, 'n');

    if (killed) {
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            SetSaveInterruptForTesting([] { raise(SIGKILL); });
            WriteWholeFile(path, text);
            _exit(0); // not reached when the hook ran
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        QVERIFY(ReadBytes(path).startsWith("nnnn")); // the write did begin

        const std::vector<UnfinishedSave> left = UnfinishedSaves();
        QCOMPARE(left.size(), std::size_t(1));
        QCOMPARE(left[0].file, path);
        QCOMPARE(ReadBytes(left[0].copy), old);
        QCOMPARE(QFileInfo(left[0].copy).path(), SaveCopyFolder());
        QVERIFY(QFileInfo(left[0].copy).fileName().startsWith("log"));
    } else {
        std::optional<FileSizeLimit> limit;
        SetSaveInterruptForTesting([&] { limit.emplace(text.size() / 2); });
        QVERIFY(!WriteWholeFile(path, text));
        limit.reset();
        QCOMPARE(ReadBytes(path), old);
        QVERIFY(UnfinishedSaves().empty());
        QCOMPARE(QDir(SaveCopyFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList());
    }
#endif
}

void TestTextFile::saveInFolderWeCannotWrite_data() {
    QTest::addColumn<int>("folderMode");
    QTest::newRow("read-only folder") << 0555;
    // Anyone may create files there, but only the owner may rename over one.
    QTest::newRow("sticky folder, file of another user") << 01777;
}

// A file the user may write is written, wherever it is: root owns the folder and the file, and
// the save runs as an ordinary user.
void TestTextFile::saveInFolderWeCannotWrite() {
#ifdef Q_OS_WIN
    QSKIP("folders are guarded by access lists on Windows, not by mode bits; the read-only "
          "attribute and a file held open are tested instead");
#else
    QFETCH(int, folderMode);
    const QString folder = dir_->filePath("shared");
    const QString path = folder + QStringLiteral("/data.txt");
    QVERIFY(QDir().mkdir(folder));
    WriteBytes(path, "old\r\n");
    QVERIFY(chmod(QFile::encodeName(path).constData(), 0666) == 0);
    const QByteArray nativeFolder = QFile::encodeName(folder);
    QVERIFY(chmod(nativeFolder.constData(), mode_t(folderMode)) == 0);
    // The temporary folder itself must let the user through, and the user keeps the old content
    // in a cache folder of its own.
    QVERIFY(chmod(QFile::encodeName(dir_->path()).constData(), 0755) == 0);
    QVERIFY(chmod(QFile::encodeName(cache_->path()).constData(), 0777) == 0);

    QString why;
    const std::optional<QString> error = RunUnprivileged(
        folder, [&] { return ErrorOf([&] {
                          SaveLines(path, {"new", "lines"});
                      }); }, &why);
    chmod(nativeFolder.constData(), 0755);
    if (!error)
        QSKIP(qPrintable("cannot run as an unprivileged user: " + why));
    QCOMPARE(*error, QString());
    QCOMPARE(ReadBytes(path), QByteArray("new\r\nlines\r\n"));
    QCOMPARE(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"data.txt"});
#endif
}

void TestTextFile::readOnlyFileIsKept_data() {
    QTest::addColumn<bool>("hardLinked");
    QTest::newRow("replaced by a new file") << false;
    QTest::newRow("written in place (other hard link)") << true;
}

// A file marked read-only (the attribute on Windows, the mode bits elsewhere) is refused and kept,
// whichever way it would have been written, and the refused save leaves no copy of the old content
// behind (the next start would warn of a save cut short). Root writes whatever the mode bits say:
// there the save runs as an ordinary user.
void TestTextFile::readOnlyFileIsKept() {
    QFETCH(bool, hardLinked);
    const QString path = dir_->filePath("log.txt");
    const QByteArray old("old\r\n");
    WriteBytes(path, old);
    QStringList names{"log.txt"};
    if (hardLinked) {
        QVERIFY(MakeHardLink(path, dir_->filePath("other.txt")));
        names.append("other.txt");
    }
    const QFile::Permissions readOnly =
        QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(path, readOnly));
    const auto save = [&] { return ErrorOf([&] { SaveLines(path, {"new"}); }); };
#ifdef Q_OS_WIN
    const std::optional<QString> error = save();
#else
    // The ordinary user may create files in the folder, so a save by a new file is tried there.
    QVERIFY(chmod(QFile::encodeName(dir_->path()).constData(), 0777) == 0);
    QVERIFY(chmod(QFile::encodeName(cache_->path()).constData(), 0777) == 0);
    QString why;
    const std::optional<QString> error = RunUnprivileged(dir_->path(), save, &why);
    chmod(QFile::encodeName(dir_->path()).constData(), 0700);
#endif
    QVERIFY(QFile::setPermissions(path, readOnly | QFile::WriteOwner | QFile::WriteUser));
#ifndef Q_OS_WIN
    if (!error)
        QSKIP(qPrintable("cannot run as an unprivileged user: " + why));
#endif
    QCOMPARE(*error, "Cannot create file " + path);
    QCOMPARE(ReadBytes(path), old);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), names);
    QVERIFY(UnfinishedSaves().empty());
    QCOMPARE(QDir(SaveCopyFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList());
}

// On Windows a program that holds a file open may forbid others to write or replace it (the share
// modes, as an editor does); the save is refused and leaves the file and its folder as they were.
void TestTextFile::fileHeldOpenIsKept() {
    const QString path = dir_->filePath("log.txt");
    const QByteArray old("old\r\n");
    WriteBytes(path, old);
    std::optional<QString> error;
    {
        const HeldOpen held(path);
        if (!held.Locks())
            QSKIP("files held open do not keep others from writing here (POSIX)");
        error = ErrorOf([&] { SaveLines(path, {"new"}); });
    }
    QCOMPARE(*error, "Cannot create file " + path);
    QCOMPARE(ReadBytes(path), old);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{"log.txt"});
}

// The limit counts what the text holds: the characters of the decoded text (not the bytes of the
// file) and four units a line for its index.
void TestTextFile::capacity() {
    SetMemoCapacityForTesting(14);
    const QString path = dir_->filePath("in.txt");

    WriteBytes(path, "123456789\r\n"); // exactly at the limit: 10 characters and one line
    QCOMPARE(LoadLines(path), QStringList{"123456789"});
    WriteBytes(path, "1234567890\r\n");
    QCOMPARE(ErrorOf([&] { LoadLines(path); }), "Text exceeds memo capacity");

    // 18 bytes of UTF-8 are 6 characters.
    WriteBytes(path, "\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87\xe4\xb8\xad\xe6\x96\x87");
    QCOMPARE(LoadLines(path).value(0).size(), 6);

    // Four characters with the breaks, but three lines: short lines cost their index.
    WriteBytes(path, "1\n\n\n");
    QCOMPARE(ErrorOf([&] { LoadLines(path); }), "Text exceeds memo capacity");

    WriteBytes(path, QByteArray(1000, 'x'));
    QCOMPARE(ErrorOf([&] { LoadLines(path); }), "Text exceeds memo capacity");

    SetMemoCapacityForTesting(0);
    QCOMPARE(MemoCapacity(), MemoryCapacity());
    QVERIFY(MemoryCapacity() >= kEditorCapacity);
}

// Files in /proc report size 0 and hold text all the same; the read goes by what is there.
void TestTextFile::sizeTheFileReportsIsNotTrusted() {
    const QString status = QStringLiteral("/proc/self/status");
    if (!QFileInfo::exists(status))
        QSKIP("no /proc on this system");
    QCOMPARE(QFileInfo(status).size(), 0);
    const QStringList lines = LoadLines(status);
    QVERIFY2(lines.value(0).startsWith(QLatin1String("Name:")), qPrintable(lines.value(0)));
    SetMemoCapacityForTesting(10);
    QCOMPARE(ErrorOf([&] { LoadLines(status); }), "Text exceeds memo capacity");
}

void TestTextFile::readRegularFileBound() {
    const QString path = dir_->filePath("in");
    WriteBytes(path, "0123456789");
    QCOMPARE(ReadRegularFile(path, 10).value_or("<none>"), QByteArray("0123456789"));
    QVERIFY(!ReadRegularFile(path, 9));
    WriteBytes(path, QByteArray());
    QCOMPARE(ReadRegularFile(path, 0).value_or("<none>"), QByteArray());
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
    const LineText split = LineText::FromText(text);
    QStringList got;
    for (qsizetype i = 0; i < split.LineCount(); ++i)
        got << split.Line(i).toString();
    QCOMPARE(got, lines);
    QCOMPARE(MemoTextFromLines(lines), rebuilt);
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
