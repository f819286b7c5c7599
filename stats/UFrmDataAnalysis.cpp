#include "stats/UFrmDataAnalysis.h"

#include "platform/Application.h"
#include "platform/Charts.h"
#include "platform/FormFont.h"
#include "platform/Fpu.h"
#include "platform/Memo.h"
#include "platform/NumText.h"
#include "platform/PictureFile.h"

#include <QBarSeries>
#include <QBarSet>
#include <QBoxPlotSeries>
#include <QBoxSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScatterSeries>
#include <QSet>
#include <QSpinBox>
#include <QTableWidget>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <future>

namespace {

QPushButton* MakeButton(const char* name, const QString& caption, QWidget* parent, int x, int y,
                        int w, int h) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, y, w, h);
    return button;
}

QLabel* MakeLabel(const char* name, const QString& caption, QWidget* parent, int x, int y, int w,
                  int h) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(x, y, w, h);
    return label;
}

QChartView* MakeChartView(const char* name, const QString& title, QWidget* parent, int x, int y,
                          int w, int h) {
    QChart* chart = NewChart(title);
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    auto* view = new QChartView(chart, parent);
    view->setObjectName(QLatin1String(name));
    view->setRenderHint(QPainter::Antialiasing);
    view->setGeometry(x, y, w, h);
    view->setAccessibleName(title);
    return view;
}

void ClearChart(QChart* chart) {
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

} // namespace

TFrmDataAnalysis::TFrmDataAnalysis(std::vector<double> values, Memo* resultList, QWidget* parent)
    : TFrmDataAnalysis([v = std::move(values)]() mutable { return std::move(v); }, resultList,
                       parent) {}

