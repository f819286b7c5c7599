// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/UFrmGraph.h"

#include "lab/CurveFitReport.h"
#include "lab/GraphPaperView.h"
#include "platform/Application.h"
#include "platform/AxisTicks.h"
#include "platform/Exception.h"
#include "platform/FormBuilder.h"
#include "platform/NumText.h"
#include "platform/PaintedChart.h"
#include "platform/Printing.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr const char* kFormula = "formula";

// The models as rows: the value the fit takes and the caption.
struct ModelRow {
    const char* model;
    const char* caption;
};
constexpr ModelRow kModels[] = {
    {"line", "直线Line y = a + b·x"},
    {"origin", "过原点Through the origin y = b·x"},
    {"poly2", "二次多项式Polynomial, degree 2"},
    {"poly3", "三次多项式Polynomial, degree 3"},
    {"poly4", "四次多项式Polynomial, degree 4"},
    {"poly5", "五次多项式Polynomial, degree 5"},
    {kFormula, "公式Formula"},
};

QString Text(bool chinese, const char* zh, const char* en) {
    return chinese ? QString::fromUtf8(zh) : QString::fromUtf8(en);
}

// "A=1; tau=2,5": the parameters in the order written, numbers in the program's grammar.
std::vector<std::pair<QString, double>> ParseStart(const QString& text) {
    std::vector<std::pair<QString, double>> start;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (part.trimmed().isEmpty())
            continue;
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0)
            throw Exception(QStringLiteral("初值应写成“名称=值”，以“;”分隔：“%1” Starting values "
                                           "are written name=value, separated by \";\": \"%1\"")
                                .arg(part.trimmed()));
        start.emplace_back(part.left(eq).trimmed(), StrToFloat(part.mid(eq + 1)));
    }
    return start;
}

} // namespace

