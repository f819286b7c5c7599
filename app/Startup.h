// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QStringList>

#include <functional>
#include <vector>

class QWidget;

// Owns the long-lived windows for the whole run and destroys them together, the last created
// first, resetting their globals. Windows cannot have the application as their QObject parent,
// so the application object holds one of these (QuirzaApplication).
class FormOwner {
public:
    FormOwner() = default;
    FormOwner(const FormOwner&) = delete;
    FormOwner& operator=(const FormOwner&) = delete;
    ~FormOwner() { DestroyAll(); }

    // Creates one window without parent and stores it in its global. A constructor that throws
    // leaves the global null and the exception goes on to the caller.
    template <typename Form> void CreateForm(Form*& global) {
        global = nullptr;
        global = new Form(nullptr);
        forms_.push_back({global, [&global] { global = nullptr; }});
    }

    // The windows in the order they were created.
    std::vector<QWidget*> Forms() const;
    void DestroyAll();

private:
    struct Owned {
        QWidget* form;
        std::function<void()> resetGlobal;
    };
    std::vector<Owned> forms_;
};

// The windows, the main window first: the main window alone, the others, and both.
void CreateMainForm(FormOwner& owner);
void CreateOtherForms(FormOwner& owner);
void CreateForms(FormOwner& owner);

// A box naming every copy of old content that a save cut short left in the cache folder
// (TextFile.h), with the file it belongs to; nothing when there is none.
void ReportUnfinishedSaves();

// The start-up after the application object exists: title, windows, then (when enterLoop) the
// main window shown maximised and the message loop, in which the box above comes first. An error
// escaping these steps is shown in the error box; an error that is not an Exception shows an empty
// one. Returns 0 in every case. 'createAfterPaint' makes more windows once the main window has
// painted (or at the user's first input, should that come first), so the user sees the program
// sooner; without the loop it runs straight after 'createForms'. In the loop, 'documents' (the
// files named on the command line) open once the windows exist (OpenDocument.h).
int RunStartUp(FormOwner& owner, const std::function<void(FormOwner&)>& createForms,
               bool enterLoop = true, const std::function<void(FormOwner&)>& createAfterPaint = {},
               const QStringList& documents = {});

// The application object: owns the windows and, as a last backstop, hands anything that escapes
// an event to the error box. Every handler runs through its own guard; this should never fire.
class QuirzaApplication : public QApplication {
public:
    QuirzaApplication(int& argc, char** argv);
    ~QuirzaApplication() override;

    FormOwner& Forms() { return forms_; }

    bool notify(QObject* receiver, QEvent* event) override;

private:
    FormOwner forms_;
};