TFrmDataAnalysis::TFrmDataAnalysis(std::function<std::vector<double>()> readValues,
                                   Memo* resultList, QWidget* parent)
    : ModalForm(parent), resultList_(resultList) {
    // Reading and summing the values need no widget: they run beside the making of the
    // controls, which takes about as long as they do for 10^5 values.
    struct Computed {
        std::vector<double> values;
        std::optional<Summary> summary;
        QList<SummaryRow> rows;
        BoxPlot boxPlot;
        Histogram histogram;
        int bins = 1;
    };
    std::future<Computed> computing =
        std::async(std::launch::async, [&readValues, sep = DecimalSeparator()] {
            fpu::EnsureExtendedPrecision();
            Computed c;
            c.values = readValues();
            c.summary = Summarize(c.values);
            if (c.summary) {
                c.rows = SummaryRows(*c.summary, sep);
                c.boxPlot = MakeBoxPlot(c.values, *c.summary);
                c.bins = StartingBinCount(*c.summary);
                c.histogram = MakeHistogram(c.values, *c.summary, c.bins);
            }
            return c;
        });
    setObjectName(QStringLiteral("FrmDataAnalysis"));
    setWindowTitle(QStringLiteral("数据分析Data Analysis"));
    SetClientSize(1000, 600);
    setFont(FormFont(QStringLiteral("宋体"), 12));
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    GridStats = new QTableWidget(0, 2, this);
    GridStats->setObjectName(QStringLiteral("GridStats"));
    GridStats->setGeometry(8, 8, 360, 400);
    GridStats->setHorizontalHeaderLabels({QStringLiteral("项目Item"), QStringLiteral("数值Value")});
    GridStats->verticalHeader()->hide();
    GridStats->verticalHeader()->setDefaultSectionSize(22); // all 16 rows in view
    GridStats->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridStats->horizontalHeader()->setStretchLastSection(true);
    GridStats->setColumnWidth(0, 210);
    GridStats->setAccessibleName(QStringLiteral("统计结果Statistics"));
    LblQuartiles = MakeLabel(
        "LblQuartiles",
        QStringLiteral("四分位数与中位数按最近秩之间线性插值（R第7类，同NumPy与QUARTILE.INC）。"
                       "Quartiles and median: linear interpolation between closest ranks (R type "
                       "7, as NumPy and QUARTILE.INC)."),
        this, 8, 414, 360, 48);
    LblQuartiles->setWordWrap(true);
    LblNoData = MakeLabel("LblNoData", QStringLiteral("没有数据No data"), this, 8, 470, 360, 20);

    ChartHistogram =
        MakeChartView("ChartHistogram", QStringLiteral("直方图Histogram"), this, 376, 8, 420, 520);
    ChartBoxPlot =
        MakeChartView("ChartBoxPlot", QStringLiteral("箱线图Box Plot"), this, 804, 8, 188, 520);
    LblBins = MakeLabel("LblBins", QStringLiteral("组数Bins"), this, 376, 538, 60, 24);
    SpinBins = new QSpinBox(this);
    SpinBins->setObjectName(QStringLiteral("SpinBins"));
    SpinBins->setGeometry(440, 538, 80, 24);
    SpinBins->setRange(1, kMaxBins);
    LblBins->setBuddy(SpinBins);
    LblBinInfo = MakeLabel("LblBinInfo", QString(), this, 528, 538, 268, 24);

    BtnCopyTable =
        MakeButton("BtnCopyTable", QStringLiteral("复制表格Copy Table"), this, 8, 568, 176, 25);
    BtnAddToResult = MakeButton("BtnAddToResult", QStringLiteral("添加到结果Add To Result"), this,
                                192, 568, 176, 25);
    BtnSaveHistogram = MakeButton("BtnSaveHistogram", QStringLiteral("保存直方图Save Histogram"),
                                  this, 376, 568, 200, 25);
    BtnSaveBoxPlot = MakeButton("BtnSaveBoxPlot", QStringLiteral("保存箱线图Save Box Plot"), this,
                                584, 568, 200, 25);
    BtnClose = MakeButton("BtnClose", QStringLiteral("关闭&Close"), this, 863, 568, 129, 25);
    SetCloseButton(BtnClose);

    MakeChartItems();
    Computed computed = computing.get();
    values_ = std::move(computed.values);
    summary_ = std::move(computed.summary);
    const bool any = summary_.has_value();
    if (!any) {
        ClearChart(ChartHistogram->chart());
        ClearChart(ChartBoxPlot->chart());
    }
    LblNoData->setVisible(!any);
    for (QWidget* w : std::initializer_list<QWidget*>{BtnCopyTable, BtnAddToResult,
                                                      BtnSaveHistogram, BtnSaveBoxPlot, SpinBins})
        w->setEnabled(any);
    if (any) {
        rows_ = std::move(computed.rows);
        boxPlot_ = std::move(computed.boxPlot);
        SpinBins->setValue(computed.bins);
        FillTable();
        // The starting bin count is within the spin box's range: its histogram is the one shown.
        if (SpinBins->value() == computed.bins)
            DrawHistogram(std::move(computed.histogram));
        else
            DrawHistogram();
        DrawBoxPlot();
    }

    OnClick(BtnCopyTable, this, [this] { BtnCopyTableClick(); });
    OnClick(BtnAddToResult, this, [this] { BtnAddToResultClick(); });
    OnClick(BtnSaveHistogram, this, [this] { BtnSaveHistogramClick(); });
    OnClick(BtnSaveBoxPlot, this, [this] { BtnSaveBoxPlotClick(); });
    ConnectGuarded(SpinBins, &QSpinBox::valueChanged, this, [this] { SpinBinsChange(); });
}

void TFrmDataAnalysis::FillTable() {
    GridStats->setRowCount(int(rows_.size()));
    for (int i = 0; i < rows_.size(); ++i) {
        GridStats->setItem(i, 0, new QTableWidgetItem(rows_[i].label));
        auto* value = new QTableWidgetItem(rows_[i].value);
        value->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        GridStats->setItem(i, 1, value);
    }
}

