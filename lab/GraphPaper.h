// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/FitInput.h"
#include "lab/LineFit.h"

#include <QString>
#include <QStringList>

#include <utility>

#include <vector>

// The graph-paper plot as a lab course draws it by hand: round scales of 1, 2 or 5 units (times a
// power of ten) a centimetre, axes that start at a round value just below the data, a millimetre
// grid, and two points read off each line far apart. Everything here is in millimetres from the
// plot's lower left corner, so one picture paints the screen and A4 paper at true scale.
namespace lab {

struct GraphPoint {
    double x = 0, y = 0;
    double ux = 0, uy = 0; // half-lengths of the error bars; 0: none
};

struct GraphLine {
    double a = 0, b = 0; // y = a + b x
    QString label;
    bool best = false; // drawn solid; the others dashed
};

// One axis on the paper: 'mantissa' × 10^'exponent' units a centimetre, the axis starting at
// originCount of those units and running 'lengthCm' whole centimetres.
struct PaperAxis {
    int mantissa = 1; // 1, 2 or 5
    int exponent = 0;
    long long originCount = 0;
    int lengthCm = 1;
    int labelEveryCm = 1; // 1 or 2
    int shownExp = 0;     // labels show value / 10^shownExp; the title says ×10^shownExp

    double UnitsPerCm() const;
    double Origin() const { return Value(0); }
    double End() const { return Value(10.0 * lengthCm); }
    double LengthMm() const { return 10.0 * lengthCm; }
    // Exact for the values of whole centimetres: (value / unit − origin) × 10.
    double Mm(double value) const;
    double Value(double mm) const;
    // The value at the c-th centimetre line, rounded once from its exact decimal.
    double CmValue(int c) const;
    QString Label(int c) const;
};

struct ReadOffPoint {
    double x = 0, y = 0;  // on the line
    double readY = 0;     // y as read off the paper, to a tenth of a millimetre division
    QString xText, yText; // as written beside the mark: x to the millimetre, y to its tenth
};

struct ReadOff {
    ReadOffPoint p1, p2;
    double slope = 0; // from the read-off coordinates
    bool found = false;
};

// A curve as a polyline; the best one drawn solid, the others (a confidence band's edges)
// dotted.
struct GraphCurve {
    std::vector<std::pair<double, double>> points;
    bool best = false;
};

struct GraphPaperInput {
    std::vector<GraphPoint> points;
    std::vector<GraphLine> lines;
    std::vector<GraphCurve> curves;
    double areaWidthMm = 180, areaHeightMm = 250; // the room for the plot
};

// What a graph-paper plot shows: the readings and lines, the axis names with their units, a title.
struct GraphPaperPlot {
    GraphPaperInput input; // its area is the grid's room on the A4 page
    QString title, xName, yName;
    QStringList notes; // lines written under the grid: the model, its parameters ±
};
// The height of a note's line under the grid.
inline constexpr double kNoteLineMm = 5;

struct GraphPaper {
    PaperAxis x, y;
    std::vector<ReadOff> readOffs; // one a line, in the input's order
    // The fraction of each axis the points (with their error bars) span.
    double xFill = 0, yFill = 0;
};

// No points or values that are not finite: an Exception saying so.
GraphPaper MakeGraphPaper(const GraphPaperInput& input);

// The scale of one axis over [lo, hi] on 'roomMm' of paper: the finest 1-2-5 scale whose axis,
// from the round value at or below lo to the one at or above hi, fits in whole centimetres.
PaperAxis ChoosePaperAxis(double lo, double hi, double roomMm);

// Grid lines of the millimetre paper: the weight of the line 'mm' millimetres along an axis.
enum class GridWeight { Millimetre, FiveMm, Centimetre };
inline GridWeight GridWeightAt(int mm) {
    return mm % 10 == 0 ? GridWeight::Centimetre
                        : (mm % 5 == 0 ? GridWeight::FiveMm : GridWeight::Millimetre);
}

// Two points of the line far apart, at round x inside the paper and away from the data.
ReadOff ReadOffLine(const GraphLine& line, const PaperAxis& x, const PaperAxis& y,
                    const std::vector<GraphPoint>& points);

// A line fit on graph paper in the fit's own coordinates, where its line is straight (ln y
// against x for an exponential), with the error bars where u(y) is in them and the fitted line
// as the best one.
GraphPaperPlot GraphOfFit(const FitResult& fit, const FitData& data, const QString& xUnit,
                          const QString& yUnit, bool chinese);

} // namespace lab
