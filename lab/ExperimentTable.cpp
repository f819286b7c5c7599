// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/ExperimentTable.h"

#include "lab/SheetText.h"
#include "platform/Exception.h"
#include "platform/NumText.h"

#include <QBrush>
#include <QColor>
#include <QUndoStack>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace lab {

namespace {

struct DistributionName {
    Distribution distribution;
    const char* caption;
    const char* words; // what a typed or pasted text may say, lower case, '|' apart
};
const DistributionName kDistributionNames[] = {
    {Distribution::Uniform, "均匀Uniform", "均匀|uniform|rectangular|u"},
    {Distribution::Triangular, "三角Triangular", "三角|triangular|t"},
    {Distribution::Normal, "正态Normal", "正态|normal|gaussian|n"},
    {Distribution::Standard, "标准不确定度Standard u", "标准不确定度|standard|std|s"},
    {Distribution::Arcsine, "反正弦Arcsine", "反正弦|arcsine|u-shaped|a"},
};

QString DistributionCaption(Distribution d) {
    for (const DistributionName& n : kDistributionNames)
        if (n.distribution == d)
            return QString::fromUtf8(n.caption);
    return {};
}

std::optional<Distribution> DistributionOf(const QString& typed) {
    const QString t = typed.trimmed().toLower();
    for (const DistributionName& n : kDistributionNames) {
        if (t == QString::fromUtf8(n.caption).toLower())
            return n.distribution;
        for (const QString& w : QString::fromUtf8(n.words).split(u'|'))
            if (t == w || (w.size() > 1 && t.startsWith(w)))
                return n.distribution;
    }
    return std::nullopt;
}

// A cell as the sheet keeps it: a number with a decimal point, anything else as typed.
QString Kept(const QString& typed, QChar sep) {
    if (auto number = SheetNumberText(typed, sep))
        return *number;
    return typed.trimmed();
}

void TrimTrailingEmpty(QStringList& cells) {
    qsizetype n = cells.size();
    while (n > 0 && cells[n - 1].isEmpty())
        --n;
    if (n < cells.size())
        cells.resize(n);
}

class TableStep : public QUndoCommand {
public:
    TableStep(ExperimentTableModel* model, SheetTable before, SheetTable after, const QString& what)
        : QUndoCommand(what), model_(model), before_(std::move(before)), after_(std::move(after)) {}
    void redo() override { model_->Apply(after_); }
    void undo() override { model_->Apply(before_); }

private:
    ExperimentTableModel* model_;
    SheetTable before_, after_;
};

} // namespace

int SheetTable::ReadingRows() const {
    qsizetype rows = 0;
    for (const SheetColumn& c : columns)
        rows = std::max(rows, c.cells.size());
    return int(rows);
}

QString DifferencesText(const QString& of, int step) {
    return QStringLiteral("逐差diff(%1, %2)").arg(of).arg(step);
}

bool ReadDifferences(const QString& text, QString& of, int& step) {
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(?:逐差)?\s*(?:diff)\s*\(\s*([A-Za-z_][A-Za-z0-9_]*)\s*[,;]\s*(\d+)\s*\)\s*$)"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return false;
    of = m.captured(1);
    step = m.captured(2).toInt();
    return step > 0;
}

