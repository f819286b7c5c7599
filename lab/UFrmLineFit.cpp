// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/UFrmLineFit.h"

#include "lab/Derivation.h"
#include "lab/Experiment.h"
#include "lab/ExperimentWindow.h"
#include "lab/GraphPaper.h"
#include "lab/GraphWindow.h"
#include "lab/WorstLines.h"

#include "platform/Application.h"
#include "platform/FormBuilder.h"
#include "platform/FormFont.h"
#include "platform/Memo.h"
#include "platform/NumText.h"
#include "platform/PaintedChart.h"
#include "platform/PictureFile.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace lab;

namespace {

const QString kFilter = QStringLiteral("文本数据文件(*.txt)|*.txt|所有的数据文件(*.*)|*.*");

// Error bars are drawn one series each: beyond this many shown points they would crowd the
// chart and slow it, and the points alone say it.
constexpr std::size_t kMaxErrorBars = 300;

PlotChart* MakeChart(const char* name, const QString& title, QWidget* parent) {
    auto* chart = new PlotChart(title, parent);
    chart->setObjectName(QLatin1String(name));
    return chart;
}

// A group's controls one under the other, close together, as the room of a small screen needs.
QVBoxLayout* Stack(QGroupBox* group) {
    auto* stack = new QVBoxLayout(group);
    stack->setContentsMargins(6, 2, 6, 4);
    stack->setSpacing(2);
    return stack;
}

// "x(N)", "ln y"; a unit only where the coordinate carries one.
QString AxisTitle(const QString& symbol, const QString& unit) {
    return unit.isEmpty() || symbol.startsWith(QLatin1String("ln"))
               ? symbol
               : symbol + QLatin1Char('(') + unit + QLatin1Char(')');
}

struct Span {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    void Add(double v) {
        if (std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
};

// The readings' marks, one colour on both charts.
XYSeries Marks(std::size_t count) {
    XYSeries marks;
    marks.markSize = count > 500 ? 5 : 7;
    marks.markColour = QColor(32, 110, 200);
    return marks;
}

QString SampleText() {
    const double pairs[][2] = {{0.5, 1.02}, {1.0, 2.04}, {1.5, 2.98}, {2.0, 4.05},
                               {2.5, 5.01}, {3.0, 6.03}, {3.5, 6.97}, {4.0, 8.04}};
    QStringList lines;
    for (const auto& p : pairs)
        lines << FloatToStr(p[0]) + QLatin1Char('\t') + FloatToStr(p[1]);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

TFrmLineFit::TFrmLineFit(QWidget* parent)
    : ModalForm(parent), OpenDlg(FileDialog::Kind::Open, kFilter, QStringLiteral(".txt")),
      SaveDlg(FileDialog::Kind::Save, kFilter, QStringLiteral(".txt")) {
    setObjectName(QStringLiteral("FrmLineFit"));
    setWindowTitle(QStringLiteral("直线拟合Line Fit"));
    SetLaidOut(1180, 682);
    setFont(FormFont(QStringLiteral("宋体"), 12));
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    GrpInput = MakeNamed<QGroupBox>(
        "GrpInput", QStringLiteral("数据 x y [u(y)] 每行一组 Pairs, one a line"), this);
    MemoInput = new Memo(QStringLiteral("MemoInput"), GrpInput);
    MemoInput->setMinimumHeight(60);
    MemoInput->setTabChangesFocus(true);
    MemoInput->setAccessibleName(QStringLiteral("数据Pairs"));
    MemoInput->SetLines(SampleText().split(QLatin1Char('\n')));
    BtnClear = MakeNamed<QPushButton>("BtnClear", QStringLiteral("清空Clear"), GrpInput);
    BtnLoad = MakeNamed<QPushButton>("BtnLoad", QStringLiteral("装入Load"), GrpInput);
    BtnSave = MakeNamed<QPushButton>("BtnSave", QStringLiteral("保存Save"), GrpInput);

    LblXUnit = MakeNamed<QLabel>("LblXUnit", QStringLiteral("x单位Unit"), this);
    EditXUnit = MakeNamed<QLineEdit>("EditXUnit", QStringLiteral("N"), this);
    LblXUnit->setBuddy(EditXUnit);
    LblYUnit = MakeNamed<QLabel>("LblYUnit", QStringLiteral("y单位Unit"), this);
    EditYUnit = MakeNamed<QLineEdit>("EditYUnit", QStringLiteral("cm"), this);
    LblYUnit->setBuddy(EditYUnit);

    GrpModel = MakeNamed<QGroupBox>("GrpModel", QStringLiteral("模型Model"), this);
    RbLine = MakeNamed<QRadioButton>("RbLine", QStringLiteral("直线 y = a + b·x  Line"), GrpModel);
    RbOrigin = MakeNamed<QRadioButton>(
        "RbOrigin", QStringLiteral("过原点 y = b·x  Through the origin"), GrpModel);
    RbExp = MakeNamed<QRadioButton>("RbExp", QStringLiteral("指数 y = A·e^(B·x)  Exponential"),
                                    GrpModel);
    RbPower =
        MakeNamed<QRadioButton>("RbPower", QStringLiteral("幂函数 y = A·x^B  Power"), GrpModel);
    RbInverse =
        MakeNamed<QRadioButton>("RbInverse", QStringLiteral("倒数 y = a + b/x  Inverse"), GrpModel);
    RbLine->setChecked(true);
    auto* models = new QButtonGroup(this);
    for (QRadioButton* rb : {RbLine, RbOrigin, RbExp, RbPower, RbInverse})
        models->addButton(rb);

    GrpMethod = MakeNamed<QGroupBox>("GrpMethod", QStringLiteral("方法Method"), this);
    RbLeastSquares = MakeNamed<QRadioButton>("RbLeastSquares",
                                             QStringLiteral("最小二乘法Least squares"), GrpMethod);
    RbDifferences =
        MakeNamed<QRadioButton>("RbDifferences", QStringLiteral("逐差法Differences"), GrpMethod);
    RbLeastSquares->setChecked(true);
    auto* methods = new QButtonGroup(this);
    methods->addButton(RbLeastSquares);
    methods->addButton(RbDifferences);
    ChkWeighted = MakeNamed<QCheckBox>(
        "ChkWeighted", QStringLiteral("按第三列u(y)加权Weighted by u(y)"), GrpMethod);
    BtnFit = MakeNamed<QPushButton>("BtnFit", QStringLiteral("拟合 Fit>>"), this);
    BtnFit->setDefault(true);
    LblIntermediate = MakeNamed<QLabel>("LblIntermediate", QStringLiteral("中间值Steps"), this);
    CmbIntermediate = MakeNamed<QComboBox>("CmbIntermediate", this);
    CmbIntermediate->setToolTip(QStringLiteral("报告中间值的有效数字Significant digits of the "
                                               "report's intermediate figures"));
    CmbIntermediate->addItem(QStringLiteral("自动Auto"), kAutoDigits);
    for (int d = 3; d <= 10; ++d)
        CmbIntermediate->addItem(QString::number(d), d);
    CmbIntermediate->addItem(QStringLiteral("全部Full"), kFullPrecision);
    LblIntermediate->setBuddy(CmbIntermediate);

    Plot = MakeNamed<QWidget>("Plot", this);
    Plot->setAutoFillBackground(true);
    ChartFit = MakeChart("ChartFit", QStringLiteral("拟合Fit"), Plot);
    ChartResiduals = MakeChart("ChartResiduals", QStringLiteral("残差Residuals"), Plot);
    LblPlotNote = MakeNamed<QLabel>("LblPlotNote", QString(), this);
    LblPlotNote->setWordWrap(true);
    BtnSavePicture =
        MakeNamed<QPushButton>("BtnSavePicture", QStringLiteral("保存图像Save Picture"), this);

    MemoReport = MakeNamed<QPlainTextEdit>("MemoReport", this);
    MemoReport->setMinimumSize(150, 60);
    MemoReport->setReadOnly(true);
    MemoReport->setAccessibleName(QStringLiteral("拟合结果Results"));
    BtnAddToLog =
        MakeNamed<QPushButton>("BtnAddToLog", QStringLiteral("添加到记录Add to Log"), this);
    BtnCopy = MakeNamed<QPushButton>("BtnCopy", QStringLiteral("复制Copy"), this);
    BtnExport = MakeNamed<QPushButton>("BtnExport", QStringLiteral("导出Export…"), this);
    // As in the uncertainty window: a choice of the export's, kept off the crowded rows.
    ActDerivation = new QAction(QStringLiteral("导出计算过程Export the worked derivation"), BtnExport);
    ActDerivation->setObjectName(QStringLiteral("ActDerivation"));
    ActDerivation->setCheckable(true);
    BtnExport->setContextMenuPolicy(Qt::ActionsContextMenu);
    BtnExport->addAction(ActDerivation);
    BtnExport->setToolTip(QStringLiteral("右键：导出每一步的公式和代入的数值Right-click: export "
                                         "every step with its formula and the figures put in"));
    BtnClose = MakeNamed<QPushButton>("BtnClose", QStringLiteral("关闭&Close"), this);
    SetCloseButton(BtnClose);
    BtnToUncertainty = MakeNamed<QPushButton>("BtnToUncertainty",
                                              QStringLiteral("送到不确定度To Uncertainty>>"), this);
    BtnToUncertainty->setToolTip(
        QStringLiteral("斜率及其标准不确定度和自由度作为测量量The slope, its standard "
                       "uncertainty and degrees of freedom as a measured quantity"));

    // The data and the models on the left, the plot and the method in the middle, the report on
    // the right, the commands along the bottom: at 175 % on a 1366x768 screen all of it shows
    // at once.
    auto* inputButtons = new QHBoxLayout;
    for (QPushButton* b : {BtnClear, BtnLoad, BtnSave})
        inputButtons->addWidget(b);
    QVBoxLayout* input = Stack(GrpInput);
    input->addWidget(MemoInput, 1);
    input->addLayout(inputButtons);
    auto* units = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{LblXUnit, EditXUnit, LblYUnit, EditYUnit})
        units->addWidget(w);
    QVBoxLayout* model = Stack(GrpModel);
    for (QRadioButton* rb : {RbLine, RbOrigin, RbExp, RbPower, RbInverse})
        model->addWidget(rb);
    auto* method = new QGridLayout(GrpMethod);
    method->setContentsMargins(6, 2, 6, 4);
    method->setSpacing(2);
    method->addWidget(RbLeastSquares, 0, 0);
    method->addWidget(RbDifferences, 0, 1);
    method->addWidget(ChkWeighted, 1, 0, 1, 2);
    auto* left = new QVBoxLayout;
    left->addWidget(GrpInput, 1);
    left->addLayout(units);
    left->addWidget(GrpModel);

    auto* charts = new QVBoxLayout(Plot);
    charts->setContentsMargins(0, 0, 0, 0);
    charts->setSpacing(0);
    charts->addWidget(ChartFit, 2);
    charts->addWidget(ChartResiduals, 1);
    Plot->setMinimumSize(150, 150);
    auto* middle = new QVBoxLayout;
    middle->addWidget(Plot, 1);
    auto* note = new QHBoxLayout;
    note->addWidget(LblPlotNote, 1);
    note->addWidget(LblIntermediate);
    note->addWidget(CmbIntermediate);
    // The command row has no room left at 175 %.
    note->addWidget(BtnExport);
    middle->addLayout(note);
    // Under the plot rather than the models: a 1366x768 screen at 175 % has not the height for
    // both groups in one column.
    middle->addWidget(GrpMethod);

    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 0);
    columns->addLayout(middle, 4);
    columns->addWidget(MemoReport, 3);
    auto* commands = new QHBoxLayout;
    commands->addWidget(BtnFit);
    commands->addStretch(1);
    for (QPushButton* b : {BtnSavePicture, BtnAddToLog, BtnCopy, BtnToUncertainty, BtnClose})
        commands->addWidget(b);
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(8, 4, 8, 6);
    form->addLayout(columns, 1);
    form->addLayout(commands);

