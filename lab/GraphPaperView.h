// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/GraphPaper.h"
#include "platform/FileDialog.h"
#include "platform/ModalForm.h"

#include <QWidget>

class QPainter;
class QPrinter;
class QPushButton;

// The A4 page the plot is laid out on, in millimetres.
inline constexpr double kGraphPageWidthMm = 210;
inline constexpr double kGraphPageHeightMm = 297;

// The grid's lower left corner on the page, in millimetres from its top left corner: under the
// title, centred across the room a grid of the full area would take.
QPointF GraphGridCorner(const lab::GraphPaper& paper);

// Paints the whole page with its top left corner at the painter's origin, 'pxPerMm' device pixels
// a millimetre: at the device's own resolution that is true scale (a PDF or a printer), at any
// other the page drawn larger or smaller. The geometry is worked out once by the caller.
void PaintGraphPaper(QPainter& painter, const lab::GraphPaperPlot& plot,
                     const lab::GraphPaper& paper, double pxPerMm);

// Writes the page as PDF (A4 at true scale), SVG (in millimetres) or PNG (at 'pngDpi'), by the
// path's suffix; throws Exception("Cannot create file %1").
void SaveGraphPaper(const lab::GraphPaperPlot& plot, const QString& path, int pngDpi = 150);

// Prints the page on one sheet of A4 at true scale, the page's corner at the paper's (the
// printer's margins cut what falls in them); throws where the printer cannot be used.
void PrintGraphPaper(const lab::GraphPaperPlot& plot, QPrinter& printer);

// The page on the screen, as large as the widget lets it be.
class GraphPaperChart : public QWidget {
public:
    explicit GraphPaperChart(QWidget* parent);
    // Works the geometry out; throws on input it cannot plot, leaving the earlier plot.
    void SetPlot(lab::GraphPaperPlot plot);
    void Clear();
    const lab::GraphPaperPlot& Plot() const { return plot_; }
    const lab::GraphPaper& Paper() const { return paper_; }
    bool HasPlot() const { return hasPlot_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    lab::GraphPaperPlot plot_;
    lab::GraphPaper paper_;
    bool hasPlot_ = false;
};

// The graph-paper window: the page and a button that saves it as PDF, SVG or PNG.
class TFrmGraphPaper : public ModalForm {
public:
    explicit TFrmGraphPaper(QWidget* parent = nullptr);
    void SetPlot(lab::GraphPaperPlot plot);

    GraphPaperChart* Chart;
    QPushButton* BtnSave;
    QPushButton* BtnClose;
    FileDialog SaveDlg;

    void BtnSaveClick();
};
