// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FormBuilder.h"

#include "platform/FormFont.h"
#include "platform/LabeledEdit.h"
#include "platform/Memo.h"
#include "platform/ScreenFit.h"
#include "platform/WorkProgress.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

namespace {
constexpr char kTableName[] = "quirzaFormTable";

// Lives as a child of the form, so the table goes with it.
class TableHolder : public QObject {
public:
    TableHolder(FormTable table, QObject* form) : QObject(form), table_(std::move(table)) {
        setObjectName(QLatin1String(kTableName));
    }
    const FormTable& Table() const { return table_; }

private:
    FormTable table_;
};

QWidget* Make(const FormControl& row, QWidget* parent) {
    const QString name = QString::fromLatin1(row.name);
    switch (row.kind) {
    case ControlKind::Button:
        return new QPushButton(row.caption, parent);
    case ControlKind::Label: {
        auto* label = new QLabel(row.caption, parent);
        label->setWordWrap(row.options & kWrap);
        if (row.options & kAlignTop)
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        if (row.options & kPlainText)
            label->setTextFormat(Qt::PlainText);
        return label;
    }
    case ControlKind::Picture: {
        auto* picture = new QLabel(parent);
        picture->setScaledContents(true);
        return picture;
    }
    case ControlKind::CheckBox:
        return new QCheckBox(row.caption, parent);
    case ControlKind::LabeledEdit:
        return new LabeledEdit(name, parent);
    case ControlKind::TextEdit:
        return new QTextEdit(parent);
    case ControlKind::Memo:
        return new Memo(name, parent);
    case ControlKind::ProgressBar:
        return new ProgressBar(parent);
    case ControlKind::Group:
        return new QGroupBox(row.caption, parent);
    case ControlKind::Panel: {
        auto* panel = new QFrame(parent);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setLineWidth(2);
        return panel;
    }
    }
    throw std::logic_error("unknown form control kind");
}
} // namespace

void BuildForm(QWidget* form, FormTable table) {
    for (const FormControl& row : table) {
        QWidget* parent = row.parent.isEmpty() ? form : FormControlWidget(form, row.parent);
        QWidget* control = Make(row, parent);
        control->setObjectName(QString::fromLatin1(row.name));
        if (row.options & kAccessible)
            control->setAccessibleName(QString::fromLatin1(row.name));
        if (row.fontFamily)
            control->setFont(FormFont(QString::fromUtf16(row.fontFamily), row.fontPixels));
        if (auto* edit = dynamic_cast<LabeledEdit*>(control)) {
            edit->Place(row.rect.left(), row.rect.top(), row.rect.width(), row.rect.height());
        } else if (row.options & kFitText) {
            control->move(row.rect.topLeft());
            control->adjustSize();
            MarkFitsText(control);
        } else {
            control->setGeometry(row.rect);
        }
    }
    new TableHolder(std::move(table), form);
}

const FormTable& FormTableOf(const QWidget* form) {
    static const FormTable none;
    for (QObject* child : form->children())
        if (child->objectName() == QLatin1String(kTableName))
            if (auto* holder = dynamic_cast<TableHolder*>(child))
                return holder->Table();
    return none;
}

QWidget* FormControlWidget(const QWidget* form, const QByteArray& name) {
    if (QWidget* control = form->findChild<QWidget*>(QString::fromLatin1(name)))
        return control;
    throw std::logic_error("no form control " + name.toStdString());
}
