// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "stats/UFrmDyamTotal.h"

#include "platform/Application.h"
#include "platform/FileDrop.h"
#include "platform/FormBuilder.h"
#include "platform/FormFont.h"
#include "platform/Memo.h"
#include "platform/NumText.h"
#include "stats/AnalysisReport.h"
#include "stats/DataStats.h"
#include "stats/InputValues.h"
#include "stats/UFrmDataAnalysis.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace {

const QString kFilter = QStringLiteral("文本数据文件(*.txt)|*.txt|所有的数据文件(*.*)|*.*");
const QString kDefaultExt = QStringLiteral(".txt");

TFrmDyamTotal::ProgressProbe& Probe() {
    static TFrmDyamTotal::ProgressProbe probe;
    return probe;
}

QIcon ClearIcon() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 1.5, 10, 13));
    p.setPen(QPen(QColor(200, 0, 0), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, 6), QPointF(14, 14));
    p.drawLine(QPointF(14, 6), QPointF(6, 14));
    return QIcon(pm);
}

QIcon LoadIcon() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(150, 110, 0), 1));
    p.setBrush(QColor(240, 200, 70));
    QPainterPath folder;
    folder.moveTo(1.5, 4.5);
    folder.lineTo(5.5, 4.5);
    folder.lineTo(7, 6);
    folder.lineTo(13.5, 6);
    folder.lineTo(13.5, 14.5);
    folder.lineTo(1.5, 14.5);
    folder.closeSubpath();
    p.drawPath(folder);
    p.setPen(QPen(QColor(0, 120, 0), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 1.5), QPointF(11, 8.5));
    p.drawLine(QPointF(8.5, 6), QPointF(11, 8.5));
    p.drawLine(QPointF(13.5, 6), QPointF(11, 8.5));
    return QIcon(pm);
}

QIcon SaveIcon() {
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(QColor(20, 40, 110), 1));
    p.setBrush(QColor(60, 90, 180));
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(QColor(200, 200, 200));
    p.drawRect(QRectF(3.5, 9.5, 9, 5));
    return QIcon(pm);
}

// In tab order: the input group, the operator group, the result group, Close; the notes last.
FormTable StatisticsControls() {
    using K = ControlKind;
    return {
        {K::Group, "GroupBox1", {0, 0, 433, 433}, QStringLiteral("输入数据集合Input Data Set")},
        {K::Memo, "MemoInput", {8, 24, 417, 369}, {}, "GroupBox1"},
        {K::Button, "BtnClear", {8, 400, 121, 25}, QStringLiteral("清空Clear"), "GroupBox1"},
        {K::Button, "BtnLoadInput", {208, 400, 107, 25}, QStringLiteral("装入Load"), "GroupBox1"},
        {K::Button, "BtnSaveInput", {320, 400, 107, 25}, QStringLiteral("保存Save"), "GroupBox1"},
        {K::Group, "GroupBox2", {440, 0, 257, 433}, QStringLiteral("操作Operator")},
        {K::Button, "BtnCalc", {8, 24, 241, 25}, QStringLiteral("统计 Statistics>>"), "GroupBox2"},
        {K::CheckBox,
         "ChkAutoClear",
         {8, 408, 241, 17},
         QStringLiteral("显示数据前先清空Auto Clear"),
         "GroupBox2"},
        {K::ProgressBar, "PBar", {8, 72, 241, 17}, {}, "GroupBox2"},
        {K::Button, "BtnStopCalc", {8, 104, 241, 25}, QStringLiteral("停止计算 Stop"), "GroupBox2"},
        // In the free space of the operator group, below Stop.
        {K::Button,
         "BtnAnalysis",
         {8, 144, 241, 25},
         QStringLiteral("数据分析Analysis>>"),
         "GroupBox2"},
        {K::Button,
         "BtnUncertainty",
         {8, 184, 241, 25},
         QStringLiteral("不确定度Uncertainty>>"),
         "GroupBox2"},
        {K::Button,
         "BtnLineFit",
         {8, 224, 241, 25},
         QStringLiteral("直线拟合Line Fit>>"),
         "GroupBox2"},
        {K::Button,
         "BtnExportResults",
         {8, 264, 241, 25},
         QStringLiteral("导出结果Export…"),
         "GroupBox2"},
        {K::Button,
         "BtnCopyResults",
         {8, 304, 241, 25},
         QStringLiteral("复制结果Copy"),
         "GroupBox2"},
        {K::Group, "GrpResult", {704, 0, 377, 433}, QStringLiteral("结果Result")},
        {K::Memo, "MemoOutput", {8, 16, 361, 377}, {}, "GrpResult", u"宋体", 12},
        {K::Button,
         "BitBtnClearOutput",
         {8, 400, 121, 25},
         QStringLiteral("清空Clear"),
         "GrpResult"},
        {K::Button, "BtnLoadOuput", {144, 400, 107, 25}, QStringLiteral("装入Load"), "GrpResult"},
        {K::Button, "BtnSaveOuput", {262, 400, 107, 25}, QStringLiteral("保存Save"), "GrpResult"},
        {K::Button, "BtnClose", {504, 568, 129, 25}, QStringLiteral("关闭&Close")},
        {K::Label,
         "Label1",
         {8, 440, 0, 0},
         QStringLiteral("输入的数据只要是1维的数据都是可以算的。"),
         {},
         nullptr,
         0,
         kFitText},
        {K::Label,
         "Label2",
         {8, 464, 0, 0},
         QStringLiteral("The data of importation's only being all of the datas of one Wei are to "
                        "calculate"),
         {},
         nullptr,
         0,
         kFitText},
    };
}

} // namespace

