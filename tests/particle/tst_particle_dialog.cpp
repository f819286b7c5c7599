// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParticleEdits.h"
#include "ParticleFields.h"

#include "particle/ParticleRun.h"
#include "particle/UFrmAckDyam.h"
#include "particle/UFrmCalcParticle.h"
#include "platform/LabeledEdit.h"
#include "platform/LetterIcon.h"
#include "tests/support/LocalNumbers.h"
#include "tests/support/UiFixture.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace {
using EditTexts = QMap<QString, QString>;

QPushButton* Button(QWidget* dialog, const QString& name) {
    auto* button = dialog->findChild<QPushButton*>(name);
    if (!button)
        qFatal("no button %s", qPrintable(name));
    return button;
}

void Type(QWidget* dialog, const QString& field, const QString& text) {
    Edit(dialog, field)->setText(text);
}

EditTexts Texts(QWidget* dialog) {
    EditTexts texts;
    for (auto it = kEditOf.cbegin(); it != kEditOf.cend(); ++it)
        texts[it.key()] = Edit(dialog, it.key())->text();
    return texts;
}

EditTexts SampleTexts() {
    EditTexts texts;
    const FieldValues sample = SampleValues();
    for (auto it = sample.cbegin(); it != sample.cend(); ++it)
        texts[it.key()] = Local(QString::number(it.value()));
    return texts;
}

EditTexts With(EditTexts base, const EditTexts& changes) {
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        base[it.key()] = it.value();
    return base;
}

const QString kRoot3Text = QStringLiteral("1.73205080756888");

enum class Leave { YesButton, Enter, NoButton, Esc, CloseBox };
} // namespace

Q_DECLARE_METATYPE(Leave)

class ParticleDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void layoutAndTabOrder();
    void sampleThenButton_data();
    void sampleThenButton();
    void timeBeforeT0();
    void badText_data();
    void badText();
    void formulaErrorKeepsEdits();
    void captions_data();
    void captions();
    void languageButtonsTouchOnlyTheirCaptions();
    void unlinkedDialogDoesNothing();
    void kinematicsNote();
    void run_data();
    void run();
    void yesWithBadEditStaysOpen();
    void valuesPersistIntoNextRun();

private:
    // A linked dialog, shown (not modally) so that its show event has filled the edits.
    std::unique_ptr<TFrmCalcParticle> OpenDialog(ParticleState& p);

    std::unique_ptr<UiFixture> fixture_;
    TFrmAckDyam* note_ = nullptr;
};

void ParticleDialogTest::initTestCase() {
    fixture_ = std::make_unique<UiFixture>();
    UiFixture::StartWatchdog();
    note_ = new TFrmAckDyam(nullptr);
}

void ParticleDialogTest::cleanupTestCase() {
    delete note_;
    note_ = nullptr;
    fixture_.reset();
}

void ParticleDialogTest::init() {
    fixture_->Reset();
}

std::unique_ptr<TFrmCalcParticle> ParticleDialogTest::OpenDialog(ParticleState& p) {
    auto dialog = std::make_unique<TFrmCalcParticle>(nullptr);
    dialog->SetChineseCaptions();
    dialog->LinkedParticle = &p;
    dialog->setModal(false);
    dialog->show();
    return dialog;
}

