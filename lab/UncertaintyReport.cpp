// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/UncertaintyReport.h"

#include "lab/Rounding.h"
#include "platform/NumText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace lab {

// Works a lab sheet out into an Evaluation and turns that into a report document, plain text, a
// one-line result and JSON. Evaluate fills the struct in order: quantities, then the derived y,
// then the Monte Carlo run and its validation. The other functions only read it. They rely on
// e.quantities[i] belonging to e.sheet.quantities[i], and on mc being set only together with y.
// UncertaintyDocument sends its lines through one Lines object, which holds the language, decimal
// separator and digits, and FormatReport renders that same document as text.
std::optional<Evaluation> Evaluate(const LabSheet& sheet,
                                   const std::function<bool(double)>& progress) {
    Evaluation e;
    e.sheet = sheet;
    // Names are checked before any figure is worked out, because the budget table later finds
    // inputs by name and the formula refers to them by name.
    CheckNames(sheet.quantities);
    for (const Quantity& q : sheet.quantities)
        e.quantities.push_back(EvaluateQuantity(q, sheet.uaTLevel));
    // Without a formula a result exists only for exactly one quantity, which is then reported
    // itself. Two quantities and a blank formula leave y and mc empty, and the report stops after
    // the statistics.
    if (!Trim(sheet.formula).isEmpty() || sheet.quantities.size() == 1) {
        // Only a formula gets the fallback name "y". A single quantity without a formula passes
        // the sheet's name on even when it is empty.
        const QString name = sheet.name.isEmpty() && !Trim(sheet.formula).isEmpty()
                                 ? QStringLiteral("y")
                                 : sheet.name;
        e.y = Propagate(name, sheet.unit, sheet.formula, sheet.quantities, e.quantities,
                        sheet.coverage);
        if (sheet.monteCarlo) {
            // A copy is changed, so e.sheet.mc keeps the digits as entered. A 0 there means "use
            // the sheet's digits": with sheet.digits = 2 and mc.digits = 0 the run gets 2.
            MonteCarloSettings mc = sheet.mc;
            if (mc.digits == 0)
                mc.digits = sheet.digits;
            e.mc = RunMonteCarlo(sheet.formula, sheet.quantities, e.quantities,
                                 CoverageProbability(sheet.coverage), mc, progress);
            // No result from the run drops the whole evaluation, including the y already worked
            // out, so a caller does not see a y whose requested check is absent.
            if (!e.mc)
                return std::nullopt;
            e.validation = Validate(*e.y, *e.mc, sheet.digits);
        }
    }
    return e;
}

// Copies the text and replaces each "^" that is followed by an optional minus and at least one
// digit. "s^-1" becomes "s⁻¹", while "a^b" and a trailing "^" stay as typed.
QString UnitText(const QString& unit) {
    // The position in this string is the digit's value, so the order matters. Each of these
    // characters is a single QChar, which lets at() pick it directly.
    static const QString superscripts = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
    QString out;
    for (int i = 0; i < unit.size(); ++i) {
        const QChar ch = unit.at(i);
        int j = i + 1;
        if (ch == QLatin1Char('^') && j < unit.size()) {
            // The exponent is gathered apart from out, so that "^-" without digits can be given
            // up: power is dropped, "^" is copied, and the next pass copies the "-".
            QString power;
            if (unit.at(j) == QLatin1Char('-')) {
                power += QChar(0x207B);
                ++j;
            }
            const int digitsFrom = j;
            // isDigit also accepts decimal digits of other scripts. The limit of 128 leaves only 0
            // to 9, which keeps the index into superscripts within range.
            for (; j < unit.size() && unit.at(j).isDigit() && unit.at(j).unicode() < 128; ++j)
                power += superscripts.at(unit.at(j).unicode() - '0');
            if (j > digitsFrom) {
                out += power;
                // Stands on the last character used, since the loop adds one more. For "m/s^2" the
                // "^" is at 3 and j ends at 5, so i becomes 4 and the loop goes on at 5.
                i = j - 1;
                continue;
            }
        }
        out += ch;
    }
    return out;
}

namespace {

// k is the coverage factor unless a quantity is named so (a spring constant): then k_p, the
// GUM's coverage factor for the level p, keeps "k = (24.866 ± 0.054) N/m" unambiguous.
QString CoverageSymbol(const Evaluation& e) {
    const QString k = QStringLiteral("k");
    bool taken = e.y && e.y->name == k;
    for (const Quantity& q : e.sheet.quantities)
        taken = taken || q.name == k;
    return taken ? QStringLiteral("k_p") : k;
}

// Replaces the first character of CoverageText by the chosen symbol, so this depends on that text
// starting with a one-character "k": " = 2" is kept and becomes "k_p = 2". Reads e.y without a
// test, so the caller must make sure that it is set.
QString CoverageOf(const Evaluation& e, QChar sep) {
    return CoverageSymbol(e) + CoverageText(e.y->k, sep).mid(1);
}

} // namespace

