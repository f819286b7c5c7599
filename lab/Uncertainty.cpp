// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Uncertainty.h"

#include "numeric/Quantiles.h"
#include "platform/Exception.h"
#include "platform/NumText.h"

#include <muParser.h>

#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace lab {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

[[noreturn]] void Fail(const QString& chinese, const QString& english) {
    throw Exception(Bilingual(chinese, english));
}

bool IsFunctionName(const QString& name) {
    static const QSet<QString> names = {
        QStringLiteral("sin"),   QStringLiteral("cos"),   QStringLiteral("tan"),
        QStringLiteral("asin"),  QStringLiteral("acos"),  QStringLiteral("atan"),
        QStringLiteral("sinh"),  QStringLiteral("cosh"),  QStringLiteral("tanh"),
        QStringLiteral("asinh"), QStringLiteral("acosh"), QStringLiteral("atanh"),
        QStringLiteral("log2"),  QStringLiteral("log10"), QStringLiteral("log"),
        QStringLiteral("ln"),    QStringLiteral("exp"),   QStringLiteral("sqrt"),
        QStringLiteral("sign"),  QStringLiteral("rint"),  QStringLiteral("abs"),
        QStringLiteral("sum"),   QStringLiteral("avg"),   QStringLiteral("min"),
        QStringLiteral("max"),   QStringLiteral("_pi"),   QStringLiteral("_e")};
    return names.contains(name);
}

// Neumaier's compensated sum, so the mean of many close readings keeps its last digits.
struct Sum {
    double sum = 0, c = 0;
    void Add(double x) {
        const double t = sum + x;
        c += std::fabs(sum) >= std::fabs(x) ? (sum - t) + x : (x - t) + sum;
        sum = t;
    }
    double Value() const { return sum + c; }
};

// √(Σ x_i²) with the squares scaled by the largest term so far (as LAPACK's dnrm2), so that terms
// near 1e300 do not overflow nor terms near 1e-300 vanish.
struct RootSumSquares {
    double scale = 0, sum = 1;
    void Add(double x) {
        x = std::fabs(x);
        if (x == 0 || std::isnan(scale))
            return;
        if (std::isnan(x) || std::isinf(x)) {
            scale = x;
            return;
        }
        if (x > scale) {
            const double r = scale / x;
            sum = 1 + sum * r * r;
            scale = x;
        } else {
            const double r = x / scale;
            sum += r * r;
        }
    }
    double Value() const { return std::isfinite(scale) ? scale * std::sqrt(sum) : scale; }
};

[[noreturn]] void FailOutOfRange(const QString& chinese, const QString& english) {
    Fail(QStringLiteral("%1超出了双精度数的范围（约 1.8E308），算不出结果").arg(chinese),
         QStringLiteral("%1 is out of range (beyond about 1.8E308, the double numbers' limit): "
                        "there is no result")
             .arg(english));
}

} // namespace

QString Bilingual(const QString& chinese, const QString& english) {
    return chinese + QLatin1Char('\n') + english;
}

double StandardUncertainty(const TypeB& b) {
    switch (b.distribution) {
    case Distribution::Uniform:
        return b.delta / std::sqrt(3.0);
    case Distribution::Triangular:
        return b.delta / std::sqrt(6.0);
    case Distribution::Normal:
        return b.delta / 3;
    case Distribution::Standard:
        return b.delta;
    case Distribution::Arcsine:
        return b.delta / std::sqrt(2.0);
    }
    return b.delta;
}

double TypeBDof(const TypeB& b) {
    return b.relUncertaintyOfU > 0 ? 0.5 / (b.relUncertaintyOfU * b.relUncertaintyOfU) : kInf;
}

QString Quantity::ReadingText(int i, QChar sep) const {
    const bool typed = i < 0 ? !valueText.isEmpty() : i < readingTexts.size();
    if (!typed)
        return FloatToStr(i < 0 ? value : readings[std::size_t(i)], sep);
    QString text = i < 0 ? valueText : readingTexts.at(i);
    if (sep != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), sep);
    return text;
}