void ParticleDialogTest::layoutAndTabOrder() {
    TFrmCalcParticle dialog;
    QCOMPARE(dialog.size(), QSize(539, 644));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("粒子基本运动Particle Dyam"));
    // Where each control stands: tst_app_formtables, from the window's table.
    QCOMPARE(dialog.EditFx->parentWidget(), dialog.GroupBox1);
    QCOMPARE(dialog.BtnYes->parentWidget(), &dialog);
    QCOMPARE(dialog.EditT->EditLabel()->geometry().bottom() + 1, 360 - 3);
    QCOMPARE(dialog.EditT->EditLabel()->buddy(), dialog.EditT);
    QCOMPARE(dialog.BtnSetEn->icon().actualSize(QSize(16, 16)), QSize(16, 16));
    // The language pictures of every window.
    const auto picture = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage(); };
    QCOMPARE(picture(dialog.BtnSetEn->icon()), picture(LetterIcon(QStringLiteral("En"))));
    QCOMPARE(picture(dialog.BtnSetCn->icon()), picture(LetterIcon(QStringLiteral("Cn"))));

    const QStringList expected = {"BtnNo",       "BtnYes",     "EditmdX0",      "EditmdY0",
                                  "EditmdZ0",    "EditmdXt",   "EditmdYt",      "EditmdZt",
                                  "EditmdVx0",   "EditmdVy0",  "EditmdVz0",     "EditVxt",
                                  "EditVyt",     "EditVzt",    "EditAx",        "EditAY",
                                  "EditAZ",      "EditFz",     "EditFy",        "EditFx",
                                  "EditM",       "EditT0",     "EditT",         "EditF",
                                  "EditA",       "EditV",      "BtnCalcXYZ",    "BtnSample",
                                  "BtnCalcVt",   "BtnCalcA",   "BtnCalcF",      "BtnCalcTotalVAndA",
                                  "BtnCalcAllF", "BtnShowAck", "BtnMotionPlot", "BtnSetEn",
                                  "BtnSetCn"};
    QStringList order;
    QWidget* w = dialog.BtnNo;
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            order << w->objectName();
        w = w->nextInFocusChain();
    } while (w != dialog.BtnNo);
    QCOMPARE(order, expected);
}

void ParticleDialogTest::sampleThenButton_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<EditTexts>("changed");

    QTest::newRow("sample alone") << "BtnSample" << EditTexts();
    QTest::newRow("positions") << "BtnCalcXYZ"
                               << EditTexts{{"Xt", Local("2.5")},
                                            {"Yt", Local("2.5")},
                                            {"Zt", Local("2.5")}};
    QTest::newRow("velocities") << "BtnCalcVt"
                                << EditTexts{{"Vxt", "2"}, {"Vyt", "2"}, {"Vzt", "2"}};
    QTest::newRow("accelerations")
        << "BtnCalcA" << EditTexts{{"Ax", "0"}, {"Ay", "0"}, {"Az", "0"}};
    QTest::newRow("force magnitude") << "BtnCalcF" << EditTexts{{"F", Local(kRoot3Text)}};
    QTest::newRow("both magnitudes")
        << "BtnCalcTotalVAndA" << EditTexts{{"A", Local(kRoot3Text)}, {"V", Local(kRoot3Text)}};
    QTest::newRow("forces from A and M") << "BtnCalcAllF" << EditTexts{{"F", Local(kRoot3Text)}};
}

void ParticleDialogTest::sampleThenButton() {
    QFETCH(QString, button);
    QFETCH(EditTexts, changed);

    ParticleState p;
    auto dialog = OpenDialog(p);
    QCOMPARE(Texts(dialog.get()).values(), QStringList(24, "0"));

    Button(dialog.get(), "BtnSample")->click();
    Button(dialog.get(), button)->click();
    QCOMPARE(Texts(dialog.get()), With(SampleTexts(), changed));
    QVERIFY(fixture_->Messages().isEmpty());
    QCOMPARE(p.Xt, button == "BtnCalcXYZ" ? 2.5 : 2.0);
}

