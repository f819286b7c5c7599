// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "elec/ForcePicture.h"
#include "elec/UFrmElec.h"
#include "elec/UFrmForcePicture.h"
#include "platform/FileDialog.h"
#include "platform/LabeledEdit.h"
#include "tests/support/UiFixture.h"

#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {
const char* const kEdits[] = {"EditX1",       "EditY1", "EditZ1", "EditQ1", "EditM1",
                              "EditX2",       "EditY2", "EditZ2", "EditQ2", "EditM2",
                              "EditF",        "EditFx", "EditFy", "EditFz", "EditAngleXY",
                              "EditAngleXYZ", "EditS",  "EditEps"};

LabeledEdit* Edit(TFrmElec* form, const char* name) {
    return dynamic_cast<LabeledEdit*>(form->findChild<QLineEdit*>(QLatin1String(name)));
}

QStringList Texts(TFrmElec* form) {
    QStringList texts;
    for (const char* name : kEdits)
        texts << Edit(form, name)->text();
    return texts;
}

void Type(TFrmElec* form, const QStringList& texts) {
    for (int i = 0; i < 18; ++i)
        Edit(form, kEdits[i])->setText(texts[i]);
}

// X1 Y1 Z1 Q1 M1 X2 Y2 Z2 Q2 M2, then the results and Eps as they stand.
QStringList Placement(const QStringList& ten) {
    return ten + QStringList{"0", "0", "0", "0", "0", "0", "0", "1"};
}
} // namespace

class ElecDiagramTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { UiFixture::StartWatchdog(); }
    void init();
    void cleanup() { delete form_; }

    void buttonInFreeSpace();
    void computesAsTheComputeButton_data();
    void computesAsTheComputeButton();
    void languageOfTheWindow();
    void failureDrawsNothing_data();
    void failureDrawsNothing();
    void pictureClosesWithTheWindow();
    void savePicture();
    void textsApartAndWhole_data();
    void textsApartAndWhole();

private:
    // Shows the window modally, runs 'during', then closes it with its Close button.
    void Open(const std::function<void()>& during);

    UiFixture fixture_;
    QPointer<TFrmElec> form_;
};

void ElecDiagramTest::init() {
    fixture_.Reset();
    form_ = new TFrmElec();
}

void ElecDiagramTest::Open(const std::function<void()>& during) {
    const bool seen = UiFixture::WithModal([&] { form_->ShowModal(); },
                                           [&](QWidget*) {
                                               during();
                                               form_->BtnClose->click();
                                           });
    QVERIFY(seen);
    QVERIFY(!form_->isVisible());
}