void TFrmDataAnalysis::DrawHistogram() {
    DrawHistogram(MakeHistogram(values_, *summary_, SpinBins->value()));
}

void TFrmDataAnalysis::MakeChartItems() {
    QChart* histogram = ChartHistogram->chart();
    bars_ = new QBarSet(QStringLiteral("频数Count"));
    auto* bars = new QBarSeries();
    bars->append(bars_);
    bars->setBarWidth(1.0); // bins touch
    histogram->addSeries(bars);
    barPen_ = bars_->pen();
    histogramX_ = new QCategoryAxis();
    histogramX_->setTitleText(QStringLiteral("数值Value"));
    histogramX_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    histogramY_ = new QValueAxis();
    histogram->addAxis(histogramX_, Qt::AlignBottom);
    histogram->addAxis(histogramY_, Qt::AlignLeft);
    bars->attachAxis(histogramX_);
    bars->attachAxis(histogramY_);

    QChart* boxPlot = ChartBoxPlot->chart();
    box_ = new QBoxSet();
    auto* boxes = new QBoxPlotSeries();
    boxes->append(box_);
    boxPlot->addSeries(boxes);
    // Small marks without the theme's rim.
    outliers_ = new QScatterSeries();
    outliers_->setMarkerSize(5);
    outliers_->setBorderColor(Qt::transparent);
    boxPlot->addSeries(outliers_);
    auto* x = new QValueAxis();
    x->setRange(-0.5, 0.5);
    x->setLabelsVisible(false);
    x->setGridLineVisible(false);
    x->setTickCount(2);
    boxY_ = new QValueAxis();
    boxPlot->addAxis(x, Qt::AlignBottom);
    boxPlot->addAxis(boxY_, Qt::AlignLeft);
    for (QAbstractSeries* s : std::initializer_list<QAbstractSeries*>{boxes, outliers_}) {
        s->attachAxis(x);
        s->attachAxis(boxY_);
    }
}

void TFrmDataAnalysis::DrawHistogram(Histogram histogram) {
    histogram_ = std::move(histogram);
    const QChar sep = DecimalSeparator();
    QChart* chart = ChartHistogram->chart();

    QList<qreal> counts;
    counts.reserve(qsizetype(histogram_.counts.size()));
    std::int64_t highest = 0;
    for (std::int64_t c : histogram_.counts) {
        counts << qreal(c);
        highest = std::max(highest, c);
    }
    if (bars_->count() > 0)
        bars_->remove(0, bars_->count());
    bars_->append(counts);
    // The theme's white border would cover bars hardly wider than itself, as hundreds of bins
    // are: those go without one.
    const double room =
        chart->plotArea().width() > 0 ? chart->plotArea().width() : ChartHistogram->width();
    if (room < 4.0 * double(histogram_.counts.size()))
        bars_->setPen(Qt::NoPen);
    else if (bars_->pen() != barPen_)
        bars_->setPen(barPen_);

    // Bar i stands at i, so edge j is at j - 0.5; a few round edges are labelled.
    const int bins = int(histogram_.counts.size());
    QCategoryAxis* x = histogramX_;
    for (const QString& label : x->categoriesLabels())
        x->remove(label);
    x->setRange(-0.5, bins - 0.5);
    x->setStartValue(-0.5);
    QString lastLabel;
    for (std::size_t j : LabelledEdges(histogram_, 6)) {
        lastLabel = FloatToStr(histogram_.edges[j], sep);
        x->append(lastLabel, double(j) - 0.5);
    }
    // From 10 up the ticks are whole numbers.
    SetTicks(histogramY_, QStringLiteral("频数Count"),
             RoundAxis(0, double(std::max<std::int64_t>(highest, 10))));
    // A label on the last edge stands centred on the plot's right end; the chart keeps room for
    // its right half.
    const int half =
        int(std::ceil(QFontMetricsF(x->labelsFont()).horizontalAdvance(lastLabel) / 2));
    chart->setMargins(QMargins(4, 4, std::max(4, half + 2), 4));

    LblBinInfo->setText(QStringLiteral("实际组数Bins: %1  组距Width: %2")
                            .arg(bins)
                            .arg(FloatToStr(histogram_.width, sep)));
}

