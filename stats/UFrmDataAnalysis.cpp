#include "stats/UFrmDataAnalysis.h"

#include "platform/Application.h"
#include "platform/FormFont.h"
#include "platform/Fpu.h"
#include "platform/Memo.h"
#include "platform/NumText.h"
#include "platform/Parallel.h"
#include "platform/PictureFile.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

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
                c.bins = StartingBinCount(*c.summary);
                // Two passes over the values that need only the summary: side by side.
                ForEachPiece(
                    2,
                    [&c](std::size_t task) {
                        if (task == 0)
                            c.boxPlot = MakeBoxPlot(c.values, *c.summary);
                        else
                            c.histogram = MakeHistogram(c.values, *c.summary, c.bins);
                    },
                    2);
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

    ChartHistogram = new HistogramChart(this);
    ChartHistogram->setObjectName(QStringLiteral("ChartHistogram"));
    ChartHistogram->setGeometry(376, 8, 420, 520);
    ChartBoxPlot = new BoxPlotChart(this);
    ChartBoxPlot->setObjectName(QStringLiteral("ChartBoxPlot"));
    ChartBoxPlot->setGeometry(804, 8, 188, 520);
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

    Computed computed = computing.get();
    values_ = std::move(computed.values);
    summary_ = std::move(computed.summary);
    const bool any = summary_.has_value();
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

void TFrmDataAnalysis::DrawHistogram(Histogram histogram) {
    histogram_ = std::move(histogram);
    const QChar sep = DecimalSeparator();
    ChartHistogram->SetHistogram(histogram_, sep);
    LblBinInfo->setText(QStringLiteral("实际组数Bins: %1  组距Width: %2")
                            .arg(int(histogram_.counts.size()))
                            .arg(FloatToStr(histogram_.width, sep)));
}

void TFrmDataAnalysis::DrawBoxPlot() {
    ChartBoxPlot->SetBoxPlot(boxPlot_, summary_->minValue, summary_->maxValue);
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