// A factor that comes from a coverage level does not count, even if it works out to 1. The
// comparison is exact, so k = 1.0001 is still reported as an expanded uncertainty.
bool ReportsStandardUncertainty(const Evaluation& e) {
    return !e.sheet.coverage.byLevel && e.sheet.coverage.k == 1;
}

// Both calls go to the overload with five arguments, not back to this one. Without a derived
// quantity, zeros stand in for the value and U.
int IntermediateDigits(const Evaluation& e) {
    return e.y ? IntermediateDigits(e.sheet.intermediateDigits, e.y->value, e.y->U, e.sheet.digits,
                                    e.sheet.roundUp)
               : IntermediateDigits(e.sheet.intermediateDigits, 0, 0, e.sheet.digits, false);
}

// Hands over the unrounded value and U with the sheet's own digits, not the intermediate digits,
// so the final rounding does not start from figures already rounded for the report's steps.
QString ResultText(const Evaluation& e, QChar sep) {
    if (!e.y)
        return QString();
    return ResultLine(e.y->name, e.y->value, e.y->U, UnitText(e.y->unit), CoverageOf(e, sep),
                      e.sheet.digits, e.sheet.roundUp, sep);
}

QString RelativeText(const Evaluation& e, QChar sep) {
    if (!e.y)
        return QString();
    return RelativeUncertaintyText(e.y->value, e.y->U, e.sheet.digits, e.sheet.roundUp, sep);
}

