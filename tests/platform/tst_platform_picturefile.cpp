// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Exception.h"
#include "platform/FileDialog.h"
#include "platform/PictureFile.h"
#include "tests/support/NonRegularFiles.h"
#include "tests/support/TestFiles.h"
#include "tests/support/UiFixture.h"

#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QSvgRenderer>
#include <QTest>
#include <QWidget>

namespace {

// A picture with a known look: white, and a red square in its top-left quarter.
class Swatch : public QWidget {
public:
    // The pixel checks rely on this size: the red area ends at 60 by 40, so (10, 10) lies inside
    // it and (100, 70) well outside.
    Swatch() { resize(120, 80); }

protected:
    // White goes first because the red square is painted over it; the other order would leave a
    // plain white picture.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        p.fillRect(QRect(0, 0, 60, 40), QColor(255, 0, 0));
    }
};

} // namespace

// Each test saves a widget through SavePicture or the dialog, then reads the file back
// independently. Paths come from the fixture, which is reset before each test and each data row.
class TstPlatformPictureFile : public QObject {
    Q_OBJECT

    UiFixture fx;
    // A widget may exist only after the QApplication does. QTEST_MAIN creates the application
    // before this object, so a plain member works.
    Swatch swatch;

private Q_SLOTS:
    void initTestCase() { UiFixture::StartWatchdog(); }
    void init() { fx.Reset(); }

    void pngHoldsThePicture() {
        const QString path = fx.TempPath("p.png");
        SavePicture(&swatch, path);
        const QImage image(path);
        // The file holds device pixels: at a ratio of 1 the image is 120 by 80.
        QCOMPARE(image.size(), swatch.size() * swatch.devicePixelRatioF());
        QCOMPARE(image.pixelColor(10, 10), QColor(255, 0, 0));
        QCOMPARE(image.pixelColor(100, 70), QColor(Qt::white));
    }

    void svgHoldsThePicture() {
        // The capital extension is deliberate input: the format must be picked without regard to
        // case.
        const QString path = fx.TempPath("p.SVG");
        SavePicture(&swatch, path);
        const QByteArray bytes = ReadBytes(path);
        QVERIFY(bytes.contains("<svg"));
        // Lower-casing the text first accepts the colour's hex digits in either case.
        QVERIFY(bytes.toLower().contains("#ff0000"));
        QSvgRenderer renderer(bytes);
        QVERIFY(renderer.isValid());
        QCOMPARE(renderer.viewBox(), swatch.rect());
        // Drawn back, it shows what the widget shows.
        QImage back(swatch.size(), QImage::Format_RGB32);
        // Black occurs nowhere in the swatch, so a white pixel later proves that the SVG painted
        // its background and did not just leave the image as it was.
        back.fill(Qt::black);
        QPainter p(&back);
        renderer.render(&p);
        // The painter must let go of the image before its pixels are read.
        p.end();
        QCOMPARE(back.pixelColor(10, 10), QColor(255, 0, 0));
        QCOMPARE(back.pixelColor(100, 70), QColor(Qt::white));
    }

