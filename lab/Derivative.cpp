// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Derivative.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

namespace lab {

enum class Kind { Num, Sym, Sum, Product, Pow, Fn };

// Products hold their numeric coefficient p/q apart from the factors and sums their terms, so
// that like factors and like terms meet and combine: 4π²L·(−2)T⁻³ is −8π²L/T³. A number is
// p/q exactly where both are integers (2/3 stays a fraction); a decimal typed (9.81) is p with
// q = 1 and is folded as a double.
struct SymbolicNode {
    Kind kind = Kind::Num;
    double p = 0, q = 1;
    QString name;
    std::vector<std::shared_ptr<const SymbolicNode>> args;
};

namespace {

using N = std::shared_ptr<const SymbolicNode>;
constexpr double kExact = 9007199254740992.0; // 2⁵³

struct Rat {
    double p = 0, q = 1;
    double Value() const { return p / q; }
};

bool IsInt(double x) {
    return std::isfinite(x) && x == std::trunc(x) && std::fabs(x) < kExact;
}
bool Exact(Rat r) {
    return IsInt(r.p) && IsInt(r.q);
}

Rat Reduced(double p, double q) {
    if (!IsInt(p) || !IsInt(q))
        return {p / q, 1};
    if (q < 0) {
        p = -p;
        q = -q;
    }
    const long long g = std::gcd((long long)std::fabs(p), (long long)q);
    return g > 1 ? Rat{p / double(g), q / double(g)} : Rat{p, q};
}

Rat Mul(Rat a, Rat b) {
    if (Exact(a) && Exact(b))
        return Reduced(a.p * b.p, a.q * b.q);
    return {a.Value() * b.Value(), 1};
}
Rat Add(Rat a, Rat b) {
    if (Exact(a) && Exact(b))
        return Reduced(a.p * b.q + b.p * a.q, a.q * b.q);
    return {a.Value() + b.Value(), 1};
}

N Node(Kind k, QString name = {}, std::vector<N> args = {}, Rat r = {0, 1}) {
    auto n = std::make_shared<SymbolicNode>();
    n->kind = k;
    n->name = std::move(name);
    n->args = std::move(args);
    n->p = r.p;
    n->q = r.q;
    return n;
}
N Num(Rat r) {
    return Node(Kind::Num, {}, {}, r);
}
N Num(double v) {
    return Num(Rat{v, 1});
}
N Sym(const QString& name) {
    return Node(Kind::Sym, name);
}
N Fn(const QString& name, N arg) {
    return Node(Kind::Fn, name, {std::move(arg)});
}
Rat RatOf(const N& n) {
    return {n->p, n->q};
}
bool IsNum(const N& n, double v) {
    return n->kind == Kind::Num && n->p / n->q == v;
}

bool Equal(const N& a, const N& b) {
    if (a == b)
        return true;
    if (a->kind != b->kind || a->p != b->p || a->q != b->q || a->name != b->name ||
        a->args.size() != b->args.size())
        return false;
    for (std::size_t i = 0; i < a->args.size(); ++i)
        if (!Equal(a->args[i], b->args[i]))
            return false;
    return true;
}

N MakeMul(std::vector<N> factors);
N MakePow(const N& base, const N& exponent);

N MakeAdd(const std::vector<N>& terms) {
    std::vector<N> flat;
    for (const N& t : terms) {
        if (t->kind == Kind::Sum)
            flat.insert(flat.end(), t->args.begin(), t->args.end());
        else
            flat.push_back(t);
    }
    Rat constant{0, 1};
    std::vector<std::pair<Rat, N>> like;
    for (const N& t : flat) {
        if (t->kind == Kind::Num) {
            constant = Add(constant, RatOf(t));
            continue;
        }
        Rat coef{1, 1};
        N rest = t;
        if (t->kind == Kind::Product) {
            coef = RatOf(t);
            rest = t->args.size() == 1 ? t->args[0] : Node(Kind::Product, {}, t->args, {1, 1});
        }
        auto it = std::find_if(like.begin(), like.end(),
                               [&](const std::pair<Rat, N>& l) { return Equal(l.second, rest); });
        if (it == like.end())
            like.push_back({coef, rest});
        else
            it->first = Add(it->first, coef);
    }
    std::vector<N> out;
    for (const auto& [coef, rest] : like)
        if (coef.Value() != 0)
            out.push_back(MakeMul({Num(coef), rest}));
    if (constant.Value() != 0)
        out.push_back(Num(constant));
    if (out.empty())
        return Num(0);
    if (out.size() == 1)
        return out.front();
    return Node(Kind::Sum, {}, std::move(out));
}

N MakeMul(std::vector<N> factors) {
    Rat coef{1, 1};
    std::vector<std::pair<N, N>> powers;
    const auto take = [&](const N& f, const auto& self) -> void {
        switch (f->kind) {
        case Kind::Num:
            coef = Mul(coef, RatOf(f));
            return;
        case Kind::Product:
            coef = Mul(coef, RatOf(f));
            for (const N& g : f->args)
                self(g, self);
            return;
        default:
            break;
        }
        const N base = f->kind == Kind::Pow ? f->args[0] : f;
        const N exponent = f->kind == Kind::Pow ? f->args[1] : Num(1);
        auto it = std::find_if(powers.begin(), powers.end(),
                               [&](const std::pair<N, N>& p) { return Equal(p.first, base); });
        if (it == powers.end())
            powers.push_back({base, exponent});
        else
            it->second = MakeAdd({it->second, exponent});
    };
    for (const N& f : factors)
        take(f, take);
    if (coef.Value() == 0)
        return Num(0);
    std::vector<N> out;
    bool again = false;
    for (const auto& [base, exponent] : powers) {
        const N f = MakePow(base, exponent);
        if (f->kind == Kind::Num || f->kind == Kind::Product)
            again = true;
        if (!IsNum(f, 1))
            out.push_back(f);
    }
    if (again) {
        out.push_back(Num(coef));
        return MakeMul(out);
    }
    if (out.empty())
        return Num(coef);
    if (coef.Value() == 1 && out.size() == 1)
        return out.front();
    return Node(Kind::Product, {}, std::move(out), coef);
}

N MakePow(const N& base, const N& exponent) {
    if (exponent->kind == Kind::Num) {
        const double e = exponent->p / exponent->q;
        if (e == 0)
            return Num(1);
        if (e == 1)
            return base;
        const bool integer = IsInt(e) && exponent->q == 1;
        if (base->kind == Kind::Num && integer && std::fabs(e) <= 64 && Exact(RatOf(base)) &&
            base->p != 0) {
            Rat r{1, 1};
            const Rat b = RatOf(base);
            for (int i = 0; i < int(std::fabs(e)); ++i)
                r = Mul(r, b);
            if (Exact(r))
                return Num(e < 0 ? Reduced(r.q, r.p) : r);
        }
        if (base->kind == Kind::Num && IsNum(base, 1))
            return Num(1);
        if (integer && base->kind == Kind::Pow && base->args[1]->kind == Kind::Num)
            return MakePow(base->args[0], MakeMul({base->args[1], exponent}));
        if (integer && base->kind == Kind::Product) {
            std::vector<N> parts{MakePow(Num(RatOf(base)), exponent)};
            for (const N& f : base->args)
                parts.push_back(MakePow(f, exponent));
            return MakeMul(parts);
        }
        // √u squared is u wherever √u is defined.
        if (integer && base->kind == Kind::Fn && base->name == QLatin1String("sqrt") &&
            std::fmod(e, 2) == 0)
            return MakePow(base->args[0], Num(e / 2));
    }
    return Node(Kind::Pow, {}, {base, exponent});
}

N Neg(const N& n) {
    return MakeMul({Num(-1), n});
}
N Inverse(const N& n) {
    return MakePow(n, Num(-1));
}

// ---- Reading ----

struct Unreadable {
    QString zh, en;
};

const QStringList kUnary{"sin",  "cos",   "tan",   "asin",  "acos",  "atan", "sinh",
                         "cosh", "tanh",  "asinh", "acosh", "atanh", "exp",  "ln",
                         "log",  "log10", "log2",  "sqrt",  "abs"};

class Reader {
public:
    explicit Reader(const QString& text) : s_(text) {}
    N Read() {
        N n = Sum();
        Space();
        if (i_ < s_.size())
            Stop(s_.at(i_));
        return n;
    }

private:
    void Space() {
        while (i_ < s_.size() && s_.at(i_).isSpace())
            ++i_;
    }
    bool Take(QChar c) {
        Space();
        if (i_ < s_.size() && s_.at(i_) == c) {
            ++i_;
            return true;
        }
        return false;
    }
    [[noreturn]] void Stop(QChar c) {
        if (QStringLiteral("?:<>=!&|").contains(c))
            throw Unreadable{
                QStringLiteral("公式含条件或比较运算（%1）").arg(c),
                QStringLiteral("the formula holds a conditional or a comparison (%1)").arg(c)};
        throw Unreadable{QStringLiteral("公式第 %1 个字符处读不懂").arg(i_ + 1),
                         QStringLiteral("the formula cannot be read at character %1").arg(i_ + 1)};
    }
    N Sum() {
        std::vector<N> terms{Product()};
        for (;;) {
            if (Take(QLatin1Char('+')))
                terms.push_back(Product());
            else if (Take(QLatin1Char('-')))
                terms.push_back(Neg(Product()));
            else
                return MakeAdd(terms);
        }
    }
    N Product() {
        std::vector<N> factors{Unary()};
        for (;;) {
            if (Take(QLatin1Char('*')))
                factors.push_back(Unary());
            else if (Take(QLatin1Char('/')))
                factors.push_back(Inverse(Unary()));
            else
                return MakeMul(factors);
        }
    }
    // muparser binds ^ tighter than a sign before it (−2^2 is −4) and reads a sign after it
    // with the power that follows (2^−1^2 is 2^(−(1^2))).
    N Unary() {
        if (Take(QLatin1Char('-')))
            return Neg(Unary());
        if (Take(QLatin1Char('+')))
            return Unary();
        return Power();
    }
    N Power() {
        const N base = Primary();
        if (Take(QLatin1Char('^')))
            return MakePow(base, Unary());
        return base;
    }
    N Primary() {
        Space();
        if (i_ >= s_.size())
            throw Unreadable{QStringLiteral("公式不完整"),
                             QStringLiteral("the formula ends early")};
        const QChar c = s_.at(i_);
        if (c == QLatin1Char('(')) {
            ++i_;
            const N n = Sum();
            if (!Take(QLatin1Char(')')))
                Stop(i_ < s_.size() ? s_.at(i_) : QLatin1Char(' '));
            return n;
        }
        if (c.isDigit() || c == QLatin1Char('.'))
            return Number();
        if (c.unicode() < 128 && (c.isLetter() || c == QLatin1Char('_'))) {
            const qsizetype from = i_;
            while (i_ < s_.size() && s_.at(i_).unicode() < 128 &&
                   (s_.at(i_).isLetterOrNumber() || s_.at(i_) == QLatin1Char('_')))
                ++i_;
            const QString name = s_.mid(from, i_ - from);
            if (!Take(QLatin1Char('(')))
                return Sym(name);
            if (!kUnary.contains(name))
                throw Unreadable{
                    QStringLiteral("函数 %1 无法求导").arg(name),
                    QStringLiteral("the function %1 has no derivative here").arg(name)};
            const N arg = Sum();
            if (!Take(QLatin1Char(')')))
                Stop(i_ < s_.size() ? s_.at(i_) : QLatin1Char(' '));
            return Fn(name == QLatin1String("log") ? QStringLiteral("ln") : name, arg);
        }
        Stop(c);
    }
    N Number() {
        const qsizetype from = i_;
        while (i_ < s_.size() && (s_.at(i_).isDigit() || s_.at(i_) == QLatin1Char('.')))
            ++i_;
        if (i_ < s_.size() && (s_.at(i_) == QLatin1Char('e') || s_.at(i_) == QLatin1Char('E'))) {
            qsizetype j = i_ + 1;
            if (j < s_.size() && (s_.at(j) == QLatin1Char('+') || s_.at(j) == QLatin1Char('-')))
                ++j;
            if (j < s_.size() && s_.at(j).isDigit())
                for (i_ = j; i_ < s_.size() && s_.at(i_).isDigit();)
                    ++i_;
        }
        bool ok = false;
        const double v = s_.mid(from, i_ - from).toDouble(&ok);
        if (!ok)
            Stop(s_.at(from));
        return Num(Rat{v, 1});
    }

