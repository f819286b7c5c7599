// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Derivation.h"

#include "lab/Derivative.h"
#include "lab/Rounding.h"
#include "platform/NumText.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace lab {

namespace {

class Lines {
public:
    Lines(ReportLanguage language, QChar sep) : language_(language), sep_(sep) {
        doc_.decimalSeparator = sep;
    }
    void SetDigits(int digits) { digits_ = digits; }

    // The line as a formula: '_' and '^' before a symbol make sub- and superscripts.
    void Add(const QString& zh, const QString& en) {
        Add(report::Formula(zh), report::Formula(en));
    }
    // A line with a formula in it as runs already: 'formula' stands where "%F" is.
    void AddWith(const QString& zh, const QString& en, const report::Runs& formula) {
        Add(Splice(zh, formula), Splice(en, formula));
    }
    void Heading(const QString& zh, const QString& en, int level) {
        doc_.Add({report::Heading{report::Formula(Both(zh, en)), level}});
    }
    void Result(const QString& zh, const QString& en) {
        for (const QString& line : Each(zh, en))
            doc_.Add({report::ResultLine{report::Formula(line)}});
    }
    void Table(report::Table t, bool inPlainText) { doc_.Add({std::move(t), inPlainText}); }
    QString Caption(const QString& zh, const QString& en) const { return Both(zh, en); }

    QString N(double x) const {
        if (std::isnan(x))
            return QStringLiteral("—");
        if (std::isinf(x))
            return QStringLiteral("∞");
        return SignificantText(x, digits_, sep_);
    }
    // A figure put into a formula: a negative one in parentheses.
    QString P(double x) const { return x < 0 ? QLatin1Char('(') + N(x) + QLatin1Char(')') : N(x); }
    // A figure raised to a power: 8.8E-5 and negative ones in parentheses.
    QString Raised(double x, const QString& power) const {
        const QString n = N(x);
        return (n.contains(QLatin1Char('E')) || x < 0 ? QLatin1Char('(') + n + QLatin1Char(')')
                                                      : n) +
               power;
    }
    QString In(double x) const { return FloatToStr(x, sep_); }
    QString Percent(double p) const { return FloatToStr(std::round(p * 1e6) / 1e4, sep_); }
    QChar Separator() const { return sep_; }
    bool Chinese() const { return language_ != ReportLanguage::English; }
    report::Document& Doc() { return doc_; }

private:
    QStringList Each(const QString& zh, const QString& en) const {
        switch (language_) {
        case ReportLanguage::Chinese:
            return {zh};
        case ReportLanguage::English:
            return {en};
        case ReportLanguage::Both:
            break;
        }
        return zh == en ? QStringList{zh} : QStringList{zh, en};
    }
    QString Both(const QString& zh, const QString& en) const {
        const QStringList each = Each(zh, en);
        return each.join(QStringLiteral(" / "));
    }
    void Add(const report::Runs& zh, const report::Runs& en) {
        if (language_ != ReportLanguage::English)
            doc_.Add({report::Paragraph{zh}});
        if (language_ == ReportLanguage::English ||
            (language_ == ReportLanguage::Both && report::Plain(zh) != report::Plain(en)))
            doc_.Add({report::Paragraph{en}});
    }
    static report::Runs Splice(const QString& text, const report::Runs& formula) {
        const qsizetype at = text.indexOf(QStringLiteral("%F"));
        if (at < 0)
            return report::Formula(text);
        report::Runs out = report::Formula(text.left(at));
        out += formula;
        out += report::Formula(text.mid(at + 2));
        return out;
    }

    ReportLanguage language_;
    QChar sep_;
    int digits_ = 6;
    report::Document doc_;
};

QString WithUnit(const QString& figure, const QString& unit) {
    return unit.isEmpty() ? figure : figure + QLatin1Char(' ') + UnitText(unit);
}

QString Named(const QString& name, const QString& unit) {
    return unit.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, UnitText(unit));
}

void ReadingsTable(Lines& l, const std::vector<Quantity>& quantities) {
    report::Table t;
    t.caption =
        report::Formula(l.Caption(QStringLiteral("读数表"), QStringLiteral("Table of readings")));
    t.header << report::Runs{{QStringLiteral("i")}};
    std::vector<const Quantity*> columns;
    std::size_t rows = 0;
    for (const Quantity& q : quantities)
        if (q.hasReadings) {
            columns.push_back(&q);
            t.header << report::Formula(Named(q.name, q.unit));
            rows = std::max(rows, q.readings.size());
        }
    if (columns.empty())
        return;
    for (std::size_t i = 0; i < rows; ++i) {
        QList<report::Runs> row{{{QString::number(i + 1)}}};
        for (const Quantity* q : columns)
            row << report::Runs{
                {i < q->readings.size() ? q->ReadingText(int(i), l.Separator()) : QString()}};
        t.rows << row;
    }
    l.Table(std::move(t), true);
}

const char* const kDistZh[] = {"均匀分布", "三角分布", "正态分布", "", "反正弦分布"};
const char* const kDistEn[] = {"uniform", "triangular", "normal", "", "arcsine"};
const char* const kDivisor[] = {"√3", "√6", "3", "", "√2"};