void ParticleDialogTest::timeBeforeT0() {
    ParticleState p;
    auto dialog = OpenDialog(p);
    Type(dialog.get(), "T0", "2");
    Type(dialog.get(), "T", "1");
    Type(dialog.get(), "Vx0", "1");
    Type(dialog.get(), "Ax", "1");

    Button(dialog.get(), "BtnCalcXYZ")->click();
    QCOMPARE(Edit(dialog.get(), "Xt")->text(), Local("-0.5"));
    Button(dialog.get(), "BtnCalcVt")->click();
    QCOMPARE(Edit(dialog.get(), "Vxt")->text(), "0");
    Type(dialog.get(), "Ax", "5"); // replaced by the one computed from the velocities
    Button(dialog.get(), "BtnCalcA")->click();
    QCOMPARE(Edit(dialog.get(), "Ax")->text(), "1");
    QVERIFY(fixture_->Messages().isEmpty());
}

void ParticleDialogTest::badText_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("taken"); // fields read before the bad edit

    const QStringList beforeT = {"X0",  "Y0",  "Z0", "Xt", "Yt", "Zt", "Vx0", "Vy0", "Vz0", "Vxt",
                                 "Vyt", "Vzt", "Ax", "Ay", "Az", "Fx", "Fy",  "Fz",  "M"};
    QTest::newRow("letters in T: T0 is read after it")
        << "T"
        << "abc"
        << "'abc' is not a valid floating point value." << beforeT;
    QTest::newRow("empty X0 stops at once")
        << "X0"
        << ""
        << "'' is not a valid floating point value." << QStringList();
    const QString otherSeparator = QStringLiteral("1") + OtherSeparator() + QStringLiteral("5");
    QTest::newRow("the other decimal separator is none here")
        << "A" << otherSeparator
        << QStringLiteral("'%1' is not a valid floating point value.").arg(otherSeparator)
        << (beforeT + QStringList{"T", "T0", "F"});
    QTest::newRow("number beyond a double")
        << "F"
        << "1E400"
        << "Floating point overflow." << (beforeT + QStringList{"T", "T0"});
}

void ParticleDialogTest::badText() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(QStringList, taken);

    ParticleState p;
    auto dialog = OpenDialog(p);
    Button(dialog.get(), "BtnSample")->click();
    EditTexts typed;
    for (const NamedField& f : kParticleFields)
        typed[f.name] = f.name == field ? text : QStringLiteral("7");
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        Type(dialog.get(), it.key(), it.value());

    Button(dialog.get(), "BtnCalcXYZ")->click();

    QCOMPARE(fixture_->Messages().size(), 1);
    QCOMPARE(fixture_->Messages().first().text, message);
    QCOMPARE(fixture_->Messages().first().caption, QStringLiteral("Quirza材料学软件"));
    QCOMPARE(fixture_->Messages().first().icon, MsgIcon::Error);
    QCOMPARE(Texts(dialog.get()), typed); // not refreshed, no formula ran
    const FieldValues sample = SampleValues();
    for (const NamedField& f : kParticleFields) {
        const double want = taken.contains(f.name) ? 7.0 : sample[f.name];
        QVERIFY2(p.*f.member == want, f.name);
    }
    QVERIFY(dialog->isVisible());
}

void ParticleDialogTest::formulaErrorKeepsEdits() {
    ParticleState p;
    auto dialog = OpenDialog(p);
    Button(dialog.get(), "BtnCalcA")->click();
    QCOMPARE(fixture_->LastMessageText(), "Invalid floating point operation.");
    QCOMPARE(Texts(dialog.get()).values(), QStringList(24, "0"));

    Type(dialog.get(), "Vxt", " 3 ");
    Button(dialog.get(), "BtnCalcA")->click();
    QCOMPARE(fixture_->LastMessageText(), "Floating point division by zero.");
    QCOMPARE(p.Vxt, 3.0); // read before the formula failed
    QCOMPARE(Edit(dialog.get(), "Vxt")->text(), " 3 ");

    Type(dialog.get(), "T", "1");
    Button(dialog.get(), "BtnCalcA")->click();
    QCOMPARE(fixture_->Messages().size(), 2);
    QCOMPARE(Edit(dialog.get(), "Vxt")->text(), "3");
    QCOMPARE(Edit(dialog.get(), "Ax")->text(), "3");
    QVERIFY(dialog->isVisible());
}

