// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "particle/UFrmMotionPlot.h"

#include "particle/MotionPlot.h"
#include "platform/NumText.h"
#include "platform/PaintedChart.h"

#include <QGridLayout>
#include <QLabel>

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>

namespace {
struct Texts {
    const char* positionTitle;
    const char* velocityTitle;
    const char* pathTitle;
    const char* time;
    const char* position;
    const char* velocity;
    const char* pathX;
    const char* pathY;
    const char* atT0;
    const char* atT;
};

const Texts kChinese = {
    "位置随时间的变化", "速度随时间的变化", "XY平面内的轨迹", "时间t(s)",   "位置(m)",
    "速度(m/s)",        "X轴位置x(m)",      "Y轴位置y(m)",    "初始时刻T0", "计算时刻T",
};
const Texts kEnglish = {
    "Position against time", "Velocity against time", "Path in the x-y plane", "Time t(s)",
    "Position(m)",           "Velocity(m/s)",         "X position x(m)",       "Y position y(m)",
    "Initial moment T0",     "Calculation moment T",
};

QString U(const char* text) {
    return QString::fromUtf8(text);
}

using Coordinate = std::function<QPointF(const MotionSample&)>;

// The curves' colours, one after another as a chart adds them.
const QColor kCurveColours[] = {QColor(0x20, 0x9f, 0xdf), QColor(0x99, 0xca, 0x53),
                                QColor(0xf6, 0xa6, 0x25), QColor(0x6d, 0x5f, 0xd5)};

XYSeries Curve(const MotionSeries& series, const QString& name, const Coordinate& at,
               const QColor& colour) {
    XYSeries line;
    line.name = name;
    line.pen = QPen(colour, 2);
    line.points.reserve(series.samples.size());
    for (const MotionSample& s : series.samples)
        line.points.push_back(at(s));
    return line;
}

// The two ends, marked on every curve of a chart.
std::pair<XYSeries, XYSeries> Ends(const MotionSeries& series, const QList<Coordinate>& curves) {
    XYSeries start;
    start.name = QStringLiteral("T0");
    start.shape = MarkShape::Circle;
    start.markSize = 9;
    start.markColour = Qt::white;
    start.markPen = QPen(Qt::black, 1);
    XYSeries end;
    end.name = QStringLiteral("T");
    end.shape = MarkShape::Square;
    end.markSize = 9;
    end.markColour = Qt::black;
    end.markPen = QPen(Qt::black, 1);
    for (const Coordinate& at : curves) {
        start.points.push_back(at(series.AtT0()));
        end.points.push_back(at(series.AtT()));
    }
    return {start, end};
}

struct Bounds {
    double minX = std::numeric_limits<double>::infinity(), maxX = -minX;
    double minY = minX, maxY = -minX;
    void Add(const QPointF& p) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
};

XYChart MakeChart(const MotionSeries& series, const QString& title, const QString& xTitle,
                  const QString& yTitle, const QList<std::pair<QString, Coordinate>>& curves,
                  bool equalScales = false) {
    XYChart chart;
    chart.title = title;
    chart.xTitle = xTitle;
    chart.yTitle = yTitle;
    chart.legend = Qt::AlignTop;
    Bounds b;
    QList<Coordinate> coordinates;
    for (const auto& [name, at] : curves) {
        XYSeries line =
            Curve(series, name, at, kCurveColours[chart.series.size() % std::size(kCurveColours)]);
        for (const QPointF& p : line.points)
            b.Add(p);
        coordinates.append(at);
        chart.series.push_back(std::move(line));
    }
    auto [start, end] = Ends(series, coordinates);
    chart.series.push_back(std::move(start));
    chart.series.push_back(std::move(end));
    if (equalScales) {
        // The marks at the ends need room to show whole, as on the other charts.
        chart.equalScale = true;
        chart.xLo = b.minX;
        chart.xHi = b.maxX;
        chart.yLo = b.minY;
        chart.yHi = b.maxY;
        chart.equalScalePadding = 0.03;
        return chart;
    }
    // The ends are marked where the curves start and stop, often at the ends of the range,
    // where the plot's edge would cut the marks in half: the range reaches a little further.
    chart.x = RoundAxis(b.minX, b.maxX).Padded(b.minX, b.maxX, 0.03);
    chart.y = RoundAxis(b.minY, b.maxY).Padded(b.minY, b.maxY, 0.03);
    // Points in the axes' shown units (the values themselves at ordinary sizes).
    if (chart.x.scaleExp != 0 || chart.y.scaleExp != 0)
        for (XYSeries& s : chart.series)
            for (QPointF& p : s.points)
                p = QPointF(chart.x.Shown(p.x()), chart.y.Shown(p.y()));
    return chart;
}

QString Values(const QString& moment, const MotionSample& s) {
    return QStringLiteral("%1=%2(s)\n    x=%3  y=%4  z=%5 (m)\n    vx=%6  vy=%7  vz=%8 (m/s)\n"
                          "    |v|=%9 (m/s)")
        .arg(moment, FloatToStr(s.t), FloatToStr(s.x), FloatToStr(s.y), FloatToStr(s.z),
             FloatToStr(s.vx), FloatToStr(s.vy), FloatToStr(s.vz), FloatToStr(s.speed));
}

PlotChart* MakeView(QWidget* parent, const char* name) {
    auto* view = new PlotChart(QString(), parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setMinimumSize(260, 180);
    return view;
}
} // namespace

TFrmMotionPlot::TFrmMotionPlot(QWidget* owner) : CompanionWindow(owner) {
    setObjectName(QStringLiteral("FrmMotionPlot"));
    setWindowTitle(QStringLiteral("运动图像Motion Plot"));

    Picture = new QWidget(this);
    Picture->setObjectName(QStringLiteral("Picture"));
    Picture->setAutoFillBackground(true);
    Picture->setBackgroundRole(QPalette::Base);
    ChartPosition = MakeView(Picture, "ChartPosition");
    ChartVelocity = MakeView(Picture, "ChartVelocity");
    ChartPath = MakeView(Picture, "ChartPath");
    LblValues = new QLabel(Picture);
    LblValues->setObjectName(QStringLiteral("LblValues"));
    LblValues->setWordWrap(true);
    LblValues->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LblValues->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LblValues->setMargin(12);
    auto* grid = new QGridLayout(Picture);
    grid->addWidget(ChartPosition, 0, 0);
    grid->addWidget(ChartVelocity, 0, 1);
    grid->addWidget(ChartPath, 1, 0);
    grid->addWidget(LblValues, 1, 1);

    ShowsPicture(Picture, QStringLiteral("MotionPlot"));
    resize(1000, 760);
}

void TFrmMotionPlot::SetLanguage(bool chinese) {
    if (!series_.samples.empty())
        Plot(MotionSeries(series_), chinese);
}

void TFrmMotionPlot::Plot(const MotionSeries& series, bool chinese) {
    series_ = series;
    const Texts& t = chinese ? kChinese : kEnglish;
    ChartPosition->SetChart(MakeChart(
        series, U(t.positionTitle), U(t.time), U(t.position),
        {{QStringLiteral("x(t)"), [](const MotionSample& s) { return QPointF(s.t, s.x); }},
         {QStringLiteral("y(t)"), [](const MotionSample& s) { return QPointF(s.t, s.y); }},
         {QStringLiteral("z(t)"), [](const MotionSample& s) { return QPointF(s.t, s.z); }}}));
    ChartVelocity->SetChart(MakeChart(
        series, U(t.velocityTitle), U(t.time), U(t.velocity),
        {{QStringLiteral("vx(t)"), [](const MotionSample& s) { return QPointF(s.t, s.vx); }},
         {QStringLiteral("vy(t)"), [](const MotionSample& s) { return QPointF(s.t, s.vy); }},
         {QStringLiteral("vz(t)"), [](const MotionSample& s) { return QPointF(s.t, s.vz); }},
         {QStringLiteral("|v|(t)"), [](const MotionSample& s) { return QPointF(s.t, s.speed); }}}));
    ChartPath->SetChart(MakeChart(
        series, U(t.pathTitle), U(t.pathX), U(t.pathY),
        {{QStringLiteral("(x, y)"), [](const MotionSample& s) { return QPointF(s.x, s.y); }}},
        true));
    LblValues->setText(Values(U(t.atT0), series.AtT0()) + QStringLiteral("\n\n") +
                       Values(U(t.atT), series.AtT()));
}