namespace {

// Collects the document while the report functions run. Each text comes in both languages and only
// the chosen one is stored, so the two versions of a line must carry the same figures in the same
// placeholders.
class Lines {
public:
    // 'digits': significant digits of the intermediate figures, 0 for all of them.
    Lines(bool chinese, QChar sep, int digits) : chinese_(chinese), sep_(sep), digits_(digits) {
        doc_.decimalSeparator = sep;
    }
    void Add(const QString& zh, const QString& en) {
        doc_.Add({report::Paragraph{report::Formula(chinese_ ? zh : en)}});
    }
    void Heading(const QString& zh, const QString& en, int level) {
        doc_.Add({report::Heading{report::Formula(chinese_ ? zh : en), level}});
    }
    void Result(const QString& zh, const QString& en) {
        doc_.Add({report::ResultLine{report::Formula(chinese_ ? zh : en)}});
    }
    // A table the lines already state figure by figure: for the rich formats alone.
    void RichTable(report::Table table) { doc_.Add({std::move(table), false}); }
    void Table(report::Table table) { doc_.Add({std::move(table)}); }
    QString Pick(const QString& zh, const QString& en) const { return chinese_ ? zh : en; }
    // A figure worked out, to the digits asked for; In, a figure given, as it is.
    QString N(double x) const {
        return std::isnan(x) ? QStringLiteral("—") : SignificantText(x, digits_, sep_);
    }
    QString In(double x) const { return FloatToStr(x, sep_); }
    QString Dof(double x) const { return std::isinf(x) ? QStringLiteral("∞") : N(x); }
    // Takes a fraction and gives percent with at most four decimals: 0.9545 becomes 954500, then
    // 95.45. Rounding before the division keeps binary residue out of the text, as 0.57 * 100
    // would give 56.99999999999999.
    QString Percent(double p) const { return FloatToStr(std::round(p * 1e6) / 1e4, sep_); }
    report::Document& Doc() { return doc_; }
    QChar Separator() const { return sep_; }

private:
    bool chinese_;
    QChar sep_;
    int digits_;
    report::Document doc_;
};

// Gives the symbolic rule and the same rule with the limit of error put in, for example "Δ/√3 =
// 0.02/√3"; the caller adds the worked-out value. The divisors are written out here, so they must
// agree with those of StandardUncertainty.
QString DistributionFormula(const TypeB& b, const Lines& l) {
    const QString d = l.In(b.delta);
    switch (b.distribution) {
    case Distribution::Uniform:
        return QStringLiteral("Δ/√3 = %1/√3").arg(d);
    case Distribution::Triangular:
        return QStringLiteral("Δ/√6 = %1/√6").arg(d);
    case Distribution::Normal:
        return QStringLiteral("Δ/3 = %1/3").arg(d);
    case Distribution::Arcsine:
        return QStringLiteral("Δ/√2 = %1/√2").arg(d);
    case Distribution::Standard:
        break;
    }
    return d;
}

// Writes one quantity's steps in the order in which they build on each other: type A, each type B
// component, their sum, u and its degrees of freedom. The figures are taken from r, not
// recomputed, so q and r must come from the same index.
void QuantityLines(Lines& l, const Quantity& q, const QuantityResult& r, double tLevel) {
    const QString unit =
        q.unit.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(UnitText(q.unit));
    l.Heading(QStringLiteral("测量量 %1%2").arg(q.name, unit),
              QStringLiteral("Measured quantity %1%2").arg(q.name, unit), 2);
    if (q.hasReadings) {
        l.Add(QStringLiteral("  读数个数 n = %1").arg(r.n),
              QStringLiteral("  Number of readings n = %1").arg(r.n));
        l.Add(QStringLiteral("  平均值 x̄ = Σx_i/n = %1").arg(l.N(r.mean)),
              QStringLiteral("  Mean x̄ = Σx_i/n = %1").arg(l.N(r.mean)));
        l.Add(QStringLiteral("  实验标准差 s = √(Σ(x_i − x̄)²/(n − 1)) = %1").arg(l.N(r.s)),
              QStringLiteral("  Experimental standard deviation s = √(Σ(x_i − x̄)²/(n − 1)) = %1")
                  .arg(l.N(r.s)));
        // A positive tFactor means that u_A was widened by Student's t, so the line shows the
        // factor and its level. Otherwise the plain s/√n is stated.
        if (r.tFactor > 0) {
            const QString p = l.In(tLevel);
            l.Add(QStringLiteral("  A类标准不确定度 u_A = t_p(n − 1)·s/√n = %1·s/√n = %2（p = %3）")
                      .arg(l.N(r.tFactor), l.N(r.uA), p),
                  QStringLiteral("  Type A standard uncertainty u_A = t_p(n − 1)·s/√n = %1·s/√n = "
                                 "%2 (p = %3)")
                      .arg(l.N(r.tFactor), l.N(r.uA), p));
        } else {
            l.Add(QStringLiteral("  A类标准不确定度 u_A = s/√n = %1").arg(l.N(r.uA)),
                  QStringLiteral("  Type A standard uncertainty u_A = s/√n = %1").arg(l.N(r.uA)));
        }
    } else {
        // The index -1 asks for the single value instead of a reading; readings are counted from
        // 0.
        const QString x = q.ReadingText(-1, l.Separator());
        l.Add(QStringLiteral("  单次测量值 x = %1").arg(x),
              QStringLiteral("  Single value x = %1").arg(x));
        // This u_A was given and not derived from readings, so it and its degrees of freedom are
        // printed by In, without rounding to the intermediate digits.
        if (r.HasTypeA())
            l.Add(QStringLiteral("  A类标准不确定度 u_A（另行评定，自由度 ν_A = %1）= %2")
                      .arg(l.In(r.dofA), l.In(r.uA)),
                  QStringLiteral("  Type A standard uncertainty u_A (evaluated elsewhere, "
                                 "ν_A = %1 degrees of freedom) = %2")
                      .arg(l.In(r.dofA), l.In(r.uA)));
    }
    for (std::size_t i = 0; i < q.typeB.size(); ++i) {
        const TypeB& b = q.typeB[i];
        // Components are numbered from 1 only when there are several: one alone is written u_B,
        // two are u_B1 and u_B2.
        const QString index = q.typeB.size() > 1 ? QString::number(i + 1) : QString();
        const QString value =
            b.distribution == Distribution::Standard ? l.In(b.delta) : l.N(StandardUncertainty(b));
        if (b.distribution == Distribution::Standard) {
            l.Add(QStringLiteral("  B类标准不确定度 u_B%1（直接给出）= %2").arg(index, value),
                  QStringLiteral("  Type B standard uncertainty u_B%1 (given) = %2")
                      .arg(index, value));
        } else {
            // Indexed by the enumerator's value, so the entries must follow the order of
            // Distribution. The empty entry is not reached, because Standard is handled in the
            // branch above.
            static const char* const zh[] = {"均匀分布", "三角分布", "正态分布", "", "反正弦分布"};
            static const char* const en[] = {"uniform", "triangular", "normal", "", "arcsine"};
            const int d = int(b.distribution);
            const QString formula = DistributionFormula(b, l);
            l.Add(QStringLiteral("  B类标准不确定度 u_B%1（极限误差Δ，%2）= %3 = %4")
                      .arg(index, QString::fromUtf8(zh[d]), formula, value),
                  QStringLiteral("  Type B standard uncertainty u_B%1 (limit of error Δ, %2) = "
                                 "%3 = %4")
                      .arg(index, QLatin1String(en[d]), formula, value));
        }
        // Shown only where a relative uncertainty of u was given: 0.25 yields ½·0.25⁻² = 8 degrees
        // of freedom. The text holds symbols only, so one string serves both languages.
        if (b.relUncertaintyOfU > 0) {
            const QString nu = QStringLiteral("  ν_B%1 = ½(Δu/u)⁻² = ½·%2⁻² = %3")
                                   .arg(index, l.In(b.relUncertaintyOfU), l.Dof(TypeBDof(b)));
            l.Add(nu, nu);
        }
    }
    if (q.typeB.size() > 1)
        l.Add(QStringLiteral("  u_B = √(Σu_Bj²) = %1").arg(l.N(r.uB)),
              QStringLiteral("  u_B = √(Σu_Bj²) = %1").arg(l.N(r.uB)));
    l.Add(QStringLiteral("  合成标准不确定度 u = √(u_A² + u_B²) = %1").arg(l.N(r.u)),
          QStringLiteral("  Combined standard uncertainty u = √(u_A² + u_B²) = %1").arg(l.N(r.u)));
    // Picks the rule that matches the terms which really enter ν. With readings and type B
    // components of infinite degrees of freedom, only the type A term is left in the sum: u_A = 3,
    // u_B = 4 and n = 6 give u = 5 and ν = 625/(81/5) ≈ 38.6.
    const QString nuA = q.hasReadings ? QStringLiteral("n − 1") : QStringLiteral("ν_A");
    // Type B alone: ν is infinite by definition, with no rule to show beside it.
    const bool typeBDof = std::any_of(q.typeB.begin(), q.typeB.end(),
                                      [](const TypeB& b) { return b.relUncertaintyOfU > 0; });
    const QString dofRule = typeBDof          ? QStringLiteral("u⁴/Σ(u_j⁴/ν_j)")
                            : !r.HasTypeA()   ? QString()
                            : q.typeB.empty() ? nuA
                            : q.hasReadings   ? QStringLiteral("u⁴/(u_A⁴/(n − 1))")
                                              : QStringLiteral("u⁴/(u_A⁴/ν_A)");
    const QString dof =
        dofRule.isEmpty() ? l.Dof(r.dof) : QStringLiteral("%1 = %2").arg(dofRule, l.Dof(r.dof));
    l.Add(QStringLiteral("  自由度 ν = %1").arg(dof),
          QStringLiteral("  Degrees of freedom ν = %1").arg(dof));
}

// The readings side by side, one column a quantity, as typed; tabs part the columns so that
// the lines paste as a table. A long series from the statistics window is shown by its start.
void ReadingsTable(Lines& l, const std::vector<Quantity>& quantities) {
    constexpr std::size_t kListed = 100;
    QStringList header{QStringLiteral("i")};
    // Points into the caller's vector, which is not changed while the table is built. Quantities
    // with a single value get no column.
    std::vector<const Quantity*> columns;
    std::size_t rows = 0;
    for (const Quantity& q : quantities) {
        if (!q.hasReadings)
            continue;
        columns.push_back(&q);
        header << (q.unit.isEmpty() ? q.name
                                    : QStringLiteral("%1 (%2)").arg(q.name, UnitText(q.unit)));
        rows = std::max(rows, q.readings.size());
    }
    if (columns.empty())
        return;
    report::Table table;
    table.caption =
        report::Formula(l.Pick(QStringLiteral("读数表"), QStringLiteral("Table of readings")));
    for (const QString& h : header)
        table.header << report::Formula(h);
    // Runs to the longest column, at most kListed rows. A shorter series gets empty cells, so the
    // later columns stay in place.
    for (std::size_t i = 0; i < rows && i < kListed; ++i) {
        QList<report::Runs> row{{{QString::number(i + 1)}}};
        for (const Quantity* q : columns)
            row << report::Runs{
                {i < q->readings.size() ? q->ReadingText(int(i), l.Separator()) : QString()}};
        table.rows << row;
    }
    l.Table(std::move(table));
    // The ellipsis tells the reader that rows were cut: 100 readings are listed in full without
    // it, 101 give 100 rows and then "…".
    if (rows > kListed)
        l.Add(QStringLiteral("…"), QStringLiteral("…"));
}

// Per quantity the figures of its lines side by side: what a lab report's table gives.
void StatisticsTable(Lines& l, const Evaluation& e) {
    report::Table t;
    t.caption = report::Formula(l.Pick(QStringLiteral("各测量量的统计量"),
                                       QStringLiteral("Statistics of the measured quantities")));
    for (const char* h : {"", "n", "x̄", "s", "u_A", "u_B", "u", "ν"})
        t.header << report::Formula(QString::fromUtf8(h));
    // Replaces the empty first header, the only one that needs translating.
    t.header[0] = report::Formula(l.Pick(QStringLiteral("测量量"), QStringLiteral("Quantity")));
    for (std::size_t i = 0; i < e.quantities.size(); ++i) {
        const Quantity& q = e.sheet.quantities[i];
        const QuantityResult& r = e.quantities[i];
        const QString name =
            q.unit.isEmpty() ? q.name : QStringLiteral("%1 (%2)").arg(q.name, UnitText(q.unit));
        // Given values keep their typed form and worked-out ones are rounded, as in the lines of
        // QuantityLines, so that the table and the lines show the same text.
        const QString mean = q.hasReadings ? l.N(r.mean) : q.ReadingText(-1, l.Separator());
        const QString s = q.hasReadings ? l.N(r.s) : QStringLiteral("—");
        const QString uA =
            r.HasTypeA() ? (q.hasReadings ? l.N(r.uA) : l.In(r.uA)) : QStringLiteral("—");
        const QString uB = q.typeB.empty() ? QStringLiteral("—") : l.N(r.uB);
        QList<report::Runs> row;
        for (const QString& cell :
             {name, QString::number(r.n), mean, s, uA, uB, l.N(r.u), l.Dof(r.dof)})
            row << report::Formula(cell);
        t.rows << row;
    }
    l.RichTable(std::move(t));
}

// The uncertainty budget: per input its value, u, c_i and |c_i|·u_i.
void BudgetTable(Lines& l, const Evaluation& e) {
    report::Table t;
    t.caption = report::Formula(
        l.Pick(QStringLiteral("不确定度分量一览"), QStringLiteral("Uncertainty budget")));
    for (const char* h : {"x_i", "x_i", "u(x_i)", "c_i", "|c_i|·u(x_i)"})
        t.header << report::Formula(QString::fromUtf8(h));
    // The second "x_i" in the list above is a placeholder that this heading replaces.
    t.header[1] = report::Formula(l.Pick(QStringLiteral("值"), QStringLiteral("Value")));
    for (const Sensitivity& s : e.y->sensitivities) {
        // Sensitivities carry only a name, so the value and u are looked up in the quantities.
        // Starting from NaN makes a name without a match print as dashes instead of as zeros.
        double value = std::nan(""), u = std::nan("");
        for (std::size_t i = 0; i < e.quantities.size(); ++i)
            if (e.quantities[i].name == s.name) {
                value = e.quantities[i].mean;
                u = e.quantities[i].u;
            }
        QList<report::Runs> row;
        for (const QString& cell : {s.name, l.N(value), l.N(u), l.N(s.c), l.N(s.contribution)})
            row << report::Formula(cell);
        t.rows << row;
    }
    l.RichTable(std::move(t));
}

} // namespace