TFrmGraph::TFrmGraph(QWidget* parent)
    : ModalForm(parent),
      SaveDlg(FileDialog::Kind::Save,
              QStringLiteral("PDF文件PDF File(*.pdf)|*.pdf|SVG图像SVG Image(*.svg)|*.svg|"
                             "PNG图像PNG Image(*.png)|*.png"),
              QStringLiteral(".pdf")) {
    setObjectName(QStringLiteral("FrmGraph"));
    setWindowTitle(QStringLiteral("作图Graph"));

    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Panel"));
    LblColumns = MakeNamed<QLabel>("LblColumns", panel);
    LblColumns->setWordWrap(true);
    EditX = MakeNamed<QLineEdit>("EditX", panel);
    EditY = MakeNamed<QLineEdit>("EditY", panel);
    EditXUnit = MakeNamed<QLineEdit>("EditXUnit", panel);
    EditYUnit = MakeNamed<QLineEdit>("EditYUnit", panel);
    EditTitle = MakeNamed<QLineEdit>("EditTitle", panel);
    CmbModel = MakeNamed<QComboBox>("CmbModel", panel);
    for (const ModelRow& row : kModels)
        CmbModel->addItem(QString::fromUtf8(row.caption), QString::fromLatin1(row.model));
    EditFormula = MakeNamed<QLineEdit>("EditFormula", panel);
    EditFormula->setPlaceholderText(QStringLiteral("A*exp(-x/tau)+C"));
    EditStart = MakeNamed<QLineEdit>("EditStart", panel);
    EditStart->setPlaceholderText(QStringLiteral("A=1; tau=2; C=0"));
    ChkWeighted = MakeNamed<QCheckBox>("ChkWeighted", QStringLiteral("按误差加权Weighted"), panel);
    CmbScale = MakeNamed<QComboBox>("CmbScale", panel);
    CmbScale->addItem(QStringLiteral("权由数据定weights from the data"),
                      int(lab::WeightScale::Data));
    CmbScale->addItem(QStringLiteral("权如所给weights as given"), int(lab::WeightScale::Given));
    CmbScale->setCurrentIndex(1);
    BtnPlot = MakeNamed<QPushButton>("BtnPlot", QStringLiteral("作图拟合&Plot and fit"), panel);
    LblMethod = MakeNamed<QLabel>("LblMethod", panel);
    LblMethod->setWordWrap(true);
    MemoResult = MakeNamed<QPlainTextEdit>("MemoResult", panel);
    MemoResult->setReadOnly(true);
    MemoResult->setMinimumHeight(60);
    CmbAt = MakeNamed<QComboBox>("CmbAt", panel);
    CmbAt->addItem(QStringLiteral("x处的y y at x"), false);
    CmbAt->addItem(QStringLiteral("y处的x x at y"), true);
    EditAt = MakeNamed<QLineEdit>("EditAt", panel);
    BtnPredict = MakeNamed<QPushButton>("BtnPredict", QStringLiteral("预测Predict"), panel);
    LblPrediction = MakeNamed<QLabel>("LblPrediction", panel);
    LblPrediction->setWordWrap(true);

    auto* fields = new QFormLayout;
    fields->setContentsMargins(0, 0, 0, 0);
    auto row = [&](const char* name, const QString& caption, QWidget* field) {
        auto* label = MakeNamed<QLabel>(name, caption, panel);
        label->setBuddy(field);
        fields->addRow(label, field);
    };
    row("LblX", QStringLiteral("x ="), EditX);
    row("LblY", QStringLiteral("y ="), EditY);
    row("LblXUnit", QStringLiteral("x单位unit"), EditXUnit);
    row("LblYUnit", QStringLiteral("y单位unit"), EditYUnit);
    row("LblTitle", QStringLiteral("标题Title"), EditTitle);
    row("LblModel", QStringLiteral("模型Model"), CmbModel);
    row("LblFormula", QStringLiteral("y ="), EditFormula);
    row("LblStart", QStringLiteral("初值Start"), EditStart);
    auto* weights = new QHBoxLayout;
    weights->addWidget(ChkWeighted);
    weights->addWidget(CmbScale, 1);
    auto* predict = new QHBoxLayout;
    predict->addWidget(CmbAt);
    predict->addWidget(EditAt, 1);
    predict->addWidget(BtnPredict);
    auto* stack = new QVBoxLayout(panel);
    stack->addWidget(LblColumns);
    stack->addLayout(fields);
    stack->addLayout(weights);
    stack->addWidget(BtnPlot);
    stack->addWidget(LblMethod);
    stack->addWidget(MemoResult, 1);
    stack->addLayout(predict);
    stack->addWidget(LblPrediction);
    // The controls scroll where a small screen leaves less height than they take; the paper
    // beside them keeps the room.
    auto* scroll = MakeNamed<QScrollArea>("ScrollControls", this);
    scroll->setWidget(panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMinimumWidth(panel->sizeHint().width() + 20);

    Chart = MakeNamed<GraphPaperChart>("Chart", this);
    Chart->setMinimumSize(150, 212);
    ChartResiduals = MakeNamed<PlotChart>("ChartResiduals", QStringLiteral("残差Residuals"), this);
    ChartResiduals->setMinimumHeight(70);
    auto* plots = new QVBoxLayout;
    plots->addWidget(Chart, 4);
    plots->addWidget(ChartResiduals, 1);

    BtnSave = MakeNamed<QPushButton>("BtnSave", QStringLiteral("保存Save..."), this);
    BtnPrint = MakeNamed<QPushButton>("BtnPrint", QStringLiteral("打印Print"), this);
    BtnToSheet = MakeNamed<QPushButton>("BtnToSheet", QStringLiteral("到实验表To sheet"), this);
    BtnClose = MakeNamed<QPushButton>("BtnClose", QStringLiteral("关闭&Close"), this);
    auto* commands = new QHBoxLayout;
    commands->addStretch(1);
    for (QPushButton* b : {BtnSave, BtnPrint, BtnToSheet, BtnClose})
        commands->addWidget(b);

    auto* body = new QHBoxLayout;
    body->addWidget(scroll, 0);
    body->addLayout(plots, 1);
    auto* form = new QVBoxLayout(this);
    form->addLayout(body, 1);
    form->addLayout(commands);

    SetCloseButton(BtnClose);
    SetEnterButton(EditAt, BtnPredict);
    OnClick(BtnPlot, this, [this] { BtnPlotClick(); });
    OnClick(BtnPredict, this, [this] { BtnPredictClick(); });
    OnClick(BtnSave, this, [this] { BtnSaveClick(); });
    OnClick(BtnPrint, this, [this] { BtnPrintClick(); });
    OnClick(BtnToSheet, this, [this] { BtnToSheetClick(); });
    ConnectGuarded(CmbModel, &QComboBox::currentIndexChanged, this, [this] {
        ModelChanged();
        InputChanged();
    });
    // A fit shown is the one of the choices shown: any change takes it back until plotted again.
    for (QLineEdit* edit : {EditX, EditY, EditFormula, EditStart})
        ConnectGuarded(edit, &QLineEdit::textEdited, this, [this] { InputChanged(); });
    ConnectGuarded(ChkWeighted, &QCheckBox::toggled, this, [this] { InputChanged(); });
    ConnectGuarded(CmbScale, &QComboBox::currentIndexChanged, this, [this] { InputChanged(); });
    ModelChanged();
    ClearResults();
    SetLaidOut(1000, 720);
}

void TFrmGraph::SetInput(const lab::GraphInput& input) {
    input_ = input;
    QStringList names;
    for (const lab::GraphColumn& c : input.columns) {
        QString text = c.unit.isEmpty() ? c.name : QStringLiteral("%1 / %2").arg(c.name, c.unit);
        if (!c.u.empty() || c.delta > 0)
            text += QStringLiteral(" (u)");
        names << text;
    }
    LblColumns->setText(QStringLiteral("列Columns: ") + names.join(QStringLiteral(", ")));
    EditX->setText(input.x);
    EditY->setText(input.y);
    EditTitle->setText(input.title);
    EditXUnit->clear();
    EditYUnit->clear();
    int index = CmbModel->findData(input.model);
    if (index < 0) {
        index = CmbModel->findData(QString::fromLatin1(kFormula));
        EditFormula->setText(input.model);
    }
    CmbModel->setCurrentIndex(index);
    ChkWeighted->setChecked(input.weighted);
    ModelChanged();
    ClearResults();
    // The units that follow from the expressions, where the user leaves them to the window.
    try {
        const lab::GraphAxes a = lab::EvaluateAxes(input_);
        EditXUnit->setText(a.xUnit);
        EditYUnit->setText(a.yUnit);
    } catch (const Exception&) {
        // Said by the plot below, which the user sees.
    }
    BtnPlotClick();
}

void TFrmGraph::SetToSheet(lab::GraphToSheet toSheet) {
    toSheet_ = std::move(toSheet);
    BtnToSheet->setEnabled(fit_ && fit_->Converged() && toSheet_);
}

void TFrmGraph::InputChanged() {
    if (!fit_)
        return;
    fit_.reset();
    BtnToSheet->setEnabled(false);
    BtnPredict->setEnabled(false);
    LblPrediction->clear();
    LblMethod->setText(QStringLiteral("重新作图以拟合所选的模型。 Plot again to fit the choices "
                                      "made."));
}

void TFrmGraph::ModelChanged() {
    const bool formula = CmbModel->currentData().toString() == QLatin1String(kFormula);
    EditFormula->setEnabled(formula);
    EditStart->setEnabled(formula);
}

lab::GraphFitOptions TFrmGraph::FitOptions() const {
    lab::GraphFitOptions o;
    const QString model = CmbModel->currentData().toString();
    if (model == QLatin1String(kFormula)) {
        o.model = EditFormula->text().trimmed();
        if (o.model.isEmpty())
            throw Exception(QStringLiteral("没有给出模型的公式。 The model's formula is empty."));
        o.start = ParseStart(EditStart->text());
    } else {
        o.model = model;
    }
    o.weighted = ChkWeighted->isChecked();
    o.scale = lab::WeightScale(CmbScale->currentData().toInt());
    return o;
}

void TFrmGraph::ClearResults() {
    fit_.reset();
    axes_.reset();
    MemoResult->clear();
    LblMethod->clear();
    LblPrediction->clear();
    ChartResiduals->Clear();
    BtnSave->setEnabled(false);
    BtnPrint->setEnabled(false);
    BtnToSheet->setEnabled(false);
    BtnPredict->setEnabled(false);
}

void TFrmGraph::BtnPlotClick() {
    ClearResults();
    Chart->Clear();
    input_.x = EditX->text();
    input_.y = EditY->text();
    input_.title = EditTitle->text();
    const bool chinese = input_.chinese;
    const QChar sep = DecimalSeparator();
    lab::GraphAxes axes = lab::EvaluateAxes(input_);
    // The points go on the paper even where the fit then fails, so that the user sees why.
    Chart->SetPlot(
        lab::GraphPlot(input_, axes, nullptr, EditXUnit->text(), EditYUnit->text(), chinese, sep));
    axes_ = std::move(axes);
    BtnSave->setEnabled(true);
    BtnPrint->setEnabled(true);
    const lab::GraphFitOptions options = FitOptions();
    lab::GraphFit fit = lab::FitGraph(*axes_, options);
    LblMethod->setText(QStringLiteral("方法Method: ") + lab::MethodText(fit.method));
    Chart->SetPlot(
        lab::GraphPlot(input_, *axes_, &fit, EditXUnit->text(), EditYUnit->text(), chinese, sep));
    if (!fit.Converged()) {
        MemoResult->setPlainText(Text(chinese, "拟合未收敛：", "The fit did not converge: ") +
                                 fit.params.failure);
        return;
    }
    QString text = lab::ParamsText(fit.params, chinese, sep);
    if (fit.worst)
        text += lab::WorstLinesText(*fit.worst, chinese, sep);
    else if (!fit.worstNote.isEmpty())
        text += fit.worstNote + QLatin1Char('\n');
    MemoResult->setPlainText(text);
    fit_ = std::move(fit);
    shownOptions_ = options;
    DrawResiduals();
    BtnPredict->setEnabled(true);
    CmbAt->setEnabled(fit_->line);
    if (!fit_->line)
        CmbAt->setCurrentIndex(0);
    BtnToSheet->setEnabled(bool(toSheet_));
}

void TFrmGraph::DrawResiduals() {
    XYChart chart;
    chart.title = QStringLiteral("残差Residuals y − ŷ");
    double xlo = std::numeric_limits<double>::infinity(), xhi = -xlo, rlo = 0, rhi = 0;
    for (std::size_t i = 0; i < axes_->x.size(); ++i) {
        xlo = std::min(xlo, axes_->x[i]);
        xhi = std::max(xhi, axes_->x[i]);
        const double r = fit_->residuals[i];
        const double u = axes_->HasYErrors() ? axes_->uy[i] : 0.0;
        rlo = std::min(rlo, r - u);
        rhi = std::max(rhi, r + u);
    }
    const AxisTicks xt = RoundAxis(xlo, xhi).Hugging(xlo, xhi, 0.04);
    const AxisTicks rt = RoundAxis(rlo, rhi).Hugging(rlo, rhi, 0.08);
    chart.x = xt;
    chart.y = rt;
    chart.xTitle = input_.x.trimmed();
    chart.yTitle = QStringLiteral("e");
    XYSeries zero;
    zero.points = {{xt.min, rt.Shown(0)}, {xt.max, rt.Shown(0)}};
    zero.pen = QPen(Qt::gray, 1, Qt::DashLine);
    chart.series.push_back(std::move(zero));
    XYSeries marks;
    marks.markSize = 6;
    marks.markColour = QColor(32, 110, 200);
    for (std::size_t i = 0; i < axes_->x.size(); ++i) {
        const double x = xt.Shown(axes_->x[i]), r = fit_->residuals[i];
        marks.points.emplace_back(x, rt.Shown(r));
        if (axes_->HasYErrors() && axes_->uy[i] > 0) {
            XYSeries bar;
            bar.points = {{x, rt.Shown(r - axes_->uy[i])}, {x, rt.Shown(r + axes_->uy[i])}};
            bar.pen = QPen(Qt::darkGray, 1);
            chart.series.push_back(std::move(bar));
        }
    }
    chart.series.push_back(std::move(marks));
    ChartResiduals->SetChart(std::move(chart));
}

void TFrmGraph::BtnPredictClick() {
    if (!fit_)
        return;
    const bool inverse = CmbAt->currentData().toBool() && fit_->line;
    const double v = StrToFloat(EditAt->text());
    const lab::Prediction p = inverse ? fit_->XAt(v) : fit_->At(v);
    LblPrediction->setText(
        lab::PredictionText(p, inverse, input_.chinese, DecimalSeparator()).trimmed());
}

void TFrmGraph::BtnSaveClick() {
    if (!Chart->HasPlot() || !SaveDlg.Execute(this))
        return;
    SaveGraphPaper(Chart->Plot(), SaveDlg.FileName());
}

void TFrmGraph::BtnPrintClick() {
    if (!Chart->HasPlot())
        return;
    PrintGraphPaper(Chart->Plot(), CurrentPrinter());
}

void TFrmGraph::BtnToSheetClick() {
    if (!fit_ || !toSheet_)
        return;
    toSheet_(lab::SheetFitOf(input_, shownOptions_, *fit_, EditXUnit->text(), EditYUnit->text()));
}

namespace lab {

void ShowGraphWindow(QWidget* opener, const GraphInput& input, const GraphToSheet& toSheet) {
    TFrmGraph graph(opener);
    graph.SetToSheet(toSheet);
    // An input the window cannot plot still opens it, with the message, for the user to mend.
    RunGuarded([&] { graph.SetInput(input); });
    graph.ShowModal();
}

} // namespace lab