Quantity ColumnQuantity(const SheetColumn& column, int index, CellProblem* problem) {
    const auto note = [&](int row, const QString& zh, const QString& en) {
        if (problem && problem->column < 0)
            *problem = {index, row, Bilingual(zh, en)};
    };
    Quantity q = column.quantity;
    const QString name = q.name;
    if (name.isEmpty())
        note(0, QStringLiteral("第 %1 列没有名称").arg(index + 1),
             QStringLiteral("Column %1 has no name").arg(index + 1));
    q.readings.clear();
    q.readingTexts.clear();
    q.hasReadings = false;
    q.valueText.clear();
    q.value = 0;
    q.formula = column.formula;
    q.differencesOf = column.differencesOf;
    q.differencesStep = column.differencesStep;
    std::vector<TypeB> typeB;
    if (!column.delta.isEmpty()) {
        TypeB b = column.quantity.typeB.empty() ? TypeB{} : column.quantity.typeB.front();
        if (const auto delta = SheetNumberText(column.delta, u'.')) {
            b.delta = StrToFloat(*delta, u'.');
            b.distribution = column.distribution;
            typeB.push_back(b);
        } else {
            note(0, QStringLiteral("列 %1 的 Δ“%2”不是数").arg(name, Excerpt(column.delta)),
                 QStringLiteral("Column %1: Δ \"%2\" is not a number")
                     .arg(name, Excerpt(column.delta)));
        }
    }
    for (std::size_t i = 1; i < column.quantity.typeB.size(); ++i)
        typeB.push_back(column.quantity.typeB[i]);
    q.typeB = std::move(typeB);
    if (q.IsCalculated())
        return q;
    if (column.cells.size() == 1) {
        if (const auto number = SheetNumberText(column.cells.front(), u'.')) {
            q.value = StrToFloat(*number, u'.');
            q.valueText = *number;
            return q;
        }
    }
    q.hasReadings = true;
    q.readings.reserve(std::size_t(column.cells.size()));
    q.readingTexts.reserve(column.cells.size());
    for (const QString& cell : column.cells) {
        const auto number = SheetNumberText(cell, u'.');
        q.readings.push_back(number ? StrToFloat(*number, u'.')
                                    : std::numeric_limits<double>::quiet_NaN());
        q.readingTexts << (number ? *number : cell);
    }
    return q;
}

SheetColumn ColumnFromQuantity(const Quantity& q) {
    SheetColumn c;
    c.quantity = q;
    c.formula = q.formula;
    c.differencesOf = q.differencesOf;
    c.differencesStep = q.differencesStep;
    if (!q.typeB.empty()) {
        c.delta = FloatToStr(q.typeB.front().delta, u'.');
        c.distribution = q.typeB.front().distribution;
    }
    if (q.IsCalculated()) {
    } else if (q.hasReadings) {
        for (std::size_t i = 0; i < q.readings.size(); ++i)
            c.cells << (std::isnan(q.readings[i]) ? q.readingTexts.value(qsizetype(i))
                                                  : q.ReadingText(int(i), u'.'));
    } else {
        c.cells << q.ReadingText(-1, u'.');
    }
    return c;
}

ExperimentTableModel::ExperimentTableModel(QObject* parent)
    : QAbstractTableModel(parent), undo_(new QUndoStack(this)), separator_(DecimalSeparator()) {}

ExperimentTableModel::~ExperimentTableModel() = default;

void ExperimentTableModel::Apply(const SheetTable& table) {
    const bool sameShape = table.columns.size() == table_.columns.size() &&
                           table.ReadingRows() == table_.ReadingRows();
    if (!sameShape)
        beginResetModel();
    table_ = table;
    parsed_.assign(table_.columns.size(), {});
    computed_.resize(table_.columns.size());
    if (sameShape) {
        if (rowCount() > 0 && columnCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    } else {
        endResetModel();
    }
    if (Changed)
        Changed();
}

void ExperimentTableModel::Push(SheetTable after, const QString& what) {
    for (SheetColumn& c : after.columns)
        TrimTrailingEmpty(c.cells);
    undo_->push(new TableStep(this, table_, std::move(after), what));
}

void ExperimentTableModel::SetTable(SheetTable table, const QString& what, bool undoable) {
    if (undoable) {
        Push(std::move(table), what);
        return;
    }
    undo_->clear();
    computed_.clear();
    Apply(table);
}

void ExperimentTableModel::SetComputed(int column, QStringList texts) {
    if (column < 0 || column >= int(table_.columns.size()))
        return;
    computed_.resize(table_.columns.size());
    computed_[std::size_t(column)] = std::move(texts);
    if (rowCount() > kPropertyRows)
        Q_EMIT dataChanged(index(kPropertyRows, column), index(rowCount() - 1, column));
}

int ExperimentTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kPropertyRows + table_.ReadingRows() + 1;
}

int ExperimentTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(table_.columns.size()) + 1;
}

QString ExperimentTableModel::Shown(int row, int column) const {
    if (column >= int(table_.columns.size()))
        return {};
    const SheetColumn& c = table_.columns[std::size_t(column)];
    switch (row) {
    case RowName:
        return c.quantity.name;
    case RowUnit:
        return c.quantity.unit;
    case RowDelta:
        return SheetNumberText(c.delta, u'.') ? ShownNumberText(c.delta, separator_) : c.delta;
    case RowDistribution:
        return c.delta.isEmpty() ? QString() : DistributionCaption(c.distribution);
    case RowFormula:
        return c.differencesOf.isEmpty() ? c.formula
                                         : DifferencesText(c.differencesOf, c.differencesStep);
    default:
        break;
    }
    const int r = ReadingRow(row);
    if (c.IsCalculated()) {
        const QStringList& computed =
            computed_.size() > std::size_t(column) ? computed_[std::size_t(column)] : QStringList();
        return r < computed.size() ? computed[r] : QString();
    }
    if (r >= c.cells.size())
        return {};
    const QString& cell = c.cells[r];
    // Only a number's point is the user's separator; a bad cell shows as it was typed.
    if (separator_ != u'.' && cell.contains(u'.') && SheetNumberText(cell, u'.'))
        return ShownNumberText(cell, separator_);
    return cell;
}

const ExperimentTableModel::Parsed& ExperimentTableModel::ParsedColumn(int column) const {
    parsed_.resize(table_.columns.size());
    Parsed& p = parsed_[std::size_t(column)];
    if (!p.valid) {
        p.valid = true;
        p.badRows.clear();
        const SheetColumn& c = table_.columns[std::size_t(column)];
        if (!c.IsCalculated())
            for (qsizetype r = 0; r < c.cells.size(); ++r)
                if (!c.cells[r].isEmpty() && !SheetNumberText(c.cells[r], u'.'))
                    p.badRows.push_back(int(r));
    }
    return p;
}

QVariant ExperimentTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int row = index.row();
    const int column = index.column();
    const bool real = column < int(table_.columns.size());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return Shown(row, column);
    case Qt::TextAlignmentRole:
        return row >= kPropertyRows ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                    : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
        if (!real)
            return {};
        const SheetColumn& c = table_.columns[std::size_t(column)];
        if (row >= kPropertyRows) {
            const std::vector<int>& bad = ParsedColumn(column).badRows;
            if (std::binary_search(bad.begin(), bad.end(), ReadingRow(row)))
                return QBrush(QColor(255, 200, 200));
            if (c.IsCalculated())
                return QBrush(QColor(235, 235, 235));
            return {};
        }
        if ((row == RowName && c.quantity.name.isEmpty()) ||
            (row == RowDelta && !c.delta.isEmpty() && !SheetNumberText(c.delta, u'.')))
            return QBrush(QColor(255, 200, 200));
        return QBrush(QColor(240, 244, 250));
    }
    case Qt::ToolTipRole: {
        if (!real)
            return {};
        const SheetColumn& c = table_.columns[std::size_t(column)];
        if (row >= kPropertyRows) {
            const std::vector<int>& bad = ParsedColumn(column).badRows;
            const int r = ReadingRow(row);
            if (std::binary_search(bad.begin(), bad.end(), r))
                return Bilingual(
                    QStringLiteral("列 %1 第 %2 行不是数字").arg(c.quantity.name).arg(r + 1),
                    QStringLiteral("Column %1, row %2 is not a number")
                        .arg(c.quantity.name)
                        .arg(r + 1));
        }
        return {};
    }
    default:
        return {};
    }
}

Qt::ItemFlags ExperimentTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const int column = index.column();
    if (index.row() >= kPropertyRows && column < int(table_.columns.size()) &&
        table_.columns[std::size_t(column)].IsCalculated())
        return f; // computed from the formula
    return f | Qt::ItemIsEditable;
}