void QuantityLines(Lines& l, const Quantity& q, const QuantityResult& r, double tLevel) {
    const QString& x = q.name;
    const auto U = [&](double v) { return WithUnit(l.N(v), q.unit); };
    l.Heading(QStringLiteral("测量量 %1").arg(Named(x, q.unit)),
              QStringLiteral("Measured quantity %1").arg(Named(x, q.unit)), 2);
    if (q.hasReadings) {
        const double n = double(q.readings.size());
        double sum = 0;
        for (double v : q.readings)
            sum += v;
        l.Add(QStringLiteral("读数个数 n = %1").arg(r.n),
              QStringLiteral("Number of readings n = %1").arg(r.n));
        const QString mean =
            QStringLiteral("x̄ = Σx_i/n = %1/%2 = %3").arg(l.N(sum)).arg(r.n).arg(U(r.mean));
        l.Add(QStringLiteral("平均值 ") + mean, QStringLiteral("Mean ") + mean);
        const QString s = QStringLiteral("s = √(Σ(x_i − x̄)²/(n − 1)) = √(%1/%2) = %3")
                              .arg(l.N(r.s * r.s * (n - 1)))
                              .arg(r.n - 1)
                              .arg(U(r.s));
        l.Add(QStringLiteral("实验标准差 ") + s,
              QStringLiteral("Experimental standard deviation ") + s);
        if (r.tFactor > 0) {
            const QString uA = QStringLiteral("u_A = t_p(n − 1)·s/√n = %1·%2/√%3 = %4（p = %5）")
                                   .arg(l.N(r.tFactor), l.N(r.s))
                                   .arg(r.n)
                                   .arg(U(r.uA), l.In(tLevel));
            QString en = uA;
            en.replace(QStringLiteral("（"), QStringLiteral(" ("))
                .replace(QStringLiteral("）"), QStringLiteral(")"));
            l.Add(QStringLiteral("A类标准不确定度 ") + uA,
                  QStringLiteral("Type A standard uncertainty ") + en);
        } else {
            const QString uA =
                QStringLiteral("u_A = s/√n = %1/√%2 = %3").arg(l.N(r.s)).arg(r.n).arg(U(r.uA));
            l.Add(QStringLiteral("A类标准不确定度 ") + uA,
                  QStringLiteral("Type A standard uncertainty ") + uA);
        }
    } else {
        const QString v = WithUnit(q.ReadingText(-1, l.Separator()), q.unit);
        l.Add(QStringLiteral("单次测量值 %1 = %2").arg(x, v),
              QStringLiteral("Single value %1 = %2").arg(x, v));
        if (r.HasTypeA())
            l.Add(QStringLiteral("A类标准不确定度 u_A = %1（另行评定，ν_A = %2）")
                      .arg(WithUnit(l.In(r.uA), q.unit), l.In(r.dofA)),
                  QStringLiteral(
                      "Type A standard uncertainty u_A = %1 (evaluated elsewhere, ν_A = %2)")
                      .arg(WithUnit(l.In(r.uA), q.unit), l.In(r.dofA)));
    }
    QStringList squares;
    for (std::size_t i = 0; i < q.typeB.size(); ++i) {
        const TypeB& b = q.typeB[i];
        const QString index = q.typeB.size() > 1 ? QString::number(i + 1) : QString();
        const double ub = StandardUncertainty(b);
        squares << l.Raised(ub, QStringLiteral("²"));
        if (b.distribution == Distribution::Standard) {
            l.Add(QStringLiteral("B类标准不确定度 u_B%1 = %2（直接给出）")
                      .arg(index, WithUnit(l.In(b.delta), q.unit)),
                  QStringLiteral("Type B standard uncertainty u_B%1 = %2 (given)")
                      .arg(index, WithUnit(l.In(b.delta), q.unit)));
            continue;
        }
        const int d = int(b.distribution);
        const QString div = QString::fromUtf8(kDivisor[d]);
        const QString line =
            QStringLiteral("u_B%1 = Δ/%2 = %3/%2 = %4").arg(index, div, l.In(b.delta), U(ub));
        l.Add(QStringLiteral("B类标准不确定度 %1（极限误差 Δ，%2）")
                  .arg(line, QString::fromUtf8(kDistZh[d])),
              QStringLiteral("Type B standard uncertainty %1 (limit of error Δ, %2)")
                  .arg(line, QLatin1String(kDistEn[d])));
    }
    if (q.typeB.size() > 1) {
        const QString line = QStringLiteral("u_B = √(Σu_Bj²) = √(%1) = %2")
                                 .arg(squares.join(QStringLiteral(" + ")), U(r.uB));
        l.Add(line, line);
    }
    QStringList parts;
    if (r.HasTypeA())
        parts << l.Raised(r.uA, QStringLiteral("²"));
    if (!q.typeB.empty())
        parts << l.Raised(r.uB, QStringLiteral("²"));
    const QString u = parts.size() > 1 ? QStringLiteral("u = √(u_A² + u_B²) = √(%1) = %2")
                                             .arg(parts.join(QStringLiteral(" + ")), U(r.u))
                                       : QStringLiteral("u = %1").arg(U(r.u));
    l.Add(QStringLiteral("标准不确定度 ") + u, QStringLiteral("Standard uncertainty ") + u);
    QString dof;
    const bool typeBDof = std::any_of(q.typeB.begin(), q.typeB.end(),
                                      [](const TypeB& b) { return b.relUncertaintyOfU > 0; });
    if (typeBDof)
        dof = QStringLiteral("ν = u⁴/Σ(u_j⁴/ν_j) = %1").arg(l.N(r.dof));
    else if (!r.HasTypeA() || std::isinf(r.dof))
        dof = QStringLiteral("ν = ∞");
    else if (q.typeB.empty() || r.dof == r.dofA)
        dof = QStringLiteral("ν = %1 = %2")
                  .arg(q.hasReadings ? QStringLiteral("n − 1") : QStringLiteral("ν_A"), l.N(r.dof));
    else
        dof = QStringLiteral("ν = u⁴/(u_A⁴/ν_A) = %1/(%2/%3) = %4")
                  .arg(l.Raised(r.u, QStringLiteral("⁴")), l.Raised(r.uA, QStringLiteral("⁴")),
                       l.N(r.dofA), l.N(r.dof));
    l.Add(QStringLiteral("自由度 ") + dof, QStringLiteral("Degrees of freedom ") + dof);
}