void ParticleDialogTest::captions_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("chinese");
    QTest::addColumn<QString>("english");

    const char* rows[][3] = {
        {"EditmdX0", "初始X轴位置X0(m)", "init X pos X0(m)"},
        {"EditmdY0", "初始Y轴位置Y0(m)", "init Y Pos Y0(m)"},
        {"EditmdZ0", "初始Z轴位置Z0(m)", "init Z pos Z0(m)"},
        {"EditmdXt", "t时刻X轴位置Xt(m)", "t moment X pos Xt(m)"},
        {"EditmdYt", "t时刻Y轴位置Yt(m)", "t moment Y pos Yt(m)"},
        {"EditmdZt", "t时刻Z轴位置Zt(m)", "t moment Z pos Zt(m)"},
        {"EditmdVx0", "X轴初始速度Vx0(m/s)", "X axis init Vx0(m/s)"},
        {"EditmdVy0", "Y轴初始速度Vy0(m/s)", "Y axis init Vy0(m/s)"},
        {"EditmdVz0", "Z轴初始速度Vz0(m/s)", "Z axis init Vz0(m/s)"},
        {"EditVxt", "X轴t时刻速度Vxt(m/s)", "X axis t moment Speed Vxt(m/s)"},
        {"EditVyt", "Y轴t时刻速度Vyt(m/s)", "Y axis t moment Speed Vyt(m/s)"},
        {"EditVzt", "Z轴t时刻速度Vzt(m/s)", "Z axis t moment Speed Vzt(m/s)"},
        {"EditFx", "X轴受力Fx(N)", "X force Fx(N)"},
        {"EditFy", "Y轴受力Fy(N)", "Y force Fy(N)"},
        {"EditFz", "Z轴受力Fz(N)", "Z force Fz(N)"},
        {"EditAx", "X轴加速度Ax(m/s^2)", "X acc Ax(m/s^2)"},
        {"EditAY", "Y轴加速度Ay(m/s^2)", "Y acc Ay(m/s^2)"},
        {"EditAZ", "Z轴加速度Az(m/s^2)", "Z acc Az(m/s^2)"},
        {"EditM", "质量M(kg)", "Mass M(kg)"},
        {"EditT0", "初始时刻T0(s)", "begin momnet T0(s)"},
        {"EditT", "计算时刻T(s)", "calc moment T(s)"},
        {"EditA", "总加速度A(m/s^2)", "Acc A(m/s^2)"},
        {"EditF", "总受力F(N)", "Total Force F(N)"},
        {"EditV", "总速度V(m/s)", "Total Speed V(m/s)"},
        {"BtnCalcAllF", "从A/M中得到Fx/Fy/Fz/F", "use A/M calc Fx/Fy/Fz/F"},
    };
    for (const auto& row : rows)
        QTest::newRow(row[0]) << QString::fromUtf8(row[0]) << QString::fromUtf8(row[1])
                              << QString::fromUtf8(row[2]);
}

void ParticleDialogTest::captions() {
    QFETCH(QString, control);
    QFETCH(QString, chinese);
    QFETCH(QString, english);

    TFrmCalcParticle dialog;
    auto caption = [&] {
        if (auto* edit = dynamic_cast<LabeledEdit*>(dialog.findChild<QLineEdit*>(control)))
            return edit->LabelText();
        return Button(&dialog, control)->text();
    };
    dialog.SetEnglishCaptions();
    QCOMPARE(caption(), english);
    dialog.BtnSetCn->click();
    QCOMPARE(caption(), chinese);
    dialog.BtnSetEn->click();
    QCOMPARE(caption(), english);
    dialog.SetChineseCaptions();
    QCOMPARE(caption(), chinese);
}