void ElecDiagramTest::buttonInFreeSpace() {
    QCOMPARE(form_->BtnDiagram->text(), QStringLiteral("图示Diagram"));
    QCOMPARE(form_->BtnDiagram->parentWidget(), form_->GroupBox1);
    form_->SetEnglishCaptions();
    for (QWidget* other : form_->GroupBox1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (other != form_->BtnDiagram)
            QVERIFY2(!other->geometry().intersects(form_->BtnDiagram->geometry()),
                     qPrintable(other->objectName()));
    QVERIFY(form_->GroupBox1->contentsRect().contains(form_->BtnDiagram->geometry()));
}

void ElecDiagramTest::computesAsTheComputeButton_data() {
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("kind");

    QTest::newRow("data sample: repulsion")
        << Placement({"0", "0", "0", "1", "3", "2", "1", "3", "2", "4"}) << "斥力（同号电荷）";
    QTest::newRow("unlike charges, particle 2 below left: attraction")
        << Placement({"1", "2", "0", "-1E-6", "0", "-3", "-2", "0.5", "2E-6", "0"})
        << "引力（异号电荷）";
    QTest::newRow("a zero charge: no force")
        << Placement({"0", "0", "0", "0", "0", "1", "1", "0", "5", "0"}) << "无力（有一个电荷为0）";
}

void ElecDiagramTest::computesAsTheComputeButton() {
    QFETCH(QStringList, typed);
    QFETCH(QString, kind);

    // The compute button in a window of its own gives the texts to expect.
    TFrmElec reference;
    Type(&reference, typed);
    reference.BtnCalc->click();
    QVERIFY(fixture_.Messages().isEmpty());

    QStringList shown, caption;
    QPointF charge1, charge2;
    QImage image;
    Open([&] {
        Type(form_, typed);
        form_->BtnDiagram->click();
        shown = Texts(form_);
        QVERIFY(form_->ForcePicture);
        QVERIFY(form_->ForcePicture->isVisible());
        ForcePictureView* view = form_->ForcePicture->Picture;
        caption = view->Caption();
        const QRectF area = view->PartsArea();
        const ForcePicture pic =
            LayOutForcePicture(form_->Elec, area.left(), area.top(), area.width(), area.height());
        charge1 = QPointF(pic.charge1.x, pic.charge1.y);
        charge2 = QPointF(pic.charge2.x, pic.charge2.y);
        image = view->grab().toImage();
        image.setDevicePixelRatio(1);
    });
    QVERIFY(fixture_.Messages().isEmpty());
    QCOMPARE(shown, Texts(&reference));
    QCOMPARE(form_->Elec.F, reference.Elec.F);

    QCOMPARE(
        caption,
        (QStringList{kind, "合力F(N)=" + Edit(&reference, "EditF")->text(),
                     "力的XY轴的夹角AngleXY(rad)=" + Edit(&reference, "EditAngleXY")->text(),
                     "力的XYZ轴的夹角AngleXYZ(rad)=" + Edit(&reference, "EditAngleXYZ")->text()}));

    // Each charge is drawn where the geometry puts it, in the colour of its sign.
    const auto colourAt = [&](QPointF at, double q) {
        // Off the centre, where the sign is written in white.
        const QColor c = image.pixelColor((at + QPointF(7, 7)).toPoint());
        return q > 0   ? c.red() > 150 && c.blue() < 100
               : q < 0 ? c.blue() > 150 && c.red() < 100
                       : std::abs(c.red() - c.blue()) < 10 && c.red() < 200;
    };
    QVERIFY(colourAt(charge1, form_->Elec.Q1));
    QVERIFY(colourAt(charge2, form_->Elec.Q2));
}

void ElecDiagramTest::languageOfTheWindow() {
    QStringList english, chineseAgain;
    Open([&] {
        form_->BtnDatasSampleClick();
        form_->BtnEnglish->click();
        form_->BtnDiagram->click();
        english = form_->ForcePicture->Picture->Caption();
        // Switching keeps the values drawn, even after the edits have changed.
        form_->BtnFSample->click();
        form_->BtnChinese->click();
        chineseAgain = form_->ForcePicture->Picture->Caption();
    });
    QCOMPARE(english, (QStringList{"Repulsion (like charges)", "Total Force F(N)=1283935969.62408",
                                   "XY Axis AngleXY(rad)=0.463647609000806",
                                   "XYZ Axis AngleXYZ(rad)=0.930274014115472"}));
    QCOMPARE(chineseAgain, (QStringList{"斥力（同号电荷）", "合力F(N)=1283935969.62408",
                                        "力的XY轴的夹角AngleXY(rad)=0.463647609000806",
                                        "力的XYZ轴的夹角AngleXYZ(rad)=0.930274014115472"}));
    QVERIFY(fixture_.Messages().isEmpty());
}

void ElecDiagramTest::failureDrawsNothing_data() {
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("message");

    QTest::newRow("letters in EditQ1")
        << Placement({"0", "0", "0", "abc", "3", "2", "1", "3", "2", "4"})
        << "'abc' is not a valid floating point value.";
    QTest::newRow("both particles at one point")
        << Placement({"1", "1", "1", "1", "0", "1", "1", "1", "1", "0"})
        << "Floating point division by zero.";
    QTest::newRow("every field at its default")
        << Placement({"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"})
        << "Invalid floating point operation.";
}

void ElecDiagramTest::failureDrawsNothing() {
    QFETCH(QStringList, typed);
    QFETCH(QString, message);
    QStringList shown;
    Open([&] {
        Type(form_, typed);
        form_->BtnDiagram->click();
        shown = Texts(form_);
    });
    QCOMPARE(fixture_.Messages().size(), 1);
    QCOMPARE(fixture_.LastMessageText(), message);
    QVERIFY(form_->ForcePicture == nullptr);
    QCOMPARE(shown, typed); // as after the compute button: no refresh
}

void ElecDiagramTest::pictureClosesWithTheWindow() {
    QPointer<TFrmForcePicture> picture;
    bool visibleWhileOpen = false;
    Open([&] {
        form_->BtnDatasSample->click();
        form_->BtnDiagram->click();
        picture = form_->ForcePicture;
        visibleWhileOpen = picture && picture->isVisible() && picture->isWindow();
    });
    QVERIFY(visibleWhileOpen);
    QVERIFY(picture);
    QVERIFY(!picture->isVisible());

    // The next opening shows no picture until asked; then the same window comes back.
    bool hiddenAtOpening = false;
    Open([&] {
        hiddenAtOpening = !picture->isVisible();
        form_->BtnDiagram->click();
        QCOMPARE(form_->ForcePicture, picture.data());
        QVERIFY(picture->isVisible());
    });
    QVERIFY(hiddenAtOpening);
    delete form_;
    QVERIFY(picture.isNull());
}

void ElecDiagramTest::savePicture() {
    const QString path = fixture_.TempPath("force.png");
    FileDialog::SetResponderForTesting([&](const FileDialog&) { return path; });
    QSize size;
    Open([&] {
        form_->BtnDatasSample->click();
        form_->BtnDiagram->click();
        form_->ForcePicture->BtnSavePicture->click();
        size = form_->ForcePicture->Picture->size();
    });
    QVERIFY(fixture_.Messages().isEmpty());
    QImage image(path);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size() / image.devicePixelRatio(), size);
}