void StatisticsTable(Lines& l, const std::vector<Quantity>& qs,
                     const std::vector<QuantityResult>& rs) {
    report::Table t;
    t.caption = report::Formula(l.Caption(QStringLiteral("各测量量的统计量"),
                                          QStringLiteral("Statistics of the measured quantities")));
    for (const char* h : {"", "n", "x̄", "s", "u_A", "u_B", "u", "ν"})
        t.header << report::Formula(QString::fromUtf8(h));
    t.header[0] = report::Formula(l.Caption(QStringLiteral("测量量"), QStringLiteral("Quantity")));
    for (std::size_t i = 0; i < rs.size(); ++i) {
        const Quantity& q = qs[i];
        const QuantityResult& r = rs[i];
        QList<report::Runs> row;
        for (const QString& cell :
             {Named(q.name, q.unit), QString::number(r.n),
              q.hasReadings ? l.N(r.mean) : q.ReadingText(-1, l.Separator()),
              q.hasReadings ? l.N(r.s) : QStringLiteral("—"),
              r.HasTypeA() ? l.N(r.uA) : QStringLiteral("—"),
              q.typeB.empty() ? QStringLiteral("—") : l.N(r.uB), l.N(r.u), l.N(r.dof)})
            row << report::Formula(cell);
        t.rows << row;
    }
    l.Table(std::move(t), false);
}

// One result as both kinds of sheet give it.
struct Term {
    QString name;
    double c = 0, u = 0, uA = 0, dofA = 0;
    bool typeA = false;
    double share = std::nan("");
};
struct Pairing {
    int a, b; // into terms
    double r;
};
struct ResultView {
    QString name, unit, formula;
    double value = 0, u = 0, dofEff = 0, k = 0, U = 0;
    std::vector<Term> terms;
    std::vector<Pairing> pairs;
    double correlatedShare = std::nan("");
    QStringList names;             // every name a formula may use
    QHash<QString, double> at;     // their values at the means
    QHash<QString, QString> units; // of the quantities and results
    QStringList results;           // the names that are results, not measured
    QString line, relative;        // the result line and U_rel, as the reports write them
    QString kSymbol;
    const Coverage* coverage = nullptr;
    bool standardOnly = false;
};