    QString s_;
    qsizetype i_ = 0;
};

// ---- Derivative ----

N D(const N& n, const QString& v) {
    switch (n->kind) {
    case Kind::Num:
        return Num(0);
    case Kind::Sym:
        return Num(n->name == v ? 1 : 0);
    case Kind::Sum: {
        std::vector<N> terms;
        for (const N& t : n->args)
            terms.push_back(D(t, v));
        return MakeAdd(terms);
    }
    case Kind::Product: {
        std::vector<N> terms;
        for (std::size_t i = 0; i < n->args.size(); ++i) {
            const N d = D(n->args[i], v);
            if (IsNum(d, 0))
                continue;
            // The derivative in the factor's place keeps the formula's order: 1000V·sin(φ)/I.
            std::vector<N> f{Num(RatOf(n))};
            for (std::size_t j = 0; j < n->args.size(); ++j)
                f.push_back(j == i ? d : n->args[j]);
            terms.push_back(MakeMul(f));
        }
        return MakeAdd(terms);
    }
    case Kind::Pow: {
        const N& b = n->args[0];
        const N& e = n->args[1];
        const N db = D(b, v), de = D(e, v);
        if (IsNum(de, 0))
            return MakeMul({e, MakePow(b, MakeAdd({e, Num(-1)})), db});
        if (IsNum(db, 0))
            return MakeMul({n, Fn(QStringLiteral("ln"), b), de});
        return MakeMul({n, MakeAdd({MakeMul({de, Fn(QStringLiteral("ln"), b)}),
                                    MakeMul({e, db, Inverse(b)})})});
    }
    case Kind::Fn:
        break;
    }
    const N& u = n->args[0];
    const N du = D(u, v);
    if (IsNum(du, 0))
        return Num(0);
    const QString& f = n->name;
    const N u2 = MakePow(u, Num(2));
    const auto fn = [](const char* name, const N& a) { return Fn(QLatin1String(name), a); };
    N outer;
    if (f == QLatin1String("sin"))
        outer = fn("cos", u);
    else if (f == QLatin1String("cos"))
        outer = Neg(fn("sin", u));
    else if (f == QLatin1String("tan"))
        outer = MakePow(fn("cos", u), Num(-2));
    else if (f == QLatin1String("asin"))
        outer = Inverse(fn("sqrt", MakeAdd({Num(1), Neg(u2)})));
    else if (f == QLatin1String("acos"))
        outer = Neg(Inverse(fn("sqrt", MakeAdd({Num(1), Neg(u2)}))));
    else if (f == QLatin1String("atan"))
        outer = Inverse(MakeAdd({Num(1), u2}));
    else if (f == QLatin1String("sinh"))
        outer = fn("cosh", u);
    else if (f == QLatin1String("cosh"))
        outer = fn("sinh", u);
    else if (f == QLatin1String("tanh"))
        outer = MakePow(fn("cosh", u), Num(-2));
    else if (f == QLatin1String("asinh"))
        outer = Inverse(fn("sqrt", MakeAdd({u2, Num(1)})));
    else if (f == QLatin1String("acosh"))
        outer = Inverse(fn("sqrt", MakeAdd({u2, Num(-1)})));
    else if (f == QLatin1String("atanh"))
        outer = Inverse(MakeAdd({Num(1), Neg(u2)}));
    else if (f == QLatin1String("exp"))
        outer = n;
    else if (f == QLatin1String("ln"))
        outer = Inverse(u);
    else if (f == QLatin1String("log10"))
        outer = Inverse(MakeMul({u, fn("ln", Num(10))}));
    else if (f == QLatin1String("log2"))
        outer = Inverse(MakeMul({u, fn("ln", Num(2))}));
    else if (f == QLatin1String("sqrt"))
        outer = Inverse(MakeMul({Num(2), n}));
    else // abs
        outer = MakeMul({u, Inverse(n)});
    return MakeMul({outer, du});
}

// ---- Evaluation ----

double Eval(const N& n, const QHash<QString, double>& values, const QStringList& names) {
    switch (n->kind) {
    case Kind::Num:
        return n->p / n->q;
    case Kind::Sym: {
        const auto it = values.constFind(n->name);
        if (it != values.constEnd())
            return *it;
        if (n->name == QLatin1String("_pi") ||
            (n->name == QLatin1String("pi") && !names.contains(n->name)))
            return std::numbers::pi;
        if (n->name == QLatin1String("_e") ||
            (n->name == QLatin1String("e") && !names.contains(n->name)))
            return std::numbers::e;
        return std::nan("");
    }
    case Kind::Sum: {
        double s = 0;
        for (const N& t : n->args)
            s += Eval(t, values, names);
        return s;
    }
    case Kind::Product: {
        double s = n->p / n->q;
        for (const N& t : n->args)
            s *= Eval(t, values, names);
        return s;
    }
    case Kind::Pow:
        return std::pow(Eval(n->args[0], values, names), Eval(n->args[1], values, names));
    case Kind::Fn:
        break;
    }
    const double x = Eval(n->args[0], values, names);
    static const QHash<QString, double (*)(double)> table{
        {QStringLiteral("sin"), [](double a) { return std::sin(a); }},
        {QStringLiteral("cos"), [](double a) { return std::cos(a); }},
        {QStringLiteral("tan"), [](double a) { return std::tan(a); }},
        {QStringLiteral("asin"), [](double a) { return std::asin(a); }},
        {QStringLiteral("acos"), [](double a) { return std::acos(a); }},
        {QStringLiteral("atan"), [](double a) { return std::atan(a); }},
        {QStringLiteral("sinh"), [](double a) { return std::sinh(a); }},
        {QStringLiteral("cosh"), [](double a) { return std::cosh(a); }},
        {QStringLiteral("tanh"), [](double a) { return std::tanh(a); }},
        {QStringLiteral("asinh"), [](double a) { return std::asinh(a); }},
        {QStringLiteral("acosh"), [](double a) { return std::acosh(a); }},
        {QStringLiteral("atanh"), [](double a) { return std::atanh(a); }},
        {QStringLiteral("exp"), [](double a) { return std::exp(a); }},
        {QStringLiteral("ln"), [](double a) { return std::log(a); }},
        {QStringLiteral("log10"), [](double a) { return std::log10(a); }},
        {QStringLiteral("log2"), [](double a) { return std::log2(a); }},
        {QStringLiteral("sqrt"), [](double a) { return std::sqrt(a); }},
        {QStringLiteral("abs"), [](double a) { return std::fabs(a); }},
    };
    return table.value(n->name)(x);
}

// ---- Writing ----

void Append(report::Runs& out, const QString& text,
            report::Script script = report::Script::Normal) {
    if (text.isEmpty())
        return;
    if (script == report::Script::Normal && !out.isEmpty() &&
        out.last().script == report::Script::Normal)
        out.last().text += text;
    else
        out.append({text, script});
}
void Append(report::Runs& out, const report::Runs& more) {
    for (const report::Run& r : more)
        Append(out, r.text, r.script);
}

QString NumberText(double v) {
    if (IsInt(v))
        return QString::number(qint64(v));
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

QString Superscript(qint64 e) {
    static const QString digits = QStringLiteral("⁰¹²³⁴⁵⁶⁷⁸⁹");
    QString out = e < 0 ? QStringLiteral("⁻") : QString();
    for (QChar c : QString::number(e < 0 ? -e : e))
        out += digits.at(c.unicode() - '0');
    return out;
}

class Writer {
public:
    explicit Writer(const QStringList& names) : names_(names) {}

    report::Runs Show(const N& n) const {
        report::Runs out;
        Put(out, n);
        return out;
    }

private:
    // 1 a sum, 2 a product, a quotient or a sign, 3 a power, 4 an atom.
    static int Prec(const N& n) {
        switch (n->kind) {
        case Kind::Num:
            return n->p < 0 || n->q != 1 ? 2 : 4;
        case Kind::Sym:
        case Kind::Fn:
            return 4;
        case Kind::Pow:
            return NegativeExponent(n) ? 2 : 3;
        case Kind::Product:
            return 2;
        case Kind::Sum:
            return 1;
        }
        return 1;
    }
    static bool NegativeExponent(const N& f) {
        return f->kind == Kind::Pow && f->args[1]->kind == Kind::Num && f->args[1]->p < 0;
    }
    QString SymText(const QString& name) const {
        if (name == QLatin1String("_pi") || (name == QLatin1String("pi") && !names_.contains(name)))
            return QStringLiteral("π");
        if (name == QLatin1String("_e") || (name == QLatin1String("e") && !names_.contains(name)))
            return QStringLiteral("e");
        return name;
    }
    // One letter, or one letter to a power: written side by side with its neighbours.
    bool Short(const N& f) const {
        const N& b = f->kind == Kind::Pow ? f->args[0] : f;
        return b->kind == Kind::Sym && SymText(b->name).size() == 1;
    }
    void Wrapped(report::Runs& out, const N& n, int prec) const {
        if (Prec(n) < prec) {
            Append(out, QStringLiteral("("));
            Put(out, n);
            Append(out, QStringLiteral(")"));
        } else {
            Put(out, n);
        }
    }
    void Put(report::Runs& out, const N& n) const {
        switch (n->kind) {
        case Kind::Num:
            Append(out, n->q == 1 ? NumberText(n->p)
                                  : NumberText(n->p) + QLatin1Char('/') + NumberText(n->q));
            return;
        case Kind::Sym: {
            const QString t = SymText(n->name);
            Append(out, t == n->name ? report::Formula(t) : report::Runs{{t}});
            return;
        }
        case Kind::Sum:
            for (std::size_t i = 0; i < n->args.size(); ++i) {
                const N& t = n->args[i];
                const bool negative =
                    (t->kind == Kind::Product || t->kind == Kind::Num) && t->p < 0;
                if (negative)
                    Append(out, i == 0 ? QStringLiteral("−") : QStringLiteral(" − "));
                else if (i > 0)
                    Append(out, QStringLiteral(" + "));
                Wrapped(out, negative ? Neg(t) : t, 2);
            }
            return;
        case Kind::Product:
        case Kind::Pow:
            if (n->kind == Kind::Product || NegativeExponent(n)) {
                PutProduct(out, n);
                return;
            }
            Wrapped(out, n->args[0], 4);
            if (n->args[1]->kind == Kind::Num && n->args[1]->q == 1 && IsInt(n->args[1]->p)) {
                Append(out, Superscript(qint64(n->args[1]->p)));
            } else {
                const N& e = n->args[1];
                const QString t = report::Shown(Show(e));
                Append(out, Prec(e) < 4 ? QLatin1Char('(') + t + QLatin1Char(')') : t,
                       report::Script::Super);
            }
            return;
        case Kind::Fn:
            break;
        }
        const N& a = n->args[0];
        if (n->name == QLatin1String("sqrt")) {
            Append(out, QStringLiteral("√"));
            Wrapped(out, a, 4);
        } else if (n->name == QLatin1String("abs")) {
            Append(out, QStringLiteral("|"));
            Put(out, a);
            Append(out, QStringLiteral("|"));
        } else {
            Append(out, n->name + QLatin1Char('('));
            Put(out, a);
            Append(out, QStringLiteral(")"));
        }
    }
    void PutProduct(report::Runs& out, const N& n) const {
        Rat coef{1, 1};
        std::vector<N> factors{n};
        if (n->kind == Kind::Product) {
            coef = RatOf(n);
            factors = n->args;
        }
        if (coef.p < 0) {
            Append(out, QStringLiteral("−"));
            coef.p = -coef.p;
        }
        std::vector<N> up, down;
        if (coef.p != 1)
            up.push_back(Num(coef.p));
        if (coef.q != 1)
            down.push_back(Num(coef.q));
        for (const N& f : factors)
            (NegativeExponent(f) ? down : up)
                .push_back(
                    NegativeExponent(f) ? MakePow(f->args[0], Num(-RatOf(f->args[1]).Value())) : f);
        if (up.empty())
            up.push_back(Num(1));
        PutFactors(out, up);
        if (down.empty())
            return;
        Append(out, QStringLiteral("/"));
        const bool group = down.size() > 1 || Prec(down.front()) < 3;
        if (group)
            Append(out, QStringLiteral("("));
        PutFactors(out, down);
        if (group)
            Append(out, QStringLiteral(")"));
    }
    void PutFactors(report::Runs& out, const std::vector<N>& factors) const {
        for (std::size_t i = 0; i < factors.size(); ++i) {
            report::Runs f;
            Wrapped(f, factors[i], 3);
            if (i > 0) {
                const N& prev = factors[i - 1];
                const bool byNumber = prev->kind == Kind::Num && !f.first().text.isEmpty() &&
                                      !f.first().text.at(0).isDigit();
                if (!byNumber && !(Short(prev) && Short(factors[i])))
                    Append(out, QStringLiteral("·"));
            }
            Append(out, f);
        }
    }

    QStringList names_;
};

QString Prepared(const QString& text) {
    QString out;
    for (QChar ch : text) {
        if (ch == QChar(0x03C0))
            out += QStringLiteral("_pi");
        else if (ch == QChar(0x00D7) || ch == QChar(0x00B7) || ch == QChar(0x22C5))
            out += QLatin1Char('*');
        else if (ch == QChar(0x00F7))
            out += QLatin1Char('/');
        else if (ch == QChar(0x2212))
            out += QLatin1Char('-');
        else
            out += ch;
    }
    return out;
}

} // namespace

SymbolicFormula::SymbolicFormula(const QString& text, const QStringList& names) : names_(names) {
    try {
        node_ = Reader(Prepared(text)).Read();
    } catch (const Unreadable& u) {
        whyZh_ = u.zh;
        whyEn_ = u.en;
    }
}

SymbolicFormula SymbolicFormula::Derivative(const QString& name) const {
    SymbolicFormula d;
    d.names_ = names_;
    d.whyZh_ = whyZh_;
    d.whyEn_ = whyEn_;
    if (node_)
        d.node_ = D(node_, name);
    return d;
}

double SymbolicFormula::Eval(const QHash<QString, double>& values) const {
    return node_ ? lab::Eval(node_, values, names_) : std::nan("");
}

report::Runs SymbolicFormula::Runs() const {
    return node_ ? Writer(names_).Show(node_) : report::Runs{};
}

QString SymbolicFormula::Text() const {
    return report::Plain(Runs());
}

} // namespace lab