// Adds the blocks in reading order, as the document keeps the order in which they are added. The
// digits are settled first, because every figure that goes through N depends on them.
report::Document UncertaintyDocument(const Evaluation& e, bool chinese, QChar sep) {
    Lines l(chinese, sep, IntermediateDigits(e));
    l.Doc().title = l.Pick(QStringLiteral("测量不确定度评定"),
                           QStringLiteral("Evaluation of measurement uncertainty"));
    l.Heading(QStringLiteral("测量不确定度评定"),
              QStringLiteral("Evaluation of measurement uncertainty"), 1);
    ReadingsTable(l, e.sheet.quantities);
    for (std::size_t i = 0; i < e.quantities.size(); ++i)
        QuantityLines(l, e.sheet.quantities[i], e.quantities[i], e.sheet.uaTLevel);
    if (!e.quantities.empty())
        StatisticsTable(l, e);
    // Everything below reads y, so without a derived quantity the report ends with the readings,
    // the quantities and their statistics.
    if (!e.y)
        return l.Doc();
    const DerivedResult& y = *e.y;
    const QString unit =
        y.unit.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(UnitText(y.unit));
    if (!y.formula.isEmpty()) {
        // The texts go into one arg call, which fills all the placeholders in a single pass, so a
        // "%1" inside the formula would not be taken for a placeholder.
        l.Add(QStringLiteral("导出量 %1 = %2%3（各输入量相互独立）").arg(y.name, y.formula, unit),
              QStringLiteral("Derived quantity %1 = %2%3 (the inputs are independent)")
                  .arg(y.name, y.formula, unit));
        l.Add(QStringLiteral("  在平均值处 %1 = %2").arg(y.name, l.N(y.value)),
              QStringLiteral("  At the means %1 = %2").arg(y.name, l.N(y.value)));
        // Collects the contributions for the sum under the root while their lines are written:
        // 0.003 and 0.004 give √((0.003)² + (0.004)²) = 0.005. The terms are rounded for display,
        // and u_c itself is taken from y.u.
        QStringList squares;
        for (const Sensitivity& s : y.sensitivities) {
            l.Add(QStringLiteral("  灵敏系数 c_%1 = ∂f/∂%1 = %2，|c_%1|·u(%1) = %3")
                      .arg(s.name, l.N(s.c), l.N(s.contribution)),
                  QStringLiteral("  Sensitivity c_%1 = ∂f/∂%1 = %2, |c_%1|·u(%1) = %3")
                      .arg(s.name, l.N(s.c), l.N(s.contribution)));
            squares << QStringLiteral("(%1)²").arg(l.N(s.contribution));
        }
        const QString sum = squares.join(QStringLiteral(" + "));
        l.Add(QStringLiteral("  合成标准不确定度 u_c = √(Σ(c_i·u(x_i))²) = √(%1) = %2")
                  .arg(sum, l.N(y.u)),
              QStringLiteral("  Combined standard uncertainty u_c = √(Σ(c_i·u(x_i))²) = √(%1) = %2")
                  .arg(sum, l.N(y.u)));
    } else {
        // Without a formula the result is the single quantity itself, so there is nothing to
        // propagate and u_c equals its u.
        l.Add(QStringLiteral("结果 %1%2：u_c = u = %3").arg(y.name, unit, l.N(y.u)),
              QStringLiteral("Result %1%2: u_c = u = %3").arg(y.name, unit, l.N(y.u)));
    }
    if (!y.sensitivities.empty())
        BudgetTable(l, e);
    l.Add(QStringLiteral("  有效自由度 ν_eff = u_c⁴/Σ((c_i·u_A,i)⁴/ν_i) = %1").arg(l.Dof(y.dofEff)),
          QStringLiteral("  Effective degrees of freedom ν_eff = u_c⁴/Σ((c_i·u_A,i)⁴/ν_i) = %1")
              .arg(l.Dof(y.dofEff)));
    const Coverage& c = e.sheet.coverage;
    const QString k = CoverageSymbol(e);
    // A chosen factor is printed as given, by In. For a coverage level the factor is worked out
    // and printed by N, from the normal distribution when ν_eff is infinite and otherwise from the
    // t distribution.
    if (!c.byLevel) {
        l.Add(QStringLiteral("  包含因子 %1 = %2").arg(k, l.In(y.k)),
              QStringLiteral("  Coverage factor %1 = %2").arg(k, l.In(y.k)));
    } else if (std::isinf(y.dofEff)) {
        l.Add(QStringLiteral("  包含因子 %1 = z_p（p = %2 %）= %3（正态分布）")
                  .arg(k, l.Percent(c.level), l.N(y.k)),
              QStringLiteral("  Coverage factor %1 = z_p (p = %2 %) = %3 (normal distribution)")
                  .arg(k, l.Percent(c.level), l.N(y.k)));
    } else {
        // This ν has gone through TruncatedDof, so it can differ from the ν_eff in the line above.
        const QString nu = l.In(TruncatedDof(y.dofEff));
        l.Add(QStringLiteral("  包含因子 %1 = t_p(ν)（p = %2 %，ν = %3）= %4")
                  .arg(k, l.Percent(c.level), nu, l.N(y.k)),
              QStringLiteral("  Coverage factor %1 = t_p(ν) (p = %2 %, ν = %3) = %4")
                  .arg(k, l.Percent(c.level), nu, l.N(y.k)));
    }
    // Here k is 1, so y.U is u_c itself and a line "U = 1·u_c" would say nothing new.
    if (ReportsStandardUncertainty(e))
        l.Add(QStringLiteral("  报告合成标准不确定度 u_c = %1").arg(l.N(y.U)),
              QStringLiteral("  The combined standard uncertainty u_c = %1 is reported")
                  .arg(l.N(y.U)));
    else
        l.Add(QStringLiteral("  扩展不确定度 U = %1·u_c = %2").arg(k, l.N(y.U)),
              QStringLiteral("  Expanded uncertainty U = %1·u_c = %2").arg(k, l.N(y.U)));

    if (e.mc) {
        const MonteCarloResult& m = *e.mc;
        // The seed comes from the sheet and not from the result. With the number of samples it
        // lets a reader repeat the run.
        l.Add(QStringLiteral("蒙特卡洛法检验（JCGM 101）：M = %1 次抽样，种子 %2")
                  .arg(m.samples)
                  .arg(e.sheet.mc.seed),
              QStringLiteral("Monte Carlo check (JCGM 101): M = %1 samples, seed %2")
                  .arg(m.samples)
                  .arg(e.sheet.mc.seed));
        if (m.adaptive) {
            l.Add(QStringLiteral("  自适应法（JCGM 101 7.9）：%1 批，每批 %2 次，数值容差 δ = %3")
                      .arg(m.batches)
                      .arg(m.batchSize)
                      .arg(l.N(m.tolerance)),
                  QStringLiteral("  Adaptive procedure (JCGM 101 7.9): %1 batches of %2, numerical "
                                 "tolerance δ = %3")
                      .arg(m.batches)
                      .arg(m.batchSize)
                      .arg(l.N(m.tolerance)));
            // The flag is looked at only for an adaptive run, since a run of fixed size has no
            // tolerance to settle within.
            if (!m.converged)
                l.Add(QStringLiteral("  已达 %1 次抽样的上限，结果仍未稳定到 δ 以内")
                          .arg(kMaxSamples),
                      QStringLiteral("  Stopped at the cap of %1 samples before the figures were "
                                     "stable to within δ")
                          .arg(kMaxSamples));
        }
        if (m.failed > 0)
            l.Add(QStringLiteral("  其中 %1 次公式无定义或不是有限的数，未计入").arg(m.failed),
                  QStringLiteral("  %1 of them gave no finite value of the formula and are left "
                                 "out")
                      .arg(m.failed));
        l.Add(QStringLiteral("  平均值 = %1，标准差 = %2").arg(l.N(m.mean), l.N(m.sd)),
              QStringLiteral("  Mean = %1, standard deviation = %2").arg(l.N(m.mean), l.N(m.sd)));
        if (m.shortest)
            l.Add(QStringLiteral("  最短 %1 % 包含区间 [%2, %3]")
                      .arg(l.Percent(m.level), l.N(m.low), l.N(m.high)),
                  QStringLiteral("  Shortest %1 % coverage interval [%2, %3]")
                      .arg(l.Percent(m.level), l.N(m.low), l.N(m.high)));
        else
            l.Add(QStringLiteral("  概率对称的 %1 % 包含区间 [%2, %3]")
                      .arg(l.Percent(m.level), l.N(m.low), l.N(m.high)),
                  QStringLiteral("  Probabilistically symmetric %1 % coverage interval [%2, %3]")
                      .arg(l.Percent(m.level), l.N(m.low), l.N(m.high)));
        // Holds real figures only because mc is set: Evaluate fills it right after the run, and
        // otherwise it stays as default-constructed.
        const Validation& v = e.validation;
        l.Add(QStringLiteral("  GUM 区间 [y − U, y + U] = [%1, %2]；两端之差 %3 和 %4，容差 δ = %5")
                  .arg(l.N(y.value - y.U), l.N(y.value + y.U), l.N(v.dLow), l.N(v.dHigh),
                       l.N(v.tolerance)),
              QStringLiteral("  GUM interval [y − U, y + U] = [%1, %2]; the ends differ by %3 and "
                             "%4, tolerance δ = %5")
                  .arg(l.N(y.value - y.U), l.N(y.value + y.U), l.N(v.dLow), l.N(v.dHigh),
                       l.N(v.tolerance)));
        // Takes the verdict from Validate instead of comparing the figures printed above, which
        // are rounded and could seem to contradict it near the tolerance.
        if (v.validated)
            l.Add(QStringLiteral("  GUM 结果得到蒙特卡洛法的验证"),
                  QStringLiteral("  The GUM result is validated by the Monte Carlo check"));
        else
            l.Add(QStringLiteral("  GUM 结果未得到验证：公式的线性近似不够好，或读数太少使 t "
                                 "分布的尾部起了作用；请用蒙特卡洛法的区间"),
                  QStringLiteral("  The GUM result is not validated: the formula is too far from "
                                 "linear, or few readings make the tails of the t distribution "
                                 "count; use the Monte Carlo interval"));
    }
    const QString result = ResultText(e, sep);
    const QString relative = RelativeText(e, sep);
    l.Result(QStringLiteral("测量结果 %1").arg(result), QStringLiteral("Result %1").arg(result));
    // An empty text means that there is no relative uncertainty to state, so the result line
    // closes the report.
    if (relative.isEmpty())
        return l.Doc();
    if (ReportsStandardUncertainty(e))
        l.Add(QStringLiteral("相对标准不确定度 u_rel = %1").arg(relative),
              QStringLiteral("Relative standard uncertainty u_rel = %1").arg(relative));
    else
        l.Add(QStringLiteral("相对扩展不确定度 U_rel = %1").arg(relative),
              QStringLiteral("Relative expanded uncertainty U_rel = %1").arg(relative));
    return l.Doc();
}