void ResultLines(Lines& l, const ResultView& y) {
    const auto U = [&](double v) { return WithUnit(l.N(v), y.unit); };
    l.Heading(QStringLiteral("结果 %1").arg(Named(y.name, y.unit)),
              QStringLiteral("Result %1").arg(Named(y.name, y.unit)), 2);
    const SymbolicFormula f(y.formula, y.names);
    if (y.formula.isEmpty()) {
        l.Add(QStringLiteral("%1 = %2，u_c = u = %3").arg(y.name, U(y.value), U(y.u)),
              QStringLiteral("%1 = %2, u_c = u = %3").arg(y.name, U(y.value), U(y.u)));
    } else {
        const report::Runs written = f.Usable() ? f.Runs() : report::Runs{{y.formula}};
        const QString tail = QStringLiteral(" = %1").arg(U(y.value));
        l.AddWith(QStringLiteral("公式 %1 = %F").arg(y.name) + tail,
                  QStringLiteral("Formula %1 = %F").arg(y.name) + tail, written);
        if (!f.Usable())
            l.Add(QStringLiteral("（%1：偏导数只给数值）").arg(f.Why(true)),
                  QStringLiteral("(%1: the partial derivatives are given as figures)")
                      .arg(f.Why(false)));
        // The formula's own partial derivatives, by the names it uses; where it names no other
        // result they are the sensitivities of the budget.
        const Formula parsed(y.formula, y.names);
        std::vector<double> x;
        for (const QString& name : y.names)
            x.push_back(y.at.value(name));
        const std::vector<int> used = parsed.UsedNames();
        const bool chained = std::any_of(used.begin(), used.end(),
                                         [&](int i) { return y.results.contains(y.names.at(i)); });
        for (int i : used) {
            const QString& name = y.names.at(i);
            const Term* term = nullptr;
            for (const Term& t : y.terms)
                if (t.name == name)
                    term = &t;
            const bool result = y.results.contains(name);
            if (!term && !result)
                continue;
            const SymbolicFormula d = f.Derivative(name);
            const double value = !chained && term ? term->c
                                 : d.Usable()     ? d.Eval(y.at)
                                                  : parsed.Derivative(i, x);
            const QString symbol = chained ? QStringLiteral("∂%1/∂%2").arg(y.name, name)
                                           : QStringLiteral("c_%2 = ∂%1/∂%2").arg(y.name, name);
            if (d.Usable())
                l.AddWith(QStringLiteral("灵敏系数 %1 = %F = %2").arg(symbol, l.N(value)),
                          QStringLiteral("Sensitivity %1 = %F = %2").arg(symbol, l.N(value)),
                          d.Runs());
            else
                l.Add(QStringLiteral("灵敏系数 %1 = %2（数值求导）").arg(symbol, l.N(value)),
                      QStringLiteral("Sensitivity %1 = %2 (numerical)").arg(symbol, l.N(value)));
        }
        // Through the results it names: the chain rule's totals.
        if (chained)
            for (const Term& t : y.terms) {
                const QString line =
                    QStringLiteral("c_%1 = d%2/d%1 = %3").arg(t.name, y.name, l.N(t.c));
                l.Add(QStringLiteral("经由各结果的灵敏系数 ") + line,
                      QStringLiteral("Sensitivity through the results ") + line);
            }
    }
    // u_c with the figures put in.
    QStringList symbols, figures, typeA, typeAFigures;
    for (const Term& t : y.terms) {
        symbols << QStringLiteral("(c_%1·u_%1)²").arg(t.name);
        figures << QStringLiteral("(%1·%2)²").arg(l.N(t.c), l.N(t.u));
        if (t.typeA && t.c != 0) {
            typeA << QStringLiteral("(c_%1·u_A,%1)⁴/ν_%1").arg(t.name);
            typeAFigures << QStringLiteral("(%1·%2)⁴/%3").arg(l.N(t.c), l.N(t.uA), l.N(t.dofA));
        }
    }
    for (const Pairing& p : y.pairs) {
        const Term& a = y.terms[std::size_t(p.a)];
        const Term& b = y.terms[std::size_t(p.b)];
        symbols << QStringLiteral("2c_%1·c_%2·u_%1·u_%2·r(%1, %2)").arg(a.name, b.name);
        figures << QStringLiteral("2·%1·%2·%3·%4·%5")
                       .arg(l.P(a.c), l.P(b.c), l.N(a.u), l.N(b.u), l.P(p.r));
    }
    if (!y.formula.isEmpty()) {
        const QString uc = QStringLiteral("u_c = √(%1) = √(%2) = %3")
                               .arg(symbols.join(QStringLiteral(" + ")),
                                    figures.join(QStringLiteral(" + ")), U(y.u));
        l.Add(QStringLiteral("合成标准不确定度 ") + uc,
              QStringLiteral("Combined standard uncertainty ") + uc);
    }
    std::vector<DofTerm> dofTerms;
    for (const Term& t : y.terms)
        if (t.typeA && t.c != 0)
            dofTerms.push_back({std::fabs(t.c) * t.uA, t.dofA});
    const double ws = WelchSatterthwaite(y.u, dofTerms);
    const QString nu =
        typeA.isEmpty()
            ? QStringLiteral("ν_eff = ∞")
            : QStringLiteral("ν_eff = u_c⁴/(%1) = %2/(%3) = %4")
                  .arg(typeA.join(QStringLiteral(" + ")), l.Raised(y.u, QStringLiteral("⁴")),
                       typeAFigures.join(QStringLiteral(" + ")), l.N(ws));
    // Correlation can take ν_eff below every input's, which means nothing: the least of theirs.
    if (!typeA.isEmpty() && l.N(ws) != l.N(y.dofEff))
        l.Add(QStringLiteral("有效自由度 %1，不低于有A类分量的输入量的最小自由度：ν_eff = %2")
                  .arg(nu, l.N(y.dofEff)),
              QStringLiteral("Effective degrees of freedom %1, not below the least ν of the inputs "
                             "with Type A: ν_eff = %2")
                  .arg(nu, l.N(y.dofEff)));
    else
        l.Add(QStringLiteral("有效自由度 ") + nu,
              QStringLiteral("Effective degrees of freedom ") + nu);
    const QString& k = y.kSymbol;
    if (!y.coverage->byLevel)
        l.Add(QStringLiteral("包含因子 %1 = %2").arg(k, l.In(y.k)),
              QStringLiteral("Coverage factor %1 = %2").arg(k, l.In(y.k)));
    else if (std::isinf(y.dofEff))
        l.Add(QStringLiteral("包含因子 %1 = z_p（p = %2 %）= %3")
                  .arg(k, l.Percent(y.coverage->level), l.N(y.k)),
              QStringLiteral("Coverage factor %1 = z_p (p = %2 %) = %3")
                  .arg(k, l.Percent(y.coverage->level), l.N(y.k)));
    else
        l.Add(QStringLiteral("包含因子 %1 = t_p(ν_eff)（p = %2 %，ν = %3）= %4")
                  .arg(k, l.Percent(y.coverage->level), l.In(TruncatedDof(y.dofEff)), l.N(y.k)),
              QStringLiteral("Coverage factor %1 = t_p(ν_eff) (p = %2 %, ν = %3) = %4")
                  .arg(k, l.Percent(y.coverage->level), l.In(TruncatedDof(y.dofEff)), l.N(y.k)));
    if (y.standardOnly) {
        l.Add(QStringLiteral("报告合成标准不确定度 u_c = %1").arg(U(y.U)),
              QStringLiteral("The combined standard uncertainty u_c = %1 is reported").arg(U(y.U)));
    } else {
        const QString line =
            QStringLiteral("U = %1·u_c = %2·%3 = %4").arg(k, l.N(y.k), l.N(y.u), U(y.U));
        l.Add(QStringLiteral("扩展不确定度 ") + line,
              QStringLiteral("Expanded uncertainty ") + line);
    }
    l.Result(QStringLiteral("测量结果 %1").arg(y.line), QStringLiteral("Result %1").arg(y.line));
    if (!y.relative.isEmpty()) {
        const QString symbol =
            y.standardOnly ? QStringLiteral("u_rel = u_c") : QStringLiteral("U_rel = U");
        const QString line =
            QStringLiteral("%1/|%2| = %3/%4 = %5")
                .arg(symbol, y.name, l.N(y.U), l.N(std::fabs(y.value)), y.relative);
        l.Add((y.standardOnly ? QStringLiteral("相对标准不确定度 ")
                              : QStringLiteral("相对扩展不确定度 ")) +
                  line,
              (y.standardOnly ? QStringLiteral("Relative standard uncertainty ")
                              : QStringLiteral("Relative expanded uncertainty ")) +
                  line);
    }
}

