// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Startup.h"

#include "app/Forms.h"
#include "app/OpenDocument.h"
#include "app/Pictures.h"
#include "app/UAboutBox.h"
#include "app/UFrmRegQQ.h"
#include "app/UGiveMoney.h"
#include "app/UMain.h"
#include "elec/UFrmElec.h"
#include "lab/ExperimentWindow.h"
#include "lab/UFrmLineFit.h"
#include "particle/UFrmAckDyam.h"
#include "particle/UFrmCalcParticle.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/FormFont.h"
#include "platform/Fpu.h"
#include "platform/QtTranslations.h"
#include "platform/TextFile.h"
#include "stats/UFrmDyamTotal.h"

#include <QLocale>
#include <QScopeGuard>
#include <QStringList>
#include <QTimer>

#include <exception>
#include <memory>

std::vector<QWidget*> FormOwner::Forms() const {
    std::vector<QWidget*> forms;
    for (const Owned& owned : forms_)
        forms.push_back(owned.form);
    return forms;
}

void FormOwner::DestroyAll() {
    while (!forms_.empty()) {
        const Owned owned = forms_.back();
        forms_.pop_back();
        owned.resetGlobal();
        delete owned.form;
    }
}

void CreateMainForm(FormOwner& owner) {
    owner.CreateForm(FrmMain);
}

void CreateOtherForms(FormOwner& owner) {
    owner.CreateForm(AboutBox);
    owner.CreateForm(FrmRegQQ);
    owner.CreateForm(FrmGiveMoney);
    owner.CreateForm(FrmCalcParticle);
    owner.CreateForm(FrmAckDyam);
    owner.CreateForm(FrmDyamTotal);
    owner.CreateForm(FrmElec);
    owner.CreateForm(FrmLineFit);
    FrmDyamTotal->OpenUncertainty = [](const std::vector<double>& values) {
        if (FrmMain)
            FrmMain->ShowUncertainty(&values);
    };
    FrmDyamTotal->OpenDroppedFiles = [](const QStringList& paths) { OpenDocuments(paths, true); };
    FrmDyamTotal->OpenLineFit = [] {
        if (FrmLineFit)
            FrmLineFit->ShowModal();
    };
    FrmLineFit->OpenUncertainty = [](const lab::Quantity& slope) {
        if (FrmMain)
            FrmMain->ShowUncertainty(nullptr, &slope);
    };
    FrmLineFit->OpenHelp = [](const QString& section) {
        if (FrmMain)
            FrmMain->OpenHelp(section);
    };
    lab::SetExperimentHelp([](const QString& section) {
        if (FrmMain)
            FrmMain->OpenHelp(section);
    });
    lab::SetExperimentLanguage([] { return !FrmMain || FrmMain->bGUIChinese; });
    // Add to Log writes the main window's log, in the language its menu chose.
    FrmLineFit->SetLog(FrmMain->Memo, [] { return !FrmMain || FrmMain->bGUIChinese; });
}

void CreateForms(FormOwner& owner) {
    CreateMainForm(owner);
    CreateOtherForms(owner);
}

namespace {

// Makes the windows the main window opens once it has painted, or at once when the user gives
// input before that, so no command finds them missing. A failure is shown as at start-up and
// ends the program.
class LaterForms : public QObject {
public:
    static constexpr int kAfterPaintMs = 100;

    LaterForms(FormOwner& owner, std::function<void(FormOwner&)> create)
        : owner_(owner), create_(std::move(create)) {}

