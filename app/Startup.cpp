#include "app/Startup.h"

#include "app/Pictures.h"
#include "app/UAboutBox.h"
#include "app/UFrmRegQQ.h"
#include "app/UGiveMoney.h"
#include "app/UMain.h"
#include "elec/UFrmElec.h"
#include "particle/UFrmAckDyam.h"
#include "particle/UFrmCalcParticle.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/FormFont.h"
#include "platform/QtTranslations.h"
#include "stats/UFrmDyamTotal.h"

#include <QLocale>

#include <exception>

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

void CreateForms(FormOwner& owner) {
    owner.CreateForm(FrmMain);
    owner.CreateForm(AboutBox);
    owner.CreateForm(FrmRegQQ);
    owner.CreateForm(FrmGiveMoney);
    owner.CreateForm(FrmCalcParticle);
    owner.CreateForm(FrmAckDyam);
    owner.CreateForm(FrmDyamTotal);
    owner.CreateForm(FrmElec);
    FrmDyamTotal->OpenUncertainty = [](const std::vector<double>& values) {
        if (FrmMain)
            FrmMain->ShowUncertainty(&values);
    };
}

int RunStartUp(FormOwner& owner, const std::function<void(FormOwner&)>& createForms,
               bool enterLoop) {
    try {
        try {
            SetApplicationTitle(QStringLiteral("Quirza材料学软件"));
            InstallFontSubstitutes();
            QApplication::setWindowIcon(ProgramIcon());
            createForms(owner);
            if (enterLoop) {
                if (FrmMain)
                    FrmMain->showMaximized();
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