QVariant ExperimentTableModel::headerData(int section, Qt::Orientation orientation,
                                          int role) const {
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Horizontal) {
        if (section >= int(table_.columns.size()))
            return QStringLiteral("+");
        const SheetColumn& c = table_.columns[std::size_t(section)];
        return c.quantity.name.isEmpty() ? QString::number(section + 1)
                                         : JoinHeading(c.quantity.name, c.quantity.unit);
    }
    static const char* const kRows[] = {"名称Name", "单位Unit", "Δ", "分布Distribution",
                                        "公式Formula"};
    if (section < kPropertyRows)
        return QString::fromUtf8(kRows[section]);
    const int r = ReadingRow(section);
    return r < table_.ReadingRows() ? QVariant(r + 1) : QVariant(QStringLiteral("*"));
}

bool ExperimentTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    QString text = value.toString();
    if (index.row() == RowDistribution && value.typeId() == QMetaType::Int) {
        const int i = value.toInt();
        if (i < 0 || i >= int(std::size(kDistributionNames)))
            return false;
        text = QString::fromUtf8(kDistributionNames[i].caption);
    }
    if (text == Shown(index.row(), index.column()))
        return false;
    EditCells({{index.row(), index.column(), text}}, QStringLiteral("编辑Edit"));
    return true;
}

void ExperimentTableModel::EditCells(const std::vector<CellEdit>& edits, const QString& what) {
    if (edits.empty())
        return;
    SheetTable after = table_;
    for (const CellEdit& e : edits) {
        if (e.column < 0 || e.row < 0)
            continue;
        if (e.column >= int(after.columns.size())) {
            if (e.text.trimmed().isEmpty())
                continue;
            after.columns.resize(std::size_t(e.column) + 1);
        }
        SheetColumn& c = after.columns[std::size_t(e.column)];
        switch (e.row) {
        case RowName:
            c.quantity.name = e.text.trimmed();
            break;
        case RowUnit:
            c.quantity.unit = e.text.trimmed();
            break;
        case RowDelta:
            c.delta = Kept(e.text, separator_);
            break;
        case RowDistribution:
            if (auto d = DistributionOf(e.text))
                c.distribution = *d;
            break;
        case RowFormula: {
            QString of;
            int step = 0;
            c.formula.clear();
            c.differencesOf.clear();
            c.differencesStep = 0;
            if (ReadDifferences(e.text, of, step)) {
                c.differencesOf = of;
                c.differencesStep = step;
            } else {
                c.formula = e.text.trimmed();
            }
            // A column worked out keeps no typed readings.
            if (c.IsCalculated())
                c.cells.clear();
            break;
        }
        default: {
            if (c.IsCalculated())
                break;
            const int r = ReadingRow(e.row);
            if (r >= c.cells.size()) {
                if (e.text.trimmed().isEmpty())
                    break;
                c.cells.resize(r + 1);
            }
            c.cells[r] = Kept(e.text, separator_);
        }
        }
    }
    Push(std::move(after), what);
}

bool ExperimentTableModel::PasteText(const QString& text, int row, int column) {
    std::vector<QStringList> rows = ParseDelimited(text, u'\t');
    if (rows.empty())
        return false;
    row = std::max(row, 0);
    column = std::max(column, 0);
    if (IsHeadingRow(rows.front(), separator_)) {
        SheetTable after = table_;
        const QStringList& heading = rows.front();
        if (int(after.columns.size()) < column + int(heading.size()))
            after.columns.resize(std::size_t(column + heading.size()));
        for (qsizetype j = 0; j < heading.size(); ++j) {
            SheetColumn& c = after.columns[std::size_t(column + j)];
            const Heading h = SplitHeading(heading[j]);
            c.quantity.name = h.name;
            c.quantity.unit = h.unit;
            c.formula.clear();
            c.differencesOf.clear();
            c.differencesStep = 0;
            QStringList cells;
            cells.reserve(qsizetype(rows.size()) - 1);
            for (std::size_t i = 1; i < rows.size(); ++i)
                cells << (j < rows[i].size() ? Kept(rows[i][j], separator_) : QString());
            c.cells = std::move(cells);
        }
        Push(std::move(after), QStringLiteral("粘贴Paste"));
        return true;
    }
    std::vector<CellEdit> edits;
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (qsizetype j = 0; j < rows[i].size(); ++j)
            edits.push_back({row + int(i), column + int(j), rows[i][j]});
    EditCells(edits, QStringLiteral("粘贴Paste"));
    return true;
}