void BudgetTable(Lines& l, const ResultView& y, bool withShares) {
    report::Table t;
    t.caption = report::Formula(l.Caption(QStringLiteral("%1 的不确定度分量").arg(y.name),
                                          QStringLiteral("Uncertainty budget of %1").arg(y.name)));
    QStringList head{
        QStringLiteral("x_i"), l.Caption(QStringLiteral("值"), QStringLiteral("Value")),
        QStringLiteral("u(x_i)"), QStringLiteral("c_i"), QStringLiteral("|c_i|·u(x_i)")};
    if (withShares)
        head << l.Caption(QStringLiteral("份额 %"), QStringLiteral("Share %"));
    for (const QString& h : head)
        t.header << report::Formula(h);
    for (const Term& term : y.terms) {
        QStringList cells{term.name, l.N(y.at.value(term.name)), l.N(term.u), l.N(term.c),
                          l.N(std::fabs(term.c) * term.u)};
        if (withShares)
            cells << (std::isnan(term.share)
                          ? QStringLiteral("—")
                          : QString::number(term.share, 'f', 2).replace(u'.', l.Separator()));
        QList<report::Runs> row;
        for (const QString& c : cells)
            row << report::Formula(c);
        t.rows << row;
    }
    if (withShares && !std::isnan(y.correlatedShare)) {
        QList<report::Runs> row{report::Formula(
            l.Caption(QStringLiteral("（相关）"), QStringLiteral("(correlation)")))};
        for (int i = 0; i < 4; ++i)
            row << report::Runs{};
        row << report::Runs{
            {QString::number(y.correlatedShare, 'f', 2).replace(u'.', l.Separator())}};
        t.rows << row;
    }
    l.Table(std::move(t), false);
}

QString KSymbol(const QStringList& names) {
    return names.contains(QStringLiteral("k")) ? QStringLiteral("k_p") : QStringLiteral("k");
}

} // namespace

report::Document DerivationDocument(const Evaluation& e, ReportLanguage language, QChar sep) {
    Lines l(language, sep);
    l.SetDigits(IntermediateDigits(e) == 0 ? 15 : IntermediateDigits(e));
    const QString title = l.Caption(QStringLiteral("不确定度评定的计算过程"),
                                    QStringLiteral("Worked evaluation of measurement uncertainty"));
    l.Doc().title = title;
    l.Doc().Add({report::Heading{report::Formula(title), 1}});
    ReadingsTable(l, e.sheet.quantities);
    for (std::size_t i = 0; i < e.quantities.size(); ++i)
        QuantityLines(l, e.sheet.quantities[i], e.quantities[i], e.sheet.uaTLevel);
    StatisticsTable(l, e.sheet.quantities, e.quantities);
    if (!e.y)
        return l.Doc();
    ResultView y;
    y.name = e.y->name;
    y.unit = e.y->unit;
    y.formula = e.y->formula;
    y.value = e.y->value;
    y.u = e.y->u;
    y.dofEff = e.y->dofEff;
    y.k = e.y->k;
    y.U = e.y->U;
    for (std::size_t i = 0; i < e.quantities.size(); ++i) {
        y.names << e.quantities[i].name;
        y.at.insert(e.quantities[i].name, e.quantities[i].mean);
    }
    for (const Sensitivity& s : e.y->sensitivities)
        for (const QuantityResult& q : e.quantities)
            if (q.name == s.name)
                y.terms.push_back({s.name, s.c, q.u, q.uA, q.dofA, q.HasTypeA()});
    QStringList all = y.names;
    all << y.name;
    y.kSymbol = KSymbol(all);
    y.coverage = &e.sheet.coverage;
    y.standardOnly = ReportsStandardUncertainty(e);
    y.line = ResultText(e, sep);
    y.relative = RelativeText(e, sep);
    ResultLines(l, y);
    if (!y.terms.empty())
        BudgetTable(l, y, false);
    return l.Doc();
}