void TFrmDataAnalysis::DrawBoxPlot() {
    QChart* chart = ChartBoxPlot->chart();
    // The value axis keeps to the data, with round ticks inside.
    const double lo = summary_->minValue, hi = summary_->maxValue;
    const AxisTicks ticks = RoundAxis(lo, hi).Hugging(lo, hi, 0.04);
    box_->setValue(QBoxSet::LowerExtreme, ticks.Shown(boxPlot_.lowWhisker));
    box_->setValue(QBoxSet::LowerQuartile, ticks.Shown(boxPlot_.q1));
    box_->setValue(QBoxSet::Median, ticks.Shown(boxPlot_.median));
    box_->setValue(QBoxSet::UpperQuartile, ticks.Shown(boxPlot_.q3));
    box_->setValue(QBoxSet::UpperExtreme, ticks.Shown(boxPlot_.highWhisker));
    // Outliers closer than a mark's height spread sideways, so each one shows.
    // Before the first layout the plot area is empty: the view's height less titles and margins.
    const double plotHeight = chart->plotArea().height() > 0
                                  ? chart->plotArea().height()
                                  : std::max(100, ChartBoxPlot->height() - 80);
    const double markInValues = (ticks.max - ticks.min) * 5 / plotHeight;
    const std::vector<double> shown = [&] {
        std::vector<double> v;
        v.reserve(boxPlot_.outliers.size());
        for (double o : boxPlot_.outliers)
            v.push_back(ticks.Shown(o));
        return v;
    }();
    const double plotWidth = chart->plotArea().width() > 0
                                 ? chart->plotArea().width()
                                 : std::max(40, ChartBoxPlot->width() - 70);
    const int columns = int(plotWidth * 0.8 / 5.5);
    const std::vector<double> sideways = SpreadSideways(shown, markInValues, 0.4, columns);
    // Marks that would fall on the same pixel as one already there add nothing to the picture,
    // only to the time it takes: of many thousands, those are left out.
    const bool many = shown.size() >= 2000;
    QList<QPointF> points;
    points.reserve(qsizetype(many ? 4096 : shown.size()));
    QSet<std::pair<int, int>> pixels;
    const double rangeY = ticks.max - ticks.min;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (many) {
            const std::pair<int, int> pixel{
                int(std::lround((sideways[i] + 0.5) * plotWidth)),
                int(std::lround((shown[i] - ticks.min) / rangeY * plotHeight))};
            const qsizetype before = pixels.size();
            pixels.insert(pixel);
            if (pixels.size() == before)
                continue;
        }
        points.append(QPointF(sideways[i], shown[i]));
    }
    outliers_->replace(points);
    SetTicks(boxY_, QStringLiteral("数值Value"), ticks);
}

void TFrmDataAnalysis::BtnCopyTableClick() {
    QGuiApplication::clipboard()->setText(RowsAsTabText(rows_).join(QLatin1Char('\n')));
}

void TFrmDataAnalysis::BtnAddToResultClick() {
    if (!resultList_)
        return;
    for (const QString& line : RowsAsResultLines(rows_))
        resultList_->Add(line);
}

void TFrmDataAnalysis::BtnSaveHistogramClick() {
    SavePictureAs(ChartHistogram, this, QStringLiteral("histogram"));
}

void TFrmDataAnalysis::BtnSaveBoxPlotClick() {
    SavePictureAs(ChartBoxPlot, this, QStringLiteral("boxplot"));
}

void TFrmDataAnalysis::SpinBinsChange() {
    if (summary_)
        DrawHistogram();
}