void CheckNames(const std::vector<Quantity>& quantities) {
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (quantities.empty())
        Fail(QStringLiteral("没有测量量"), QStringLiteral("There is no measured quantity"));
    if (quantities.size() > std::size_t(kMaxQuantities))
        Fail(QStringLiteral("有 %1 个量，最多 %2 个").arg(quantities.size()).arg(kMaxQuantities),
             QStringLiteral("There are %1 quantities; at most %2 are taken")
                 .arg(quantities.size())
                 .arg(kMaxQuantities));
    QSet<QString> seen;
    for (const Quantity& q : quantities) {
        if (q.name.size() > mu::MaxLenIdentifier)
            Fail(QStringLiteral("量的名称“%1”太长：最多 %2 个字符")
                     .arg(Excerpt(q.name))
                     .arg(mu::MaxLenIdentifier),
                 QStringLiteral("The name \"%1\" is too long: at most %2 characters")
                     .arg(Excerpt(q.name))
                     .arg(mu::MaxLenIdentifier));
        if (!valid.match(q.name).hasMatch())
            Fail(QStringLiteral("量的名称“%1”不可用：只能用字母、数字和_，并以字母或_开头")
                     .arg(Excerpt(q.name)),
                 QStringLiteral("The name \"%1\" cannot be used: letters, digits and _ only, "
                                "starting with a letter or _")
                     .arg(Excerpt(q.name)));
        if (IsFunctionName(q.name))
            Fail(QStringLiteral("量的名称“%1”是函数或常量的名称").arg(q.name),
                 QStringLiteral("The name \"%1\" is that of a function or constant").arg(q.name));
        if (seen.contains(q.name))
            Fail(QStringLiteral("量的名称“%1”用了两次").arg(q.name),
                 QStringLiteral("The name \"%1\" is used twice").arg(q.name));
        seen.insert(q.name);
    }
}

QuantityResult EvaluateQuantity(const Quantity& q, double tLevel) {
    QuantityResult r;
    r.name = q.name;
    RootSumSquares sumB;
    std::vector<DofTerm> bTerms; // the Type B components with their own ν
    for (const TypeB& b : q.typeB) {
        if (!(b.delta >= 0) || !std::isfinite(b.delta))
            Fail(QStringLiteral("%1 的极限误差Δ不能为负").arg(q.name),
                 QStringLiteral("The limit of error Δ of %1 cannot be negative").arg(q.name));
        if (!(b.relUncertaintyOfU >= 0) || !std::isfinite(b.relUncertaintyOfU))
            Fail(QStringLiteral("%1 的B类分量的相对不确定度 Δu/u 不能为负").arg(q.name),
                 QStringLiteral("The relative uncertainty Δu/u of a Type B component of %1 "
                                "cannot be negative")
                     .arg(q.name));
        sumB.Add(StandardUncertainty(b));
        if (b.relUncertaintyOfU > 0)
            bTerms.push_back({StandardUncertainty(b), TypeBDof(b)});
    }
    r.uB = sumB.Value();
    if (q.hasReadings) {
        const int n = int(q.readings.size());
        if (n < 2)
            Fail(
                QStringLiteral("%1 只有 %2 个读数，A类评定至少要 2 个").arg(q.name).arg(n),
                QStringLiteral("%1 has %2 reading(s); Type A needs at least 2").arg(q.name).arg(n));
        Sum sum;
        for (double x : q.readings)
            sum.Add(x);
        double mean = sum.Value() / n;
        if (!std::isfinite(mean)) {
            // Readings near the double's limit: their sum overflows where their mean does not.
            Sum scaled;
            for (double x : q.readings)
                scaled.Add(x / n);
            mean = scaled.Value();
        }
        Sum shift;
        for (double x : q.readings)
            shift.Add(x - mean);
        mean += shift.Value() / n;
        RootSumSquares sq;
        for (double x : q.readings)
            sq.Add(x - mean);
        r.n = n;
        r.mean = mean;
        r.s = sq.Value() / std::sqrt(double(n - 1));
        r.uA = r.s / std::sqrt(double(n));
        r.dofA = double(n - 1);
        if (tLevel > 0) {
            r.tFactor = numeric::StudentUpperQuantile(r.dofA, (1 - tLevel) / 2);
            r.uA *= r.tFactor;
        }
        if (!std::isfinite(r.mean) || !std::isfinite(r.s))
            FailOutOfRange(QStringLiteral("%1 的读数").arg(q.name),
                           QStringLiteral("The spread of the readings of %1").arg(q.name));
    } else {
        r.n = 1;
        r.mean = q.value;
        r.s = kNaN;
        r.uA = kNaN;
        if (q.dofA != 0) {
            if (!(q.dofA > 0) || !std::isfinite(q.dofA))
                Fail(QStringLiteral("%1 的自由度ν应为正数").arg(q.name),
                     QStringLiteral("The degrees of freedom ν of %1 must be a positive number")
                         .arg(q.name));
            if (!(q.uA >= 0) || !std::isfinite(q.uA))
                Fail(QStringLiteral("%1 的A类标准不确定度不能为负").arg(q.name),
                     QStringLiteral("The Type A standard uncertainty of %1 cannot be negative")
                         .arg(q.name));
            r.uA = q.uA;
            r.dofA = q.dofA;
        }
    }
    if (r.HasTypeA()) {
        r.u = std::hypot(r.uA, r.uB);
        r.dof = r.uB == 0 ? r.dofA : WelchSatterthwaite(r.u, {{r.uA, r.dofA}});
    } else {
        r.u = r.uB;
        r.dof = kInf;
    }
    if (!bTerms.empty()) {
        if (r.HasTypeA())
            bTerms.push_back({r.uA, r.dofA});
        r.dof = WelchSatterthwaite(r.u, bTerms);
    }
    return r;
}

