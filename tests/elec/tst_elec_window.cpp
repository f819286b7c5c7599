// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "elec/UFrmElec.h"
#include "platform/LabeledEdit.h"
#include "platform/LetterIcon.h"
#include "platform/NumText.h"
#include "tests/support/LocalNumbers.h"
#include "tests/support/UiFixture.h"

#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <numbers>

namespace {

// The order in which the window reads its edits into the record.
struct ReadOrder {
    const char* edit;
    double ElecState::*field;
};
constexpr ReadOrder kReadOrder[] = {
    {"EditX1", &ElecState::X1},
    {"EditY1", &ElecState::Y1},
    {"EditZ1", &ElecState::Z1},
    {"EditQ1", &ElecState::Q1},
    {"EditM1", &ElecState::M1},
    {"EditX2", &ElecState::X2},
    {"EditY2", &ElecState::Y2},
    {"EditZ2", &ElecState::Z2},
    {"EditQ2", &ElecState::Q2},
    {"EditM2", &ElecState::M2},
    {"EditF", &ElecState::F},
    {"EditFx", &ElecState::Fx},
    {"EditFy", &ElecState::Fy},
    {"EditFz", &ElecState::Fz},
    {"EditAngleXY", &ElecState::AngleXY},
    {"EditAngleXYZ", &ElecState::AngleXYZ},
    {"EditS", &ElecState::S},
    {"EditEps", &ElecState::Eps},
};

} // namespace

class TestFrmElec : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { UiFixture::StartWatchdog(); }
    void init();
    void cleanup() { delete form_; }

    void layout();
    void tabOrder();
    void fixedCaptionsAndPictures();
    void firstOpening_data();
    void firstOpening();
    void computeAtOnceFails();
    void dataSampleAndCompute();
    void forceSample();
    void badEdit_data();
    void badEdit();
    void failedComputeKeepsWhatItStored();
    void pastedLongNumberReadWhole();
    void rootsShownAsTakenInExtendedPrecision();
    void languageButtonsAndReopening();
    void closeBoxKeepsTypedText();

private:
    LabeledEdit* Edit(const char* name) const {
        // LabeledEdit has no meta-object of its own.
        return dynamic_cast<LabeledEdit*>(form_->findChild<QLineEdit*>(QLatin1String(name)));
    }
    QString Text(const char* name) const { return Edit(name)->text(); }
    // Opens the window modally, runs 'during' while it is up, then closes it with BtnClose or
    // the close box; returns the modal result, -1 when the window never came up, -2 when it did not
    // close.
    int Open(const std::function<void()>& during, bool closeBox = false);

    UiFixture fixture_;
    QPointer<TFrmElec> form_;
};

void TestFrmElec::init() {
    fixture_.Reset();
    form_ = new TFrmElec();
}

int TestFrmElec::Open(const std::function<void()>& during, bool closeBox) {
    int result = -1;
    const bool seen =
        UiFixture::WithModal([&] { result = form_->ShowModal(); },
                             [&](QWidget* modal) {
                                 if (during)
                                     during();
                                 if (closeBox)
                                     modal->close();
                                 else
                                     form_->BtnClose->click();
                                 // Ends a window that failed to close, as a
                                 // failed result rather than a hang.
                                 if (modal->isVisible()) {
                                     QTest::qFail("the window did not close", __FILE__, __LINE__);
                                     form_->done(-2);
                                 }
                             });
    if (!seen)
        QTest::qFail("the window did not come up", __FILE__, __LINE__);
    return seen ? result : -1;
}

// Where each control stands is tst_app_formtables' check, from the window's table.
void TestFrmElec::layout() {
    QCOMPARE(form_->size(), QSize(837, 463));
    QCOMPARE(form_->minimumSize(), form_->maximumSize());
    const QList<LabeledEdit*> edits = form_->GroupBox1->findChildren<LabeledEdit*>();
    QCOMPARE(edits.size(), 18);
    for (LabeledEdit* edit : edits) {
        QCOMPARE(edit->EditLabel()->buddy(), edit);
        QCOMPARE(edit->EditLabel()->geometry().bottom() + 1 + 3, edit->y());
    }
}

void TestFrmElec::tabOrder() {
    const QStringList want = {
        "EditX1",         "EditY1",      "EditZ1",       "EditM1",   "EditQ1",     "EditQ2",
        "EditM2",         "EditZ2",      "EditY2",       "EditX2",   "EditFx",     "EditFy",
        "EditFz",         "EditAngleXY", "EditAngleXYZ", "BtnCalc",  "EditF",      "EditS",
        "BtnDatasSample", "BtnFSample",  "EditEps",      "BtnCalcF", "BtnDiagram", "BtnExport", "BtnCopyReport", "BtnClose",
        "BtnChinese",     "BtnEnglish"};
    QStringList got;
    QWidget* w = form_->EditX1;
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            got << w->objectName();
        w = w->nextInFocusChain();
    } while (w != form_->EditX1);
    QCOMPARE(got, want);
}

