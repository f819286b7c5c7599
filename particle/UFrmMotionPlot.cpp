#include "particle/UFrmMotionPlot.h"

#include "particle/MotionPlot.h"
#include "platform/Charts.h"
#include "platform/NumText.h"

#include <QChart>
#include <QChartView>
#include <QGridLayout>
#include <QLabel>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <functional>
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

QLineSeries* Curve(const MotionSeries& series, const QString& name, const Coordinate& at) {
    auto* line = new QLineSeries;
    line->setName(name);
    QList<QPointF> points;
    points.reserve(qsizetype(series.samples.size()));
    for (const MotionSample& s : series.samples)
        points.append(at(s));
    line->replace(points);
    return line;
}

// The two ends, marked on every curve of a chart.
std::pair<QScatterSeries*, QScatterSeries*> Ends(const MotionSeries& series,
                                                 const QList<Coordinate>& curves) {
    auto* start = new QScatterSeries;
    start->setName(QStringLiteral("T0"));
    start->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    start->setMarkerSize(9);
    start->setColor(Qt::white);
    start->setBorderColor(Qt::black);
    auto* end = new QScatterSeries;
    end->setName(QStringLiteral("T"));
    end->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    end->setMarkerSize(9);
    end->setColor(Qt::black);
    end->setBorderColor(Qt::black);
    for (const Coordinate& at : curves) {
        start->append(at(series.AtT0()));
        end->append(at(series.AtT()));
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

// Points in the axes' shown units (the values themselves at ordinary sizes).
void ShowIn(QXYSeries* series, const AxisTicks& x, const AxisTicks& y) {
    if (x.scaleExp == 0 && y.scaleExp == 0)
        return;
    QList<QPointF> points = series->points();
    for (QPointF& p : points)
        p = QPointF(x.Shown(p.x()), y.Shown(p.y()));
    series->replace(points);
}

// The x-y path keeps one scale on both axes at whatever size the plot area takes.
void KeepEqualScales(QChart* chart, QValueAxis* xAxis, QValueAxis* yAxis, const QString& xTitle,
                     const QString& yTitle, const Bounds& b, const QList<QXYSeries*>& all) {
    const auto fit = [=](const QRectF& area) {
        const auto [x, y] =
            EqualScaleAxes(b.minX, b.maxX, b.minY, b.maxY, area.width(), area.height());
        // The marks at the ends need room to show whole, as on the other charts.
        const double padX = (x.max - x.min) * 0.03, padY = (y.max - y.min) * 0.03;
        AxisTicks px = x, py = y;
        px.min -= padX;
        px.max += padX;
        py.min -= padY;
        py.max += padY;
        SetTicks(xAxis, xTitle, px);
        SetTicks(yAxis, yTitle, py);
        return std::pair{x, y};
    };
    const auto [x, y] = fit(QRectF(0, 0, 420, 300));
    for (QXYSeries* s : all)
        ShowIn(s, x, y);
    // Labels of another width move the plot area a little; refit only on a real change, so the
    // two settle at once.
    auto last = std::make_shared<QSizeF>(0, 0);
    QObject::connect(chart, &QChart::plotAreaChanged, chart, [=](const QRectF& area) {
        if (area.width() <= 0 || area.height() <= 0)
            return;
        if (std::fabs(area.width() - last->width()) < 1 &&
            std::fabs(area.height() - last->height()) < 1)
            return;
        *last = area.size();
        fit(area);
    });
}

QChart* MakeChart(const MotionSeries& series, const QString& title, const QString& xTitle,
                  const QString& yTitle, const QList<std::pair<QString, Coordinate>>& curves,
                  bool equalScales = false) {
    QChart* chart = NewChart(title);
    Bounds b;
    QList<Coordinate> coordinates;
    QList<QXYSeries*> all;
    for (const auto& [name, at] : curves) {
        QLineSeries* line = Curve(series, name, at);
        for (const QPointF& p : line->points())
            b.Add(p);
        coordinates.append(at);
        all.append(line);
    }
    auto [start, end] = Ends(series, coordinates);
    all << start << end;
    auto* xAxis = new QValueAxis;
    auto* yAxis = new QValueAxis;
    if (equalScales) {
        KeepEqualScales(chart, xAxis, yAxis, xTitle, yTitle, b, all);
    } else {
        // The ends are marked where the curves start and stop, often at the ends of the range,
        // where the plot's edge would cut the marks in half: the range reaches a little further.
        const AxisTicks x = RoundAxis(b.minX, b.maxX).Padded(b.minX, b.maxX, 0.03);
        const AxisTicks y = RoundAxis(b.minY, b.maxY).Padded(b.minY, b.maxY, 0.03);
        SetTicks(xAxis, xTitle, x);
        SetTicks(yAxis, yTitle, y);
        for (QXYSeries* s : all)
            ShowIn(s, x, y);
    }
    chart->addAxis(xAxis, Qt::AlignBottom);
    chart->addAxis(yAxis, Qt::AlignLeft);
    for (QXYSeries* s : all) {
        chart->addSeries(s);
        s->attachAxis(xAxis);
        s->attachAxis(yAxis);
    }
    return chart;
}

QString Values(const QString& moment, const MotionSample& s) {
    return QStringLiteral("%1=%2(s)\n    x=%3  y=%4  z=%5 (m)\n    vx=%6  vy=%7  vz=%8 (m/s)\n"
                          "    |v|=%9 (m/s)")
        .arg(moment, FloatToStr(s.t), FloatToStr(s.x), FloatToStr(s.y), FloatToStr(s.z),
             FloatToStr(s.vx), FloatToStr(s.vy), FloatToStr(s.vz), FloatToStr(s.speed));
}

QChartView* MakeView(QWidget* parent, const char* name) {
    auto* view = new QChartView(parent);
    view->setObjectName(QString::fromLatin1(name));
    view->setRenderHint(QPainter::Antialiasing);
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

void TFrmMotionPlot::Replace(QChartView* view, QChart* chart) {
    // The view gives up its old chart without deleting it.
    QChart* old = view->chart();
    view->setChart(chart);
    delete old;
}

void TFrmMotionPlot::SetLanguage(bool chinese) {
    if (!series_.samples.empty())
        Plot(MotionSeries(series_), chinese);
}

void TFrmMotionPlot::Plot(const MotionSeries& series, bool chinese) {
    series_ = series;
    const Texts& t = chinese ? kChinese : kEnglish;
    Replace(
        ChartPosition,
        MakeChart(
            series, U(t.positionTitle), U(t.time), U(t.position),
            {{QStringLiteral("x(t)"), [](const MotionSample& s) { return QPointF(s.t, s.x); }},
             {QStringLiteral("y(t)"), [](const MotionSample& s) { return QPointF(s.t, s.y); }},
             {QStringLiteral("z(t)"), [](const MotionSample& s) { return QPointF(s.t, s.z); }}}));
    Replace(
        ChartVelocity,
        MakeChart(
            series, U(t.velocityTitle), U(t.time), U(t.velocity),
            {{QStringLiteral("vx(t)"), [](const MotionSample& s) { return QPointF(s.t, s.vx); }},
             {QStringLiteral("vy(t)"), [](const MotionSample& s) { return QPointF(s.t, s.vy); }},
             {QStringLiteral("vz(t)"), [](const MotionSample& s) { return QPointF(s.t, s.vz); }},
             {QStringLiteral("|v|(t)"),
              [](const MotionSample& s) { return QPointF(s.t, s.speed); }}}));
    Replace(ChartPath, MakeChart(series, U(t.pathTitle), U(t.pathX), U(t.pathY),
                                 {{QStringLiteral("(x, y)"),
                                   [](const MotionSample& s) { return QPointF(s.x, s.y); }}},
                                 true));
    LblValues->setText(Values(U(t.atT0), series.AtT0()) + QStringLiteral("\n\n") +
                       Values(U(t.atT), series.AtT()));
}