    void Create() {
        if (done_)
            return;
        done_ = true;
        qApp->removeEventFilter(this);
        try {
            try {
                create_(owner_);
            } catch (const Exception& e) {
                ShowException(e.Message());
                QCoreApplication::exit(0);
            } catch (...) {
                ShowException(Exception(QString()).Message());
                QCoreApplication::exit(0);
            }
        } catch (...) {
            QCoreApplication::exit(0);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Paint:
            if (!painted_ && FrmMain && watched->isWidgetType() &&
                static_cast<QWidget*>(watched)->window() == FrmMain) {
                painted_ = true;
                // A while after: the window manager's placing of the window brings a second
                // paint soon after the first, which the work would hold back.
                QTimer::singleShot(kAfterPaintMs, this, [this] { Create(); });
            }
            break;
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
            Create();
            break;
        default:
            break;
        }
        return false;
    }

private:
    FormOwner& owner_;
    std::function<void(FormOwner&)> create_;
    bool painted_ = false;
    bool done_ = false;
};

} // namespace

void ReportUnfinishedSaves() {
    const std::vector<UnfinishedSave> left = UnfinishedSaves();
    if (left.empty())
        return;
    QStringList text{
        QStringLiteral(
            "上次保存被中断，下列文件可能只写入了一部分；保存前的内容保存在其后的副本中。"),
        QStringLiteral("A save was cut short: each file below may hold only part of its new text. "
                       "Its content from before that save is kept in the copy named after it."),
        QString()};
    for (const UnfinishedSave& save : left)
        text << save.file << QStringLiteral("    → ") + save.copy;
    ShowMessageBox({ApplicationTitle(), text.join(QLatin1Char('\n')), MsgIcon::Warning});
}

int RunStartUp(FormOwner& owner, const std::function<void(FormOwner&)>& createForms, bool enterLoop,
               const std::function<void(FormOwner&)>& createAfterPaint,
               const QStringList& documents) {
    // The reading of the fonts overlaps the building of the main window; it ends before the
    // window shows, and before the program ends on an error.
    ReadFontsInBackground();
    const auto fontsRead = qScopeGuard([] { FinishReadingFonts(); });
    try {
        try {
            SetApplicationTitle(QStringLiteral("Quirza材料学软件"));
            InstallFontSubstitutes();
            QApplication::setWindowIcon(ProgramIcon());
            createForms(owner);
            FinishReadingFonts();
            std::unique_ptr<LaterForms> later;
            if (createAfterPaint) {
                later = std::make_unique<LaterForms>(owner, createAfterPaint);
                if (enterLoop && FrmMain)
                    qApp->installEventFilter(later.get());
                else
                    later->Create();
            }
            if (enterLoop) {
                if (FrmMain) {
                    FrmMain->showMaximized();
                    // The documents named need every window: made now rather than after the
                    // paint. One timer for both, so a document opens after the box, not in it.
                    LaterForms* const forms = later.get();
                    QTimer::singleShot(0, FrmMain, [forms, documents] {
                        RunGuarded(ReportUnfinishedSaves);
                        if (documents.isEmpty())
                            return;
                        if (forms)
                            forms->Create();
                        RunGuarded([&documents] { OpenDocuments(documents); });
                    });
                }
                QApplication::exec();
            }
        } catch (const Exception& e) {
            ShowException(e.Message());
        } catch (...) {
            // Whatever it was, the user sees an error box without text.
            ShowException(Exception(QString()).Message());
        }
    } catch (...) {
        // The error box itself failed; the program ends quietly as it would have anyway.
    }
    return 0;
}

QuirzaApplication::QuirzaApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // The window's class and the settings folder follow the name; the desktop entry, the name.
    setApplicationName(QStringLiteral("Quirza"));
    setApplicationVersion(QStringLiteral(QUIRZA_VERSION));
    setDesktopFileName(QStringLiteral(QUIRZA_APP_ID));
    // The extended evaluation of the computations needs the x87 at 64 bits of precision.
    fpu::EnsureExtendedPrecision();
    // Before any window, so Qt's own dialogs and buttons speak the desktop's language.
    InstallQtTranslations(*this, QLocale::system());
}

// The windows go while the application object still exists.
QuirzaApplication::~QuirzaApplication() {
    forms_.DestroyAll();
}

bool QuirzaApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        RunGuarded([error] { std::rethrow_exception(error); });
        return false;
    }
}
