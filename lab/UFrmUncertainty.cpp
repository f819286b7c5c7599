// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/UFrmUncertainty.h"

#include "lab/Derivation.h"
#include "lab/Experiment.h"
#include "lab/ExperimentWindow.h"
#include "lab/Rounding.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/FormBuilder.h"
#include "platform/FormFont.h"
#include "platform/Memo.h"
#include "platform/NumText.h"
#include "platform/PaintedChart.h"
#include "platform/PictureFile.h"
#include "platform/WorkProgress.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// A figure handed over (readings as a QList<double>, a value or u as a double) is kept beside
// its cell, whose text shows it short; it counts while that text is unchanged.
constexpr int kReadingsRole = Qt::UserRole;
constexpr int kHandedTextRole = Qt::UserRole + 1; // the cell's text when it was
// Longer lists from the statistics window are kept beside the cell, which shows their start.
constexpr int kMaxReadingsText = 200;

template <typename T> T* Named(T* widget, const char* name, QWidget* buddyOf = nullptr) {
    widget->setObjectName(QLatin1String(name));
    if (auto* label = qobject_cast<QLabel*>(buddyOf))
        label->setBuddy(widget);
    return widget;
}

QTableWidget* MakeGrid(const char* name, const QStringList& headers, QWidget* parent,
                       const QString& accessible) {
    auto* grid = new QTableWidget(0, int(headers.size()), parent);
    grid->setObjectName(QLatin1String(name));
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->setAccessibleName(accessible);
    // A header and two rows, whatever the window's size.
    grid->setMinimumHeight(grid->horizontalHeader()->sizeHint().height() + 2 * 22 + 4);
    return grid;
}

// Columns at least as wide as their captions, which are never cut.
void WidenToCaptions(QTableWidget* grid) {
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnWidth(
            c, std::max(grid->columnWidth(c), grid->horizontalHeader()->sectionSizeHint(c)));
}

// A row of controls, left to right, the stretch after the last one given.
QHBoxLayout* Row(std::initializer_list<QWidget*> controls, int stretchAfter = -1) {
    auto* row = new QHBoxLayout;
    int i = 0;
    for (QWidget* control : controls) {
        row->addWidget(control);
        if (i++ == stretchAfter)
            row->addStretch(1);
    }
    return row;
}

struct DistributionEntry {
    lab::Distribution distribution;
    const char* caption;
};
const DistributionEntry kDistributions[] = {
    {lab::Distribution::Uniform, "均匀Uniform Δ/√3"},
    {lab::Distribution::Triangular, "三角Triangular Δ/√6"},
    {lab::Distribution::Normal, "正态Normal Δ/3"},
    {lab::Distribution::Standard, "标准不确定度Standard u"},
    {lab::Distribution::Arcsine, "反正弦Arcsine Δ/√2"},
};

// "0.0002 triangular; 0.001 u": more Type B components, uniform unless a word says otherwise.
std::vector<lab::TypeB> ParseMoreTypeB(const QString& text, const QString& name, QChar sep) {
    std::vector<lab::TypeB> out;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList words =
            part.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        lab::TypeB b;
        b.delta = StrToFloat(words.at(0), sep);
        const QString kind = words.value(1).toLower();
        if (kind.isEmpty() || kind == QLatin1String("uniform") || kind == QStringLiteral("均匀"))
            b.distribution = lab::Distribution::Uniform;
        else if (kind == QLatin1String("triangular") || kind == QStringLiteral("三角"))
            b.distribution = lab::Distribution::Triangular;
        else if (kind == QLatin1String("normal") || kind == QStringLiteral("正态"))
            b.distribution = lab::Distribution::Normal;
        else if (kind == QLatin1String("u") || kind == QStringLiteral("标准"))
            b.distribution = lab::Distribution::Standard;
        else if (kind == QLatin1String("arcsine") || kind == QStringLiteral("反正弦"))
            b.distribution = lab::Distribution::Arcsine;
        else
            throw Exception(lab::Bilingual(
                QStringLiteral("%1 的其他B类分量“%2”：分布应为 uniform、triangular、normal 或 u")
                    .arg(name, part.trimmed()),
                QStringLiteral("More Type B of %1, \"%2\": the distribution must be uniform, "
                               "triangular, normal or u")
                    .arg(name, part.trimmed())));
        out.push_back(b);
    }
    return out;
}

QString MoreTypeBText(const std::vector<lab::TypeB>& more, QChar sep) {
    QStringList parts;
    for (const lab::TypeB& b : more) {
        static const char* const words[] = {"uniform", "triangular", "normal", "u", "arcsine"};
        parts << FloatToStr(b.delta, sep) + QLatin1Char(' ') +
                     QLatin1String(words[int(b.distribution)]);
    }
    return parts.join(QStringLiteral("; "));
}

QString NumberList(const std::vector<double>& values, QChar sep, std::size_t limit) {
    QStringList parts;
    for (std::size_t i = 0; i < values.size() && i < limit; ++i)
        parts << FloatToStr(values[i], sep);
    QString text = parts.join(QLatin1Char(' '));
    if (values.size() > limit)
        text += QStringLiteral(" … (n = %1)").arg(values.size());
    return text;
}

// Six significant digits, which the table's columns hold; the report has them all.
QString Short(double x, QChar sep) {
    if (!std::isfinite(x))
        return FloatToStr(x, sep);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", x);
    return FloatToStr(std::strtod(buf, nullptr), sep);
}

QTableWidgetItem* HandedItem(const QString& shown, const QVariant& full) {
    auto* item = new QTableWidgetItem(shown);
    item->setData(kReadingsRole, full);
    item->setData(kHandedTextRole, shown);
    return item;
}

QVariant Handed(const QTableWidgetItem* item) {
    if (!item || item->text() != item->data(kHandedTextRole).toString())
        return QVariant();
    return item->data(kReadingsRole);
}

