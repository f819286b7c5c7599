// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/Experiment.h"

#include <QAbstractTableModel>
#include <QStringList>

#include <functional>
#include <vector>

class QUndoStack;

// The experiment window's data table: a column per quantity, its properties in the first rows
// (name, unit, Δ, distribution, formula) and its readings below, each cell the text typed. Every
// change goes through the undo stack as the table before and after it: the columns' lists are
// shared until written, so a step costs the one column it changes.
namespace lab {

struct SheetColumn {
    // What the table does not show (more Type B components, a u_A given with its ν) rides along
    // here; its readings and first Type B come from the cells.
    Quantity quantity;
    QString delta; // the first Type B's Δ (or u) as typed, decimal point; empty: none
    Distribution distribution = Distribution::Uniform;
    QString formula;       // a calculated column's formula over the row
    QString differencesOf; // or the successive differences of this column
    int differencesStep = 0;
    QStringList cells; // readings as typed, decimal point; "" for an empty cell
    bool IsCalculated() const { return !formula.isEmpty() || !differencesOf.isEmpty(); }
    bool IsEmpty() const {
        return quantity.name.isEmpty() && cells.isEmpty() && !IsCalculated() && delta.isEmpty();
    }
};

struct SheetTable {
    std::vector<SheetColumn> columns;
    int ReadingRows() const;
};

// What keeps a column from being a quantity at all: no name, a Δ that is no number. The column's
// index, 0 for the row (a property), the message, bilingual.
struct CellProblem {
    int column = -1;
    int row = 0;
    QString message;
};

// The quantity of a column, each cell kept as typed: a cell that is no number is a reading of NaN
// with its text, for the sheet's evaluation to name by column and row. A single number is a
// value. 'problem' receives what would make the quantity no quantity (it is still returned).
Quantity ColumnQuantity(const SheetColumn& column, int index, CellProblem* problem = nullptr);
SheetColumn ColumnFromQuantity(const Quantity& q);
// "逐差diff(L, 4)", as the formula row shows successive differences and reads them back.
QString DifferencesText(const QString& of, int step);
bool ReadDifferences(const QString& text, QString& of, int& step);

class ExperimentTableModel : public QAbstractTableModel {
public:
    enum PropertyRow { RowName, RowUnit, RowDelta, RowDistribution, RowFormula, kPropertyRows };

    explicit ExperimentTableModel(QObject* parent = nullptr);
    ~ExperimentTableModel() override;

    QUndoStack* UndoStack() const { return undo_; }
    const SheetTable& Table() const { return table_; }
    // Replaces the whole table as one step (Open, New, an import); 'undoable' false clears the
    // stack instead (a sheet opened is where undo starts).
    void SetTable(SheetTable table, const QString& what, bool undoable = true);

    // The cells computed for a calculated column, shown in its reading rows; empty clears.
    void SetComputed(int column, QStringList texts);

    // The model's rows: the properties, the readings, one empty row to type into; its columns:
    // the quantities and one empty column that typing into makes a new quantity.
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    static int ReadingRow(int modelRow) { return modelRow - kPropertyRows; }

    // Editing steps, each one undo step. Rows are reading rows (0-based).
    void InsertReadingRows(int at, int count);
    void RemoveReadingRows(std::vector<int> rows);
    void MoveReadingRow(int from, int to);
    void InsertColumn(int at, const QString& name = {}, const QString& formula = {});
    void RemoveColumns(std::vector<int> columns);
    void MoveColumn(int from, int to);
    // Several cells at once (a paste, Delete over a selection): text per (model row, column).
    struct CellEdit {
        int row = 0;
        int column = 0;
        QString text;
    };
    void EditCells(const std::vector<CellEdit>& edits, const QString& what);

    // A range from the clipboard (tab-separated) at a cell. A first row that is not all numbers
    // names the columns ("t (s)": name and unit) from 'column' on and the readings below it
    // replace theirs; otherwise the cells are written from 'row', 'column' on. The table grows
    // as needed. Returns false when there was nothing to paste.
    bool PasteText(const QString& text, int row, int column);
    // The cells of a rectangle as tab-separated text, in the user's decimal separator.
    QString CopyText(int top, int left, int bottom, int right) const;

    // The bad cells of a column (1-based reading rows) are marked; this names the first of each.
    std::vector<CellProblem> Problems() const;

    // The table as the undo stack last took it.
    void Apply(const SheetTable& table);
    // After every change of the table (an edit, undo, redo).
    std::function<void()> Changed;

private:
    void Push(SheetTable after, const QString& what);
    QString Shown(int row, int column) const;
    // Columns whose cells were read since they last changed: the rows that are no number.
    struct Parsed {
        bool valid = false;
        std::vector<int> badRows;
    };
    const Parsed& ParsedColumn(int column) const;

    SheetTable table_;
    QUndoStack* undo_;
    std::vector<QStringList> computed_;
    mutable std::vector<Parsed> parsed_;
    QChar separator_;
};

} // namespace lab