void TestFrmElec::fixedCaptionsAndPictures() {
    QCOMPARE(form_->windowTitle(),
             QStringLiteral("电磁场计算 The electromagnetism field computes"));
    QCOMPARE(form_->font().pixelSize(), 12);
    QCOMPARE(form_->GroupBox1->title(), QStringLiteral("计算区Compute Area"));
    QCOMPARE(form_->BtnCalc->text(), QStringLiteral("计算电磁场的数值 Compute Electromagnetism"));
    QCOMPARE(form_->BtnCalcF->text(), QStringLiteral("用Fx/Fy/Fz计算F use Fx/Fy/Fz Compute F"));
    QCOMPARE(form_->BtnDatasSample->text(), QStringLiteral("数值例子Datas Sample"));
    QCOMPARE(form_->BtnFSample->text(), QStringLiteral("力等数据的例子Sample"));
    QCOMPARE(form_->BtnClose->text(), QStringLiteral("关闭&Close"));
    QCOMPARE(form_->BtnChinese->text(), QStringLiteral("中文Chinese"));
    QCOMPARE(form_->BtnEnglish->text(), QStringLiteral("英文English"));
    QVERIFY(!form_->BtnClose->icon().isNull());
    for (QPushButton* b : {form_->BtnCalc, form_->BtnCalcF, form_->BtnDatasSample})
        QVERIFY(b->icon().isNull());

    // Black letters on white, and the two pictures differ.
    const QImage cn = form_->BtnChinese->icon().pixmap(16, 16).toImage();
    const QImage en = form_->BtnEnglish->icon().pixmap(16, 16).toImage();
    QCOMPARE(cn.size(), QSize(16, 16));
    for (const QImage& img : {cn, en}) {
        int black = 0, white = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const QRgb p = img.pixel(x, y) & 0xffffff;
                black += p == 0;
                white += p == 0xffffff;
            }
        QVERIFY(black > 8);
        QCOMPARE(black + white, 256);
    }
    QVERIFY(cn != en);
    QCOMPARE(cn, LetterIcon(QStringLiteral("Cn")).pixmap(16, 16).toImage());
    QCOMPARE(en, LetterIcon(QStringLiteral("En")).pixmap(16, 16).toImage());
}

void TestFrmElec::firstOpening_data() {
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<QStringList>("labels"); // EditX1, EditX2, EditEps
    QTest::newRow("Chinese") << true
                             << QStringList{"粒子1的X轴位置X1(m)", "粒子2的X轴位置X2(m)",
                                            "相对介电常数Eps"};
    QTest::newRow("English") << false << QStringList{"Position X1(m)", "Postion X2(m)", "Eps"};
}

void TestFrmElec::firstOpening() {
    QFETCH(bool, chinese);
    QFETCH(QStringList, labels);
    // Before the first showing the labels carry their design captions.
    QCOMPARE(form_->EditX1->LabelText(), QStringLiteral("EditX1"));

    form_->bChinese = chinese;
    QStringList shown;
    QCOMPARE(Open([&] {
                 for (const ReadOrder& r : kReadOrder)
                     shown << Text(r.edit);
                 for (const char* name : {"EditX1", "EditX2", "EditEps"})
                     shown << Edit(name)->LabelText();
             }),
             int(mrCancel));

    QStringList want(18, QStringLiteral("0"));
    want[17] = QStringLiteral("1");
    QCOMPARE(shown, want + labels);
    QVERIFY(fixture_.Messages().isEmpty());
    QVERIFY(form_ && !form_->isVisible());
}

void TestFrmElec::computeAtOnceFails() {
    bool openAfter = false;
    Open([&] {
        form_->BtnCalc->click();
        openAfter = form_->isVisible();
    });
    QVERIFY(openAfter);
    QCOMPARE(fixture_.Messages().size(), 1);
    const ShownMessage m = fixture_.Messages().first();
    QCOMPARE(m.text, QStringLiteral("Invalid floating point operation."));
    QCOMPARE(m.caption, QStringLiteral("Quirza材料学软件"));
    QCOMPARE(m.icon, MsgIcon::Error);
    for (const ReadOrder& r : kReadOrder)
        QCOMPARE(Text(r.edit), QLatin1String(r.field == &ElecState::Eps ? "1" : "0"));
}

