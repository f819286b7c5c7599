// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>

#include <stdexcept>
#include <utility>
#include <vector>

class QWidget;

// The controls of a fixed-pixel window, made from one table per window, so that its layout reads
// as data and tests can hold the window against the same table.
enum class ControlKind {
    Button,      // QPushButton
    Label,       // QLabel
    Picture,     // QLabel drawing its pixmap over the whole rectangle
    CheckBox,    // QCheckBox
    LabeledEdit, // LabeledEdit: the rectangle is the edit's; its caption goes above it
    TextEdit,    // QTextEdit
    Memo,        // Memo
    ProgressBar, // ProgressBar
    Group,       // QGroupBox, a container
    Panel,       // sunken QFrame, a container
};

// Options of a row, or-ed together.
enum FormOption : unsigned {
    kWrap = 1,        // a label breaks its text into lines
    kAlignTop = 2,    // a label's text starts at the top of its rectangle
    kPlainText = 4,   // a label shows its text as it stands, never as markup
    kFitText = 8,     // a label takes the size of its text; the rectangle gives its place only
    kAccessible = 16, // the accessible name is the control's name
};

struct FormControl {
    ControlKind kind;
    QByteArray name; // the objectName, and the control's name in code
    QRect rect;      // in the parent's coordinates
    QString caption = {};
    QByteArray parent = {};               // a container earlier in the table; empty: the window
    const char16_t* fontFamily = nullptr; // null: the parent's font
    int fontPixels = 0;
    unsigned options = 0;
};

using FormTable = std::vector<FormControl>;

// Makes the table's controls in its order (which is their tab order) inside 'form' and keeps the
// table with the form for FormTableOf. Throws std::logic_error on a parent that is not made yet.
void BuildForm(QWidget* form, FormTable table);

// The table a form was built from; empty for a form built otherwise.
const FormTable& FormTableOf(const QWidget* form);

// The control 'name' inside 'form', of type T; throws std::logic_error where there is none.
QWidget* FormControlWidget(const QWidget* form, const QByteArray& name);
template <class T> T* Control(const QWidget* form, const QByteArray& name) {
    if (auto* control = dynamic_cast<T*>(FormControlWidget(form, name)))
        return control;
    throw std::logic_error("form control of another kind: " + name.toStdString());
}

// A control of a window that a layout places, named for tests and screen readers.
template <class T, class... Args> T* MakeNamed(const char* name, Args&&... args) {
    auto* control = new T(std::forward<Args>(args)...);
    control->setObjectName(QLatin1String(name));
    return control;
}