// Builds the full document first, so the plain text has the same lines and figures as the other
// formats. Tables added by RichTable are left out of it.
QString FormatReport(const Evaluation& e, bool chinese, QChar sep) {
    return report::ToText(UncertaintyDocument(e, chinese, sep));
}

namespace {

// JSON has no notation for NaN or infinity, so both become null. A reader of the output cannot
// tell undefined from infinite by the value alone.
QJsonValue Num(double x) {
    return std::isfinite(x) ? QJsonValue(x) : QJsonValue(QJsonValue::Null);
}

} // namespace

// Writes the stored figures without the report's rounding; only "result" is rounded text.
// QJsonObject sorts its keys, so the order of the insert calls does not affect the output.
QByteArray EvaluationToJson(const Evaluation& e) {
    QJsonArray quantities;
    for (const QuantityResult& q : e.quantities) {
        QJsonObject o;
        o.insert(QStringLiteral("name"), q.name);
        o.insert(QStringLiteral("n"), q.n);
        o.insert(QStringLiteral("mean"), Num(q.mean));
        o.insert(QStringLiteral("s"), Num(q.s));
        o.insert(QStringLiteral("uA"), Num(q.uA));
        o.insert(QStringLiteral("uB"), Num(q.uB));
        o.insert(QStringLiteral("u"), Num(q.u));
        o.insert(QStringLiteral("dof"), Num(q.dof));
        quantities.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("quantities"), quantities);
    if (e.y) {
        QJsonObject y;
        y.insert(QStringLiteral("value"), Num(e.y->value));
        y.insert(QStringLiteral("u"), Num(e.y->u));
        y.insert(QStringLiteral("dof_eff"), Num(e.y->dofEff));
        y.insert(QStringLiteral("k"), Num(e.y->k));
        // Keys are case-sensitive: "u" is the combined standard uncertainty and "U" the reported
        // one, equal to each other when k is 1.
        y.insert(QStringLiteral("U"), Num(e.y->U));
        QJsonArray sensitivities;
        for (const Sensitivity& s : e.y->sensitivities)
            sensitivities.append(
                QJsonObject{{QStringLiteral("name"), s.name},
                            {QStringLiteral("c"), Num(s.c)},
                            {QStringLiteral("contribution"), Num(s.contribution)}});
        y.insert(QStringLiteral("sensitivities"), sensitivities);
        if (e.mc) {
            // The counts are cast to double, the number type of JSON, which holds whole numbers
            // exactly up to 2^53.
            QJsonObject mc{{QStringLiteral("mean"), Num(e.mc->mean)},
                           {QStringLiteral("sd"), Num(e.mc->sd)},
                           {QStringLiteral("low"), Num(e.mc->low)},
                           {QStringLiteral("high"), Num(e.mc->high)},
                           {QStringLiteral("failed"), double(e.mc->failed)},
                           {QStringLiteral("validated"), e.validation.validated}};
            // The key is written only for the shortest interval; its absence means the
            // probabilistically symmetric one.
            if (e.mc->shortest)
                mc.insert(QStringLiteral("interval"), QStringLiteral("shortest"));
            // The number of samples is given only inside this object, so a run of fixed size does
            // not state it in the JSON.
            if (e.mc->adaptive)
                mc.insert(QStringLiteral("adaptive"),
                          QJsonObject{{QStringLiteral("samples"), double(e.mc->samples)},
                                      {QStringLiteral("batches"), e.mc->batches},
                                      {QStringLiteral("tolerance"), Num(e.mc->tolerance)},
                                      {QStringLiteral("converged"), e.mc->converged}});
            y.insert(QStringLiteral("mc"), mc);
        } else {
            // An explicit null keeps the key present whenever y is, so a reader can tell "no check
            // was run" without testing for the key.
            y.insert(QStringLiteral("mc"), QJsonValue::Null);
        }
        root.insert(QStringLiteral("y"), y);
        // The separator is fixed to a point, so the output does not depend on the separator chosen
        // for the report.
        root.insert(QStringLiteral("result"), ResultText(e, QChar('.')));
    } else {
        root.insert(QStringLiteral("y"), QJsonValue::Null);
        root.insert(QStringLiteral("result"), QJsonValue::Null);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace lab