// A figure worked out elsewhere (the fit's slope and s_b), to two digits more than a result
// would give u: enough to work with, short enough for the cell.
constexpr int kHandedUDigits = 4;
QString HandedUText(double u, QChar sep) {
    return lab::SignificantText(u, kHandedUDigits, sep);
}
QString HandedValueText(double value, double u, QChar sep) {
    if (!(std::isfinite(value) && std::isfinite(u) && u > 0 && value != 0))
        return FloatToStr(value, sep);
    const int last = int(std::floor(std::log10(u))) - kHandedUDigits + 1;
    const int digits = int(std::floor(std::log10(std::fabs(value)))) - last + 1;
    return lab::SignificantText(value, std::clamp(digits, 1, 14), sep);
}

QTableWidgetItem* ReadOnlyItem(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

TFrmUncertainty::TFrmUncertainty(Memo* log, QWidget* parent)
    : ModalForm(parent), log_(log),
      openDlg_(FileDialog::Kind::Open, QStringLiteral("实验表(*.qzlab)|*.qzlab|所有文件(*.*)|*.*"),
               QStringLiteral("qzlab")),
      saveDlg_(FileDialog::Kind::Save, QStringLiteral("实验表(*.qzlab)|*.qzlab|所有文件(*.*)|*.*"),
               QStringLiteral("qzlab")) {
    setObjectName(QStringLiteral("FrmUncertainty"));
    setWindowTitle(QStringLiteral("不确定度Uncertainty"));
    SetLaidOut(1100, 680);
    setFont(FormFont(QStringLiteral("宋体"), 12));
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    auto* lblInput =
        MakeNamed<QLabel>("LblInput", QStringLiteral("测量量Measured quantities"), this);
    GridInput = MakeGrid("GridInput",
                         {QStringLiteral("名称Name"), QStringLiteral("单位Unit"),
                          QStringLiteral("读数或单次值Readings or value"),
                          QStringLiteral("极限误差Δ Limit"), QStringLiteral("分布Distribution"),
                          QStringLiteral("其他B类More B"), QStringLiteral("ν")},
                         this, QStringLiteral("测量量Measured quantities"));
    GridInput->horizontalHeaderItem(ColDof)->setToolTip(
        QStringLiteral("另行A类评定的标准不确定度u的自由度Degrees of freedom of a standard "
                       "uncertainty u from a Type A evaluation made elsewhere"));
    GridInput->setColumnWidth(ColName, 56);
    GridInput->setColumnWidth(ColUnit, 50);
    GridInput->setColumnWidth(ColReadings, 150);
    GridInput->setColumnWidth(ColDelta, 96);
    GridInput->setColumnWidth(ColDistribution, 130);
    GridInput->setColumnWidth(ColMoreB, 90);
    GridInput->horizontalHeader()->setStretchLastSection(true);
    WidenToCaptions(GridInput);
    BtnAddRow = MakeNamed<QPushButton>("BtnAddRow", QStringLiteral("添加量Add Quantity"), this);
    BtnDeleteRow =
        MakeNamed<QPushButton>("BtnDeleteRow", QStringLiteral("删除量Delete Quantity"), this);
    auto* hint = MakeNamed<QLabel>("LblMoreB",
                                   QStringLiteral("读数用空格分开Readings apart by spaces"), this);
    hint->setToolTip(QStringLiteral("其他B类如More Type B as: 0.0002 triangular; 0.001 u"));

    GridQuantities =
        MakeGrid("GridQuantities",
                 {QStringLiteral("名称Name"), QStringLiteral("n"), QStringLiteral("平均值Mean"),
                  QStringLiteral("s"), QStringLiteral("u_A"), QStringLiteral("u_B"),
                  QStringLiteral("u"), QStringLiteral("自由度ν")},
                 this, QStringLiteral("评定结果Evaluated"));
    GridQuantities->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridQuantities->setColumnWidth(0, 56);
    GridQuantities->setColumnWidth(1, 36);
    for (int c = 2; c < 8; ++c)
        GridQuantities->setColumnWidth(c, 88);
    GridQuantities->horizontalHeader()->setStretchLastSection(true);
    WidenToCaptions(GridQuantities);

    ChartHistogram = new PlotChart(QStringLiteral("蒙特卡洛直方图Monte Carlo Histogram"), this);
    ChartHistogram->setObjectName(QStringLiteral("ChartHistogram"));
    ChartHistogram->setMinimumSize(160, 100);
    ChartHistogram->setAccessibleName(QStringLiteral("蒙特卡洛直方图Monte Carlo Histogram"));

    auto* lblName = MakeNamed<QLabel>("LblName", QStringLiteral("导出量Derived"), this);
    EditName = Named(new QLineEdit(this), "EditName", lblName);
    EditName->setMaximumWidth(60);
    EditName->setPlaceholderText(QStringLiteral("y"));
    auto* lblEquals = MakeNamed<QLabel>("LblEquals", QStringLiteral("="), this);
    EditFormula = Named(new QLineEdit(this), "EditFormula");
    EditFormula->setAccessibleName(QStringLiteral("公式Formula"));
    EditFormula->setPlaceholderText(QStringLiteral("4*π^2*L/T^2"));
    auto* lblUnit = MakeNamed<QLabel>("LblUnit", QStringLiteral("单位Unit"), this);
    EditUnit = Named(new QLineEdit(this), "EditUnit", lblUnit);
    EditUnit->setMaximumWidth(100);
    LblIndependent = MakeNamed<QLabel>(
        "LblIndependent", QStringLiteral("各输入量视为相互独立The inputs are taken as independent"),
        this);
    LblIndependent->setWordWrap(true);

    auto* lblCoverage = MakeNamed<QLabel>("LblCoverage", QStringLiteral("包含Coverage"), this);
    CmbCoverage = Named(new QComboBox(this), "CmbCoverage", lblCoverage);
    CmbCoverage->addItem(QStringLiteral("k = 1"), QVariantList{false, 1.0});
    CmbCoverage->addItem(QStringLiteral("k = 2"), QVariantList{false, 2.0});
    CmbCoverage->addItem(QStringLiteral("k = 3"), QVariantList{false, 3.0});
    CmbCoverage->addItem(QStringLiteral("p = 68.27 %"), QVariantList{true, 0.6827});
    CmbCoverage->addItem(QStringLiteral("p = 95 %"), QVariantList{true, 0.95});
    CmbCoverage->addItem(QStringLiteral("p = 99 %"), QVariantList{true, 0.99});
    CmbCoverage->setCurrentIndex(1);
    auto* lblDigits = MakeNamed<QLabel>("LblDigits", QStringLiteral("有效数字Digits"), this);
    CmbDigits = Named(new QComboBox(this), "CmbDigits", lblDigits);
    CmbDigits->addItem(QStringLiteral("2"), 2);
    CmbDigits->addItem(QStringLiteral("1"), 1);
    ChkRoundUp = Named(new QCheckBox(QStringLiteral("只进不舍Round up"), this), "ChkRoundUp");
    ChkMonteCarlo =
        Named(new QCheckBox(QStringLiteral("蒙特卡洛Monte Carlo"), this), "ChkMonteCarlo");
    ChkMonteCarlo->setChecked(true);
    auto* lblSamples = MakeNamed<QLabel>("LblSamples", QStringLiteral("抽样M"), this);
    SpinSamples = Named(new QSpinBox(this), "SpinSamples", lblSamples);
    SpinSamples->setRange(int(lab::kMinSamples), int(lab::kMaxSamples));
    SpinSamples->setSingleStep(100000);
    SpinSamples->setValue(1000000);
    SpinSamples->setGroupSeparatorShown(false);
    auto* lblSeed = MakeNamed<QLabel>("LblSeed", QStringLiteral("种子Seed"), this);
    SpinSeed = Named(new QSpinBox(this), "SpinSeed", lblSeed);
    SpinSeed->setRange(0, int(lab::kMaxSeed));
    SpinSeed->setValue(1);

    GridSensitivities = MakeGrid("GridSensitivities",
                                 {QStringLiteral("输入Input"), QStringLiteral("c_i = ∂f/∂x_i"),
                                  QStringLiteral("|c_i|·u(x_i)")},
                                 this, QStringLiteral("灵敏系数Sensitivities"));
    GridSensitivities->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridSensitivities->setColumnWidth(0, 70);
    GridSensitivities->setColumnWidth(1, 160);
    GridSensitivities->horizontalHeader()->setStretchLastSection(true);
    WidenToCaptions(GridSensitivities);
    LblResult = MakeNamed<QLabel>("LblResult", QString(), this);
    LblResult->setWordWrap(true);
    LblResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LblValidation = MakeNamed<QLabel>("LblValidation", QString(), this);
    LblValidation->setWordWrap(true);
    MemoReport = Named(new QPlainTextEdit(this), "MemoReport");
    MemoReport->setMinimumHeight(60);
    MemoReport->setReadOnly(true);
    MemoReport->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoReport->setAccessibleName(QStringLiteral("报告Report"));

    BtnCalc = MakeNamed<QPushButton>("BtnCalc", QStringLiteral("计算Calculate"), this);
    BtnAddToLog =
        MakeNamed<QPushButton>("BtnAddToLog", QStringLiteral("添加到日志Add to Log"), this);
    BtnCopy = MakeNamed<QPushButton>("BtnCopy", QStringLiteral("复制Copy"), this);
    BtnExport = MakeNamed<QPushButton>("BtnExport", QStringLiteral("导出Export…"), this);
    // A choice of the export's, on its button's context menu: at 175 % the window has no width
    // left for one more control.
    ActDerivation = new QAction(QStringLiteral("导出计算过程Export the worked derivation"), BtnExport);
    ActDerivation->setObjectName(QStringLiteral("ActDerivation"));
    ActDerivation->setCheckable(true);
    BtnExport->setContextMenuPolicy(Qt::ActionsContextMenu);
    BtnExport->addAction(ActDerivation);
    BtnExport->setToolTip(QStringLiteral("右键：导出每一步的公式、代入的数值和偏导数Right-click: export "
                                         "every step with its formula, the figures put in and the "
                                         "partial derivatives"));
    BtnOpen = MakeNamed<QPushButton>("BtnOpen", QStringLiteral("打开Open"), this);
    BtnSave = MakeNamed<QPushButton>("BtnSave", QStringLiteral("保存Save"), this);
    BtnSaveHistogram = MakeNamed<QPushButton>("BtnSaveHistogram",
                                              QStringLiteral("保存直方图Save Histogram"), this);
    auto* lblIntermediate =
        MakeNamed<QLabel>("LblIntermediate", QStringLiteral("中间值Steps"), this);
    CmbIntermediate = Named(new QComboBox(this), "CmbIntermediate", lblIntermediate);
    CmbIntermediate->setToolTip(QStringLiteral("报告中间值的有效数字Significant digits of the "
                                               "report's intermediate figures"));
    CmbIntermediate->addItem(QStringLiteral("自动Auto"), lab::kAutoDigits);
    for (int d = 3; d <= 10; ++d)
        CmbIntermediate->addItem(QString::number(d), d);
    CmbIntermediate->addItem(QStringLiteral("全部Full"), lab::kFullPrecision);
    BtnClose = MakeNamed<QPushButton>("BtnClose", QStringLiteral("关闭&Close"), this);

    // The inputs on the left, what comes of them on the right, the commands along the bottom;
    // at 175 % on a 1366x768 screen all of it still shows at once.
    auto* inputs = new QVBoxLayout;
    inputs->addWidget(lblInput);
    inputs->addWidget(GridInput, 3);
    inputs->addLayout(Row({BtnAddRow, BtnDeleteRow, hint}));
    inputs->addWidget(GridQuantities, 2);
    inputs->addLayout(Row({lblName, EditName, lblEquals, EditFormula, lblUnit, EditUnit}));
    inputs->addWidget(LblIndependent);
    inputs->addLayout(Row({lblCoverage, CmbCoverage, lblDigits, CmbDigits, ChkRoundUp}, 4));
    inputs->addLayout(Row({ChkMonteCarlo, lblSamples, SpinSamples, lblSeed, SpinSeed}, 4));
    auto* results = new QVBoxLayout;
    results->addWidget(ChartHistogram, 3);
    results->addWidget(GridSensitivities, 2);
    results->addWidget(LblResult);
    results->addWidget(LblValidation);
    results->addWidget(MemoReport, 3);
    // The report's digits under the report: the commands' row has no room for them, nor for
    // the export.
    results->addLayout(Row({lblIntermediate, CmbIntermediate, BtnExport}, 1));
    auto* columns = new QHBoxLayout;
    columns->addLayout(inputs, 3);
    columns->addLayout(results, 2);
    auto* commands = Row({BtnCalc, BtnAddToLog, BtnCopy, BtnOpen, BtnSave, BtnSaveHistogram}, 5);
    commands->addWidget(BtnClose);
    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(8, 6, 8, 6);
    form->addLayout(columns, 1);
    form->addLayout(commands);
    // Reached where it stands, after the report.
    QWidget::setTabOrder(MemoReport, CmbIntermediate);
    QWidget::setTabOrder(CmbIntermediate, BtnExport);
    SetCloseButton(BtnClose);
    SetEnterButton(EditFormula, BtnCalc);

    // The whole sheet goes on as an experiment sheet, from the quantities' own context menu:
    // there is no room for one more button.
    auto* toSheet =
        new QAction(QStringLiteral("作为实验表打开Open as Experiment Sheet"), GridInput);
    toSheet->setObjectName(QStringLiteral("ActOpenAsSheet"));
    GridInput->setContextMenuPolicy(Qt::ActionsContextMenu);
    GridInput->addAction(toSheet);
    ConnectGuarded(toSheet, &QAction::triggered, this, [this] {
        lab::ExperimentSheet sheet;
        sheet.base = ReadSheet();
        // A sheet without formula reports its one quantity by itself.
        QString formula = sheet.base.formula;
        if (formula.isEmpty() && sheet.base.quantities.size() == 1)
            formula = sheet.base.quantities.front().name;
        if (!formula.isEmpty())
            sheet.results.push_back(
                {sheet.base.name.isEmpty() ? QStringLiteral("y") : sheet.base.name, sheet.base.unit,
                 formula});
        lab::ShowExperimentSheet(this, sheet);
    });
    OnClick(BtnCalc, this, [this] { BtnCalcClick(); });
    OnClick(BtnAddToLog, this, [this] { BtnAddToLogClick(); });
    OnClick(BtnCopy, this, [this] { BtnCopyClick(); });
    OnClick(BtnExport, this, [this] { BtnExportClick(); });
    OnClick(BtnOpen, this, [this] { BtnOpenClick(); });
    OnClick(BtnSave, this, [this] { BtnSaveClick(); });
    OnClick(BtnSaveHistogram, this, [this] { BtnSaveHistogramClick(); });
    OnClick(BtnAddRow, this, [this] { BtnAddRowClick(); });
    OnClick(BtnDeleteRow, this, [this] { BtnDeleteRowClick(); });

    // A first sheet to start from: the pendulum of the manual.
    const auto measured = [](const char* name, const char* unit, const QStringList& readings,
                             double delta) {
        lab::Quantity q;
        q.name = QLatin1String(name);
        q.unit = QLatin1String(unit);
        q.hasReadings = true;
        q.readingTexts = readings;
        for (const QString& r : readings)
            q.readings.push_back(StrToFloat(r, QLatin1Char('.')));
        q.typeB = {{delta, lab::Distribution::Uniform}};
        return q;
    };
    lab::LabSheet sheet;
    sheet.quantities = {
        measured("L", "m", {"0.9982", "0.9985", "0.9980", "0.9984", "0.9983", "0.9986"}, 0.0005),
        measured("T", "s", {"2.006", "2.004", "2.007", "2.005", "2.006", "2.008"}, 0.001)};
    sheet.name = QStringLiteral("g");
    sheet.formula = QStringLiteral("4*π^2*L/T^2");
    sheet.unit = QStringLiteral("m/s^2");
    ShowSheet(sheet);
    ClearResults();

    // Figures shown belong to the inputs they came from: any change of an input takes them away.
    const auto clear = [this] { ClearResults(); };
    ConnectGuarded(GridInput, &QTableWidget::itemChanged, this, clear);
    ConnectGuarded(GridInput->model(), &QAbstractItemModel::rowsInserted, this, clear);
    ConnectGuarded(GridInput->model(), &QAbstractItemModel::rowsRemoved, this, clear);
    for (QLineEdit* edit : {EditName, EditFormula, EditUnit})
        ConnectGuarded(edit, &QLineEdit::textChanged, this, clear);
    for (QComboBox* combo : {CmbCoverage, CmbDigits})
        ConnectGuarded(combo, &QComboBox::currentIndexChanged, this, clear);
    for (QCheckBox* check : {ChkRoundUp, ChkMonteCarlo})
        ConnectGuarded(check, &QCheckBox::toggled, this, clear);
    for (QSpinBox* spin : {SpinSamples, SpinSeed})
        ConnectGuarded(spin, &QSpinBox::valueChanged, this, clear);
    // Only how the report writes its figures: the report is written again.
    ConnectGuarded(CmbIntermediate, &QComboBox::currentIndexChanged, this, [this] {
        if (!shown_)
            return;
        shown_->sheet.intermediateDigits = CmbIntermediate->currentData().toInt();
        ShowReport();
    });
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    ConnectGuarded(help, &QShortcut::activated, this, [this] {
        if (OpenHelp)
            OpenHelp(QStringLiteral("uncertainty"));
    });
    saved_ = lab::SheetToJson(ReadSheet());
}

void TFrmUncertainty::AddRow(const lab::Quantity& q) {
    const QChar sep = DecimalSeparator();
    const int row = GridInput->rowCount();
    GridInput->insertRow(row);
    GridInput->setItem(row, ColName, new QTableWidgetItem(q.name));
    GridInput->setItem(row, ColUnit, new QTableWidgetItem(q.unit));
    QStringList readings;
    for (int i = 0; i < int(q.readings.size()); ++i)
        readings << q.ReadingText(i, sep);
    // A single value with a given u came worked out from elsewhere: short, the full one beside.
    const bool givenStandard = !q.hasReadings && q.valueText.isEmpty() && q.typeB.size() == 1 &&
                               q.typeB.front().distribution == lab::Distribution::Standard;
    const bool handed = q.HasGivenTypeA() || givenStandard;
    const double givenU = q.HasGivenTypeA() ? q.uA : givenStandard ? q.typeB.front().delta : 0;
    GridInput->setItem(row, ColReadings,
                       q.hasReadings ? new QTableWidgetItem(readings.join(QLatin1Char(' ')))
                       : handed      ? HandedItem(HandedValueText(q.value, givenU, sep), q.value)
                                     : new QTableWidgetItem(q.ReadingText(-1, sep)));
    QTableWidgetItem* deltaItem = nullptr;
    auto* combo = new QComboBox();
    for (const DistributionEntry& d : kDistributions)
        combo->addItem(QString::fromUtf8(d.caption), int(d.distribution));
    QString delta, dof;
    std::vector<lab::TypeB> more;
    if (q.HasGivenTypeA()) {
        // Its u in the Δ cell as a standard uncertainty, ν beside it; Type B all in More B.
        deltaItem = HandedItem(HandedUText(q.uA, sep), q.uA);
        dof = FloatToStr(q.dofA, sep);
        combo->setCurrentIndex(int(lab::Distribution::Standard));
        more = q.typeB;
    } else if (!q.typeB.empty()) {
        delta = FloatToStr(q.typeB.front().delta, sep);
        if (handed)
            deltaItem = HandedItem(HandedUText(givenU, sep), givenU);
        combo->setCurrentIndex(int(q.typeB.front().distribution));
        more.assign(q.typeB.begin() + 1, q.typeB.end());
    }
    GridInput->setItem(row, ColDelta, deltaItem ? deltaItem : new QTableWidgetItem(delta));
    GridInput->setCellWidget(row, ColDistribution, combo);
    ConnectGuarded(combo, &QComboBox::currentIndexChanged, this, [this] { ClearResults(); });
    GridInput->setItem(row, ColMoreB, new QTableWidgetItem(MoreTypeBText(more, sep)));
    GridInput->setItem(row, ColDof, new QTableWidgetItem(dof));
}

bool TFrmUncertainty::TakeQuantity(const lab::Quantity& q) {
    if (GridInput->rowCount() > 0) {
        const int answer = AskQuestion(
            {QStringLiteral("不确定度Uncertainty"),
             QStringLiteral("用 %1 开始新的实验表，还是把它加入当前的实验表？\nStart a new sheet "
                            "with %1, or add it to the sheet that is open?")
                 .arg(q.name),
             {QStringLiteral("新实验表New Sheet"), QStringLiteral("加入本表Add to This Sheet"),
              QStringLiteral("取消Cancel")}});
        if (answer != 0 && answer != 1)
            return false;
        if (answer == 0) {
            lab::LabSheet fresh = ReadSettings();
            fresh.quantities = {q};
            ShowSheet(fresh);
            ClearResults();
            // A new sheet is saved under a name of its own, not over the last one.
            saveDlg_.ForgetFileName();
            GridInput->setCurrentCell(0, ColReadings);
            return true;
        }
    }
    for (int row = 0; row < GridInput->rowCount(); ++row) {
        const QTableWidgetItem* name = GridInput->item(row, ColName);
        if (name && name->text().trimmed() == q.name) {
            GridInput->removeRow(row);
            break;
        }
    }
    AddRow(q);
    GridInput->setCurrentCell(GridInput->rowCount() - 1, ColReadings);
    return true;
}

void TFrmUncertainty::BtnAddRowClick() {
    lab::Quantity q;
    q.name = QStringLiteral("x%1").arg(GridInput->rowCount() + 1);
    q.value = 0;
    AddRow(q);
    GridInput->setCurrentCell(GridInput->rowCount() - 1, ColReadings);
}

void TFrmUncertainty::BtnDeleteRowClick() {
    const int row = GridInput->currentRow();
    if (row >= 0)
        GridInput->removeRow(row);
}

void TFrmUncertainty::TakeReadings(const std::vector<double>& values) {
    if (GridInput->rowCount() == 0)
        BtnAddRowClick();
    QTableWidgetItem* item = GridInput->item(0, ColReadings);
    const QString text = NumberList(values, DecimalSeparator(), kMaxReadingsText);
    item->setText(text);
    if (values.size() > std::size_t(kMaxReadingsText)) {
        item->setData(kReadingsRole,
                      QVariant::fromValue(QList<double>(values.begin(), values.end())));
        item->setData(kHandedTextRole, text);
    } else {
        item->setData(kReadingsRole, QVariant());
    }
}

lab::LabSheet TFrmUncertainty::ReadSheet() const {
    const QChar sep = DecimalSeparator();
    lab::LabSheet sheet;
    auto text = [this](int row, int column) {
        const QTableWidgetItem* item = GridInput->item(row, column);
        return item ? item->text().trimmed() : QString();
    };
    for (int row = 0; row < GridInput->rowCount(); ++row) {
        lab::Quantity q;
        q.name = text(row, ColName);
        q.unit = text(row, ColUnit);
        const QString where = q.name.isEmpty() ? QString::number(row + 1) : q.name;
        auto fail = [&](const QString& zh, const QString& en, const Exception& e) {
            throw Exception(
                lab::Bilingual(zh.arg(where) + e.Message(), en.arg(where) + e.Message()));
        };
        const QVariant handed = Handed(GridInput->item(row, ColReadings));
        if (handed.metaType() == QMetaType::fromType<double>()) {
            q.value = handed.toDouble();
        } else if (handed.isValid()) {
            const QList<double> list = handed.value<QList<double>>();
            q.hasReadings = true;
            q.readings.assign(list.begin(), list.end());
        } else {
            const QStringList words =
                text(row, ColReadings)
                    .split(QRegularExpression(QStringLiteral("[\\s;]+")), Qt::SkipEmptyParts);
            if (words.isEmpty())
                throw Exception(
                    lab::Bilingual(QStringLiteral("%1 没有读数或数值").arg(where),
                                   QStringLiteral("%1 has no readings or value").arg(where)));
            try {
                for (const QString& word : words) {
                    q.readings.push_back(StrToFloat(word, sep));
                    const QString w = Trim(word).toString();
                    // Kept as typed, with the file's decimal point.
                    q.readingTexts
                        << (sep == QLatin1Char('.') ? w
                                                    : QString(w).replace(sep, QLatin1Char('.')));
                }
            } catch (const Exception& e) {
                fail(QStringLiteral("%1 的读数："), QStringLiteral("Readings of %1: "), e);
            }
            q.hasReadings = q.readings.size() >= 2;
            if (!q.hasReadings) {
                q.value = q.readings.front();
                q.valueText = q.readingTexts.front();
                q.readings.clear();
                q.readingTexts.clear();
            }
        }
        const QString delta = text(row, ColDelta);
        const auto* combo = qobject_cast<QComboBox*>(GridInput->cellWidget(row, ColDistribution));
        const auto distribution = lab::Distribution(combo ? combo->currentData().toInt() : 0);
        const QString dof = text(row, ColDof);
        if (!dof.isEmpty()) {
            if (q.hasReadings || delta.isEmpty() || distribution != lab::Distribution::Standard)
                throw Exception(lab::Bilingual(
                    QStringLiteral("%1 的自由度ν只用于单次值和直接给出的标准不确定度u").arg(where),
                    QStringLiteral("The degrees of freedom ν of %1 go only with a single value "
                                   "and a standard uncertainty u given directly")
                        .arg(where)));
            try {
                q.dofA = StrToFloat(dof, sep);
            } catch (const Exception& e) {
                fail(QStringLiteral("%1 的自由度："), QStringLiteral("Degrees of freedom of %1: "),
                     e);
            }
            if (!(q.dofA > 0))
                throw Exception(
                    lab::Bilingual(QStringLiteral("%1 的自由度ν应为正数").arg(where),
                                   QStringLiteral("The degrees of freedom ν of %1 must be a "
                                                  "positive number")
                                       .arg(where)));
        }
        try {
            if (!delta.isEmpty()) {
                const QVariant handedU = Handed(GridInput->item(row, ColDelta));
                const double d = handedU.isValid() ? handedU.toDouble() : StrToFloat(delta, sep);
                if (q.dofA > 0)
                    q.uA = d;
                else
                    q.typeB.push_back({d, distribution});
            }
        } catch (const Exception& e) {
            fail(QStringLiteral("%1 的极限误差："), QStringLiteral("Limit of error of %1: "), e);
        }
        try {
            for (const lab::TypeB& b : ParseMoreTypeB(text(row, ColMoreB), where, sep))
                q.typeB.push_back(b);
        } catch (const Exception& e) {
            if (e.Message().contains(QLatin1Char('\n')))
                throw;
            fail(QStringLiteral("%1 的其他B类："), QStringLiteral("More Type B of %1: "), e);
        }
        sheet.quantities.push_back(std::move(q));
    }
    // A Type B component's own ν has no control: it stays with the component it was given for
    // while that component stands as it was.
    for (lab::Quantity& q : sheet.quantities)
        for (const lab::Quantity& before : shown_sheet_.quantities)
            if (before.name == q.name && before.typeB.size() == q.typeB.size())
                for (std::size_t i = 0; i < q.typeB.size(); ++i)
                    if (before.typeB[i].delta == q.typeB[i].delta &&
                        before.typeB[i].distribution == q.typeB[i].distribution)
                        q.typeB[i].relUncertaintyOfU = before.typeB[i].relUncertaintyOfU;
    lab::LabSheet settings = ReadSettings();
    settings.quantities = std::move(sheet.quantities);
    settings.name = EditName->text().trimmed();
    settings.formula = EditFormula->text().trimmed();
    settings.unit = EditUnit->text().trimmed();
    return settings;
}

lab::LabSheet TFrmUncertainty::ReadSettings() const {
    lab::LabSheet sheet;
    const QVariantList coverage = CmbCoverage->currentData().toList();
    sheet.coverage.byLevel = coverage.value(0).toBool();
    (sheet.coverage.byLevel ? sheet.coverage.level : sheet.coverage.k) =
        coverage.value(1).toDouble();
    sheet.digits = CmbDigits->currentData().toInt();
    sheet.roundUp = ChkRoundUp->isChecked();
    sheet.monteCarlo = ChkMonteCarlo->isChecked();
    sheet.mc.samples = SpinSamples->value();
    sheet.mc.seed = quint64(SpinSeed->value());
    sheet.intermediateDigits = CmbIntermediate->currentData().toInt();
    // Choices a sheet may hold that the window has no control for go back as they came, so a
    // sheet opened and saved here keeps them.
    sheet.uaTLevel = shown_sheet_.uaTLevel;
    sheet.mc.shortest = shown_sheet_.mc.shortest;
    sheet.mc.adaptive = shown_sheet_.mc.adaptive;
    sheet.mc.digits = shown_sheet_.mc.digits;
    return sheet;
}

void TFrmUncertainty::ShowSheet(const lab::LabSheet& sheet) {
    shown_sheet_ = sheet;
    GridInput->setRowCount(0);
    for (const lab::Quantity& q : sheet.quantities)
        AddRow(q);
    EditName->setText(sheet.name);
    EditFormula->setText(sheet.formula);
    EditUnit->setText(sheet.unit);
    const QVariantList coverage{sheet.coverage.byLevel,
                                sheet.coverage.byLevel ? sheet.coverage.level : sheet.coverage.k};
    int index = CmbCoverage->findData(coverage);
    if (index < 0) {
        const QString caption =
            sheet.coverage.byLevel
                ? QStringLiteral("p = %1 %")
                      .arg(FloatToStr(sheet.coverage.level * 100, DecimalSeparator()))
                : QStringLiteral("k = %1").arg(FloatToStr(sheet.coverage.k, DecimalSeparator()));
        CmbCoverage->addItem(caption, coverage);
        index = CmbCoverage->count() - 1;
    }
    CmbCoverage->setCurrentIndex(index);
    CmbDigits->setCurrentIndex(CmbDigits->findData(sheet.digits));
    ChkRoundUp->setChecked(sheet.roundUp);
    ChkMonteCarlo->setChecked(sheet.monteCarlo);
    SpinSamples->setValue(int(sheet.mc.samples));
    SpinSeed->setValue(int(sheet.mc.seed)); // the sheet's reader keeps it within the box
    const int intermediate = CmbIntermediate->findData(sheet.intermediateDigits);
    if (intermediate >= 0) {
        CmbIntermediate->setCurrentIndex(intermediate);
    } else {
        CmbIntermediate->addItem(QString::number(sheet.intermediateDigits),
                                 sheet.intermediateDigits);
        CmbIntermediate->setCurrentIndex(CmbIntermediate->count() - 1);
    }
}

void TFrmUncertainty::BtnCalcClick() {
    const lab::LabSheet sheet = ReadSheet();
    std::optional<WorkProgress> progress;
    const std::optional<lab::Evaluation> e = lab::Evaluate(sheet, [&](double fraction) {
        if (!progress)
            progress.emplace(this, QStringLiteral("蒙特卡洛抽样Monte Carlo sampling..."));
        return progress->Advance(fraction);
    });
    if (!e)
        return; // cancelled: everything stays as it was
    ShowEvaluation(*e);
}

void TFrmUncertainty::ClearResults() {
    shown_.reset();
    GridQuantities->setRowCount(0);
    GridSensitivities->setRowCount(0);
    LblResult->clear();
    LblValidation->clear();
    MemoReport->clear();
    ChartHistogram->Clear();
    for (QPushButton* b : {BtnAddToLog, BtnCopy, BtnExport, BtnSaveHistogram})
        b->setEnabled(false);
}

void TFrmUncertainty::ShowEvaluation(const lab::Evaluation& e) {
    ClearResults();
    shown_ = e;
    const QChar sep = DecimalSeparator();
    auto n = [sep](double x) { return std::isnan(x) ? QStringLiteral("—") : FloatToStr(x, sep); };
    auto dof = [&](double x) { return std::isinf(x) ? QStringLiteral("∞") : n(x); };
    GridQuantities->setRowCount(int(e.quantities.size()));
    for (int i = 0; i < int(e.quantities.size()); ++i) {
        const lab::QuantityResult& q = e.quantities[std::size_t(i)];
        auto shortN = [&](double x) { return std::isnan(x) ? n(x) : Short(x, sep); };
        const QString cells[] = {q.name,         QString::number(q.n),
                                 shortN(q.mean), shortN(q.s),
                                 shortN(q.uA),   shortN(q.uB),
                                 shortN(q.u),    std::isinf(q.dof) ? dof(q.dof) : shortN(q.dof)};
        for (int c = 0; c < 8; ++c)
            GridQuantities->setItem(i, c, ReadOnlyItem(cells[c]));
    }
    if (e.y) {
        QString result = lab::ResultText(e, sep);
        const QString relative = lab::RelativeText(e, sep);
        if (!relative.isEmpty())
            result += (lab::ReportsStandardUncertainty(e) ? QStringLiteral("\nu_rel = ")
                                                          : QStringLiteral("\nU_rel = ")) +
                      relative;
        LblResult->setText(result);
    }
    if (e.mc) {
        QString text = e.validation.validated
                           ? QStringLiteral("蒙特卡洛法验证了 GUM 结果The Monte Carlo check "
                                            "validates the GUM result")
                           : QStringLiteral("蒙特卡洛法未验证 GUM 结果，请用其区间The Monte Carlo "
                                            "check does not validate the GUM result: use its "
                                            "interval");
        if (e.mc->failed > 0)
            text += QStringLiteral("\n%1 次抽样无有限值%1 draws gave no finite value")
                        .arg(e.mc->failed);
        LblValidation->setText(text);
        DrawHistogram(e);
        BtnSaveHistogram->setEnabled(true);
    }
    ShowReport();
    BtnAddToLog->setEnabled(true);
    BtnCopy->setEnabled(true);
    BtnExport->setEnabled(true);
}

void TFrmUncertainty::ShowReport() {
    MemoReport->setPlainText(ReportText().replace(QLatin1String("\r\n"), QLatin1String("\n")));
    // The sensitivities are intermediate figures too: as many digits as the report's.
    const lab::Evaluation& e = *shown_;
    const std::size_t rows = e.y ? e.y->sensitivities.size() : 0;
    const int digits = lab::IntermediateDigits(e);
    const auto n = [digits](double x) {
        return std::isnan(x) ? QStringLiteral("—")
                             : lab::SignificantText(x, digits, DecimalSeparator());
    };
    GridSensitivities->setRowCount(int(rows));
    for (int i = 0; i < int(rows); ++i) {
        const lab::Sensitivity& s = e.y->sensitivities[std::size_t(i)];
        GridSensitivities->setItem(i, 0, ReadOnlyItem(s.name));
        GridSensitivities->setItem(i, 1, ReadOnlyItem(n(s.c)));
        GridSensitivities->setItem(i, 2, ReadOnlyItem(n(s.contribution)));
    }
}

void TFrmUncertainty::DrawHistogram(const lab::Evaluation& e) {
    const lab::MonteCarloResult& mc = *e.mc;
    const lab::McHistogram& h = mc.histogram;
    if (h.counts.empty())
        return;
    XYChart chart;
    chart.title = QStringLiteral("蒙特卡洛直方图Monte Carlo Histogram");
    const double y0 = e.y->value, U = e.y->U;
    const double lo = std::min({h.low, mc.low, y0 - U}), hi = std::max({h.high, mc.high, y0 + U});
    const AxisTicks xt = RoundAxis(lo, hi);
    qint64 highest = 1;
    for (qint64 c : h.counts)
        highest = std::max(highest, c);
    const AxisTicks yt = RoundAxis(0, double(highest));
    chart.x = xt;
    chart.y = yt;
    chart.xTitle = e.y->name;
    chart.yTitle = QStringLiteral("频数Count");

    XYSeries bars;
    // Halves, as h.high - h.low overflows for ends near the double's limit.
    const double width = (h.high / 2 - h.low / 2) / double(h.counts.size()) * 2;
    bars.points.reserve(2 * h.counts.size() + 2);
    bars.points.emplace_back(xt.Shown(h.low), 0);
    for (std::size_t i = 0; i < h.counts.size(); ++i) {
        const double left = h.low + double(i) * width;
        bars.points.emplace_back(xt.Shown(left), double(h.counts[i]));
        bars.points.emplace_back(xt.Shown(left + width), double(h.counts[i]));
    }
    bars.points.emplace_back(xt.Shown(h.high), 0);
    bars.fill = QColor(120, 160, 210);
    bars.pen = QPen(QColor(60, 90, 140), 1);
    chart.series.push_back(std::move(bars));

    auto mark = [&](double x, const QString& name, QPen pen) {
        XYSeries line;
        line.name = name;
        line.points = {{xt.Shown(x), 0}, {xt.Shown(x), yt.max}};
        line.pen = pen;
        chart.series.push_back(std::move(line));
    };
    const QPen mcPen(QColor(200, 30, 30), 2);
    QPen gumPen(QColor(20, 120, 20), 2);
    gumPen.setStyle(Qt::DashLine);
    if (std::isfinite(mc.low) && std::isfinite(mc.high)) {
        mark(mc.low, QStringLiteral("蒙特卡洛区间MC interval"), mcPen);
        mark(mc.high, QString(), mcPen);
    }
    mark(y0 - U, QStringLiteral("GUM y ± U"), gumPen);
    mark(y0 + U, QString(), gumPen);
    chart.legend = Qt::AlignBottom;
    ChartHistogram->SetChart(std::move(chart));
}

QString TFrmUncertainty::ReportText() const {
    return shown_ ? lab::FormatReport(*shown_, bChinese, DecimalSeparator()) : QString();
}

void TFrmUncertainty::BtnAddToLogClick() {
    if (log_ && shown_)
        log_->Add(ReportText());
}

report::Document TFrmUncertainty::ReportDocument() const {
    return lab::UncertaintyDocument(*shown_, bChinese, DecimalSeparator());
}

void TFrmUncertainty::BtnCopyClick() {
    if (shown_)
        ReportExporter::Copy(ReportDocument(), ReportText());
}

void TFrmUncertainty::BtnExportClick() {
    if (!shown_)
        return;
    report::Document doc =
        ActDerivation->isChecked()
            ? lab::DerivationDocument(*shown_,
                                      bChinese ? lab::ReportLanguage::Chinese
                                               : lab::ReportLanguage::English,
                                      DecimalSeparator())
            : ReportDocument();
    if (shown_->mc)
        doc.Add(
            {WidgetFigure(ChartHistogram,
                          {{bChinese ? QStringLiteral("蒙特卡洛法的直方图")
                                     : QStringLiteral("Histogram of the Monte Carlo draws")}}),
             false});
    exporter_.Export(this, doc);
}

void TFrmUncertainty::BtnOpenClick() {
    if (openDlg_.Execute(this))
        OpenSheetFile(openDlg_.FileName());
}

void TFrmUncertainty::OpenSheetFile(const QString& path) {
    ShowSheet(lab::LoadSheet(path)); // a bad file throws before anything changes
    ClearResults();
    saved_ = lab::SheetToJson(ReadSheet());
    // Save offers the sheet's own file, not the one saved before it was opened.
    saveDlg_.SetFileName(path);
    openDlg_.SetFileName(path);
}

void TFrmUncertainty::BtnSaveClick() {
    SaveSheetAs();
}

bool TFrmUncertainty::SaveSheetAs() {
    const lab::LabSheet sheet = ReadSheet();
    if (!saveDlg_.Execute(this))
        return false;
    lab::SaveSheet(saveDlg_.FileName(), sheet);
    saved_ = lab::SheetToJson(sheet);
    return true;
}

bool TFrmUncertainty::SheetChanged() const {
    try {
        return lab::SheetToJson(ReadSheet()) != saved_;
    } catch (const Exception&) {
        return true; // something that does not read as a number was typed since
    }
}

bool TFrmUncertainty::SheetMayClose() {
    if (!SheetChanged())
        return true;
    switch (AskToSave(QStringLiteral("实验表已更改，关闭前是否保存？\r\n"
                                     "The sheet has changed. Save it before the window closes?"))) {
    case SaveChoice::Save:
        return SaveSheetAs();
    case SaveChoice::DontSave:
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

void TFrmUncertainty::done(int result) {
    bool close = !isVisible();
    if (!close)
        RunGuarded([this, &close] { close = SheetMayClose(); });
    if (close)
        ModalForm::done(result);
}

void TFrmUncertainty::BtnSaveHistogramClick() {
    SavePictureAs(ChartHistogram, this, QStringLiteral("montecarlo"));
}
