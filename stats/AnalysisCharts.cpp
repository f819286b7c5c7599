// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/AnalysisCharts.h"

#include "platform/NumText.h"

#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

using namespace chartlayout;

namespace {

// Whether labels centred on their edges keep a gap between them along a plot about 'width'
// pixels wide.
bool LabelsFit(const std::vector<std::size_t>& edges, const std::vector<QString>& texts, int bins,
               const QFontMetricsF& fm, double width) {
    if (bins <= 0)
        return true;
    for (std::size_t k = 1; k < edges.size(); ++k) {
        const double apart = double(edges[k] - edges[k - 1]) / bins * width;
        const double needed =
            (fm.horizontalAdvance(texts[k - 1]) + fm.horizontalAdvance(texts[k])) / 2 + 6;
        if (apart < needed)
            return false;
    }
    return true;
}

} // namespace

ChartPicture HistogramPicture(const Histogram& histogram, QSize size, QChar sep) {
    const QFontMetricsF fm(ChartFont());
    const QFontMetricsF fb(ChartBoldFont());
    const int bins = int(histogram.counts.size());
    // Labelled edges stand centred on their edge: the last one may be the plot's right end,
    // and the panel keeps room for its right half.
    std::vector<std::size_t> labelled;
    std::vector<QString> texts;
    // Six labels at most, fewer where long numbers would run into each other.
    for (int most = 6; most >= 2; --most) {
        labelled = LabelledEdges(histogram, most);
        texts.clear();
        for (std::size_t j : labelled)
            texts.push_back(FloatToStr(histogram.edges[j], sep));
        if (LabelsFit(labelled, texts, bins, fm, size.width() - 100))
            break;
    }
    const double half = texts.empty() ? 0 : std::ceil(fm.horizontalAdvance(texts.back()) / 2);
    Frame f = MakeFrame(QStringLiteral("直方图Histogram"), size, std::max(kMargin, half + 2));
    ChartPicture& p = f.picture;

    std::int64_t highest = 0;
    for (std::int64_t c : histogram.counts)
        highest = std::max(highest, c);
    // From 10 up the ticks are whole numbers.
    const AxisTicks ticks = RoundAxis(0, double(std::max<std::int64_t>(highest, 10)));
    const QString xTitle = QStringLiteral("数值Value");
    const double top = f.content.top() + f.titleBlock + f.labelBlock / 2 + 1;
    const double xTitleBlock = std::round(TextHeight(xTitle, fb) + 4);
    const double bottom = f.content.bottom() - 2 - xTitleBlock - 3 - f.labelBlock - 4;
    AddValueAxis(p, ticks, QStringLiteral("频数Count"), f.content, top, f.content.right() - 1.5,
                 bottom);
    const QRectF& plot = p.plot;

    const double barWidth = bins > 0 ? plot.width() / bins : plot.width();
    p.barBorders = barWidth >= 4;
    p.bars.reserve(std::size_t(bins));
    for (int i = 0; i < bins; ++i) {
        const double y = p.YPixel(double(histogram.counts[std::size_t(i)]));
        p.bars.emplace_back(plot.left() + i * barWidth, y, barWidth, plot.bottom() - y);
    }

    // Grid lines and tick marks at the plot's ends and the labelled edges.
    std::vector<double> xs{plot.left()};
    for (std::size_t k = 0; k < labelled.size(); ++k) {
        const double px = plot.left() + double(labelled[k]) * barWidth;
        p.x.tickPixels.push_back(px);
        ChartText label = TextAt(texts[k], fm, false, 0, plot.bottom() + 6);
        // Centred on its edge, but never past the widget's sides.
        const double left = std::clamp(px - label.box.width() / 2, 0.0,
                                       std::max(0.0, size.width() - label.box.width()));
        label.box.moveLeft(left);
        label.baseline.setX(left);
        p.x.labels.push_back(label);
        if (labelled[k] != 0 && int(labelled[k]) != bins)
            xs.push_back(px);
    }
    xs.push_back(plot.right());
    for (double px : xs) {
        p.grid.emplace_back(px, plot.top(), px, plot.bottom());
        p.axisLines.emplace_back(px, plot.bottom(), px, plot.bottom() + kTickLength);
    }
    p.x.title = TextAt(xTitle, fb, true, 0, plot.bottom() + 4 + f.labelBlock + 3 + 2);
    p.x.title.box.moveLeft(plot.center().x() - p.x.title.box.width() / 2);
    p.x.title.baseline.setX(p.x.title.box.left());
    return p;
}