report::Document ExperimentDocument(const ExperimentEvaluation& e, ReportLanguage language,
                                    QChar sep) {
    const LabSheet& s = e.sheet.base;
    Lines l(language, sep);
    std::vector<int> digits;
    int most = 0;
    for (const ExperimentResult& y : e.results) {
        const int d = IntermediateDigits(s.intermediateDigits, y.value, y.U, s.digits, s.roundUp);
        digits.push_back(d == 0 ? 15 : d);
        most = std::max(most, digits.back());
    }
    if (most == 0) {
        const int d = IntermediateDigits(s.intermediateDigits, 0, 0, s.digits, false);
        most = d == 0 ? 15 : d;
    }
    l.SetDigits(most);
    const QString title = l.Caption(QStringLiteral("实验结果的计算过程"),
                                    QStringLiteral("Worked evaluation of the results"));
    l.Doc().title = title;
    l.Doc().Add({report::Heading{report::Formula(title), 1}});
    // Calculated columns as their rows were worked out.
    std::vector<Quantity> quantities = s.quantities;
    for (std::size_t i = 0; i < quantities.size() && i < e.columns.size(); ++i) {
        const ColumnEvaluation& c = e.columns[i];
        if (!c.rows.empty() && c.rows.size() != quantities[i].readings.size()) {
            quantities[i].readings = c.rows;
            quantities[i].readingTexts.clear();
            quantities[i].hasReadings = true;
        }
    }
    ReadingsTable(l, quantities);
    for (std::size_t i = 0; i < e.quantities.size(); ++i) {
        if (i < e.columns.size() && !e.columns[i].Ok()) {
            l.Heading(QStringLiteral("测量量 %1").arg(quantities[i].name),
                      QStringLiteral("Measured quantity %1").arg(quantities[i].name), 2);
            const QString& m = e.columns[i].error;
            l.Add(m.section(QLatin1Char('\n'), 0, 0), m.section(QLatin1Char('\n'), -1));
            continue;
        }
        QuantityLines(l, quantities[i], e.quantities[i], s.uaTLevel);
    }
    StatisticsTable(l, quantities, e.quantities);
    for (const FitEvaluation& f : e.fits) {
        const QString& t = f.title;
        l.Heading(t.section(QLatin1Char('\n'), 0, 0), t.section(QLatin1Char('\n'), -1), 2);
        if (!f.Ok()) {
            l.Add(f.error.section(QLatin1Char('\n'), 0, 0), f.error.section(QLatin1Char('\n'), -1));
            continue;
        }
        for (std::size_t k = 0; k < f.params.Size(); ++k) {
            const QString line = QStringLiteral("%1 = %2，u = %3")
                                     .arg(f.params.names.value(qsizetype(k)),
                                          l.N(f.params.values[k]), l.N(f.params.U(k)));
            QString en = line;
            en.replace(QStringLiteral("，"), QStringLiteral(", "));
            l.Add(line, en + QStringLiteral(" (ν = %1)").arg(f.params.dof));
        }
    }

    // The inputs: the quantities, then the fits' parameters.
    const std::vector<QuantityResult>& inputs = e.inputs.empty() ? e.quantities : e.inputs;
    const std::size_t nq = inputs.size();
    if (e.correlation.size() == nq * nq && nq > 0) {
        QStringList pairs;
        for (std::size_t i = 0; i < nq; ++i)
            for (std::size_t j = i + 1; j < nq; ++j)
                if (e.correlation[i * nq + j] != 0)
                    pairs << QStringLiteral("r(%1, %2) = %3")
                                 .arg(inputs[i].name, inputs[j].name,
                                      SignificantText(e.correlation[i * nq + j], 4, sep));
        if (!pairs.isEmpty())
            l.Add(QStringLiteral("输入量之间的相关系数：") + pairs.join(QStringLiteral("，")),
                  QStringLiteral("Correlations between the inputs: ") +
                      pairs.join(QStringLiteral(", ")));
    }
    QStringList names, results;
    QHash<QString, double> at;
    for (const QuantityResult& q : inputs) {
        names << q.name;
        at.insert(q.name, q.mean);
    }
    for (const ExperimentResult& y : e.results) {
        names << y.name;
        results << y.name;
        at.insert(y.name, y.value);
    }
    const QString k = KSymbol(names);
    for (std::size_t i = 0; i < e.results.size(); ++i) {
        const ExperimentResult& r = e.results[i];
        l.SetDigits(digits[i]);
        if (!r.Ok()) {
            l.Heading(QStringLiteral("结果 %1").arg(Named(r.name, r.unit)),
                      QStringLiteral("Result %1").arg(Named(r.name, r.unit)), 2);
            l.Add(r.error.section(QLatin1Char('\n'), 0, 0), r.error.section(QLatin1Char('\n'), -1));
            continue;
        }
        ResultView y;
        y.name = r.name;
        y.unit = r.unit;
        y.formula = r.formula;
        y.value = r.value;
        y.u = r.u;
        y.dofEff = r.dofEff;
        y.k = r.k;
        y.U = r.U;
        y.names = names;
        y.results = results;
        y.at = at;
        for (const BudgetLine& b : r.budget) {
            if (b.isCorrelation) {
                y.correlatedShare = b.share;
                continue;
            }
            for (const QuantityResult& q : inputs)
                if (q.name == b.name) {
                    y.terms.push_back({b.name, b.c, q.u, q.uA, q.dofA, q.HasTypeA(), b.share});
                }
        }
        for (std::size_t a = 0; a < y.terms.size(); ++a)
            for (std::size_t b = a + 1; b < y.terms.size(); ++b) {
                std::size_t ia = 0, ib = 0;
                for (std::size_t m = 0; m < nq; ++m) {
                    if (inputs[m].name == y.terms[a].name)
                        ia = m;
                    if (inputs[m].name == y.terms[b].name)
                        ib = m;
                }
                const double rho = e.correlation[ia * nq + ib];
                if (rho != 0)
                    y.pairs.push_back({int(a), int(b), rho});
            }
        y.kSymbol = k;
        y.coverage = &s.coverage;
        y.standardOnly = !s.coverage.byLevel && s.coverage.k == 1;
        y.line = ResultLine(r.name, r.value, r.U, UnitText(r.unit),
                            k + CoverageText(r.k, sep).mid(1), s.digits, s.roundUp, sep);
        y.relative = RelativeUncertaintyText(r.value, r.U, s.digits, s.roundUp, sep);
        ResultLines(l, y);
        if (r.mc) {
            const ResultMonteCarlo& m = *r.mc;
            const QString level = l.Percent(CoverageProbability(s.coverage));
            l.Add(QStringLiteral(
                      "蒙特卡洛法检验：平均值 = %1，标准差 = %2，%3 % 包含区间 [%4, %5]；%6")
                      .arg(l.N(m.mean), l.N(m.sd), level, l.N(m.low), l.N(m.high),
                           m.validated ? QStringLiteral("GUM 结果得到验证")
                                       : QStringLiteral("GUM 结果未得到验证")),
                  QStringLiteral("Monte Carlo check: mean = %1, standard deviation = %2, %3 % "
                                 "coverage interval [%4, %5]; %6")
                      .arg(l.N(m.mean), l.N(m.sd), level, l.N(m.low), l.N(m.high),
                           m.validated ? QStringLiteral("the GUM result is validated")
                                       : QStringLiteral("the GUM result is not validated")));
        }
        BudgetTable(l, y, true);
    }
    if (!e.mutual.empty()) {
        report::Table t;
        t.caption = report::Formula(l.Caption(QStringLiteral("结果之间的相关系数"),
                                              QStringLiteral("Correlations between results")));
        t.header << report::Runs{{l.Caption(QStringLiteral("结果"), QStringLiteral("Results"))}}
                 << report::Runs{{QStringLiteral("r")}};
        for (const ResultCorrelation& c : e.mutual)
            t.rows << QList<report::Runs>{
                report::Runs{{QStringLiteral("%1, %2").arg(c.first, c.second)}},
                report::Runs{
                    {std::isnan(c.r) ? QStringLiteral("—") : SignificantText(c.r, 4, sep)}}};
        l.Table(std::move(t), true);
    }
    return l.Doc();
}