double WelchSatterthwaite(double uc, const std::vector<DofTerm>& terms) {
    // Each term relative to u_c: the fourth powers of 1e-100 or 1e100 leave the double range.
    if (!(uc > 0) || std::isinf(uc))
        return kInf;
    double denominator = 0;
    for (const DofTerm& t : terms) {
        if (std::isinf(t.dof))
            continue;
        const double r = t.contribution / uc;
        const double r2 = r * r;
        denominator += r2 * r2 / t.dof;
    }
    if (denominator == 0)
        return kInf;
    return 1 / denominator;
}

double CoverageFactor(const Coverage& c, double dofEff) {
    if (!c.byLevel)
        return c.k;
    const double tail = (1 - c.level) / 2;
    if (std::isinf(dofEff) || std::isnan(dofEff))
        return numeric::NormalUpperQuantile(tail);
    const double nu = TruncatedDof(dofEff);
    return numeric::StudentUpperQuantile(nu, tail);
}

double TruncatedDof(double dofEff) {
    return std::max(1.0, std::floor(dofEff * (1 + 1e-12)));
}

double CoverageProbability(const Coverage& c) {
    return c.byLevel ? c.level : std::erf(c.k / std::sqrt(2.0));
}

// ---- Formula ----

namespace {

bool IsIdentifierChar(QChar c) {
    return c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'));
}

// What muparser would take but is no formula of a quantity: a control character (a NUL ends
// muparser's text where it stands), an assignment "L=5", and a comma outside a function's
// arguments ("L,T" is a list whose last member muparser returns).
void CheckFormulaText(const QString& text) {
    std::vector<bool> calls; // for each open parenthesis: a function's arguments
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const int at = i + 1;
        if ((c.unicode() < 32 && c != QLatin1Char('\t')) ||
            (c.unicode() >= 127 && c.unicode() < 160))
            Fail(QStringLiteral("公式第 %1 个字符是控制字符（代码 %2）").arg(at).arg(c.unicode()),
                 QStringLiteral("The formula holds a control character (code %2) at character %1")
                     .arg(at)
                     .arg(c.unicode()));
        if (c == QLatin1Char('=')) {
            const QChar before = i > 0 ? text.at(i - 1) : QChar();
            const QChar after = i + 1 < text.size() ? text.at(i + 1) : QChar();
            const bool comparison = after == QLatin1Char('=') || before == QLatin1Char('=') ||
                                    before == QLatin1Char('<') || before == QLatin1Char('>') ||
                                    before == QLatin1Char('!');
            if (!comparison)
                Fail(QStringLiteral("公式第 %1 个字符处的“=”是赋值：只写等号右边的式子").arg(at),
                     QStringLiteral("The \"=\" at character %1 of the formula assigns: write "
                                    "only what stands right of the equals sign")
                         .arg(at));
        } else if (c == QLatin1Char('(')) {
            int j = i - 1;
            while (j >= 0 && (text.at(j) == QLatin1Char(' ') || text.at(j) == QLatin1Char('\t')))
                --j;
            calls.push_back(j >= 0 && IsIdentifierChar(text.at(j)));
        } else if (c == QLatin1Char(')')) {
            if (!calls.empty())
                calls.pop_back();
        } else if (c == QLatin1Char(',') && (calls.empty() || !calls.back())) {
            Fail(QStringLiteral("公式第 %1 个字符处的逗号不在函数的参数之间"
                                "（小数点用“.”）")
                     .arg(at),
                 QStringLiteral("The comma at character %1 of the formula stands outside a "
                                "function's arguments (decimals take a \".\")")
                     .arg(at));
        }
    }
}

} // namespace