void ParticleDialogTest::languageButtonsTouchOnlyTheirCaptions() {
    ParticleState p;
    auto dialog = OpenDialog(p);
    auto fixedCaptions = [&] {
        QStringList texts = {dialog->windowTitle(), dialog->GroupBox1->title()};
        for (auto* button : dialog->findChildren<QPushButton*>())
            if (button != dialog->BtnCalcAllF)
                texts << button->text();
        return texts;
    };
    const QStringList before = fixedCaptions();
    QVERIFY(before.contains("接受&Yes"));
    QVERIFY(before.contains("运动学知识 Kinetics knowledge"));

    dialog->BtnSetEn->click();
    QCOMPARE(dialog->EditmdX0->LabelText(), "init X pos X0(m)");
    QCOMPARE(fixedCaptions(), before);
    QVERIFY(p.bChinese);
    p.bChinese = false;
    dialog->BtnSetCn->click();
    QCOMPARE(dialog->EditmdX0->LabelText(), "初始X轴位置X0(m)");
    QVERIFY(!p.bChinese);
    QVERIFY(fixture_->Messages().isEmpty());
}

void ParticleDialogTest::unlinkedDialogDoesNothing() {
    TFrmCalcParticle dialog;
    dialog.setModal(false);
    dialog.show();
    for (const char* name : {"BtnSample", "BtnCalcXYZ", "BtnCalcA", "BtnCalcAllF"})
        Button(&dialog, name)->click();
    QCOMPARE(dialog.EditmdXt->text(), QString());
    QVERIFY(fixture_->Messages().isEmpty());
}

void ParticleDialogTest::kinematicsNote() {
    QCOMPARE(note_->size(), QSize(428, 246));
    QCOMPARE(note_->windowTitle(), "运动学知识");
    QCOMPARE(note_->BtnClose->text(), "关闭&Close");
    QVERIFY(!note_->REdit->isReadOnly());
    const QStringList lines = {
        "物体静止时，空间对物体空间的运动梯度为0，运动旋度为0.",
        "",
        "当运动状态与时间无关的时候，运动的梯度为0，运动的旋度为0。即运动的速",
        "度为0，运动的加速度为0.",
        "",
        "When object hold still, space to the sport steps degree of object ",
        "space is 0, sport Xuan degree is 0.",
        "",
        "When exercise the appearance has nothing to do with time of time, ",
        "sport of steps degree is 0, sport of Xuan degree is 0.The speed ",
        "namely exercising is 0, exercise of acceleration is 0."};
    QCOMPARE(note_->REdit->toPlainText().split('\n'), lines);

    ParticleState p;
    auto dialog = OpenDialog(p);
    dialog->OpenNote = [this] { note_->ShowModal(); };
    const bool shown = UiFixture::WithModal([&] { dialog->BtnShowAck->click(); },
                                            [&](QWidget* modal) {
                                                QCOMPARE(modal, note_);
                                                note_->BtnClose->click();
                                            });
    QVERIFY(shown);
    QCOMPARE(note_->result(), int(mrCancel));
    QVERIFY(!note_->isVisible());
    QVERIFY(dialog->isVisible());

    // Without the note's window the button does nothing (a modal box would trip the watchdog).
    dialog->OpenNote = nullptr;
    dialog->BtnShowAck->click();
    QVERIFY(fixture_->Messages().isEmpty());
}

void ParticleDialogTest::run_data() {
    QTest::addColumn<Leave>("leave");
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<int>("result");

    QTest::newRow("Yes button") << Leave::YesButton << true << 6;
    QTest::newRow("Enter in an edit, English") << Leave::Enter << false << 6;
    QTest::newRow("No button") << Leave::NoButton << true << 0;
    QTest::newRow("Esc in an edit") << Leave::Esc << false << 0;
    QTest::newRow("close box") << Leave::CloseBox << true << 0;
}

