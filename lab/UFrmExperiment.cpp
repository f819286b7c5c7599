// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/UFrmExperiment.h"

#include "lab/ExperimentTable.h"
#include "lab/ExperimentWindow.h"
#include "lab/GraphWindow.h"
#include "lab/Rounding.h"
#include "lab/SheetText.h"
#include "lab/Templates.h"
#include "platform/Application.h"
#include "platform/Exception.h"
#include "platform/FormFont.h"
#include "platform/IniFile.h"
#include "platform/NumText.h"
#include "platform/ProgramFiles.h"
#include "platform/TextDecoder.h"
#include "platform/TextFile.h"
#include "platform/WorkProgress.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QUndoStack>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <set>

namespace {

const QString kSheetFilter =
    QStringLiteral("实验表Experiment sheets (*.qzlab)|*.qzlab|所有文件All files (*.*)|*.*");
const QString kCsvFilter = QStringLiteral("CSV 表格CSV tables (*.csv)|*.csv|文本文件Text files "
                                          "(*.txt)|*.txt|所有文件All files (*.*)|*.*");
const QString kRecentSection = QStringLiteral("RecentSheets");
constexpr int kMaxRecent = 8;

template <typename T> T* Named(T* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

QTableWidget* MakeGrid(const char* name, const QStringList& headers, QWidget* parent) {
    auto* grid = Named(new QTableWidget(0, int(headers.size()), parent), name);
    grid->setHorizontalHeaderLabels(headers);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setMinimumHeight(grid->horizontalHeader()->sizeHint().height() + 2 * 22 + 4);
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnWidth(c, std::max(72, grid->horizontalHeader()->sectionSizeHint(c)));
    return grid;
}

QTableWidgetItem* ReadOnly(const QString& text, bool right = true) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

QString CellText(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().trimmed() : QString();
}

QString Number(double x, int digits = 6) {
    if (std::isnan(x))
        return QStringLiteral("—");
    if (std::isinf(x))
        return x > 0 ? QStringLiteral("∞") : QStringLiteral("−∞");
    return lab::SignificantText(x, digits, DecimalSeparator());
}

struct CoverageEntry {
    const char* caption;
    bool byLevel;
    double value;
};
const CoverageEntry kCoverages[] = {
    {"k = 2", false, 2},     {"k = 1", false, 1},     {"k = 3", false, 3},
    {"p = 95%", true, 0.95}, {"p = 99%", true, 0.99}, {"p = 68.27%", true, 0.6827},
};

// A distribution chosen from a list in the distribution row.
class SheetDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        if (index.row() != lab::ExperimentTableModel::RowDistribution)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* combo = new QComboBox(parent);
        combo->addItems({QStringLiteral("均匀Uniform"), QStringLiteral("三角Triangular"),
                         QStringLiteral("正态Normal"), QStringLiteral("标准不确定度Standard u"),
                         QStringLiteral("反正弦Arcsine")});
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            const int i = combo->findText(index.data().toString());
            combo->setCurrentIndex(std::max(i, 0));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, combo->currentIndex(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

// A table file's text by the text files' rule (a BOM, else UTF-8, else the legacy code page).
QString ReadTableFile(const QString& path) {
    const std::optional<QByteArray> bytes = ReadRegularFile(path, lab::kMaxSheetBytes);
    if (!bytes)
        throw Exception(QStringLiteral("Cannot open file %1").arg(path));
    std::optional<TextDecoder> decoder =
        TextDecoder::ForBom(QByteArrayView(*bytes).first(std::min<qsizetype>(bytes->size(), 4)));
    if (!decoder)
        decoder.emplace(IsUtf8(*bytes) ? TextDecoder::Kind::Utf8 : TextDecoder::Kind::Legacy);
    return decoder->Decode(*bytes, true);
}

QPointer<TFrmExperiment> gWindow;
std::function<void(const QString&)> gOpenHelp;
std::function<bool()> gChinese;

QWidget* TopOf(QWidget* w) {
    while (w && w->parentWidget())
        w = w->parentWidget();
    return w;
}

TFrmExperiment* Window(QWidget* opener) {
    if (!gWindow) {
        QWidget* parent = TopOf(opener);
        gWindow = new TFrmExperiment(parent);
        if (!parent)
            qAddPostRoutine([] { delete gWindow.data(); });
        gWindow->OpenHelp = [](const QString& section) {
            if (gOpenHelp)
                gOpenHelp(section);
        };
    }
    return gWindow;
}

} // namespace

namespace lab {

void ShowExperimentWindow(QWidget* opener, const QString& path) {
    TFrmExperiment* w = Window(opener);
    if (!path.isEmpty()) {
        // A file that cannot be read is shown by the guard; the window opens with what it held.
        RunGuarded([w, &path] { w->OpenFile(path); });
    }
    if (w->isVisible()) {
        w->raise();
        w->activateWindow();
        return;
    }
    w->ShowModal();
}

void ShowExperimentSheet(QWidget* opener, const ExperimentSheet& sheet) {
    TFrmExperiment* w = Window(opener);
    if (!w->TakeSheet(sheet))
        return;
    if (w->isVisible()) {
        w->raise();
        w->activateWindow();
        return;
    }
    w->ShowModal();
}

void SetExperimentHelp(std::function<void(const QString& section)> openHelp) {
    gOpenHelp = std::move(openHelp);
}

void SetExperimentLanguage(std::function<bool()> chinese) {
    gChinese = std::move(chinese);
}

} // namespace lab

TFrmExperiment* ExperimentWindowForTesting() {
    return gWindow;
}

TFrmExperiment::TFrmExperiment(QWidget* parent)
    : ModalForm(parent), model_(new lab::ExperimentTableModel(this)),
      openDlg_(FileDialog::Kind::Open, kSheetFilter, QStringLiteral(".qzlab")),
      saveDlg_(FileDialog::Kind::Save, kSheetFilter, QStringLiteral(".qzlab")),
      csvOpenDlg_(FileDialog::Kind::Open, kCsvFilter, QStringLiteral(".csv")),
      csvSaveDlg_(FileDialog::Kind::Save, kCsvFilter, QStringLiteral(".csv")) {
    setObjectName(QStringLiteral("FrmExperiment"));
    setWindowTitle(QStringLiteral("实验Experiment"));
    setFont(FormFont(QStringLiteral("宋体"), 12));
    setAcceptDrops(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    auto* layout = new QVBoxLayout(this);
    BuildMenus();
    layout->setMenuBar(MnuBar);

    Tabs = Named(new QTabWidget(this), "Tabs");
    layout->addWidget(Tabs, 1);

    // The data: the table over its columns' statistics.
    auto* dataPage = Named(new QSplitter(Qt::Vertical, Tabs), "SplitData");
    TableData = Named(new QTableView(dataPage), "TableData");
    TableData->setModel(model_);
    TableData->setItemDelegate(new SheetDelegate(TableData));
    TableData->setAccessibleName(QStringLiteral("数据表Data table"));
    TableData->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    TableData->verticalHeader()->setDefaultSectionSize(22);
    TableData->horizontalHeader()->setDefaultSectionSize(96);
    TableData->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The Edit menu is the table's context menu too; its keys for cells act where the table
    // has the focus, so Ctrl+V in a result's formula pastes there.
    for (QAction* a : MnuEdit->actions())
        TableData->addAction(a);
    for (QAction* a : {MnuCopy, MnuPaste, MnuClearCells})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    TableData->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    auto* statsBox = new QWidget(dataPage);
    auto* statsLayout = new QVBoxLayout(statsBox);
    statsLayout->setContentsMargins(0, 0, 0, 0);
    GridStats = MakeGrid("GridStats",
                         {QStringLiteral("名称Name"), QStringLiteral("n"),
                          QStringLiteral("平均值Mean"), QStringLiteral("s"), QStringLiteral("u_A"),
                          QStringLiteral("u_B"), QStringLiteral("u"), QStringLiteral("自由度ν")},
                         statsBox);
    GridStats->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridStats->setAccessibleName(QStringLiteral("各列统计Column statistics"));
    LblProblems = Named(new QLabel(statsBox), "LblProblems");
    LblProblems->setWordWrap(true);
    LblProblems->setStyleSheet(QStringLiteral("color: #b00000"));
    statsLayout->addWidget(GridStats, 1);
    statsLayout->addWidget(LblProblems);
    dataPage->addWidget(TableData);
    dataPage->addWidget(statsBox);
    dataPage->setStretchFactor(0, 3);
    dataPage->setStretchFactor(1, 1);
    Tabs->addTab(dataPage, QStringLiteral("数据Data"));

    // The results: what to compute on the left, what it gave on the right.
    auto* resultsPage = Named(new QSplitter(Qt::Horizontal, Tabs), "SplitResults");
    auto* defs = new QWidget(resultsPage);
    auto* defsLayout = new QVBoxLayout(defs);
    defsLayout->setContentsMargins(0, 0, 0, 0);
    GridResults = MakeGrid(
        "GridResults",
        {QStringLiteral("名称Name"), QStringLiteral("单位Unit"), QStringLiteral("公式Formula")},
        defs);
    GridResults->setAccessibleName(QStringLiteral("结果Results"));
    BtnAddResult =
        Named(new QPushButton(QStringLiteral("添加结果Add Result"), defs), "BtnAddResult");
    BtnDeleteResult =
        Named(new QPushButton(QStringLiteral("删除结果Delete Result"), defs), "BtnDeleteResult");
    GridCorrelations = MakeGrid(
        "GridCorrelations",
        {QStringLiteral("输入量Input"), QStringLiteral("输入量Input"), QStringLiteral("相关系数r")},
        defs);
    GridCorrelations->setAccessibleName(QStringLiteral("相关Correlations"));
    GridCorrelations->setToolTip(QStringLiteral(
        "r 填“读数”：由同时读数算出\nr as \"readings\": from simultaneous readings"));
    BtnAddCorrelation = Named(new QPushButton(QStringLiteral("添加相关Add Correlation"), defs),
                              "BtnAddCorrelation");
    BtnDeleteCorrelation =
        Named(new QPushButton(QStringLiteral("删除相关Delete Correlation"), defs),
              "BtnDeleteCorrelation");
    auto* resultButtons = new QHBoxLayout;
    resultButtons->addWidget(BtnAddResult);
    resultButtons->addWidget(BtnDeleteResult);
    resultButtons->addStretch(1);
    auto* corrButtons = new QHBoxLayout;
    corrButtons->addWidget(BtnAddCorrelation);
    corrButtons->addWidget(BtnDeleteCorrelation);
    corrButtons->addStretch(1);

    auto* lblCoverage = Named(new QLabel(QStringLiteral("包含Coverage"), defs), "LblCoverage");
    CmbCoverage = Named(new QComboBox(defs), "CmbCoverage");
    for (const CoverageEntry& c : kCoverages)
        CmbCoverage->addItem(QString::fromUtf8(c.caption));
    lblCoverage->setBuddy(CmbCoverage);
    auto* lblDigits = Named(new QLabel(QStringLiteral("有效位Digits"), defs), "LblDigits");
    SpinDigits = Named(new QSpinBox(defs), "SpinDigits");
    SpinDigits->setRange(1, 3);
    SpinDigits->setValue(2);
    lblDigits->setBuddy(SpinDigits);
    ChkMonteCarlo =
        Named(new QCheckBox(QStringLiteral("蒙特卡洛Monte Carlo"), defs), "ChkMonteCarlo");
    ChkMonteCarlo->setChecked(true);
    auto* settings = new QHBoxLayout;
    settings->addWidget(lblCoverage);
    settings->addWidget(CmbCoverage);
    settings->addWidget(lblDigits);
    settings->addWidget(SpinDigits);
    settings->addWidget(ChkMonteCarlo);
    settings->addStretch(1);

    defsLayout->addWidget(GridResults, 2);
    defsLayout->addLayout(resultButtons);
    defsLayout->addWidget(GridCorrelations, 1);
    defsLayout->addLayout(corrButtons);
    defsLayout->addLayout(settings);

    auto* out = new QWidget(resultsPage);
    auto* outLayout = new QVBoxLayout(out);
    outLayout->setContentsMargins(0, 0, 0, 0);
    MemoResults = Named(new QPlainTextEdit(out), "MemoResults");
    MemoResults->setReadOnly(true);
    MemoResults->setAccessibleName(QStringLiteral("结果Results"));
    auto* lblBudget = Named(new QLabel(QStringLiteral("不确定度分量Budget of"), out), "LblBudget");
    CmbBudgetOf = Named(new QComboBox(out), "CmbBudgetOf");
    lblBudget->setBuddy(CmbBudgetOf);
    auto* budgetRow = new QHBoxLayout;
    budgetRow->addWidget(lblBudget);
    budgetRow->addWidget(CmbBudgetOf, 1);
    GridBudget = MakeGrid("GridBudget",
                          {QStringLiteral("输入量Input"), QStringLiteral("值Value"),
                           QStringLiteral("u"), QStringLiteral("ν"), QStringLiteral("c_i"),
                           QStringLiteral("|c_i|u_i"), QStringLiteral("占比Share %")},
                          out);
    GridBudget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridMutual = MakeGrid(
        "GridMutual",
        {QStringLiteral("结果Result"), QStringLiteral("结果Result"), QStringLiteral("相关系数r")},
        out);
    GridMutual->setEditTriggers(QAbstractItemView::NoEditTriggers);
    outLayout->addWidget(MemoResults, 2);
    outLayout->addLayout(budgetRow);
    outLayout->addWidget(GridBudget, 2);
    outLayout->addWidget(GridMutual, 1);
    resultsPage->addWidget(defs);
    resultsPage->addWidget(out);
    Tabs->addTab(resultsPage, QStringLiteral("结果Results"));

    LblFits = Named(new QLabel(this), "LblFits");
    BtnGraph = Named(new QPushButton(QStringLiteral("作图Graph…"), this), "BtnGraph");
    BtnCompute = Named(new QPushButton(QStringLiteral("计算Compute"), this), "BtnCompute");
    BtnClose = Named(new QPushButton(QStringLiteral("关闭Close"), this), "BtnClose");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LblFits, 1);
    buttons->addWidget(BtnGraph);
    buttons->addWidget(BtnCompute);
    buttons->addWidget(BtnClose);
    layout->addLayout(buttons);
    SetCloseButton(BtnClose);

    OnClick(BtnCompute, this, [this] { BtnComputeClick(); });
    OnClick(BtnGraph, this, [this] { BtnGraphClick(); });
    OnClick(BtnAddResult, this, [this] {
        const int row = GridResults->rowCount();
        GridResults->insertRow(row);
        GridResults->setCurrentCell(row, 0);
    });
    OnClick(BtnDeleteResult, this, [this] {
        if (GridResults->currentRow() >= 0)
            GridResults->removeRow(GridResults->currentRow());
    });
    OnClick(BtnAddCorrelation, this, [this] {
        const int row = GridCorrelations->rowCount();
        GridCorrelations->insertRow(row);
        GridCorrelations->setCurrentCell(row, 0);
    });
    OnClick(BtnDeleteCorrelation, this, [this] {
        if (GridCorrelations->currentRow() >= 0)
            GridCorrelations->removeRow(GridCorrelations->currentRow());
    });
    ConnectGuarded(CmbBudgetOf, &QComboBox::currentIndexChanged, this,
                   [this] { ShowBudget(CmbBudgetOf->currentIndex()); });

    model_->Changed = [this] { RunGuarded([this] { UpdateStatistics(); }); };
    SetLaidOut(1000, 640);
    ShowExperiment({});
    saved_ = lab::ExperimentToJson(ReadExperiment());
}

TFrmExperiment::~TFrmExperiment() {
    model_->Changed = nullptr;
}

void TFrmExperiment::BuildMenus() {
    MnuBar = Named(new QMenuBar(this), "MnuBar");
    const auto item = [this](QMenu* menu, QAction*& field, const char* name, const QString& caption,
                             std::function<void()> handler, QKeySequence key = {}) {
        field = menu->addAction(caption);
        field->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            field->setShortcut(key);
        ConnectGuarded(field, &QAction::triggered, this, std::move(handler));
    };
    MnuFile = Named(MnuBar->addMenu(QStringLiteral("文件&File")), "MnuFile");
    item(
        MnuFile, MnuNew, "MnuNew", QStringLiteral("新建&New"), [this] { NewSheet(); },
        QKeySequence::New);
    item(
        MnuFile, MnuOpen, "MnuOpen", QStringLiteral("打开&Open…"), [this] { MnuOpenClick(); },
        QKeySequence::Open);
    MnuFromTemplate =
        Named(MnuFile->addMenu(QStringLiteral("从模板新建New from &Template")), "MnuFromTemplate");
    ConnectGuarded(MnuFromTemplate, &QMenu::aboutToShow, this, [this] { FillTemplateMenu(); });
    MnuRecent = Named(MnuFile->addMenu(QStringLiteral("最近的文件&Recent Files")), "MnuRecent");
    ConnectGuarded(MnuRecent, &QMenu::aboutToShow, this, [this] { FillRecentMenu(); });
    item(
        MnuFile, MnuSave, "MnuSave", QStringLiteral("保存&Save"), [this] { MnuSaveClick(); },
        QKeySequence::Save);
    item(MnuFile, MnuSaveAs, "MnuSaveAs", QStringLiteral("另存为Save &As…"),
         [this] { MnuSaveAsClick(); });
    item(MnuFile, MnuSaveAsTemplate, "MnuSaveAsTemplate",
         QStringLiteral("存为模板Save as Te&mplate…"), [this] { MnuSaveAsTemplateClick(); });
    MnuFile->addSeparator();
    item(MnuFile, MnuImportCsv, "MnuImportCsv", QStringLiteral("导入 CSV&Import CSV…"),
         [this] { MnuImportCsvClick(); });
    item(MnuFile, MnuExportCsv, "MnuExportCsv", QStringLiteral("导出 CSV&Export CSV…"),
         [this] { MnuExportCsvClick(); });
    MnuFile->addSeparator();
    item(MnuFile, MnuClose, "MnuClose", QStringLiteral("关闭&Close"), [this] { close(); });

    MnuEdit = Named(MnuBar->addMenu(QStringLiteral("编辑&Edit")), "MnuEdit");
    item(
        MnuEdit, MnuUndo, "MnuUndo", QStringLiteral("撤销&Undo"),
        [this] { model_->UndoStack()->undo(); }, QKeySequence(Qt::CTRL | Qt::Key_Z));
    item(
        MnuEdit, MnuRedo, "MnuRedo", QStringLiteral("重做&Redo"),
        [this] { model_->UndoStack()->redo(); }, QKeySequence(Qt::CTRL | Qt::Key_Y));
    MnuRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    MnuEdit->addSeparator();
    item(
        MnuEdit, MnuCopy, "MnuCopy", QStringLiteral("复制&Copy"), [this] { CopySelection(); },
        QKeySequence::Copy);
    item(
        MnuEdit, MnuPaste, "MnuPaste", QStringLiteral("粘贴&Paste"), [this] { PasteClipboard(); },
        QKeySequence::Paste);
    item(
        MnuEdit, MnuClearCells, "MnuClearCells", QStringLiteral("清除C&lear"),
        [this] {
            int top, left, bottom, right;
            if (!SelectedRect(top, left, bottom, right))
                return;
            std::vector<lab::ExperimentTableModel::CellEdit> edits;
            for (int r = top; r <= bottom; ++r)
                for (int c = left; c <= right; ++c)
                    if (r != lab::ExperimentTableModel::RowDistribution)
                        edits.push_back({r, c, QString()});
            model_->EditCells(edits, QStringLiteral("清除Clear"));
        },
        QKeySequence::Delete);
    MnuEdit->addSeparator();
    item(MnuEdit, MnuInsertRow, "MnuInsertRow", QStringLiteral("插入行Insert &Row"), [this] {
        const int row = TableData->currentIndex().row();
        model_->InsertReadingRows(std::max(0, lab::ExperimentTableModel::ReadingRow(row)), 1);
    });
    item(MnuEdit, MnuDeleteRows, "MnuDeleteRows", QStringLiteral("删除行&Delete Rows"),
         [this] { model_->RemoveReadingRows(SelectedReadingRows()); });
    item(MnuEdit, MnuRowUp, "MnuRowUp", QStringLiteral("行上移Row U&p"), [this] {
        const QModelIndex at = TableData->currentIndex();
        const int r = lab::ExperimentTableModel::ReadingRow(at.row());
        model_->MoveReadingRow(r, r - 1);
        if (r > 0)
            TableData->setCurrentIndex(model_->index(at.row() - 1, at.column()));
    });
    item(MnuEdit, MnuRowDown, "MnuRowDown", QStringLiteral("行下移Row Do&wn"), [this] {
        const QModelIndex at = TableData->currentIndex();
        const int r = lab::ExperimentTableModel::ReadingRow(at.row());
        if (r < 0 || r + 1 >= model_->Table().ReadingRows())
            return;
        model_->MoveReadingRow(r, r + 1);
        TableData->setCurrentIndex(model_->index(at.row() + 1, at.column()));
    });
    MnuEdit->addSeparator();
    item(MnuEdit, MnuInsertColumn, "MnuInsertColumn", QStringLiteral("插入列Insert &Column"),
         [this] { model_->InsertColumn(std::max(0, TableData->currentIndex().column())); });
    item(MnuEdit, MnuInsertCalculated, "MnuInsertCalculated",
         QStringLiteral("插入计算列Insert Calculated Column…"), [this] {
             bool ok = false;
             const QString text =
                 QInputDialog::getText(this, QStringLiteral("计算列Calculated Column"),
                                       QStringLiteral("名称 = 公式Name = formula (t2 = t^2)"),
                                       QLineEdit::Normal, {}, &ok);
             const qsizetype eq = text.indexOf(u'=');
             if (!ok || eq <= 0)
                 return;
             model_->InsertColumn(int(model_->Table().columns.size()), text.first(eq).trimmed(),
                                  text.sliced(eq + 1).trimmed());
         });
    item(MnuEdit, MnuDeleteColumns, "MnuDeleteColumns", QStringLiteral("删除列Delete Colu&mns"),
         [this] { model_->RemoveColumns(SelectedColumns()); });
    item(MnuEdit, MnuColumnLeft, "MnuColumnLeft", QStringLiteral("列左移Column &Left"), [this] {
        const QModelIndex at = TableData->currentIndex();
        if (at.column() <= 0 || at.column() >= int(model_->Table().columns.size()))
            return;
        model_->MoveColumn(at.column(), at.column() - 1);
        TableData->setCurrentIndex(model_->index(at.row(), at.column() - 1));
    });
    item(MnuEdit, MnuColumnRight, "MnuColumnRight", QStringLiteral("列右移Column Ri&ght"), [this] {
        const QModelIndex at = TableData->currentIndex();
        if (at.column() < 0 || at.column() + 1 >= int(model_->Table().columns.size()))
            return;
        model_->MoveColumn(at.column(), at.column() + 1);
        TableData->setCurrentIndex(model_->index(at.row(), at.column() + 1));
    });
}

lab::LabSheet TFrmExperiment::ReadSettings() const {
    lab::LabSheet base = shown_.base;
    base.quantities.clear();
    const CoverageEntry& c = kCoverages[std::max(0, CmbCoverage->currentIndex())];
    base.coverage.byLevel = c.byLevel;
    if (c.byLevel)
        base.coverage.level = c.value;
    else
        base.coverage.k = c.value;
    base.digits = SpinDigits->value();
    base.monteCarlo = ChkMonteCarlo->isChecked();
    return base;
}

lab::ExperimentSheet TFrmExperiment::ReadExperiment() const {
    lab::ExperimentSheet sheet = shown_;
    sheet.base = ReadSettings();
    const lab::SheetTable& table = model_->Table();
    for (int i = 0; i < int(table.columns.size()); ++i) {
        const lab::SheetColumn& column = table.columns[std::size_t(i)];
        if (column.IsEmpty())
            continue; // a column inserted and never filled
        lab::CellProblem problem;
        lab::Quantity q = lab::ColumnQuantity(column, i, &problem);
        // A bad reading stays in the sheet as typed; a column without a name or with a Δ that
        // is no number would not.
        if (problem.column >= 0)
            throw Exception(problem.message);
        sheet.base.quantities.push_back(std::move(q));
    }
    sheet.results.clear();
    for (int r = 0; r < GridResults->rowCount(); ++r) {
        lab::ResultDefinition d{CellText(GridResults, r, 0), CellText(GridResults, r, 1),
                                CellText(GridResults, r, 2)};
        if (d.name.isEmpty() && d.unit.isEmpty() && d.formula.isEmpty())
            continue;
        if (d.name.isEmpty())
            throw Exception(lab::Bilingual(QStringLiteral("第 %1 个结果没有名称").arg(r + 1),
                                           QStringLiteral("Result %1 has no name").arg(r + 1)));
        sheet.results.push_back(std::move(d));
    }
    sheet.correlations.clear();
    for (int r = 0; r < GridCorrelations->rowCount(); ++r) {
        lab::CorrelationSpec c;
        c.first = CellText(GridCorrelations, r, 0);
        c.second = CellText(GridCorrelations, r, 1);
        const QString rText = CellText(GridCorrelations, r, 2);
        if (c.first.isEmpty() && c.second.isEmpty() && rText.isEmpty())
            continue;
        const QString lower = rText.toLower();
        if (lower.contains(QStringLiteral("读数")) || lower.startsWith(QStringLiteral("reading")) ||
            lower == QStringLiteral("from readings")) {
            c.fromReadings = true;
        } else {
            const auto number = lab::SheetNumberText(rText, DecimalSeparator());
            if (!number)
                throw Exception(lab::Bilingual(
                    QStringLiteral("第 %1 个相关的 r“%2”不是数字").arg(r + 1).arg(rText),
                    QStringLiteral("Correlation %1: r '%2' is not a number")
                        .arg(r + 1)
                        .arg(rText)));
            c.r = StrToFloat(*number, u'.');
        }
        sheet.correlations.push_back(c);
    }
    return sheet;
}

void TFrmExperiment::ShowExperiment(const lab::ExperimentSheet& sheet) {
    shown_ = sheet;
    lab::SheetTable table;
    for (const lab::Quantity& q : sheet.base.quantities)
        table.columns.push_back(lab::ColumnFromQuantity(q));
    model_->SetTable(std::move(table), {}, false);
    GridResults->setRowCount(0);
    for (const lab::ResultDefinition& d : sheet.results) {
        const int row = GridResults->rowCount();
        GridResults->insertRow(row);
        GridResults->setItem(row, 0, new QTableWidgetItem(d.name));
        GridResults->setItem(row, 1, new QTableWidgetItem(d.unit));
        GridResults->setItem(row, 2, new QTableWidgetItem(d.formula));
    }
    GridCorrelations->setRowCount(0);
    for (const lab::CorrelationSpec& c : sheet.correlations) {
        const int row = GridCorrelations->rowCount();
        GridCorrelations->insertRow(row);
        GridCorrelations->setItem(row, 0, new QTableWidgetItem(c.first));
        GridCorrelations->setItem(row, 1, new QTableWidgetItem(c.second));
        GridCorrelations->setItem(row, 2,
                                  new QTableWidgetItem(c.fromReadings
                                                           ? QStringLiteral("读数readings")
                                                           : FloatToStr(c.r, DecimalSeparator())));
    }
    const lab::Coverage& cov = sheet.base.coverage;
    int coverage = 0;
    for (int i = 0; i < int(std::size(kCoverages)); ++i)
        if (kCoverages[i].byLevel == cov.byLevel &&
            kCoverages[i].value == (cov.byLevel ? cov.level : cov.k))
            coverage = i;
    CmbCoverage->setCurrentIndex(coverage);
    SpinDigits->setValue(std::clamp(sheet.base.digits, 1, 3));
    ChkMonteCarlo->setChecked(sheet.base.monteCarlo);
    ClearResults();
    UpdateStatistics();
    ShowFits();
}

void TFrmExperiment::UpdateStatistics() {
    const lab::SheetTable& table = model_->Table();
    GridStats->setRowCount(int(table.columns.size()));
    QStringList problems;
    // English is the second line of each message: the strip is narrow.
    const auto english = [](const QString& m) { return m.split(u'\n').value(1, m); };
    lab::ExperimentSheet sheet;
    sheet.base = ReadSettings();
    std::vector<int> columnOf; // the table's column of each quantity evaluated
    for (int i = 0; i < int(table.columns.size()); ++i) {
        const lab::SheetColumn& column = table.columns[std::size_t(i)];
        GridStats->setItem(i, 0, ReadOnly(column.quantity.name, false));
        for (int c = 1; c < 8; ++c)
            GridStats->setItem(i, c, ReadOnly(QString()));
        model_->SetComputed(i, {});
        if (column.IsEmpty())
            continue;
        lab::CellProblem problem;
        lab::Quantity q = lab::ColumnQuantity(column, i, &problem);
        if (problem.column >= 0) {
            problems << english(problem.message);
            continue;
        }
        sheet.base.quantities.push_back(std::move(q));
        columnOf.push_back(i);
    }
    std::vector<lab::ColumnEvaluation> columns;
    try {
        columns = lab::EvaluateColumns(sheet);
    } catch (const Exception& e) {
        problems << english(e.Message());
    }
    const QChar sep = DecimalSeparator();
    for (std::size_t k = 0; k < columns.size(); ++k) {
        const lab::ColumnEvaluation& c = columns[k];
        const int i = columnOf[k];
        if (table.columns[std::size_t(i)].IsCalculated()) {
            QStringList texts;
            texts.reserve(qsizetype(c.rows.size()));
            for (double x : c.rows)
                texts << (std::isnan(x) ? QStringLiteral("—")
                                        : QString::number(x, 'g', 6).replace(u'.', sep));
            model_->SetComputed(i, std::move(texts));
        }
        if (!c.Ok()) {
            problems << english(c.error);
            continue;
        }
        const lab::QuantityResult& s = c.stats;
        const QString cells[] = {QString::number(s.n), Number(s.mean), Number(s.s),  Number(s.uA),
                                 Number(s.uB),         Number(s.u),    Number(s.dof)};
        for (int col = 0; col < 7; ++col)
            GridStats->item(i, col + 1)->setText(cells[col]);
    }
    LblProblems->setText(problems.join(u'\n'));
    LblProblems->setVisible(!problems.isEmpty());
}

lab::GraphInput TFrmExperiment::GraphOfColumns() const {
    const lab::ExperimentSheet sheet = ReadExperiment();
    // The sheet's own fit names the axes; else the first two columns of readings, y against x.
    QString x, y;
    for (const lab::SheetFit& f : sheet.fits)
        if (!f.HandedOver()) {
            x = f.x;
            y = f.y;
            break;
        }
    if (x.isEmpty()) {
        QStringList withRows;
        for (const lab::Quantity& q : sheet.base.quantities)
            if (q.hasReadings || q.IsCalculated())
                withRows << q.name;
        x = withRows.value(0);
        y = withRows.value(1);
    }
    lab::GraphInput input = lab::GraphInputOfSheet(sheet, x, y);
    input.title = sheet.title;
    input.chinese = !gChinese || gChinese();
    return input;
}

void TFrmExperiment::BtnGraphClick() {
    const lab::GraphInput input = GraphOfColumns();
    lab::ShowGraphWindow(this, input, [this](const lab::SheetFit& fit) {
        RunGuarded([this, &fit] { TakeFit(fit); });
    });
}

void TFrmExperiment::TakeFit(const lab::SheetFit& fit) {
    shown_.fits.push_back(fit);
    ClearResults();
    ShowFits();
}

void TFrmExperiment::ShowFits() {
    QStringList names;
    for (const lab::SheetFit& f : shown_.fits)
        names << (f.params.isEmpty() ? f.given.names : f.params).join(QStringLiteral(", "));
    LblFits->setText(names.isEmpty() ? QString()
                                     : QStringLiteral("拟合参数Fit parameters: ") +
                                           names.join(QStringLiteral("; ")));
}

void TFrmExperiment::ClearResults() {
    evaluation_.reset();
    MemoResults->clear();
    CmbBudgetOf->clear();
    GridBudget->setRowCount(0);
    GridMutual->setRowCount(0);
}

void TFrmExperiment::BtnComputeClick() {
    ClearResults();
    lab::ExperimentSheet sheet;
    try {
        sheet = ReadExperiment();
        if (sheet.results.empty())
            throw Exception(lab::Bilingual(QStringLiteral("没有要计算的结果"),
                                           QStringLiteral("There is no result to compute")));
        WorkProgress progress(this, QStringLiteral("蒙特卡洛法计算中…Monte Carlo draws…"));
        evaluation_ = lab::EvaluateExperiment(
            sheet, [&progress](double fraction) { return progress.Advance(fraction); });
        if (!evaluation_)
            return; // cancelled: nothing shown
    } catch (const Exception& e) {
        // No number for a result that failed: the message alone, where the results go.
        MemoResults->setPlainText(e.Message());
        Tabs->setCurrentIndex(1);
        return;
    }
    const bool chinese = !gChinese || gChinese();
    QString text = lab::FormatExperiment(*evaluation_, chinese, DecimalSeparator());
    MemoResults->setPlainText(text.replace(QLatin1String("\r\n"), QLatin1String("\n")));
    for (const lab::ExperimentResult& r : evaluation_->results)
        CmbBudgetOf->addItem(r.name);
    GridMutual->setRowCount(int(evaluation_->mutual.size()));
    for (int i = 0; i < int(evaluation_->mutual.size()); ++i) {
        const lab::ResultCorrelation& m = evaluation_->mutual[std::size_t(i)];
        GridMutual->setItem(i, 0, ReadOnly(m.first, false));
        GridMutual->setItem(i, 1, ReadOnly(m.second, false));
        GridMutual->setItem(i, 2, ReadOnly(Number(m.r, 4)));
    }
    ShowBudget(0);
    Tabs->setCurrentIndex(1);
}

void TFrmExperiment::ShowBudget(int result) {
    GridBudget->setRowCount(0);
    if (!evaluation_ || result < 0 || result >= int(evaluation_->results.size()))
        return;
    const lab::ExperimentResult& r = evaluation_->results[std::size_t(result)];
    if (!r.Ok())
        return; // its error stands in the results; no number
    GridBudget->setRowCount(int(r.budget.size()));
    for (int i = 0; i < int(r.budget.size()); ++i) {
        const lab::BudgetLine& b = r.budget[std::size_t(i)];
        const QString name = b.isCorrelation ? QStringLiteral("相关Correlation") : b.name;
        const QString cells[] = {b.isCorrelation ? QString() : Number(b.value),
                                 b.isCorrelation ? QString() : Number(b.u),
                                 b.isCorrelation ? QString() : Number(b.dof, 3),
                                 b.isCorrelation ? QString() : Number(b.c),
                                 b.isCorrelation ? QString() : Number(b.contribution),
                                 Number(b.share, 3)};
        GridBudget->setItem(i, 0, ReadOnly(name, false));
        for (int c = 0; c < 6; ++c)
            GridBudget->setItem(i, c + 1, ReadOnly(cells[c]));
    }
}

bool TFrmExperiment::SheetChanged() const {
    try {
        return lab::ExperimentToJson(ReadExperiment()) != saved_;
    } catch (const Exception&) {
        return true; // something that does not read was typed since
    }
}

bool TFrmExperiment::MayReplace() {
    if (!SheetChanged())
        return true;
    switch (AskToSave(QStringLiteral("实验表已更改，是否保存？\r\n"
                                     "The sheet has changed. Save it first?"))) {
    case SaveChoice::Save:
        return MnuSaveClick();
    case SaveChoice::DontSave:
        return true;
    case SaveChoice::Cancel:
        break;
    }
    return false;
}

void TFrmExperiment::done(int result) {
    bool close = !isVisible();
    if (!close)
        RunGuarded([this, &close] { close = MayReplace(); });
    if (close)
        ModalForm::done(result);
}

void TFrmExperiment::Opened(const QString& path, const QByteArray& saved) {
    fileName_ = path;
    saved_ = saved;
    if (!path.isEmpty()) {
        saveDlg_.SetFileName(path);
        AddRecent(path);
    } else {
        saveDlg_.ForgetFileName();
    }
    setWindowTitle(path.isEmpty()
                       ? QStringLiteral("实验Experiment")
                       : QStringLiteral("实验Experiment - ") + QFileInfo(path).fileName());
}

bool TFrmExperiment::NewSheet() {
    if (!MayReplace())
        return false;
    ShowExperiment({});
    Opened({}, lab::ExperimentToJson(ReadExperiment()));
    return true;
}

bool TFrmExperiment::TakeSheet(const lab::ExperimentSheet& sheet) {
    if (!MayReplace())
        return false;
    ShowExperiment(sheet);
    // Handed over, never saved: closing it asks.
    Opened({}, QByteArray());
    return true;
}

bool TFrmExperiment::OpenFile(const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool table = suffix == QStringLiteral("csv") || suffix == QStringLiteral("txt");
    // Read before asking: a file that cannot be read changes nothing.
    lab::ExperimentSheet sheet;
    QString text;
    if (table) {
        text = ReadTableFile(path);
    } else {
        sheet = lab::LoadExperiment(path);
    }
    if (!MayReplace())
        return false;
    if (table) {
        ShowExperiment({});
        Opened({}, lab::ExperimentToJson(ReadExperiment()));
        const QChar tab = u'\t';
        ImportTable(text, text.contains(tab) ? tab : lab::CsvDelimiter(DecimalSeparator()));
        csvSaveDlg_.SetFileName(path);
        return true;
    }
    ShowExperiment(sheet);
    Opened(path, lab::ExperimentToJson(ReadExperiment()));
    return true;
}

void TFrmExperiment::MnuOpenClick() {
    if (!openDlg_.Execute(this))
        return;
    OpenFile(openDlg_.FileName());
}

bool TFrmExperiment::SaveTo(const QString& path) {
    const lab::ExperimentSheet sheet = ReadExperiment();
    lab::SaveExperiment(path, sheet);
    Opened(path, lab::ExperimentToJson(sheet));
    return true;
}

bool TFrmExperiment::MnuSaveClick() {
    if (fileName_.isEmpty())
        return MnuSaveAsClick();
    return SaveTo(fileName_);
}

bool TFrmExperiment::MnuSaveAsClick() {
    ReadExperiment(); // a bad cell is named before the dialog
    if (!saveDlg_.Execute(this))
        return false;
    return SaveTo(saveDlg_.FileName());
}

void TFrmExperiment::ImportTable(const QString& text, QChar delimiter) {
    // Through the clipboard's reader: the same heading rule and kept texts, in new columns
    // after the last; a table without a heading gives its columns readings alone.
    const std::vector<QStringList> rows = lab::ParseDelimited(text, delimiter);
    if (rows.empty())
        return;
    const bool heading = lab::IsHeadingRow(rows.front(), DecimalSeparator());
    model_->PasteText(lab::ToDelimited(rows, u'\t', u"\n"),
                      heading ? int(lab::ExperimentTableModel::RowName)
                              : int(lab::ExperimentTableModel::kPropertyRows),
                      int(model_->Table().columns.size()));
}

QString TFrmExperiment::ExportTable(QChar delimiter) const {
    const lab::SheetTable& table = model_->Table();
    std::vector<QStringList> rows;
    QStringList heading;
    for (const lab::SheetColumn& c : table.columns)
        heading << lab::JoinHeading(c.quantity.name, c.quantity.unit);
    rows.push_back(heading);
    const int n = table.ReadingRows();
    for (int r = 0; r < n; ++r) {
        QStringList fields;
        for (int c = 0; c < int(table.columns.size()); ++c)
            fields << model_
                          ->data(model_->index(lab::ExperimentTableModel::kPropertyRows + r, c),
                                 Qt::DisplayRole)
                          .toString();
        rows.push_back(fields);
    }
    return lab::ToDelimited(rows, delimiter);
}

void TFrmExperiment::MnuImportCsvClick() {
    if (!csvOpenDlg_.Execute(this))
        return;
    const QString text = ReadTableFile(csvOpenDlg_.FileName());
    const QChar tab = u'\t';
    ImportTable(text, text.contains(tab) ? tab : lab::CsvDelimiter(DecimalSeparator()));
}

void TFrmExperiment::MnuExportCsvClick() {
    if (!csvSaveDlg_.Execute(this))
        return;
    const QString path = csvSaveDlg_.FileName();
    const QChar delimiter = path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)
                                ? QChar(u'\t')
                                : lab::CsvDelimiter(DecimalSeparator());
    if (!WriteWholeFile(path, ExportTable(delimiter).toUtf8()))
        throw Exception(QStringLiteral("Cannot create file %1").arg(path));
}

bool TFrmExperiment::SelectedRect(int& top, int& left, int& bottom, int& right) const {
    const QItemSelection selection = TableData->selectionModel()->selection();
    if (selection.isEmpty()) {
        const QModelIndex at = TableData->currentIndex();
        if (!at.isValid())
            return false;
        top = bottom = at.row();
        left = right = at.column();
        return true;
    }
    top = left = INT_MAX;
    bottom = right = -1;
    for (const QItemSelectionRange& r : selection) {
        top = std::min(top, r.top());
        left = std::min(left, r.left());
        bottom = std::max(bottom, r.bottom());
        right = std::max(right, r.right());
    }
    return true;
}

std::vector<int> TFrmExperiment::SelectedReadingRows() const {
    std::set<int> rows;
    for (const QModelIndex& i : TableData->selectionModel()->selectedIndexes())
        rows.insert(lab::ExperimentTableModel::ReadingRow(i.row()));
    if (rows.empty() && TableData->currentIndex().isValid())
        rows.insert(lab::ExperimentTableModel::ReadingRow(TableData->currentIndex().row()));
    std::vector<int> out;
    for (int r : rows)
        if (r >= 0)
            out.push_back(r);
    return out;
}

std::vector<int> TFrmExperiment::SelectedColumns() const {
    std::set<int> columns;
    for (const QModelIndex& i : TableData->selectionModel()->selectedIndexes())
        columns.insert(i.column());
    if (columns.empty() && TableData->currentIndex().isValid())
        columns.insert(TableData->currentIndex().column());
    return {columns.begin(), columns.end()};
}

void TFrmExperiment::CopySelection() {
    int top, left, bottom, right;
    if (!SelectedRect(top, left, bottom, right))
        return;
    QGuiApplication::clipboard()->setText(model_->CopyText(top, left, bottom, right));
}

void TFrmExperiment::PasteClipboard() {
    const QModelIndex at = TableData->currentIndex();
    const QString text = QGuiApplication::clipboard()->text();
    // Nothing chosen: a range with its heading goes into the first empty column.
    const int row = at.isValid() ? at.row() : lab::ExperimentTableModel::RowName;
    const int column = at.isValid() ? at.column() : int(model_->Table().columns.size());
    model_->PasteText(text, row, column);
}

QStringList TFrmExperiment::RecentFiles() const {
    QStringList files;
    TIniFile ini(WritableProgramFile(QStringLiteral("Quirza.ini")));
    for (int i = 1; i <= kMaxRecent; ++i) {
        const QString f = ini.ReadString(kRecentSection, QStringLiteral("File%1").arg(i), {});
        if (!f.isEmpty())
            files << f;
    }
    return files;
}

void TFrmExperiment::AddRecent(const QString& path) {
    QStringList files = RecentFiles();
    const QString full = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    files.removeAll(full);
    files.prepend(full);
    while (files.size() > kMaxRecent)
        files.removeLast();
    const QString ini = WritableProgramFile(QStringLiteral("Quirza.ini"));
    if (ini.startsWith(UserConfigDir()))
        QDir().mkpath(UserConfigDir());
    TIniFile file(ini);
    // The list is a convenience: a settings file that cannot be written leaves it as it was.
    try {
        for (int i = 0; i < kMaxRecent; ++i)
            file.WriteString(kRecentSection, QStringLiteral("File%1").arg(i + 1), files.value(i));
    } catch (const Exception&) {
    }
}

void TFrmExperiment::FillTemplateMenu() {
    MnuFromTemplate->clear();
    bool builtIn = true;
    int i = 0;
    for (const lab::TemplateInfo& t : lab::ListTemplates()) {
        if (builtIn && !t.builtIn && i > 0)
            MnuFromTemplate->addSeparator(); // a teacher's own after the built-ins
        builtIn = t.builtIn;
        QAction* a = MnuFromTemplate->addAction(t.title);
        a->setObjectName(QStringLiteral("MnuTemplate_") + t.id);
        ConnectGuarded(a, &QAction::triggered, this, [this, t] { NewFromTemplate(t); });
        ++i;
    }
}

bool TFrmExperiment::NewFromTemplate(const lab::TemplateInfo& t) {
    const lab::ExperimentSheet sheet = lab::LoadTemplate(t);
    if (!MayReplace())
        return false;
    ShowExperiment(sheet);
    // A new sheet: Save asks for its name, and closing it unsaved asks nothing until it changes.
    Opened({}, lab::ExperimentToJson(ReadExperiment()));
    return true;
}

void TFrmExperiment::MnuSaveAsTemplateClick() {
    const lab::ExperimentSheet sheet = ReadExperiment();
    bool ok = false;
    const QString name = QInputDialog::getText(
        this, QStringLiteral("存为模板Save as Template"), QStringLiteral("模板名称Template name"),
        QLineEdit::Normal,
        sheet.title.isEmpty() ? QFileInfo(fileName_).completeBaseName() : sheet.title, &ok);
    if (!ok || name.trimmed().isEmpty())
        return;
    lab::SaveAsTemplate(sheet, name.trimmed());
}

void TFrmExperiment::FillRecentMenu() {
    MnuRecent->clear();
    const QStringList files = RecentFiles();
    if (files.isEmpty()) {
        MnuRecent->addAction(QStringLiteral("（无）(none)"))->setEnabled(false);
        return;
    }
    for (int i = 0; i < int(files.size()); ++i) {
        QAction* a = MnuRecent->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(files[i]));
        a->setObjectName(QStringLiteral("MnuRecent%1").arg(i + 1));
        ConnectGuarded(a, &QAction::triggered, this, [this, f = files[i]] { OpenFile(f); });
    }
}

void TFrmExperiment::dragEnterEvent(QDragEnterEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
        if (url.isLocalFile() &&
            (suffix == QStringLiteral("qzlab") || suffix == QStringLiteral("csv") ||
             suffix == QStringLiteral("txt"))) {
            event->acceptProposedAction();
            return;
        }
    }
}

void TFrmExperiment::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return;
    event->acceptProposedAction();
    RunGuarded([this, path = urls.front().toLocalFile()] { OpenFile(path); });
}

void TFrmExperiment::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
        RunGuarded([this] {
            if (OpenHelp)
                OpenHelp(QStringLiteral("experiment"));
        });
        return;
    }
    ModalForm::keyPressEvent(event);
}