struct Formula::Impl {
    std::string expression;       // what muparser reads
    std::vector<int> sourceIndex; // for each byte of it, the character of the typed text
    std::vector<std::string> names;
    bool definePi = true, defineE = true;
    mutable mu::Parser parser;
    mutable std::vector<double> x;

    void Define(mu::Parser& p, const std::vector<double*>& vars) const {
        // muparser's own _pi and _e stop after 13 digits (3.141592653589): a relative error of
        // 2.5e-13 in every result that uses them.
        p.DefineConst("_pi", std::numbers::pi);
        p.DefineConst("_e", std::numbers::e);
        if (definePi)
            p.DefineConst("pi", std::numbers::pi);
        if (defineE)
            p.DefineConst("e", std::numbers::e);
        for (std::size_t i = 0; i < names.size(); ++i)
            p.DefineVar(names[i], vars[i]);
        p.SetExpr(expression);
    }
    int Position(int bytePos) const {
        if (bytePos < 0)
            return 1;
        if (bytePos >= int(sourceIndex.size()))
            return sourceIndex.empty() ? 1 : sourceIndex.back() + 2;
        return sourceIndex[std::size_t(bytePos)] + 1;
    }
};

Formula::Formula(const QString& text, const QStringList& names)
    : text_(text), impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        QByteArray piece;
        if (ch == QChar(0x03C0))
            piece = "_pi";
        else if (ch == QChar(0x00D7) || ch == QChar(0x00B7) || ch == QChar(0x22C5))
            piece = "*";
        else if (ch == QChar(0x00F7))
            piece = "/";
        else if (ch == QChar(0x2212))
            piece = "-";
        else
            piece = QString(ch).toUtf8();
        m.expression.append(piece.constData(), std::size_t(piece.size()));
        m.sourceIndex.insert(m.sourceIndex.end(), std::size_t(piece.size()), i);
    }
    for (const QString& n : names) {
        m.names.push_back(n.toStdString());
        if (n == QLatin1String("pi"))
            m.definePi = false;
        if (n == QLatin1String("e"))
            m.defineE = false;
    }
    m.x.assign(m.names.size(), 1.0);
    std::vector<double*> vars;
    for (double& v : m.x)
        vars.push_back(&v);
    if (Trim(text).isEmpty())
        Fail(QStringLiteral("公式是空的"), QStringLiteral("The formula is empty"));
    CheckFormulaText(text);
    if (m.expression.size() > std::size_t(mu::MaxLenExpression))
        Fail(QStringLiteral("公式有 %1 个字符，最多 %2 个")
                 .arg(m.expression.size())
                 .arg(mu::MaxLenExpression),
             QStringLiteral("The formula holds %1 characters; at most %2 are taken")
                 .arg(m.expression.size())
                 .arg(mu::MaxLenExpression));
    try {
        m.Define(m.parser, vars);
        m.parser.Eval();
    } catch (const mu::Parser::exception_type& e) {
        const int pos = m.Position(int(e.GetPos()));
        const QString token = QString::fromStdString(e.GetToken());
        if (e.GetCode() == mu::ecUNASSIGNABLE_TOKEN &&
            QRegularExpression(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$")).match(token).hasMatch())
            Fail(QStringLiteral("公式中有未知的名称“%1”（第 %2 个字符）").arg(token).arg(pos),
                 QStringLiteral("Unknown name \"%1\" in the formula (character %2)")
                     .arg(token)
                     .arg(pos));
        QString what = QString::fromStdString(e.GetMsg());
        what.remove(QRegularExpression(QStringLiteral(" at position \\d+\\.?")));
        if (what.endsWith(QLatin1Char('.')))
            what.chop(1);
        Fail(QStringLiteral("公式第 %1 个字符处有语法错误：%2").arg(pos).arg(what),
             QStringLiteral("Syntax error in the formula at character %1: %2").arg(pos).arg(what));
    }
}

Formula::~Formula() = default;

double Formula::Eval(const std::vector<double>& x) const {
    std::copy(x.begin(), x.end(), impl_->x.begin());
    return impl_->parser.Eval();
}

double* Formula::Bound() const {
    return impl_->x.data();
}

double Formula::EvalBound() const {
    return impl_->parser.Eval();
}

namespace {

// Ridders' method: central differences at steps shrinking by 1.4, extrapolated in a Neville
// tableau; the answer is the entry whose neighbours agree best. No estimate is taken below the
// rounding noise of the differences it rests on, ε·|f|/h: at small steps neighbours can agree by
// chance (3.5 + x at 0 rounds alike at every step) and would win with a value off in its 12th
// digit.
double Ridders(const std::function<double(double)>& f, double x, double h, double& err) {
    constexpr int kTab = 14;
    constexpr double kCon = 1.4, kCon2 = kCon * kCon, kSafe = 2;
    double a[kTab][kTab];
    err = kInf;
    double answer = kNaN;
    double noise = 0;
    auto central = [&](double step) {
        const double up = x + step, down = x - step;
        const double fUp = f(up), fDown = f(down);
        noise = std::numeric_limits<double>::epsilon() *
                std::max(std::fabs(fUp), std::fabs(fDown)) / (up - down);
        return (fUp - fDown) / (up - down);
    };
    a[0][0] = central(h);
    if (!std::isfinite(a[0][0]))
        return kNaN;
    for (int i = 1; i < kTab; ++i) {
        h /= kCon;
        a[0][i] = central(h);
        if (!std::isfinite(a[0][i]))
            break;
        double fac = kCon2;
        for (int j = 1; j <= i; ++j) {
            a[j][i] = (a[j - 1][i] * fac - a[j - 1][i - 1]) / (fac - 1);
            fac *= kCon2;
            const double e = std::max(
                {std::fabs(a[j][i] - a[j - 1][i]), std::fabs(a[j][i] - a[j - 1][i - 1]), noise});
            if (e <= err) {
                err = e;
                answer = a[j][i];
            }
        }
        if (std::fabs(a[i][i] - a[i - 1][i - 1]) >= kSafe * err)
            break;
    }
    return answer;
}

} // namespace

double Formula::Derivative(int i, const std::vector<double>& x, double* error, double u) const {
    // Only x_i moves: with many inputs a copy of all of them at every step would make the
    // sensitivities take time quadratic in their number.
    std::vector<double>& at = impl_->x;
    std::copy(x.begin(), x.end(), at.begin());
    const double xi = x[std::size_t(i)];
    auto f = [&](double v) {
        at[std::size_t(i)] = v;
        return impl_->parser.Eval();
    };
    // Steps from |x_i| and from u(x_i): a zero-mean correction has no |x_i| to scale from, and a
    // formula may change over a length as short as u(x_i) (an interference fringe). Each estimate
    // comes with its error; the best one wins.
    double scales[2];
    int count = 0;
    if (xi != 0 && std::isfinite(xi))
        scales[count++] = std::fabs(xi);
    if (u > 0 && std::isfinite(u))
        scales[count++] = u;
    if (count == 0)
        scales[count++] = 1.0;
    double best = kNaN, bestErr = kInf;
    for (int k = 0; k < count; ++k) {
        // A large first step suits smooth formulas best; smaller ones stay inside a domain edge.
        for (double s : {0.1, 0.01, 1e-3, 1e-4, 1e-6}) {
            double err = kInf;
            const double d = Ridders(f, xi, s * scales[k], err);
            if (std::isfinite(d) && err < bestErr) {
                best = d;
                bestErr = err;
            }
        }
    }
    at[std::size_t(i)] = xi;
    if (error)
        *error = bestErr;
    return best;
}

void Formula::EvalBulk(const std::vector<const double*>& inputs, double* out, int n) const {
    // One value at a time through the parsed bytecode: muparser's own bulk mode hands each call
    // to OpenMP threads, which here cost four times what they save.
    std::vector<double>& x = impl_->x;
    for (int j = 0; j < n; ++j) {
        for (std::size_t i = 0; i < inputs.size(); ++i)
            x[i] = inputs[i][j];
        out[j] = impl_->parser.Eval();
    }
}

std::vector<int> Formula::UsedNames() const {
    const mu::varmap_type& used = impl_->parser.GetUsedVar();
    std::vector<int> out;
    for (std::size_t i = 0; i < impl_->names.size(); ++i)
        if (used.count(impl_->names[i]))
            out.push_back(int(i));
    return out;
}

// ---- Propagation ----

DerivedResult Propagate(const QString& name, const QString& unit, const QString& formula,
                        const std::vector<Quantity>& quantities,
                        const std::vector<QuantityResult>& results, const Coverage& coverage) {
    DerivedResult y;
    y.name = name;
    y.unit = unit;
    y.formula = Trim(formula).toString();
    std::vector<DofTerm> terms;
    if (y.formula.isEmpty()) {
        if (results.size() != 1)
            Fail(QStringLiteral("有多个量时需要公式"),
                 QStringLiteral("A formula is needed when there is more than one quantity"));
        const QuantityResult& q = results.front();
        if (y.name.isEmpty())
            y.name = q.name;
        if (y.unit.isEmpty() && !quantities.empty())
            y.unit = quantities.front().unit;
        y.value = q.mean;
        y.u = q.u;
        y.sensitivities.push_back({q.name, 1.0, q.u});
        if (q.HasTypeA())
            terms.push_back({q.uA, q.dofA});
        for (const TypeB& b : quantities.front().typeB)
            if (b.relUncertaintyOfU > 0)
                terms.push_back({StandardUncertainty(b), TypeBDof(b)});
    } else {
        QStringList names;
        std::vector<double> means;
        for (const QuantityResult& q : results) {
            names << q.name;
            means.push_back(q.mean);
        }
        const Formula f(y.formula, names);
        y.value = f.Eval(means);
        if (std::isinf(y.value))
            Fail(QStringLiteral("公式在平均值处的值超出了双精度数的范围（除以零？）"),
                 QStringLiteral("The formula's value at the means is outside the double range "
                                "(a division by zero?)"));
        if (std::isnan(y.value))
            Fail(QStringLiteral("公式在平均值处没有定义（如负数的平方根或 0/0）"),
                 QStringLiteral("The formula is not defined at the means (such as the square "
                                "root of a negative number, or 0/0)"));
        RootSumSquares sum;
        for (std::size_t i = 0; i < results.size(); ++i) {
            const double c = f.Derivative(int(i), means, nullptr, results[i].u);
            if (!std::isfinite(c))
                Fail(QStringLiteral("∂f/∂%1 在平均值处不是有限的数").arg(results[i].name),
                     QStringLiteral("∂f/∂%1 is not finite at the means").arg(results[i].name));
            const double contribution = std::fabs(c) * results[i].u;
            sum.Add(contribution);
            y.sensitivities.push_back({results[i].name, c, contribution});
            if (results[i].HasTypeA())
                terms.push_back({std::fabs(c) * results[i].uA, results[i].dofA});
            for (const TypeB& b : quantities[i].typeB)
                if (b.relUncertaintyOfU > 0)
                    terms.push_back({std::fabs(c) * StandardUncertainty(b), TypeBDof(b)});
        }
        y.u = sum.Value();
    }
    y.dofEff = WelchSatterthwaite(y.u, terms);
    y.k = CoverageFactor(coverage, y.dofEff);
    y.U = y.k * y.u;
    if (!std::isfinite(y.u))
        FailOutOfRange(QStringLiteral("合成标准不确定度 u_c"),
                       QStringLiteral("The combined standard uncertainty u_c"));
    if (!std::isfinite(y.U))
        FailOutOfRange(QStringLiteral("扩展不确定度 U = k·u_c"),
                       QStringLiteral("The expanded uncertainty U = k·u_c"));
    return y;
}

} // namespace lab