void ParticleDialogTest::run() {
    QFETCH(Leave, leave);
    QFETCH(bool, chinese);
    QFETCH(int, result);

    ParticleState p;
    p.bChinese = chinese;
    QPointer<TFrmCalcParticle> seen;
    int ran = -1;
    int notes = 0;
    const bool shown = UiFixture::WithModal(
        [&] { ran = RunParticleDialog(p, [&] { ++notes; }); },
        [&](QWidget* modal) {
            seen = qobject_cast<TFrmCalcParticle*>(modal);
            QVERIFY(seen);
            seen->BtnShowAck->click(); // the run hands its note on to the dialog
            QCOMPARE(notes, 1);
            QCOMPARE(p.Dialog, seen.data());
            QCOMPARE(seen->LinkedParticle, &p);
            QVERIFY(seen->parent() == nullptr);
            QCOMPARE(seen->EditV->LabelText(), chinese ? "总速度V(m/s)" : "Total Speed V(m/s)");
            QCOMPARE(Texts(seen).values(), QStringList(24, "0"));
            Type(seen, "M", "4");
            LabeledEdit* edit = Edit(seen, "X0");
            switch (leave) {
            case Leave::YesButton:
                seen->BtnYes->click();
                break;
            case Leave::Enter:
                QTest::keyClick(edit, Qt::Key_Return);
                break;
            case Leave::NoButton:
                seen->BtnNo->click();
                break;
            case Leave::Esc:
                QTest::keyClick(edit, Qt::Key_Escape);
                break;
            case Leave::CloseBox:
                seen->close();
                break;
            }
        });
    QVERIFY(shown);
    QCOMPARE(ran, result);
    QVERIFY(p.Dialog == nullptr);
    QVERIFY(seen.isNull());                 // destroyed at the end of the run
    QCOMPARE(p.M, result == 6 ? 4.0 : 0.0); // only accepting reads what was typed
    QVERIFY(fixture_->Messages().isEmpty());
}

void ParticleDialogTest::yesWithBadEditStaysOpen() {
    ParticleState p;
    int ran = -1;
    const bool shown = UiFixture::WithModal(
        [&] { ran = RunParticleDialog(p); },
        [&](QWidget* modal) {
            auto* dialog = static_cast<TFrmCalcParticle*>(modal);
            dialog->BtnSample->click();
            Type(dialog, "M", "5");
            Type(dialog, "T", "x");
            dialog->BtnYes->click();
            QVERIFY(dialog->isVisible());
            QCOMPARE(fixture_->LastMessageText(), "'x' is not a valid floating point value.");
            QCOMPARE(p.M, 5.0);
            QCOMPARE(p.T, 1.0);

            Type(dialog, "T", "3");
            QTest::keyClick(dialog->EditT, Qt::Key_Enter);
        });
    QVERIFY(shown);
    QCOMPARE(ran, 6);
    QCOMPARE(p.T, 3.0);
    QCOMPARE(fixture_->Messages().size(), 1);
}

void ParticleDialogTest::valuesPersistIntoNextRun() {
    ParticleState p;
    QPointer<QWidget> first;
    QVERIFY(UiFixture::WithModal([&] { QCOMPARE(RunParticleDialog(p), 0); },
                                 [&](QWidget* modal) {
                                     first = modal;
                                     Button(modal, "BtnSample")->click();
                                     Type(modal, "M", "9"); // lost: nothing reads it
                                     Button(modal, "BtnNo")->click();
                                 }));
    QCOMPARE(p.Xt, 2.0);
    QCOMPARE(p.M, 1.0);
    QVERIFY(first.isNull());

    EditTexts shownNext;
    QVERIFY(UiFixture::WithModal([&] { QCOMPARE(RunParticleDialog(p), 0); },
                                 [&](QWidget* modal) {
                                     shownNext = Texts(modal);
                                     modal->close();
                                 }));
    QCOMPARE(shownNext, SampleTexts());
}

QTEST_MAIN(ParticleDialogTest)
#include "tst_particle_dialog.moc"