// Marks the run and carries out a close that arrived meanwhile once it returns.
struct TFrmDyamTotal::RunScope {
    explicit RunScope(TFrmDyamTotal* form) : form_(form) { ++form_->runDepth_; }
    ~RunScope() {
        if (--form_->runDepth_ == 0 && form_->pendingClose_) {
            const int result = *form_->pendingClose_;
            form_->pendingClose_.reset();
            form_->ModalForm::done(result);
        }
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    TFrmDyamTotal* form_;
};

TFrmDyamTotal::TFrmDyamTotal(QWidget* parent)
    : ModalForm(parent), SaveDlg(FileDialog::Kind::Save, kFilter, kDefaultExt),
      OpenDlg(FileDialog::Kind::Open, kFilter, kDefaultExt) {
    setObjectName(QStringLiteral("FrmDyamTotal"));
    setWindowTitle(QStringLiteral("运动统计Exercise to statistics"));
    SetClientSize(1085, 597);
    setFont(FormFont(QStringLiteral("宋体"), 12));
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    const QIcon clearIcon = ClearIcon();
    const QIcon loadIcon = LoadIcon();
    const QIcon saveIcon = SaveIcon();

    BuildForm(this, StatisticsControls());
    GroupBox1 = Control<QGroupBox>(this, "GroupBox1");
    GroupBox2 = Control<QGroupBox>(this, "GroupBox2");
    GrpResult = Control<QGroupBox>(this, "GrpResult");
    Label1 = Control<QLabel>(this, "Label1");
    Label2 = Control<QLabel>(this, "Label2");

    MemoInput = Control<Memo>(this, "MemoInput");
    MemoInput->setTabChangesFocus(true);
    // The sample is read back with the user's decimal separator, so it is written with it.
    QStringList sample = {QStringLiteral("10"),  QStringLiteral("10.2"), QStringLiteral("11.5"),
                          QStringLiteral("9.6"), QStringLiteral("7.8"),  QStringLiteral("5.6"),
                          QStringLiteral("1.1"), QStringLiteral("1.4"),  QStringLiteral("2.7"),
                          QStringLiteral("7.9")};
    sample.replaceInStrings(QStringLiteral("."), QString(DecimalSeparator()));
    MemoInput->SetLines(sample);
    MemoOutput = Control<Memo>(this, "MemoOutput");
    MemoOutput->setTabChangesFocus(true);
    MemoOutput->SetLines({QStringLiteral("就绪")});

    const auto button = [this](QPushButton*& member, const char* name, const QIcon& icon) {
        member = Control<QPushButton>(this, name);
        if (!icon.isNull()) {
            member->setIcon(icon);
            member->setIconSize(QSize(16, 16));
        }
    };
    button(BtnClear, "BtnClear", clearIcon);
    button(BtnLoadInput, "BtnLoadInput", loadIcon);
    button(BtnSaveInput, "BtnSaveInput", saveIcon);
    button(BitBtnClearOutput, "BitBtnClearOutput", clearIcon);
    button(BtnLoadOuput, "BtnLoadOuput", loadIcon);
    button(BtnSaveOuput, "BtnSaveOuput", saveIcon);
    button(BtnClose, "BtnClose", style()->standardIcon(QStyle::SP_DialogCloseButton));
    SetCloseButton(BtnClose);
    button(BtnCalc, "BtnCalc", {});
    button(BtnStopCalc, "BtnStopCalc", {});
    button(BtnAnalysis, "BtnAnalysis", {});
    button(BtnUncertainty, "BtnUncertainty", {});
    button(BtnLineFit, "BtnLineFit", {});
    button(BtnExportResults, "BtnExportResults", {});
    button(BtnCopyResults, "BtnCopyResults", {});

    ChkAutoClear = Control<QCheckBox>(this, "ChkAutoClear");
    ChkAutoClear->setChecked(true);
    PBar = Control<ProgressBar>(this, "PBar");
    PBar->setRange(0, 100);
    PBar->setValue(0);
    PBar->setTextVisible(false);

    OnClick(BtnClear, this, [this] { BtnClearClick(); });
    OnClick(BtnLoadInput, this, [this] { BtnLoadInputClick(); });
    OnClick(BtnSaveInput, this, [this] { BtnSaveInputClick(); });
    OnClick(BitBtnClearOutput, this, [this] { BitBtnClearOutputClick(); });
    OnClick(BtnLoadOuput, this, [this] { BtnLoadOuputClick(); });
    OnClick(BtnSaveOuput, this, [this] { BtnSaveOuputClick(); });
    OnClick(BtnCalc, this, [this] { BtnCalcClick(); });
    OnClick(BtnStopCalc, this, [this] { BtnStopCalcClick(); });
    OnClick(BtnAnalysis, this, [this] { BtnAnalysisClick(); });
    OnClick(BtnUncertainty, this, [this] { BtnUncertaintyClick(); });
    OnClick(BtnLineFit, this, [this] { BtnLineFitClick(); });

    AcceptFileDrops(this, {QStringLiteral("qzlab"), QStringLiteral("csv"), QStringLiteral("txt")},
                    [this](const QStringList& paths) {
                        if (OpenDroppedFiles)
                            OpenDroppedFiles(paths);
                    });
    OnClick(BtnExportResults, this, [this] { exporter_.Export(this, ResultsReport()); });
    OnClick(BtnCopyResults, this, [this] {
        const report::Document doc = ResultsReport();
        ReportExporter::Copy(doc, report::ToText(doc));
    });
}

report::Document TFrmDyamTotal::ResultsReport() const {
    return ResultsDocument(MemoOutput->Lines(), DecimalSeparator());
}

// A new text makes the values read from the old one useless: their memory goes now, not during
// the next run.
void TFrmDyamTotal::BtnClearClick() {
    read_ = {};
    MemoInput->Clear();
}

void TFrmDyamTotal::BtnLoadInputClick() {
    if (OpenDlg.Execute(this))
        LoadInputFile(OpenDlg.FileName());
}

bool TFrmDyamTotal::LoadInputFile(const QString& path) {
    read_ = {};
    return MemoInput->LoadFromFile(path);
}

void TFrmDyamTotal::BtnSaveInputClick() {
    if (SaveDlg.Execute(this))
        MemoInput->SaveToFile(SaveDlg.FileName());
}

void TFrmDyamTotal::BitBtnClearOutputClick() {
    MemoOutput->Clear();
}

void TFrmDyamTotal::BtnLoadOuputClick() {
    if (OpenDlg.Execute(this))
        MemoOutput->LoadFromFile(OpenDlg.FileName());
}

void TFrmDyamTotal::BtnSaveOuputClick() {
    if (SaveDlg.Execute(this))
        MemoOutput->SaveToFile(SaveDlg.FileName());
}

void TFrmDyamTotal::BtnCalcClick() {
    // The cleared results list waits up to a frame before it repaints, so a run that ends sooner
    // paints it once, with its results, not first empty at the run's first pump.
    QWidget* results = MemoOutput->viewport();
    const bool hold = ChkAutoClear->isChecked() && results->updatesEnabled();
    if (hold) {
        results->setUpdatesEnabled(false);
        QTimer::singleShot(WorkProgress::kFrameMs, results,
                           [results] { results->setUpdatesEnabled(true); });
    }
    const auto shown = qScopeGuard([results, hold] {
        if (hold)
            results->setUpdatesEnabled(true);
    });
    if (ChkAutoClear->isChecked())
        MemoOutput->Clear();
    CalcStatistics();
}

void TFrmDyamTotal::BtnStopCalcClick() {
    bRunning = false;
}

void TFrmDyamTotal::SetProgressProbeForTesting(ProgressProbe probe) {
    Probe() = std::move(probe);
}

void TFrmDyamTotal::CalcStatistics() {
    // The new run starts now, as a run of its own would (flag, count, bar), but its loop is the
    // running one, taken up again once the pump returns: a run started inside the pump would
    // hold the stack until it ended, and a held-down Enter key starts thousands of them.
    if (runDepth_ > 0) {
        bRunning = true;
        restartLines_ = MemoInput->LineCount();
        PBar->setValue(0);
        return;
    }
    RunScope scope(this);
    bRunning = true;
    // Lines are the text's paragraphs, never the pieces word wrap shows.
    restartLines_ = MemoInput->LineCount();
    PBar->setValue(0);
    while (RunPass()) {
    }
}

bool TFrmDyamTotal::RunPass() {
    const int n = *restartLines_;
    restartLines_.reset();
    int step = n / 100;
    if (step < 1)
        step = 1;

    const QChar sep = DecimalSeparator();
    StatsAccumulator acc;
    // The values go aside for the data analysis while the list stays as it was at the first pump.
    read_.valid = false;
    read_.values.clear();
    std::vector<double> seen;
    bool keep = true;
    std::optional<quint64> revision;
    // Events are handled only at the pumps, so the lines up to the next one can be read in one
    // pass; the pump may have edited or replaced the text, and the pass starts afresh after it.
    // Past the current end there are no lines to visit: they read as blank.
    for (int i = 0; i < n; i += step) {
        iProgressPos = i / step;
        // The bar ignores values beyond its range; above 100 it shows full.
        PBar->setValue(std::min(iProgressPos, PBar->maximum()));
        if (Probe())
            Probe()(iProgressPos);
        ProcessMessages();
        // Interrupted by a new run: this one ends silently, the new one takes over.
        if (restartLines_)
            return true;
        if (!revision) {
            revision = MemoInput->Revision();
            seen.reserve(std::size_t(std::min(n, MemoInput->LineCount())));
        } else if (keep && *revision != MemoInput->Revision()) {
            keep = false;
            std::vector<double>().swap(seen);
        }
        bool stopped = false;
        MemoInput->ForEachLine(i, std::min(step, n - i), [&](QStringView line) {
            double value = 0;
            if (!ReadStatsLine(line, sep, value))
                return true;
            acc.Add(value);
            if (keep)
                seen.push_back(value);
            stopped = !bRunning;
            return !stopped;
        });
        if (stopped)
            return false;
    }
    PBar->setValue(100);
    // The five lines in one addition: one edit of the list, not five.
    MemoOutput->Add(StatsResultLines(acc, sep).join(QLatin1Char('\n')));
    // Every line was read, the last ones after the last pump too.
    if (keep && revision && *revision == MemoInput->Revision() && n == MemoInput->LineCount())
        read_ = {true, *revision, sep, std::move(seen)};
    bRunning = false;
    return false;
}

std::vector<double> TFrmDyamTotal::ReadInputValues() const {
    QChar lineEnd;
    const QStringView text = MemoInput->AllLines(&lineEnd);
    return ReadStatsValues(text, lineEnd, DecimalSeparator());
}

void TFrmDyamTotal::BtnAnalysisClick() {
    const QChar sep = DecimalSeparator();
    const quint64 revision = MemoInput->Revision();
    std::function<std::vector<double>()> values;
    if (read_.valid && read_.revision == revision && read_.separator == sep) {
        values = [v = std::move(read_.values)]() mutable { return std::move(v); };
    } else {
        // Read while the window makes its controls; the list does not change meanwhile.
        QChar lineEnd;
        const QStringView text = MemoInput->AllLines(&lineEnd);
        values = [text, lineEnd, sep] { return ReadStatsValues(text, lineEnd, sep); };
    }
    read_.valid = false;
    TFrmDataAnalysis analysis(std::move(values), MemoOutput, this);
    analysis.ShowModal();
    // The list cannot change while the window is modal; its values serve the next analysis.
    if (MemoInput->Revision() == revision)
        read_ = {true, revision, sep, analysis.TakeValues()};
}

void TFrmDyamTotal::BtnUncertaintyClick() {
    if (OpenUncertainty)
        OpenUncertainty(ReadInputValues());
}

void TFrmDyamTotal::BtnLineFitClick() {
    if (OpenLineFit)
        OpenLineFit();
}

void TFrmDyamTotal::done(int result) {
    if (runDepth_ > 0) {
        pendingClose_ = result;
        return;
    }
    ModalForm::done(result);
}

void TFrmDyamTotal::closeEvent(QCloseEvent* event) {
    if (runDepth_ > 0) {
        pendingClose_ = mrCancel;
        event->ignore();
        return;
    }
    ModalForm::closeEvent(event);
}