void ElecDiagramTest::textsApartAndWhole_data() {
    QTest::addColumn<QList<double>>("placement"); // X1 Y1 Z1 Q1 X2 Y2 Z2 Q2
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("family"); // of the window's font; the default where empty
    const QSize opened(738, 547), smallest(560, 360);
    // A name below a charge at the bottom of the parts met the plane's legend there.
    QTest::newRow("a zero charge at the bottom left")
        << QList<double>{0, 0, 0, 0, 1, 1, 1, 1E-6} << true << opened << QString();
    QTest::newRow("attraction up to the right")
        << QList<double>{0, 0, 0, 1E-6, 0.3, 0.4, 0, -2E-6} << true << opened << QString();
    QTest::newRow("attraction up to the right, English, smallest")
        << QList<double>{0, 0, 0, 1E-6, 0.3, 0.4, 0, -2E-6} << false << smallest << QString();
    QTest::newRow("down to the left, long numbers")
        << QList<double>{5, 5, 0, -1.23456789012345E-6, 0, 0, 0, -9.87654321098765E-7} << false
        << smallest << QString();
    QTest::newRow("along X") << QList<double>{0, 0, 0, 1E-6, 2, 0, 0, 3E-6} << true << opened
                             << QString();
    QTest::newRow("along Y") << QList<double>{0, 0, 0, 1E-6, 0, -2, 0, 1E-6} << false << smallest
                             << QString();
    QTest::newRow("one point seen from above")
        << QList<double>{1, 1, 0, 1E-6, 1, 1, 2, -1E-6} << true << opened << QString();
    // Its line is shorter than the Chinese drawn by another font: lines one under the other met.
    QTest::newRow("one point seen from above, a font with a short line")
        << QList<double>{1, 1, 0, 1E-6, 1, 1, 2, -1E-6} << true << opened << "DejaVu Math TeX Gyre";
}

// No text of the picture covers another one or reaches past its edges.
void ElecDiagramTest::textsApartAndWhole() {
    QFETCH(QList<double>, placement);
    QFETCH(bool, chinese);
    QFETCH(QSize, size);
    QFETCH(QString, family);
    ElecState e;
    e.X1 = placement[0];
    e.Y1 = placement[1];
    e.Z1 = placement[2];
    e.Q1 = placement[3];
    e.X2 = placement[4];
    e.Y2 = placement[5];
    e.Z2 = placement[6];
    e.Q2 = placement[7];
    e.CalcForce();
    ForcePictureTexts texts;
    texts.chinese = chinese;
    texts.force = chinese ? "合力F(N)" : "Force F(N)";
    texts.angleXY = chinese ? "力的XY轴的夹角AngleXY(rad)" : "Angle XY(rad)";
    texts.angleXYZ = chinese ? "力的XYZ轴的夹角AngleXYZ(rad)" : "Angle XYZ(rad)";
    texts.distance = chinese ? "两点距离S(m)" : "2 Points Distance S(m)";
    texts.charge1 = chinese ? "粒子1的电量Q1(C)" : "Elec Q1(C)";
    texts.charge2 = chinese ? "粒子2的电量Q2(C)" : "Elec Q2(C)";
    ForcePictureView view(nullptr);
    if (!family.isEmpty()) {
        QVERIFY2(QFontDatabase::hasFamily(family), qPrintable(family));
        view.setFont(QFont(family));
    }
    view.resize(size);
    view.SetPicture(e, texts);
    const QList<QRectF> boxes = view.TextRects();
    for (qsizetype i = 0; i < boxes.size(); ++i) {
        QVERIFY2(QRectF(view.rect()).contains(boxes[i]), qPrintable(QString::number(i)));
        for (qsizetype j = 0; j < i; ++j)
            QVERIFY2(!boxes[i].intersects(boxes[j]),
                     qPrintable(QStringLiteral("%1 and %2").arg(j).arg(i)));
    }
}

QTEST_MAIN(ElecDiagramTest)
#include "tst_elec_diagram.moc"
