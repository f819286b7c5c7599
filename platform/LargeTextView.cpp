// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LargeTextView.h"

#include "platform/LineText.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <limits>

LargeTextView::LargeTextView(QWidget* parent) : QAbstractScrollArea(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::IBeamCursor);
}

void LargeTextView::SetText(const LineText* text) {
    text_ = text;
    anchor_ = current_ = -1;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    TextChanged();
}

void LargeTextView::TextChanged() {
    const qsizetype count = text_ ? text_->LineCount() : 0;
    current_ = std::min(current_, count - 1);
    anchor_ = std::min(anchor_, count - 1);
    UpdateScrollBars();
    viewport()->update();
}

int LargeTextView::RowHeight() const {
    return std::max(1, fontMetrics().lineSpacing());
}

// Sideways the view moves by characters: laying out a line of a megabyte to place it by pixels
// would cost what the view is there to avoid.
int LargeTextView::ColumnWidth() const {
    return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('0')));
}

int LargeTextView::RowsOnScreen() const {
    return std::max(1, viewport()->height() / RowHeight());
}

qsizetype LargeTextView::FirstVisibleLine() const {
    return verticalScrollBar()->value();
}

void LargeTextView::UpdateScrollBars() {
    const qsizetype count = text_ ? text_->LineCount() : 0;
    const int rows = RowsOnScreen();
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, int(std::clamp<qsizetype>(count - rows, 0, std::numeric_limits<int>::max())));
    v->setPageStep(rows);
    v->setSingleStep(1);
    const int columns = std::max(1, viewport()->width() / ColumnWidth());
    const qsizetype longest = text_ ? text_->LongestLine() : 0;
    QScrollBar* h = horizontalScrollBar();
    h->setRange(
        0, int(std::clamp<qsizetype>(longest + 1 - columns, 0, std::numeric_limits<int>::max())));
    h->setPageStep(columns);
    h->setSingleStep(4);
}

void LargeTextView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    if (!text_)
        return;
    const int rowHeight = RowHeight();
    const int width = viewport()->width();
    const qsizetype first = FirstVisibleLine();
    const qsizetype column = horizontalScrollBar()->value();
    // Enough characters to fill the row in any font: no glyph is narrower than a quarter of '0'.
    const qsizetype take = width / std::max(1, ColumnWidth() / 4) + 2;
    const qsizetype selFirst = SelectionFirst();
    const qsizetype selLast = SelectionLast();
    const QPalette& pal = palette();
    const int rows = viewport()->height() / rowHeight + 1;
    for (int r = 0; r < rows; ++r) {
        const qsizetype index = first + r;
        if (index >= text_->LineCount())
            break;
        const int y = r * rowHeight;
        const bool selected = index >= selFirst && index <= selLast;
        if (selected)
            painter.fillRect(0, y, width, rowHeight, pal.brush(QPalette::Highlight));
        painter.setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QStringView line = text_->Line(index);
        // Tabs stop as in the editor; the rest of the row past the edge is clipped.
        if (column < line.size())
            painter.drawText(
                QRect(2, y, 4 * width + 64, rowHeight),
                Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextExpandTabs,
                line.sliced(column).first(std::min(take, line.size() - column)).toString());
        if (index == current_ && hasFocus()) {
            painter.setPen(QPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text), 1,
                                Qt::DotLine));
            painter.drawRect(0, y, width - 1, rowHeight - 1);
        }
    }
}

void LargeTextView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void LargeTextView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        UpdateScrollBars();
}

void LargeTextView::scrollContentsBy(int, int) {
    viewport()->update();
}

qsizetype LargeTextView::SelectionFirst() const {
    if (current_ < 0)
        return -1;
    return std::min(anchor_, current_);
}

qsizetype LargeTextView::SelectionLast() const {
    if (current_ < 0)
        return -2;
    return std::max(anchor_, current_);
}

QString LargeTextView::SelectedText() const {
    if (!text_ || current_ < 0)
        return {};
    const qsizetype first = SelectionFirst();
    const qsizetype last = SelectionLast();
    // Lines are contiguous in the text: one copy, without the break after the last line.
    const QStringView all = text_->Text();
    const QStringView a = text_->Line(first);
    const QStringView b = text_->Line(last);
    const qsizetype start = a.data() - all.data();
    const qsizetype end = b.data() - all.data() + b.size();
    return all.sliced(start, end - start).toString();
}

void LargeTextView::SelectAll() {
    if (!text_ || text_->LineCount() == 0)
        return;
    anchor_ = 0;
    current_ = text_->LineCount() - 1;
    viewport()->update();
}

void LargeTextView::Copy() const {
    if (current_ >= 0)
        QApplication::clipboard()->setText(SelectedText());
}

void LargeTextView::MoveTo(qsizetype line, bool extend) {
    const qsizetype count = text_ ? text_->LineCount() : 0;
    if (count == 0)
        return;
    line = std::clamp<qsizetype>(line, 0, count - 1);
    if (!extend || anchor_ < 0)
        anchor_ = line;
    current_ = line;
    // Keep the current line on screen.
    QScrollBar* v = verticalScrollBar();
    if (line < v->value())
        v->setValue(int(line));
    else if (line >= v->value() + RowsOnScreen())
        v->setValue(int(line - RowsOnScreen() + 1));
    viewport()->update();
}

void LargeTextView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        Copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const qsizetype at = current_ < 0 ? FirstVisibleLine() - 1 : current_;
    const int page = RowsOnScreen();
    switch (event->key()) {
    case Qt::Key_Up:
        MoveTo(current_ < 0 ? FirstVisibleLine() : at - 1, extend);
        return;
    case Qt::Key_Down:
        MoveTo(at + 1, extend);
        return;
    case Qt::Key_PageUp:
        verticalScrollBar()->setValue(verticalScrollBar()->value() - page);
        MoveTo(current_ < 0 ? FirstVisibleLine() : at - page, extend);
        return;
    case Qt::Key_PageDown:
        verticalScrollBar()->setValue(verticalScrollBar()->value() + page);
        MoveTo(current_ < 0 ? FirstVisibleLine() : at + page, extend);
        return;
    case Qt::Key_Home:
        if (event->modifiers() & Qt::ControlModifier)
            MoveTo(0, extend);
        else
            horizontalScrollBar()->setValue(0);
        return;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier)
            MoveTo(text_ ? text_->LineCount() - 1 : 0, extend);
        else
            horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
        return;
    case Qt::Key_Left:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
        return;
    case Qt::Key_Right:
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        return;
    default:
        QAbstractScrollArea::keyPressEvent(event);
    }
}

qsizetype LargeTextView::LineAt(int y) const {
    return FirstVisibleLine() + std::max(0, y) / RowHeight();
}

void LargeTextView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton || current_ < 0)
        MoveTo(LineAt(int(event->position().y())), event->modifiers() & Qt::ShiftModifier);
}

void LargeTextView::mouseMoveEvent(QMouseEvent* event) {
    if (event->buttons() & Qt::LeftButton)
        MoveTo(LineAt(int(event->position().y())), true);
}

void LargeTextView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void LargeTextView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copy = menu.addAction(QStringLiteral("复制Copy"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(current_ >= 0);
    QAction* all = menu.addAction(QStringLiteral("全选Select All"));
    all->setShortcut(QKeySequence::SelectAll);
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == copy)
        Copy();
    else if (chosen == all)
        SelectAll();
}
