#include "stats/UFrmDyamTotal.h"

#include "lab/UFrmLineFit.h"
#include "platform/Application.h"
#include "platform/FormFont.h"
#include "platform/Memo.h"
#include "platform/NumText.h"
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

TFrmDyamTotal* FrmDyamTotal = nullptr;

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

QPushButton* MakeButton(const char* name, const QString& caption, QWidget* parent, int x, int y,
                        int w, int h, const QIcon& icon = QIcon()) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(x, y, w, h);
    if (!icon.isNull()) {
        button->setIcon(icon);
        button->setIconSize(QSize(16, 16));
    }
    return button;
}

QGroupBox* MakeGroup(const char* name, const QString& caption, QWidget* parent, int x, int y, int w,
                     int h) {
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(QLatin1String(name));
    group->setGeometry(x, y, w, h);
    return group;
}

QLabel* MakeLabel(const char* name, const QString& caption, QWidget* parent, int x, int y) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->move(x, y);
    label->adjustSize();
    return label;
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

    GroupBox1 =
        MakeGroup("GroupBox1", QStringLiteral("输入数据集合Input Data Set"), this, 0, 0, 433, 433);
    MemoInput = new Memo(QStringLiteral("MemoInput"), GroupBox1);
    MemoInput->setGeometry(8, 24, 417, 369);
    MemoInput->setTabChangesFocus(true);
    // The sample is read back with the user's decimal separator, so it is written with it.
    QStringList sample = {QStringLiteral("10"),  QStringLiteral("10.2"), QStringLiteral("11.5"),
                          QStringLiteral("9.6"), QStringLiteral("7.8"),  QStringLiteral("5.6"),
                          QStringLiteral("1.1"), QStringLiteral("1.4"),  QStringLiteral("2.7"),
                          QStringLiteral("7.9")};
    sample.replaceInStrings(QStringLiteral("."), QString(DecimalSeparator()));
    MemoInput->SetLines(sample);
    BtnClear =
        MakeButton("BtnClear", QStringLiteral("清空Clear"), GroupBox1, 8, 400, 121, 25, clearIcon);
    BtnLoadInput = MakeButton("BtnLoadInput", QStringLiteral("装入Load"), GroupBox1, 208, 400, 107,
                              25, loadIcon);
    BtnSaveInput = MakeButton("BtnSaveInput", QStringLiteral("保存Save"), GroupBox1, 320, 400, 107,
                              25, saveIcon);

    GroupBox2 = MakeGroup("GroupBox2", QStringLiteral("操作Operator"), this, 440, 0, 257, 433);
    Label1 = MakeLabel("Label1", QStringLiteral("输入的数据只要是1维的数据都是可以算的。"), this, 8,
                       440);
    Label2 = MakeLabel(
        "Label2",
        QStringLiteral("The data of importation's only being all of the datas of one Wei are to "
                       "calculate"),
        this, 8, 464);
    GrpResult = MakeGroup("GrpResult", QStringLiteral("结果Result"), this, 704, 0, 377, 433);
    BtnClose = MakeButton("BtnClose", QStringLiteral("关闭&Close"), this, 504, 568, 129, 25,
                          style()->standardIcon(QStyle::SP_DialogCloseButton));
    SetCloseButton(BtnClose);

    MemoOutput = new Memo(QStringLiteral("MemoOutput"), GrpResult);
    MemoOutput->setGeometry(8, 16, 361, 377);
    MemoOutput->setTabChangesFocus(true);
    MemoOutput->setFont(FormFont(QStringLiteral("宋体"), 12));
    MemoOutput->SetLines({QStringLiteral("就绪")});
    BitBtnClearOutput = MakeButton("BitBtnClearOutput", QStringLiteral("清空Clear"), GrpResult, 8,
                                   400, 121, 25, clearIcon);
    BtnLoadOuput = MakeButton("BtnLoadOuput", QStringLiteral("装入Load"), GrpResult, 144, 400, 107,
                              25, loadIcon);
    BtnSaveOuput = MakeButton("BtnSaveOuput", QStringLiteral("保存Save"), GrpResult, 262, 400, 107,
                              25, saveIcon);

    BtnCalc = MakeButton("BtnCalc", QStringLiteral("统计 Statistics>>"), GroupBox2, 8, 24, 241, 25);
    ChkAutoClear = new QCheckBox(QStringLiteral("显示数据前先清空Auto Clear"), GroupBox2);
    ChkAutoClear->setObjectName(QStringLiteral("ChkAutoClear"));
    ChkAutoClear->setGeometry(8, 408, 241, 17);
    ChkAutoClear->setChecked(true);
    PBar = new ProgressBar(GroupBox2);
    PBar->setObjectName(QStringLiteral("PBar"));
    PBar->setGeometry(8, 72, 241, 17);
    PBar->setRange(0, 100);
    PBar->setValue(0);
    PBar->setTextVisible(false);
    BtnStopCalc =
        MakeButton("BtnStopCalc", QStringLiteral("停止计算 Stop"), GroupBox2, 8, 104, 241, 25);
    // In the free space of the operator group, below Stop.
    BtnAnalysis =
        MakeButton("BtnAnalysis", QStringLiteral("数据分析Analysis>>"), GroupBox2, 8, 144, 241, 25);
    BtnUncertainty = MakeButton("BtnUncertainty", QStringLiteral("不确定度Uncertainty>>"),
                                GroupBox2, 8, 184, 241, 25);
    BtnLineFit =
        MakeButton("BtnLineFit", QStringLiteral("直线拟合Line Fit>>"), GroupBox2, 8, 224, 241, 25);

    // Group by group, top to bottom, then the close button.
    QWidget* order[] = {MemoInput,         BtnClear,     BtnLoadInput, BtnSaveInput,
                        BtnCalc,           ChkAutoClear, BtnStopCalc,  MemoOutput,
                        BitBtnClearOutput, BtnLoadOuput, BtnSaveOuput, BtnClose};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    QWidget::setTabOrder(BtnStopCalc, BtnAnalysis);
    QWidget::setTabOrder(BtnAnalysis, BtnUncertainty);
    QWidget::setTabOrder(BtnUncertainty, BtnLineFit);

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
}

// A new text makes the values read from the old one useless: their memory goes now, not during
// the next run.
void TFrmDyamTotal::BtnClearClick() {
    read_ = {};
    MemoInput->Clear();
}

void TFrmDyamTotal::BtnLoadInputClick() {
    if (OpenDlg.Execute(this)) {
        read_ = {};
        MemoInput->LoadFromFile(OpenDlg.FileName());
    }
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
    if (FrmLineFit)
        FrmLineFit->ShowModal();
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