    QWidget* order[] = {MemoInput,       BtnClear,       BtnLoad,         BtnSave,     EditXUnit,
                        EditYUnit,       RbLine,         RbOrigin,        RbExp,       RbPower,
                        RbInverse,       RbLeastSquares, RbDifferences,   ChkWeighted, BtnFit,
                        CmbIntermediate, BtnExport,      BtnSavePicture,  MemoReport,  BtnAddToLog,
                        BtnCopy,         BtnClose,       BtnToUncertainty};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    OnClick(BtnClear, this, [this] { BtnClearClick(); });
    OnClick(BtnLoad, this, [this] { BtnLoadClick(); });
    OnClick(BtnSave, this, [this] { BtnSaveClick(); });
    OnClick(BtnFit, this, [this] { BtnFitClick(); });
    OnClick(BtnAddToLog, this, [this] { BtnAddToLogClick(); });
    OnClick(BtnCopy, this, [this] { BtnCopyClick(); });
    OnClick(BtnExport, this, [this] { BtnExportClick(); });
    OnClick(BtnSavePicture, this, [this] { BtnSavePictureClick(); });
    // The graph paper opens from the fit's own chart, where there is no room for one more button.
    ActGraph = new QAction(QStringLiteral("作图Graph…"), ChartFit);
    ActGraph->setObjectName(QStringLiteral("ActGraph"));
    ChartFit->setContextMenuPolicy(Qt::ActionsContextMenu);
    ChartFit->addAction(ActGraph);
    ConnectGuarded(ActGraph, &QAction::triggered, this, [this] { ActGraphTriggered(); });
    // The fit's a and b with their covariance go on as a sheet's fit, from the same menu.
    auto* toSheet = new QAction(QStringLiteral("作为实验表打开Open as Experiment Sheet"), ChartFit);
    toSheet->setObjectName(QStringLiteral("ActOpenAsSheet"));
    ChartFit->addAction(toSheet);
    ConnectGuarded(toSheet, &QAction::triggered, this, [this] {
        const std::optional<lab::FittedParams> params =
            fit_ ? lab::LineParams(*fit_) : std::nullopt;
        if (!params)
            throw Exception(lab::Bilingual(QStringLiteral("先拟合出有不确定度的直线"),
                                           QStringLiteral("Fit a line with uncertainties first")));
        lab::ExperimentSheet sheet;
        lab::SheetFit fit;
        fit.given = *params;
        fit.params = params->names;
        const QString x = EditXUnit->text().trimmed(), y = EditYUnit->text().trimmed();
        const QString slope = y.isEmpty() && x.isEmpty() ? QString()
                              : x.isEmpty()              ? y
                                                         : QStringLiteral("(%1)/(%2)").arg(y, x);
        fit.units = params->Size() == 2 ? QStringList{y, slope} : QStringList{slope};
        sheet.fits.push_back(std::move(fit));
        lab::ShowExperimentSheet(this, sheet);
    });
    OnClick(BtnToUncertainty, this, [this] { BtnToUncertaintyClick(); });
    ClearResults();

