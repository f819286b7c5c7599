// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "report/Document.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>

// A formula as muparser reads it (the lab sheet's formulas), held as a small expression tree so
// that its partial derivatives can be written out as formulas, the way a student writes
// ∂g/∂T = −8π²L/T³ in a lab report. Numbers, names (the quantities, the constants _pi, _e and
// pi, e where no quantity takes those names), + − * / ^, unary minus and the functions of one
// argument muparser defines. What the rules do not reach (min, max, sum, avg, sign, rint, the
// conditional ?:, comparisons and logic) leaves the formula unusable here: the report then gives
// the derivative's value alone.
namespace lab {

struct SymbolicNode;

class SymbolicFormula {
public:
    // π, ×, ·, ÷ and − as the lab sheet's Formula reads them. 'names' are the quantities: pi and
    // e among them are quantities, not the constants.
    SymbolicFormula(const QString& text, const QStringList& names);

    // False where the formula holds what cannot be differentiated; Why says what.
    bool Usable() const { return node_ != nullptr; }
    QString Why(bool chinese) const { return chinese ? whyZh_ : whyEn_; }

    // ∂/∂name, simplified; unusable where this is.
    SymbolicFormula Derivative(const QString& name) const;
    // At the values of the names (the constants are known); NaN where a name has no value or
    // the formula is unusable.
    double Eval(const QHash<QString, double>& values) const;

    // As a formula to print: integer powers as ² ³ ⁻¹, others as true superscripts, √, |x|, π,
    // products of one-letter symbols side by side (8π²L), others with ·; names as
    // report::Formula reads them (m_1 with its subscript).
    report::Runs Runs() const;
    // The same as plain text (report::Plain of the runs).
    QString Text() const;

private:
    SymbolicFormula() = default;
    std::shared_ptr<const SymbolicNode> node_;
    QStringList names_;
    QString whyZh_, whyEn_;
};

} // namespace lab
