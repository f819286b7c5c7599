// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/UFrmDataAnalysis.h"

#include "platform/Application.h"
#include "platform/FormBuilder.h"
#include "platform/FormFont.h"
#include "platform/Fpu.h"
#include "platform/Memo.h"
#include "platform/NumText.h"
#include "platform/Parallel.h"
#include "platform/PictureFile.h"
#include "stats/AnalysisReport.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <future>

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
    SetLaidOut(1000, 600);
    setFont(FormFont(QStringLiteral("宋体"), 12));
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    GridStats = MakeNamed<QTableWidget>("GridStats", 0, 2, this);
    GridStats->setHorizontalHeaderLabels({QStringLiteral("项目Item"), QStringLiteral("数值Value")});
    GridStats->verticalHeader()->hide();
    GridStats->verticalHeader()->setDefaultSectionSize(
        22); // all 16 rows in view where there is room
    GridStats->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridStats->horizontalHeader()->setStretchLastSection(true);
    GridStats->setColumnWidth(0, 210);
    GridStats->setMinimumSize(200, 100);
    GridStats->setAccessibleName(QStringLiteral("统计结果Statistics"));
    LblQuartiles = MakeNamed<QLabel>(
        "LblQuartiles",
        QStringLiteral("四分位数与中位数按最近秩之间线性插值（R第7类，同NumPy与QUARTILE.INC）。"
                       "Quartiles and median: linear interpolation between closest ranks (R type "
                       "7, as NumPy and QUARTILE.INC)."),
        this);
    LblQuartiles->setWordWrap(true);
    LblNoData = MakeNamed<QLabel>("LblNoData", QStringLiteral("没有数据No data"), this);

    ChartHistogram = MakeNamed<HistogramChart>("ChartHistogram", this);
    ChartHistogram->setMinimumSize(160, 120);
    ChartBoxPlot = MakeNamed<BoxPlotChart>("ChartBoxPlot", this);
    ChartBoxPlot->setMinimumSize(80, 120);
    LblBins = MakeNamed<QLabel>("LblBins", QStringLiteral("组数Bins"), this);
    SpinBins = MakeNamed<QSpinBox>("SpinBins", this);
    SpinBins->setRange(1, kMaxBins);
    LblBins->setBuddy(SpinBins);
    LblBinInfo = MakeNamed<QLabel>("LblBinInfo", QString(), this);

    BtnCopyTable =
        MakeNamed<QPushButton>("BtnCopyTable", QStringLiteral("复制表格Copy Table"), this);
    BtnAddToResult =
        MakeNamed<QPushButton>("BtnAddToResult", QStringLiteral("添加到结果Add To Result"), this);
    BtnSaveHistogram = MakeNamed<QPushButton>("BtnSaveHistogram",
                                              QStringLiteral("保存直方图Save Histogram"), this);
    BtnSaveBoxPlot =
        MakeNamed<QPushButton>("BtnSaveBoxPlot", QStringLiteral("保存箱线图Save Box Plot"), this);
    BtnClose = MakeNamed<QPushButton>("BtnClose", QStringLiteral("关闭&Close"), this);
    SetCloseButton(BtnClose);

    // The table on the left, the charts beside it, the commands along the bottom.
    auto* table = new QVBoxLayout;
    table->addWidget(GridStats, 1);
    table->addWidget(LblQuartiles);
    table->addWidget(LblNoData);
    auto* charts = new QHBoxLayout;
    charts->addWidget(ChartHistogram, 2);
    charts->addWidget(ChartBoxPlot, 1);
    auto* bins = new QHBoxLayout;
    bins->addWidget(LblBins);
    bins->addWidget(SpinBins);
    bins->addWidget(LblBinInfo, 1);
    auto* pictures = new QVBoxLayout;
    pictures->addLayout(charts, 1);
    pictures->addLayout(bins);
    auto* columns = new QHBoxLayout;
    columns->addLayout(table, 3);
    columns->addLayout(pictures, 5);
    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {BtnCopyTable, BtnAddToResult, BtnSaveHistogram, BtnSaveBoxPlot})
        commands->addWidget(b);
    commands->addStretch(1);
    commands->addWidget(BtnClose);
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(8, 8, 8, 6);
    form->addLayout(columns, 1);
    form->addLayout(commands);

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
    ActExport = new QAction(QStringLiteral("导出Export…"), GridStats);
    ActExport->setObjectName(QStringLiteral("ActExport"));
    ActExport->setEnabled(summary_.has_value());
    GridStats->addAction(ActExport);
    GridStats->setContextMenuPolicy(Qt::ActionsContextMenu);
    ConnectGuarded(ActExport, &QAction::triggered, this, [this] { ActExportClick(); });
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
    ReportExporter::Copy(AnalysisDocument(rows_, DecimalSeparator()),
                         RowsAsTabText(rows_).join(QLatin1Char('\n')));
}

void TFrmDataAnalysis::ActExportClick() {
    report::Document doc = AnalysisDocument(rows_, DecimalSeparator());
    if (summary_)
        for (QWidget* chart : std::initializer_list<QWidget*>{ChartHistogram, ChartBoxPlot})
            doc.Add({WidgetFigure(chart, {}), false});
    exporter_.Export(this, doc);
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