    // A fit shown belongs to the input it came from: any change takes it away, so neither the
    // report nor the slope handed over can be stale.
    const auto clear = [this] {
        if (fit_)
            ClearResults();
    };
    ConnectGuarded(MemoInput, &QPlainTextEdit::textChanged, this, clear);
    for (QLineEdit* edit : {EditXUnit, EditYUnit})
        ConnectGuarded(edit, &QLineEdit::textChanged, this, clear);
    for (QAbstractButton* b :
         std::initializer_list<QAbstractButton*>{RbLine, RbOrigin, RbExp, RbPower, RbInverse,
                                                 RbLeastSquares, RbDifferences, ChkWeighted})
        ConnectGuarded(b, &QAbstractButton::toggled, this, clear);
    ConnectGuarded(CmbIntermediate, &QComboBox::currentIndexChanged, this, [this] {
        if (fit_)
            ShowReport();
    });
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    ConnectGuarded(help, &QShortcut::activated, this, [this] {
        if (OpenHelp)
            OpenHelp(QStringLiteral("linefit"));
    });
}

void TFrmLineFit::SetLog(Memo* log, std::function<bool()> chinese) {
    log_ = log;
    chinese_ = std::move(chinese);
    BtnAddToLog->setEnabled(log_ && fit_);
}

bool TFrmLineFit::Chinese() const {
    return chinese_ ? chinese_() : true;
}

FitOptions TFrmLineFit::Options() const {
    FitOptions o;
    o.model = RbOrigin->isChecked()    ? FitModel::Origin
              : RbExp->isChecked()     ? FitModel::Exp
              : RbPower->isChecked()   ? FitModel::Power
              : RbInverse->isChecked() ? FitModel::Inverse
                                       : FitModel::Line;
    o.method = RbDifferences->isChecked() ? FitMethod::Differences : FitMethod::LeastSquares;
    o.weighted = ChkWeighted->isChecked();
    return o;
}

FitUnits TFrmLineFit::Units() const {
    return {EditXUnit->text().trimmed(), EditYUnit->text().trimmed()};
}

void TFrmLineFit::BtnClearClick() {
    MemoInput->Clear();
    ClearResults();
}

void TFrmLineFit::BtnLoadClick() {
    if (!OpenDlg.Execute(this))
        return;
    MemoInput->LoadFromFile(OpenDlg.FileName());
    // A large file goes to the memo's view, which the editor's signal does not see.
    ClearResults();
}

void TFrmLineFit::BtnSaveClick() {
    if (SaveDlg.Execute(this))
        MemoInput->SaveToFile(SaveDlg.FileName());
}

void TFrmLineFit::ClearResults() {
    fit_.reset();
    data_ = FitData();
    MemoReport->clear();
    ChartFit->Clear();
    ChartResiduals->Clear();
    LblPlotNote->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{BtnAddToLog, BtnCopy, BtnExport,
                                                      BtnSavePicture, BtnToUncertainty})
        w->setEnabled(false);
    ActGraph->setEnabled(false);
}

void TFrmLineFit::BtnFitClick() {
    ClearResults();
    QChar lineEnd;
    FitData data = ReadFitText(MemoInput->AllLines(&lineEnd), lineEnd, DecimalSeparator());
    FitResult fit = Fit(data, Options());
    // A header's units are those of the readings below it.
    if (!data.units.value(0).isEmpty())
        EditXUnit->setText(data.units.value(0));
    if (!data.units.value(1).isEmpty())
        EditYUnit->setText(data.units.value(1));
    data_ = std::move(data);
    fit_ = std::move(fit);
    ShowResults();
}

void TFrmLineFit::ShowReport() {
    MemoReport->setPlainText(FitReport(*fit_, Units(), Chinese(), DecimalSeparator(),
                                       CmbIntermediate->currentData().toInt())
                                 .replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TFrmLineFit::ShowResults() {
    ShowReport();
    DrawFit();
    DrawResiduals();
    BtnAddToLog->setEnabled(log_ != nullptr);
    BtnCopy->setEnabled(true);
    BtnExport->setEnabled(true);
    BtnSavePicture->setEnabled(true);
    ActGraph->setEnabled(true);
    BtnToUncertainty->setEnabled(OpenUncertainty && SlopeQuantity(*fit_, Units()));
}

void TFrmLineFit::DrawFit() {
    XYChart chart;
    chart.title = ModelEquation(fit_->options.model);
    const FitUnits units = Units();
    Span xs, ys;
    for (double x : data_.x)
        xs.Add(x);
    const bool bars = data_.HasU();
    for (std::size_t i = 0; i < data_.Size(); ++i) {
        ys.Add(data_.y[i]);
        if (bars) {
            ys.Add(data_.y[i] - data_.u[i]);
            ys.Add(data_.y[i] + data_.u[i]);
        }
    }
    const auto curve = CurvePoints(*fit_, xs.lo, xs.hi);
    // The axes hug the readings; a curve that runs far beyond them (a pole) is cut off there.
    const bool pole = fit_->options.model == FitModel::Inverse && xs.lo < 0 && xs.hi > 0;
    if (!pole)
        for (const auto& run : curve)
            for (const auto& p : run)
                ys.Add(p.second);
    const AxisTicks xt = RoundAxis(xs.lo, xs.hi).Hugging(xs.lo, xs.hi, 0.04);
    const AxisTicks yt = RoundAxis(ys.lo, ys.hi).Hugging(ys.lo, ys.hi, 0.04);
    chart.x = xt;
    chart.y = yt;
    chart.xTitle = AxisTitle(QStringLiteral("x"), units.x);
    chart.yTitle = AxisTitle(QStringLiteral("y"), units.y);

    const std::vector<std::size_t> shown =
        PlotSubset(data_.x, data_.y, xs.lo, xs.hi, ys.lo, ys.hi, 110, 80);
    XYSeries points = Marks(shown.size());
    points.name = QStringLiteral("读数Readings");
    points.points.reserve(shown.size());
    for (std::size_t i : shown)
        points.points.emplace_back(xt.Shown(data_.x[i]), yt.Shown(data_.y[i]));
    if (bars && shown.size() <= kMaxErrorBars) {
        const double cap = (xt.max - xt.min) / 160;
        for (std::size_t i : shown) {
            XYSeries bar;
            const double x = xt.Shown(data_.x[i]);
            const double lo = yt.Shown(data_.y[i] - data_.u[i]);
            const double hi = yt.Shown(data_.y[i] + data_.u[i]);
            bar.points = {{x - cap, lo}, {x + cap, lo}, {x, lo},
                          {x, hi},       {x - cap, hi}, {x + cap, hi}};
            bar.pen = QPen(Qt::darkGray, 1);
            chart.series.push_back(std::move(bar));
        }
    }
    for (const auto& run : curve) {
        XYSeries line;
        line.name = FittedLineText(fit_->options.model);
        for (const auto& [x, y] : run)
            line.points.emplace_back(xt.Shown(x), yt.Shown(y));
        line.pen = QPen(QColor(200, 30, 30), 2);
        chart.series.push_back(std::move(line));
    }
    chart.series.push_back(std::move(points));
    ChartFit->SetChart(std::move(chart));
    LblPlotNote->setText(
        shown.size() < data_.Size()
            ? QStringLiteral("画出%2/%1组 %2 of %1 drawn").arg(data_.Size()).arg(shown.size())
            : QString());
}

void TFrmLineFit::DrawResiduals() {
    XYChart chart;
    const FitUnits units = Units();
    const FitModel model = fit_->options.model;
    const QString y = YSymbol(model);
    const QString fitted = model == FitModel::Origin
                               ? QStringLiteral("b·x")
                               : QStringLiteral("(a + b·%1)").arg(XSymbol(model));
    chart.title = QStringLiteral("残差Residuals ") + y + QStringLiteral(" − ") + fitted;
    Span xs, rs;
    for (double x : data_.x)
        xs.Add(x);
    for (double r : fit_->residuals)
        rs.Add(r);
    // Zero stays in view: the residuals are read against it.
    rs.Add(0);
    const AxisTicks xt = RoundAxis(xs.lo, xs.hi).Hugging(xs.lo, xs.hi, 0.04);
    const AxisTicks rt = RoundAxis(rs.lo, rs.hi).Hugging(rs.lo, rs.hi, 0.08);
    chart.x = xt;
    chart.y = rt;
    chart.xTitle = AxisTitle(QStringLiteral("x"), units.x);
    // Short: the chart is low, and its title says what the values are.
    chart.yTitle = AxisTitle(QStringLiteral("e"), y == QLatin1String("y") ? units.y : QString());
    XYSeries zero;
    zero.points = {{xt.min, rt.Shown(0)}, {xt.max, rt.Shown(0)}};
    zero.pen = QPen(Qt::gray, 1, Qt::DashLine);
    chart.series.push_back(std::move(zero));
    const std::vector<std::size_t> shown =
        PlotSubset(data_.x, fit_->residuals, xs.lo, xs.hi, rs.lo, rs.hi, 110, 25);
    XYSeries points = Marks(shown.size());
    for (std::size_t i : shown)
        points.points.emplace_back(xt.Shown(data_.x[i]), rt.Shown(fit_->residuals[i]));
    chart.series.push_back(std::move(points));
    ChartResiduals->SetChart(std::move(chart));
}

void TFrmLineFit::BtnAddToLogClick() {
    if (!log_ || !fit_)
        return;
    log_->Add(FitReport(*fit_, Units(), Chinese(), DecimalSeparator(),
                        CmbIntermediate->currentData().toInt()));
}

void TFrmLineFit::BtnCopyClick() {
    if (!fit_)
        return;
    ReportExporter::Copy(ReportDocument(),
                         FitCopyText(*fit_, data_, Units(), Chinese(), DecimalSeparator(),
                                     CmbIntermediate->currentData().toInt()));
}

report::Document TFrmLineFit::ReportDocument() const {
    return FitDocument(*fit_, &data_, Units(), Chinese(), DecimalSeparator(),
                       CmbIntermediate->currentData().toInt());
}

void TFrmLineFit::BtnExportClick() {
    if (!fit_)
        return;
    report::Document doc =
        ActDerivation->isChecked()
            ? lab::LineFitDerivation(*fit_, data_, Units(),
                                     Chinese() ? lab::ReportLanguage::Chinese
                                               : lab::ReportLanguage::English,
                                     DecimalSeparator(), CmbIntermediate->currentData().toInt())
            : ReportDocument();
    doc.Add({WidgetFigure(Plot, {{Chinese() ? QStringLiteral("拟合图与残差图")
                                            : QStringLiteral("The fit and its residuals")}}),
             false});
    exporter_.Export(this, doc);
}

void TFrmLineFit::ActGraphTriggered() {
    if (!fit_)
        return;
    const FitUnits units = Units();
    // The readings as two columns, and the axes where the model's line is straight.
    lab::GraphInput input;
    input.columns = {{QStringLiteral("x"), units.x, data_.x, {}, 0},
                     {QStringLiteral("y"), units.y, data_.y, data_.u, 0}};
    const FitModel model = fit_->options.model;
    input.x = model == FitModel::Power     ? QStringLiteral("ln(x)")
              : model == FitModel::Inverse ? QStringLiteral("1/x")
                                           : QStringLiteral("x");
    input.y = model == FitModel::Exp || model == FitModel::Power ? QStringLiteral("ln(y)")
                                                                 : QStringLiteral("y");
    input.model = model == FitModel::Origin ? QStringLiteral("origin") : QStringLiteral("line");
    input.weighted = fit_->options.weighted;
    input.title = ModelEquation(model);
    input.chinese = Chinese();
    lab::ShowGraphWindow(this, input, [](const lab::SheetFit& fit) {
        // A new sheet with the fit's parameters, over the graph window that hands them.
        lab::ExperimentSheet sheet;
        sheet.fits.push_back(fit);
        lab::ShowExperimentSheet(QApplication::activeModalWidget(), sheet);
    });
}

void TFrmLineFit::BtnSavePictureClick() {
    SavePictureAs(Plot, this, QStringLiteral("linefit"));
}

void TFrmLineFit::BtnToUncertaintyClick() {
    if (!fit_ || !OpenUncertainty)
        return;
    if (const std::optional<Quantity> q = SlopeQuantity(*fit_, Units()))
        OpenUncertainty(*q);
}