    void failureLeavesTheOldFile_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("png") << "old.png";
        QTest::newRow("svg") << "old.svg";
    }
    // The old content survives only if a save that cannot succeed leaves the target untouched.
    // Truncating the file before finding out that there is nothing to draw would fail the last
    // check.
    void failureLeavesTheOldFile() {
        QFETCH(QString, name);
        const QString path = fx.TempPath(name);
        WriteBytes(path, "old picture");
        QWidget empty; // nothing to draw: the save fails
        empty.resize(0, 0);
        try {
            SavePicture(&empty, path);
            QFAIL("no error");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("Cannot create file %1").arg(path));
        }
        QCOMPARE(ReadBytes(path), QByteArray("old picture"));
    }

    // Whatever stands at the path and is no regular file stays as it is; a file with another
    // name keeps it, the new picture seen through both.
    void saveKeepsWhatIsAtThePath_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::newRow("named pipe, png") << "fifo.png" << true;
        QTest::newRow("named pipe, svg") << "fifo.svg" << true;
        QTest::newRow("hard-linked file") << "linked.png" << false;
    }
    // The 'refused' flag picks both the setup and the expectation: a named pipe must give an error
    // and remain a pipe, a hard-linked file must be written in place.
    void saveKeepsWhatIsAtThePath() {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        const QString path = fx.TempPath(name);
        const QString other = fx.TempPath("other name");
        if (refused && kWindows)
            QSKIP(kNoFifoReason);
        if (refused) {
            QVERIFY(MakeFifo(path));
        } else {
            WriteBytes(path, "old picture");
            QVERIFY(MakeHardLink(path, other));
        }
        // Opening a named pipe for writing can block until someone reads from it, so the deadline
        // starts before the save.
        const Deadline deadline("a picture save");
        const QString error = ErrorOf([&] { SavePicture(&swatch, path); });
        if (refused) {
            QCOMPARE(error, QStringLiteral("Cannot create file %1").arg(path));
            QVERIFY(IsFifo(path));
        } else {
            QCOMPARE(error, QString());
            // Writing a new file and renaming it over the path would leave each name with a link
            // count of 1, and the other name with the old bytes. A count of 2 plus the red pixel
            // rules that out.
            QCOMPARE(LinkCount(path), 2u);
            // This name has no extension, so QImage recognises the format from the content.
            QCOMPARE(QImage(other).pixelColor(10, 10), QColor(255, 0, 0));
        }
    }

    void missingFolderIsReported() {
        const QString path = fx.TempPath("no/such/folder/p.png");
        try {
            SavePicture(&swatch, path);
            QFAIL("no error");
        } catch (const Exception& e) {
            QCOMPARE(e.Message(), QStringLiteral("Cannot create file %1").arg(path));
        }
    }

    // The dialog offers the picture's name, gives a bare name the entry's extension and keeps
    // the folder for the next picture; Cancel writes nothing.
    void saveAsOffersTheNameAndSaves() {
        QStringList offered;
        std::optional<QString> answer = fx.TempPath("first");
        // The responder holds references to both locals: changing 'answer' alters the next reply
        // without installing it again, and it must not be called after this function ends.
        FileDialog::SetResponderForTesting([&](const FileDialog& d) {
            offered << d.FileName();
            return answer;
        });
        SavePictureAs(&swatch, nullptr, QStringLiteral("histogram"));
        QVERIFY(!QImage(fx.TempPath("first.png")).isNull());

        // An empty optional stands for Cancel.
        answer.reset();
        SavePictureAs(&swatch, nullptr, QStringLiteral("box plot"));
        QCOMPARE(offered.size(), 2);
        // The folder was taken from the first answer, and the offered name already carries the
        // default entry's extension.
        QCOMPARE(offered[1], fx.TempPath("box plot.png"));
        QVERIFY(!QFile::exists(fx.TempPath("box plot.png")));
    }

    // A filter is a list of label and pattern pairs split by bars, and entries count from 1. The
    // default extension is given with its dot, the result comes without one. A single plain
    // pattern decides the extension; otherwise the default does.
    void extensionFollowsTheFilterEntry_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("defaultExt");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("ext");
        const QString pictures = QStringLiteral("PNG|*.png|SVG|*.svg");
        QTest::newRow("first entry") << pictures << ".png" << 1 << "png";
        QTest::newRow("second entry") << pictures << ".png" << 2 << "svg";
        QTest::newRow("every file: the default")
            << QStringLiteral("T|*.txt|All|*.*") << ".txt" << 2 << "txt";
        QTest::newRow("several patterns: the default")
            << QStringLiteral("D|*.dat;*.txt") << ".txt" << 1 << "txt";
        // Without a default nothing is added, even though entry 2 names *.svg.
        QTest::newRow("no default extension: none") << pictures << "" << 2 << "";
        QTest::newRow("entry out of range: the default") << pictures << ".png" << 5 << "png";
    }
    void extensionFollowsTheFilterEntry() {
        QFETCH(QString, filter);
        QFETCH(QString, defaultExt);
        QFETCH(int, entry);
        QFETCH(QString, ext);
        QCOMPARE(FileDialog(FileDialog::Kind::Save, filter, defaultExt).ExtForFilter(entry), ext);
    }

    // In the real dialog, choosing the SVG entry makes a typed bare name an SVG file.
    void svgEntryGivesSvgFile() {
        const QString typed = fx.TempPath("drawing");
        // An empty responder lets the real dialog open, which the second function given to
        // WithModal then operates.
        FileDialog::SetResponderForTesting({});
        QVERIFY(UiFixture::WithModal([&] { SavePictureAs(&swatch, nullptr, "x"); },
                                     [&](QWidget* w) {
                                         // A failed check returns from this lambda alone and would
                                         // leave the dialog open with the modal call waiting. The
                                         // guard closes it on each way out.
                                         const auto closeOnFailure =
                                             qScopeGuard([w] { w->close(); });
                                         auto* types = w->findChild<QComboBox*>("fileTypeCombo");
                                         auto* name = w->findChild<QLineEdit*>("fileNameEdit");
                                         QVERIFY(types && name);
                                         QCOMPARE(types->count(), 2);
                                         // A key press makes the combo box emit its activated
                                         // signal, which setting the index from code does not.
                                         QTest::keyClick(types, Qt::Key_Down); // as a user
                                         QCOMPARE(types->currentIndex(), 1);
                                         name->setText(typed);
                                         QTest::keyClick(name, Qt::Key_Return);
                                     }));
        // PNG is the first entry and the default, so an SVG file with no PNG beside it shows that
        // the chosen entry decided the extension.
        QVERIFY(ReadBytes(typed + ".svg").contains("<svg"));
        QVERIFY(!QFile::exists(typed + ".png"));
    }
};

QTEST_MAIN(TstPlatformPictureFile)
#include "tst_platform_picturefile.moc"