ChartPicture BoxPlotPicture(const BoxPlot& b, double lo, double hi, QSize size) {
    Frame f = MakeFrame(QStringLiteral("箱线图Box Plot"), size, kMargin);
    ChartPicture& p = f.picture;
    // The value axis keeps to the data, with round ticks inside.
    const AxisTicks ticks = RoundAxis(lo, hi).Hugging(lo, hi, 0.04);
    const double top = f.content.top() + f.titleBlock + f.labelBlock / 2 + 1;
    AddValueAxis(p, ticks, QStringLiteral("数值Value"), f.content, top, f.content.right() - 0.5,
                 f.content.bottom() - 8);
    const QRectF& plot = p.plot;
    // The unlabelled horizontal axis runs from -0.5 to 0.5 with a tick at each end.
    for (double px : {plot.left(), plot.right()})
        p.axisLines.emplace_back(px, plot.bottom(), px, plot.bottom() + kTickLength);

    const double cx = plot.center().x();
    const double half = plot.width() / 4; // the box is half the axis wide
    const auto y = [&](double value) { return p.YPixel(ticks.Shown(value)); };
    p.box = QRectF(QPointF(cx - half, y(b.q3)), QPointF(cx + half, y(b.q1)));
    p.median = QLineF(cx - half, y(b.median), cx + half, y(b.median));
    p.whiskers = {QLineF(cx, y(b.q3), cx, y(b.highWhisker)),
                  QLineF(cx - half, y(b.highWhisker), cx + half, y(b.highWhisker)),
                  QLineF(cx, y(b.q1), cx, y(b.lowWhisker)),
                  QLineF(cx - half, y(b.lowWhisker), cx + half, y(b.lowWhisker))};

    // Outliers closer than a mark's height spread sideways, so each one shows.
    std::vector<double> shown;
    shown.reserve(b.outliers.size());
    for (double o : b.outliers)
        shown.push_back(ticks.Shown(o));
    const double markInValues = (ticks.max - ticks.min) * p.markSize / plot.height();
    const int columns = int(plot.width() * 0.8 / 5.5);
    const std::vector<double> sideways = SpreadSideways(shown, markInValues, 0.4, columns);
    // Marks that would fall on the same pixel as one already there add nothing to the picture,
    // only to the time it takes: of many thousands, those are left out.
    const bool many = shown.size() >= 2000;
    const int w = int(size.width()) + 1, h = int(size.height()) + 1;
    std::vector<bool> taken(many ? std::size_t(w) * std::size_t(h) : 0);
    p.marks.reserve(many ? 4096 : shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const QPointF centre(plot.left() + (sideways[i] + 0.5) * plot.width(), p.YPixel(shown[i]));
        if (many) {
            const int px = std::clamp(int(std::lround(centre.x())), 0, w - 1);
            const int py = std::clamp(int(std::lround(centre.y())), 0, h - 1);
            const std::size_t at = std::size_t(py) * std::size_t(w) + std::size_t(px);
            if (taken[at])
                continue;
            taken[at] = true;
        }
        p.marks.push_back(centre);
    }
    return p;
}

HistogramChart::HistogramChart(QWidget* parent)
    : PictureChart(QStringLiteral("直方图Histogram"), parent) {}

void HistogramChart::SetHistogram(const Histogram& histogram, QChar sep) {
    histogram_ = histogram;
    sep_ = sep;
    hasData_ = true;
    Remake();
}

ChartPicture HistogramChart::MakePicture() const {
    return HistogramPicture(histogram_, size(), sep_);
}

BoxPlotChart::BoxPlotChart(QWidget* parent)
    : PictureChart(QStringLiteral("箱线图Box Plot"), parent) {}

void BoxPlotChart::SetBoxPlot(const BoxPlot& box, double lo, double hi) {
    box_ = box;
    lo_ = lo;
    hi_ = hi;
    hasData_ = true;
    Remake();
}

ChartPicture BoxPlotChart::MakePicture() const {
    return BoxPlotPicture(box_, lo_, hi_, size());
}