void TestFrmElec::dataSampleAndCompute() {
    QStringList sample, computed, otherSide;
    const QStringList names = {"EditX2", "EditY2",      "EditZ2",       "EditQ1", "EditQ2",
                               "EditM1", "EditM2",      "EditEps",      "EditFx", "EditS",
                               "EditF",  "EditAngleXY", "EditAngleXYZ", "EditFy", "EditFz"};
    const auto snap = [&](QStringList& into) {
        for (const QString& n : names)
            into << Text(qPrintable(n));
    };
    Open([&] {
        Edit("EditFx")->setText(QStringLiteral("junk"));
        form_->BtnDatasSample->click();
        snap(sample);
        form_->BtnCalc->click();
        snap(computed);
        // Particle 2 on the other side of particle 1.
        Edit("EditX2")->setText(QStringLiteral("-2"));
        Edit("EditY2")->setText(QStringLiteral("-1"));
        Edit("EditZ2")->setText(QStringLiteral("-3"));
        form_->BtnCalc->click();
        snap(otherSide);
    });
    QCOMPARE(fixture_.LastMessageText(), QString());
    QCOMPARE(sample, (QStringList{"2", "1", "3", "1", "2", "3", "4", "1", "0", "0", "0", "0", "0",
                                  "0", "0"}));
    QCOMPARE(computed,
             Local(QStringList{"2", "1", "3", "1", "2", "3", "4", "1", "686292643.55553",
                               "3.74165738677394", "1283935969.62408", "0.463647609000806",
                               "0.930274014115472", "343146321.777765", "1029438965.33329"}));
    QCOMPARE(otherSide,
             Local(QStringList{"-2", "-1", "-3", "1", "2", "3", "4", "1", "-686292643.55553",
                               "3.74165738677394", "1283935969.62408", "-2.67794504458899",
                               "-0.930274014115472", "-343146321.777765", "-1029438965.33329"}));
}

void TestFrmElec::forceSample() {
    QStringList afterSample;
    QString afterCalcF;
    Open([&] {
        Edit("EditX1")->setText(QStringLiteral("7")); // typed, never read
        form_->BtnFSample->click();
        for (const char* n : {"EditFx", "EditFy", "EditFz", "EditF", "EditAngleXY", "EditAngleXYZ",
                              "EditX1", "EditEps"})
            afterSample << Text(n);
        form_->BtnCalcF->click();
        afterCalcF = Text("EditF");
    });
    QCOMPARE(afterSample, Local(QStringList{"0", "2", "0", "2", "1.5707963267949", "0", "0", "1"}));
    QCOMPARE(form_->Elec.AngleXY, std::numbers::pi / 2);
    QCOMPARE(afterCalcF, QStringLiteral("2"));
    QVERIFY(fixture_.Messages().isEmpty());
}

void TestFrmElec::badEdit_data() {
    QTest::addColumn<bool>("calcF"); // which computing button
    QTest::addColumn<int>("bad");    // index in the read order
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    const QChar other = DecimalSeparator() == u'.' ? u',' : u'.';
    QTest::newRow("abc in EditQ1: X1, Y1, Z1 taken")
        << false << 3 << "abc"
        << "'abc' is not a valid floating point value.";
    QTest::newRow("other decimal separator in EditX2")
        << false << 5 << QStringLiteral("1%15").arg(other)
        << QStringLiteral("'1%15' is not a valid floating point value.").arg(other);
    QTest::newRow("a result edit blocks the computation too")
        << false << 16 << " x "
        << "' x ' is not a valid floating point value.";
    QTest::newRow("empty EditEps") << true << 17 << ""
                                   << "'' is not a valid floating point value.";
    QTest::newRow("too large for a double") << true << 14 << "1E400"
                                            << "Floating point overflow.";
    const QString longText = QString(40000, u'0') + u'x';
    QTest::newRow("a 40,001-character text, quoted whole")
        << false << 0 << longText
        << QStringLiteral("'%1' is not a valid floating point value.").arg(longText);
}

void TestFrmElec::badEdit() {
    QFETCH(bool, calcF);
    QFETCH(int, bad);
    QFETCH(QString, text);
    QFETCH(QString, message);

    const ElecState before = form_->Elec;
    QStringList typed;
    for (int i = 0; i < 18; ++i)
        typed << (i == bad ? text : QStringLiteral(" %1 ").arg(i + 1)); // blanks are accepted
    QStringList shown;
    Open([&] {
        for (int i = 0; i < 18; ++i)
            Edit(kReadOrder[i].edit)->setText(typed[i]);
        (calcF ? form_->BtnCalcF : form_->BtnCalc)->click();
        for (const ReadOrder& r : kReadOrder)
            shown << Text(r.edit);
    });
    QCOMPARE(fixture_.LastMessageText(), message);
    QCOMPARE(shown, typed);
    for (int i = 0; i < 18; ++i) {
        const auto field = kReadOrder[i].field;
        QCOMPARE(form_->Elec.*field, i < bad ? double(i + 1) : before.*field);
    }
}