QString ExperimentTableModel::CopyText(int top, int left, int bottom, int right) const {
    std::vector<QStringList> rows;
    for (int r = top; r <= bottom; ++r) {
        QStringList fields;
        for (int c = left; c <= right; ++c)
            fields << Shown(r, c);
        rows.push_back(std::move(fields));
    }
    return ToDelimited(rows, u'\t', u"\r\n");
}

std::vector<CellProblem> ExperimentTableModel::Problems() const {
    std::vector<CellProblem> problems;
    for (int i = 0; i < int(table_.columns.size()); ++i) {
        CellProblem p;
        ColumnQuantity(table_.columns[std::size_t(i)], i, &p);
        if (p.column >= 0)
            problems.push_back(p);
    }
    return problems;
}

void ExperimentTableModel::InsertReadingRows(int at, int count) {
    if (count <= 0)
        return;
    SheetTable after = table_;
    for (SheetColumn& c : after.columns) {
        if (c.IsCalculated())
            continue;
        if (at > c.cells.size())
            c.cells.resize(at);
        for (int i = 0; i < count; ++i)
            c.cells.insert(at, QString());
        // An empty row in the middle is kept by a mark at the end of the longest column.
    }
    // Trailing empty rows are not kept: an inserted row needs a column that goes past it.
    Push(std::move(after), QStringLiteral("插入行Insert Rows"));
}

void ExperimentTableModel::RemoveReadingRows(std::vector<int> rows) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty())
        return;
    SheetTable after = table_;
    for (SheetColumn& c : after.columns)
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            if (*it >= 0 && *it < c.cells.size())
                c.cells.removeAt(*it);
    Push(std::move(after), QStringLiteral("删除行Delete Rows"));
}

void ExperimentTableModel::MoveReadingRow(int from, int to) {
    const int rows = table_.ReadingRows();
    if (from == to || from < 0 || to < 0 || from >= rows || to >= rows)
        return;
    SheetTable after = table_;
    for (SheetColumn& c : after.columns) {
        if (c.IsCalculated())
            continue;
        c.cells.resize(rows);
        c.cells.move(from, to);
    }
    Push(std::move(after), QStringLiteral("移动行Move Row"));
}

void ExperimentTableModel::InsertColumn(int at, const QString& name, const QString& formula) {
    SheetTable after = table_;
    at = std::clamp(at, 0, int(after.columns.size()));
    SheetColumn c;
    c.quantity.name = name;
    c.formula = formula;
    after.columns.insert(after.columns.begin() + at, std::move(c));
    Push(std::move(after), QStringLiteral("插入列Insert Column"));
}

void ExperimentTableModel::RemoveColumns(std::vector<int> columns) {
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
    SheetTable after = table_;
    bool any = false;
    for (auto it = columns.rbegin(); it != columns.rend(); ++it)
        if (*it >= 0 && *it < int(after.columns.size())) {
            after.columns.erase(after.columns.begin() + *it);
            any = true;
        }
    if (any)
        Push(std::move(after), QStringLiteral("删除列Delete Column"));
}

void ExperimentTableModel::MoveColumn(int from, int to) {
    const int n = int(table_.columns.size());
    if (from == to || from < 0 || to < 0 || from >= n || to >= n)
        return;
    SheetTable after = table_;
    SheetColumn c = std::move(after.columns[std::size_t(from)]);
    after.columns.erase(after.columns.begin() + from);
    after.columns.insert(after.columns.begin() + to, std::move(c));
    Push(std::move(after), QStringLiteral("移动列Move Column"));
}

} // namespace lab
