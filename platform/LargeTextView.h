// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractScrollArea>

class LineText;

// A read-only view over many lines that lays out only the rows on screen: a line is cut at the
// view's edge and scrolled sideways by characters, rows are scrolled by lines. Whole lines are
// selected with the mouse or with Shift and the movement keys, and copied as text.
class LargeTextView : public QAbstractScrollArea {
public:
    explicit LargeTextView(QWidget* parent);

    // The view does not own the text; call TextChanged() after it changed.
    void SetText(const LineText* text);
    void TextChanged();

    qsizetype CurrentLine() const { return current_; }
    // First and last selected line, or -1 and -2 for none.
    qsizetype SelectionFirst() const;
    qsizetype SelectionLast() const;
    QString SelectedText() const;
    void SelectAll();
    void Copy() const;
    qsizetype FirstVisibleLine() const;
    int RowsOnScreen() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int RowHeight() const;
    int ColumnWidth() const;
    qsizetype LineAt(int y) const;
    void MoveTo(qsizetype line, bool extend);
    void UpdateScrollBars();

    const LineText* text_ = nullptr;
    qsizetype anchor_ = -1;
    qsizetype current_ = -1;
};