report::Document LineFitDerivation(const FitResult& fit, const FitData& data, const FitUnits& units,
                                   ReportLanguage language, QChar sep, int intermediateDigits) {
    Lines l(language, sep);
    {
        // The digits of the fit's own report: two more than the slope's result line shows.
        const int d = IntermediateDigits(intermediateDigits, fit.b, fit.sb.value_or(0), 2, false);
        l.SetDigits(d == 0 ? 15 : d);
    }
    const QString title =
        l.Caption(QStringLiteral("直线拟合的计算过程"), QStringLiteral("Worked line fit"));
    l.Doc().title = title;
    l.Doc().Add({report::Heading{report::Formula(title), 1}});
    const FitOptions& o = fit.options;
    const QString X = XSymbol(o.model), Y = YSymbol(o.model);
    const bool transformed = X != QLatin1String("x") || Y != QLatin1String("y");

    report::Table t;
    t.caption =
        report::Formula(l.Caption(QStringLiteral("读数表"), QStringLiteral("Table of readings")));
    t.header << report::Runs{{QStringLiteral("i")}}
             << report::Formula(Named(QStringLiteral("x"), units.x))
             << report::Formula(Named(QStringLiteral("y"), units.y));
    if (transformed)
        t.header << report::Runs{{X}} << report::Runs{{Y}};
    for (std::size_t i = 0; i < data.Size(); ++i) {
        QList<report::Runs> row{{{QString::number(i + 1)}},
                                {{FloatToStr(data.x[i], sep)}},
                                {{FloatToStr(data.y[i], sep)}}};
        if (transformed && i < fit.X.size())
            row << report::Runs{{l.N(fit.X[i])}} << report::Runs{{l.N(fit.Y[i])}};
        t.rows << row;
    }
    l.Table(std::move(t), true);

    l.Add(QStringLiteral("模型 %1").arg(ModelEquation(o.model)),
          QStringLiteral("Model %1").arg(ModelEquation(o.model)));
    if (transformed)
        l.Add(QStringLiteral("拟合的直线 %1").arg(FittedLineText(o.model)),
              QStringLiteral("Line fitted %1").arg(FittedLineText(o.model)));
    l.Add(QStringLiteral("数据个数 n = %1，自由度 ν = %2").arg(fit.n).arg(fit.dof),
          QStringLiteral("Readings n = %1, degrees of freedom ν = %2").arg(fit.n).arg(fit.dof));
    const auto opt = [&](const std::optional<double>& v) {
        return v ? l.N(*v) : QStringLiteral("—");
    };

    if (o.method == FitMethod::Differences) {
        l.Add(QStringLiteral("逐差法：k = n/2 = %1，Δx = %2").arg(fit.k).arg(l.N(fit.step)),
              QStringLiteral("Successive differences: k = n/2 = %1, Δx = %2")
                  .arg(fit.k)
                  .arg(l.N(fit.step)));
        QStringList ds;
        for (std::size_t i = 0; i < fit.diffs.size(); ++i) {
            const DiffRow& d = fit.diffs[i];
            const QString line = QStringLiteral("δ_%1 = y_%2 − y_%3 = %4 − %5 = %6")
                                     .arg(i + 1)
                                     .arg(d.high + 1)
                                     .arg(d.low + 1)
                                     .arg(FloatToStr(data.y[d.high], sep),
                                          FloatToStr(data.y[d.low], sep), l.N(d.dy));
            l.Add(line, line);
        }
        const QString mean = QStringLiteral("δ̄ = Σδ_i/k = %1").arg(l.N(fit.meanDiff));
        l.Add(mean, mean);
        const QString b = QStringLiteral("b = δ̄/(k·Δx) = %1/(%2·%3) = %4")
                              .arg(l.N(fit.meanDiff))
                              .arg(fit.k)
                              .arg(l.N(fit.step), l.N(fit.b));
        l.Add(QStringLiteral("斜率 ") + b, QStringLiteral("Slope ") + b);
        const QString sb = QStringLiteral("s_b = s(δ)/(√k·k·Δx) = %1/(√%2·%2·%3) = %4")
                               .arg(l.N(fit.sDiff))
                               .arg(fit.k)
                               .arg(l.N(fit.step), opt(fit.sb));
        l.Add(QStringLiteral("斜率的标准不确定度 ") + sb,
              QStringLiteral("Standard uncertainty of the slope ") + sb);
        const QString a = QStringLiteral("a = ȳ − b·x̄ = %1 − %2·%3 = %4")
                              .arg(l.N(fit.sy / double(fit.n)), l.P(fit.b),
                                   l.P(fit.sx / double(fit.n)), l.N(fit.a));
        l.Add(QStringLiteral("截距 ") + a, QStringLiteral("Intercept ") + a);
    } else {
        const bool w = o.weighted;
        const QString S = w ? QStringLiteral("Σw") : QStringLiteral("Σ");
        const QString W = w ? QStringLiteral("Σw") : QStringLiteral("n");
        const QString Wv = w ? l.N(fit.sw) : QString::number(fit.n);
        const QString x2 =
            X.size() == 1 ? X + QStringLiteral("²") : QLatin1Char('(') + X + QStringLiteral(")²");
        const QString y2 =
            Y.size() == 1 ? Y + QStringLiteral("²") : QLatin1Char('(') + Y + QStringLiteral(")²");
        const QString xy = X.size() == 1 && Y.size() == 1 ? X + Y : X + QStringLiteral("·") + Y;
        QString sums = QStringLiteral("%1%2 = %3，%1%4 = %5，%1%6 = %7，%1%8 = %9")
                           .arg(S, X, l.N(fit.sx), Y, l.N(fit.sy), x2, l.N(fit.sxx), xy)
                           .arg(l.N(fit.sxy));
        if (w)
            sums = QStringLiteral("Σw = %1（w = 1/u²），").arg(l.N(fit.sw)) + sums;
        QString en = sums;
        en.replace(QStringLiteral("，"), QStringLiteral(", "))
            .replace(QStringLiteral("（"), QStringLiteral(" ("))
            .replace(QStringLiteral("）"), QStringLiteral(")"));
        l.Add(QStringLiteral("求和 ") + sums, QStringLiteral("Sums ") + en);
        if (o.model == FitModel::Origin) {
            const QString b = QStringLiteral("b = %1%2/%1%3 = %4/%5 = %6")
                                  .arg(S, xy, x2, l.N(fit.sxy), l.N(fit.sxx), l.N(fit.b));
            l.Add(QStringLiteral("斜率 ") + b, QStringLiteral("Slope ") + b);
        } else {
            const double delta = (w ? fit.sw : double(fit.n)) * fit.sxx - fit.sx * fit.sx;
            const QString d = QStringLiteral("D = %1·%2%3 − (%2%4)² = %5·%6 − %7² = %8")
                                  .arg(W, S, x2, X, Wv, l.N(fit.sxx), l.P(fit.sx), l.N(delta));
            l.Add(d, d);
            const QString b =
                QStringLiteral("b = (%1·%2%3 − %2%4·%2%5)/D = (%6·%7 − %8·%9)/%10 = %11")
                    .arg(W, S, xy, X, Y, Wv, l.N(fit.sxy), l.P(fit.sx), l.P(fit.sy))
                    .arg(l.N(delta), l.N(fit.b));
            l.Add(QStringLiteral("斜率 ") + b, QStringLiteral("Slope ") + b);
            const QString a =
                QStringLiteral("a = (%1%2 − b·%1%3)/%4 = (%5 − %6·%7)/%8 = %9")
                    .arg(S, Y, X, W, l.N(fit.sy), l.P(fit.b), l.P(fit.sx), Wv, l.N(fit.a));
            l.Add(QStringLiteral("截距 ") + a, QStringLiteral("Intercept ") + a);
            if (!w && fit.sRes && fit.sb) {
                const QString sb = QStringLiteral("s_b = s·√(n/D) = %1·√(%2/%3) = %4")
                                       .arg(l.N(*fit.sRes), Wv, l.N(delta), l.N(*fit.sb));
                if (fit.dof > 0) {
                    const double sse = *fit.sRes * *fit.sRes * fit.dof;
                    const QString s =
                        QStringLiteral("s = √(Σ(%1 − a − b%2)²/(n − 2)) = √(%3/%4) = %5")
                            .arg(Y, X.size() == 1 ? X : QStringLiteral("·") + X, l.N(sse))
                            .arg(fit.dof)
                            .arg(l.N(*fit.sRes));
                    l.Add(QStringLiteral("残差标准差 ") + s,
                          QStringLiteral("Residual standard deviation ") + s);
                }
                l.Add(QStringLiteral("斜率的标准不确定度 ") + sb,
                      QStringLiteral("Standard uncertainty of the slope ") + sb);
                if (fit.sa) {
                    const QString sa = QStringLiteral("s_a = s_b·√(Σ%1/n) = %2·√(%3/%4) = %5")
                                           .arg(x2, l.N(*fit.sb), l.N(fit.sxx), Wv, l.N(*fit.sa));
                    l.Add(QStringLiteral("截距的标准不确定度 ") + sa,
                          QStringLiteral("Standard uncertainty of the intercept ") + sa);
                }
            }
        }
        if (w || o.model == FitModel::Origin || !fit.sRes) {
            const QString u = QStringLiteral("s_b = %1，s_a = %2").arg(opt(fit.sb), opt(fit.sa));
            QString uen = u;
            uen.replace(QStringLiteral("，"), QStringLiteral(", "));
            l.Add(QStringLiteral("标准不确定度 ") + u,
                  QStringLiteral("Standard uncertainties ") + uen);
        }
        if (fit.r) {
            const QString r = QStringLiteral("r = %1").arg(l.N(*fit.r));
            l.Add(QStringLiteral("相关系数 ") + r, QStringLiteral("Correlation coefficient ") + r);
        }
    }
    for (const QString& line : ResultLines(fit, units, sep))
        l.Result(line, line);
    return l.Doc();
}

} // namespace lab