void TestFrmElec::failedComputeKeepsWhatItStored() {
    QString sAfterFailure, sAfterSample, fAfterSample;
    Open([&] {
        form_->BtnDatasSample->click();
        form_->BtnCalc->click();
        Edit("EditX2")->setText(QStringLiteral("5"));
        Edit("EditEps")->setText(QStringLiteral("0"));
        form_->BtnCalc->click();
        sAfterFailure = Text("EditS");
        form_->BtnDatasSample->click();
        sAfterSample = Text("EditS");
        fAfterSample = Text("EditF");
    });
    QCOMPARE(fixture_.LastMessageText(), QStringLiteral("Floating point division by zero."));
    QCOMPARE(sAfterFailure, Local("3.74165738677394")); // no refresh after a failure
    QCOMPARE(sAfterSample, Local("5.91607978309962"));  // the distance it did store
    QCOMPARE(fAfterSample, Local("1283935969.62408"));  // the force it did not
}

// Typed or pasted text is never cut: 40,000 zeros and then 5 is 5.
void TestFrmElec::pastedLongNumberReadWhole() {
    const QString pasted = QString(40000, u'0') + u'5';
    QString shown;
    Open([&] {
        form_->BtnDatasSample->click();
        QGuiApplication::clipboard()->setText(pasted);
        Edit("EditX2")->selectAll();
        Edit("EditX2")->paste();
        shown = Text("EditX2");
        form_->BtnCalc->click();
    });
    QCOMPARE(fixture_.LastMessageText(), QString());
    QCOMPARE(shown.size(), pasted.size());
    QCOMPARE(form_->Elec.X2, 5.0);
    QCOMPARE(Text("EditX2"), QStringLiteral("5"));
}

// Once-rounded roots would show 302.474792338138 in both.
void TestFrmElec::rootsShownAsTakenInExtendedPrecision() {
    QString s, f;
    Open([&] {
        for (const ReadOrder& r : kReadOrder)
            Edit(r.edit)->setText(QStringLiteral("0"));
        Edit("EditX2")->setText(QStringLiteral("301"));
        Edit("EditY2")->setText(QStringLiteral("29"));
        Edit("EditZ2")->setText(QStringLiteral("7"));
        Edit("EditQ1")->setText(QStringLiteral("1"));
        Edit("EditQ2")->setText(QStringLiteral("1"));
        Edit("EditEps")->setText(QStringLiteral("1"));
        form_->BtnCalc->click();
        s = Text("EditS");
        Edit("EditFx")->setText(QStringLiteral("301"));
        Edit("EditFy")->setText(QStringLiteral("29"));
        Edit("EditFz")->setText(QStringLiteral("7"));
        form_->BtnCalcF->click();
        f = Text("EditF");
    });
    QCOMPARE(fixture_.LastMessageText(), QString());
    QCOMPARE(s, Local("302.474792338139"));
    QCOMPARE(f, Local("302.474792338139"));
}

void TestFrmElec::languageButtonsAndReopening() {
    const QString zh = QStringLiteral("粒子1的X轴位置X1(m)");
    const QString en = QStringLiteral("Position X1(m)");
    QStringList seen;
    QList<bool> flags;
    const auto look = [&] {
        seen << form_->EditX1->LabelText();
        flags << form_->bChinese;
    };

    form_->bChinese = true;
    Open([&] {
        look();
        form_->BtnEnglish->click();
        look();
        form_->BtnChinese->click();
        look();
        form_->BtnEnglish->click();
        Edit("EditZ2")->setText(QStringLiteral("42")); // typed, not read
    });
    form_->bChinese = true; // the main window's language, copied in before each opening
    QString z2;
    Open([&] {
        look();
        z2 = Text("EditZ2");
    });
    form_->bChinese = false;
    Open(look);

    QCOMPARE(seen, (QStringList{zh, en, zh, zh, en}));
    QCOMPARE(flags, (QList<bool>{true, false, true, true, false}));
    QCOMPARE(z2, QStringLiteral("42"));
    QCOMPARE(form_->Elec.Z2, 0.0);
    QVERIFY(fixture_.Messages().isEmpty());
}

void TestFrmElec::closeBoxKeepsTypedText() {
    QCOMPARE(Open([&] { Edit("EditX1")->setText(QStringLiteral("9")); }, true), int(mrCancel));
    QVERIFY(form_ && !form_->isVisible());
    QCOMPARE(Text("EditX1"), QStringLiteral("9"));
    QCOMPARE(form_->Elec.X1, 0.0);
    QVERIFY(fixture_.Messages().isEmpty());
}

QTEST_MAIN(TestFrmElec)
#include "tst_elec_window.moc"
