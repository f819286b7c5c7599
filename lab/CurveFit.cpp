// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/CurveFit.h"

#include "lab/Uncertainty.h"
#include "platform/Exception.h"
#include "platform/Parallel.h"

#include <QRegularExpression>
#include <QSet>

#include <Eigen/Dense>
#include <unsupported/Eigen/NonLinearOptimization>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

namespace lab {

[[noreturn]] static void Fail(const QString& chinese, const QString& english) {
    throw Exception(chinese + QLatin1Char(' ') + english);
}

// A curve with p parameters: its value, its gradient in the parameters and its slope in x.
class CurveModel {
public:
    virtual ~CurveModel() = default;
    virtual double Value(double x, const double* p) const = 0;
    // ∂f/∂p_j by central differences at steps of ε^(1/3)·|p_j|, where truncation and rounding
    // errors balance (a relative error of about 1e-10 in each derivative).
    virtual void Gradient(double x, const double* p, double* g) const {
        std::vector<double>& q = scratch_;
        q.assign(p, p + size_);
        for (std::size_t j = 0; j < size_; ++j) {
            const double h = kStep * (p[j] != 0 ? std::fabs(p[j]) : 1.0);
            q[j] = p[j] + h;
            const double up = Value(x, q.data());
            q[j] = p[j] - h;
            const double down = Value(x, q.data());
            q[j] = p[j];
            g[j] = (up - down) / (2 * h);
        }
    }
    double Slope(double x, const double* p) const {
        const double h = kStep * (x != 0 ? std::fabs(x) : 1.0);
        return (Value(x + h, p) - Value(x - h, p)) / (2 * h);
    }
    std::size_t Size() const { return size_; }
    virtual bool Linear() const { return false; }
    // A model of its own for another thread (a formula's parser holds the values it reads).
    virtual std::unique_ptr<CurveModel> Clone() const = 0;

protected:
    explicit CurveModel(std::size_t size) : size_(size) {}
    static inline const double kStep = std::cbrt(std::numeric_limits<double>::epsilon());

private:
    std::size_t size_;
    mutable std::vector<double> scratch_; // a model serves one fit at a time
};

namespace {

class Polynomial final : public CurveModel {
public:
    explicit Polynomial(int degree) : CurveModel(std::size_t(degree) + 1) {}
    double Value(double x, const double* p) const override {
        double v = 0;
        for (std::size_t j = Size(); j-- > 0;)
            v = v * x + p[j];
        return v;
    }
    void Gradient(double x, const double*, double* g) const override {
        double power = 1;
        for (std::size_t j = 0; j < Size(); ++j, power *= x)
            g[j] = power;
    }
    bool Linear() const override { return true; }
    std::unique_ptr<CurveModel> Clone() const override {
        return std::make_unique<Polynomial>(int(Size()) - 1);
    }
};

class FormulaCurve final : public CurveModel {
public:
    FormulaCurve(const QString& text, const QStringList& params)
        : CurveModel(std::size_t(params.size())), text_(text), params_(params),
          formula_(text, QStringList{QStringLiteral("x")} + params) {}
    double Value(double x, const double* p) const override {
        double* v = formula_.Bound();
        v[0] = x;
        for (std::size_t j = 0; j < Size(); ++j)
            v[j + 1] = p[j];
        return formula_.EvalBound();
    }
    // As CurveModel's, with only the parameter in hand changed between evaluations.
    void Gradient(double x, const double* p, double* g) const override {
        double* v = formula_.Bound();
        v[0] = x;
        for (std::size_t j = 0; j < Size(); ++j)
            v[j + 1] = p[j];
        for (std::size_t j = 0; j < Size(); ++j) {
            const double h = kStep * (p[j] != 0 ? std::fabs(p[j]) : 1.0);
            v[j + 1] = p[j] + h;
            const double up = formula_.EvalBound();
            v[j + 1] = p[j] - h;
            const double down = formula_.EvalBound();
            v[j + 1] = p[j];
            g[j] = (up - down) / (2 * h);
        }
    }

    std::unique_ptr<CurveModel> Clone() const override {
        return std::make_unique<FormulaCurve>(text_, params_);
    }

private:
    QString text_;
    QStringList params_;
    Formula formula_;
};

// The names a formula uses as values (not as functions), in the order they first appear.
QStringList NamesIn(const QString& text) {
    static const QRegularExpression identifier(
        QStringLiteral("[A-Za-z_][A-Za-z0-9_]*(?=\\s*(\\()?)"));
    QStringList names;
    for (auto it = identifier.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // A name straight after a digit is a number's exponent or suffix (1e-3).
        const qsizetype at = m.capturedStart();
        if (at > 0 && (text.at(at - 1).isDigit() || text.at(at - 1) == QLatin1Char('.')))
            continue;
        if (!m.captured(1).isEmpty())
            continue; // a function
        if (!names.contains(m.captured(0)))
            names << m.captured(0);
    }
    return names;
}

void CheckFinite(const FitData& data, const std::vector<double>& v, const char* what) {
    for (std::size_t i = 0; i < v.size(); ++i)
        if (!std::isfinite(v[i]))
            Fail(QStringLiteral("第%1行的%2不是有限的数。")
                     .arg(data.line[i])
                     .arg(QLatin1String(what)),
                 QStringLiteral("Line %1: %2 is not a finite number.")
                     .arg(data.line[i])
                     .arg(QLatin1String(what)));
}

void CheckPositive(const FitData& data, const std::vector<double>& v, const char* what) {
    for (std::size_t i = 0; i < v.size(); ++i)
        if (!(v[i] > 0) || !std::isfinite(v[i]))
            Fail(QStringLiteral("第%1行的%2不大于0。").arg(data.line[i]).arg(QLatin1String(what)),
                 QStringLiteral("Line %1: %2 must be greater than 0.")
                     .arg(data.line[i])
                     .arg(QLatin1String(what)));
}

struct Problem {
    const CurveModel& model;
    const std::vector<double>& x;
    const std::vector<double>& y;
    std::vector<double> sigma;               // of each reading; 1 unweighted; u(y) with u(x)
    const std::vector<double>* ux = nullptr; // effective variance: σ² = u(y)² + (f'(x)·u(x))²
    // Many readings are evaluated in pieces on several threads, each piece with its own copy of
    // the model; the pieces are fixed by n and the machine, each reading's figure by itself, so
    // the result does not depend on the threads' timing.
    std::vector<std::unique_ptr<CurveModel>> copies;

    double Sigma(const CurveModel& m, std::size_t i, const double* p) const {
        if (!ux)
            return sigma[i];
        const double s = m.Slope(x[i], p) * (*ux)[i];
        return std::sqrt(sigma[i] * sigma[i] + s * s);
    }
    double Sigma(std::size_t i, const double* p) const { return Sigma(model, i, p); }

    void Prepare() {
        constexpr std::size_t kPieceReadings = 1 << 15;
        const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
        const std::size_t pieces =
            std::clamp<std::size_t>(x.size() / kPieceReadings, 1, std::min(hardware, 16u));
        copies.clear();
        for (std::size_t k = 1; k < pieces; ++k)
            copies.push_back(model.Clone());
    }
    // work(model, begin, end) over every reading.
    template <typename Work> void ForReadings(const Work& work) const {
        const std::size_t pieces = copies.size() + 1, n = x.size();
        if (pieces == 1) {
            work(model, std::size_t(0), n);
            return;
        }
        ForEachPiece(
            pieces,
            [&](std::size_t k) {
                work(k == 0 ? model : *copies[k - 1], n * k / pieces, n * (k + 1) / pieces);
            },
            16);
    }
};

// The residuals (f − y)/σ and their Jacobian, as Eigen's Levenberg–Marquardt takes them. A
// trial step may leave the model's domain (e^(−b·x) for a large negative b): there a residual
// is a huge finite number, which MINPACK answers with a shorter step. A Jacobian that is not
// finite stops the minimisation (status UserAsked).
constexpr double kOutside = 1e100;
struct Residuals {
    using Scalar = double;
    using InputType = Eigen::VectorXd;
    using ValueType = Eigen::VectorXd;
    using JacobianType = Eigen::MatrixXd;
    enum { InputsAtCompileTime = Eigen::Dynamic, ValuesAtCompileTime = Eigen::Dynamic };

    const Problem& pr;
    // While minimising, the Jacobian is taken by forward differences from the residuals at p,
    // which the minimiser has just asked for (MINPACK's lmdif does the same): p evaluations a
    // reading instead of 2p. The covariance's Jacobian is central.
    bool forward = false;
    mutable Eigen::VectorXd lastP{}, lastR{};
    int inputs() const { return int(pr.model.Size()); }
    int values() const { return int(pr.x.size()); }
    int operator()(const Eigen::VectorXd& p, Eigen::VectorXd& r) const {
        Evaluate(p, r);
        if (forward) {
            lastP = p;
            lastR = r;
        }
        return 0;
    }
    void Evaluate(const Eigen::VectorXd& p, Eigen::VectorXd& r) const {
        pr.ForReadings([&](const CurveModel& m, std::size_t begin, std::size_t end) {
            for (std::size_t i = begin; i < end; ++i) {
                const double e = (m.Value(pr.x[i], p.data()) - pr.y[i]) / pr.Sigma(m, i, p.data());
                r[Eigen::Index(i)] =
                    std::isfinite(e) ? std::clamp(e, -kOutside, kOutside) : kOutside;
            }
        });
    }
    int df(const Eigen::VectorXd& p, Eigen::MatrixXd& J) const {
        if (forward) {
            if (lastP.size() != p.size() || lastP != p) {
                lastP = p;
                lastR.resize(J.rows());
                Evaluate(p, lastR);
            }
            if (lastR.cwiseAbs().maxCoeff() >= kOutside)
                return -1;
            Eigen::VectorXd q = p, r(J.rows());
            for (Eigen::Index j = 0; j < p.size(); ++j) {
                const double h = std::sqrt(std::numeric_limits<double>::epsilon()) *
                                 (p[j] != 0 ? std::fabs(p[j]) : 1.0);
                q[j] = p[j] + h;
                Evaluate(q, r);
                const double step = q[j] - p[j]; // as the sum rounds
                q[j] = p[j];
                if (r.cwiseAbs().maxCoeff() >= kOutside)
                    return -1;
                J.col(j) = (r - lastR) / step;
            }
            return 0;
        }
        if (pr.ux) {
            // The weights move with the parameters: the residuals differentiated whole.
            Eigen::VectorXd q = p, up(J.rows()), down(J.rows());
            for (Eigen::Index j = 0; j < p.size(); ++j) {
                const double h = std::cbrt(std::numeric_limits<double>::epsilon()) *
                                 (p[j] != 0 ? std::fabs(p[j]) : 1.0);
                q[j] = p[j] + h;
                (*this)(q, up);
                q[j] = p[j] - h;
                (*this)(q, down);
                q[j] = p[j];
                J.col(j) = (up - down) / (2 * h);
                if (up.cwiseAbs().maxCoeff() >= kOutside || down.cwiseAbs().maxCoeff() >= kOutside)
                    return -1;
            }
            return 0;
        }
        std::atomic<bool> finite{true};
        pr.ForReadings([&](const CurveModel& m, std::size_t begin, std::size_t end) {
            std::vector<double> g(m.Size());
            for (std::size_t i = begin; i < end; ++i) {
                m.Gradient(pr.x[i], p.data(), g.data());
                for (std::size_t j = 0; j < g.size(); ++j) {
                    J(Eigen::Index(i), Eigen::Index(j)) = g[j] / pr.sigma[i];
                    if (!std::isfinite(g[j]))
                        finite = false;
                }
            }
        });
        return finite ? 0 : -1;
    }
};

Eigen::MatrixXd Jacobian(const Problem& pr, const Eigen::VectorXd& p) {
    Eigen::MatrixXd J(Eigen::Index(pr.x.size()), Eigen::Index(pr.model.Size()));
    Residuals{pr}.df(p, J);
    return J;
}

// (JᵀJ)⁻¹ through the QR factors of J with its columns scaled to unit length, so that the
// condition that counts is J's, not JᵀJ's square of it. Empty where J's rank is short.
std::optional<Eigen::MatrixXd> InverseNormal(const Eigen::MatrixXd& J) {
    const Eigen::Index p = J.cols();
    Eigen::VectorXd d = J.colwise().norm().transpose();
    for (Eigen::Index j = 0; j < p; ++j)
        if (!(d[j] > 0) || !std::isfinite(d[j]))
            return std::nullopt;
    const Eigen::MatrixXd scaled = J * d.cwiseInverse().asDiagonal();
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(scaled);
    // Derivatives by differences hold some ten digits: a column that others give to that
    // precision adds nothing.
    qr.setThreshold(1e-9);
    if (qr.rank() < p)
        return std::nullopt;
    const Eigen::MatrixXd R = qr.matrixR().topLeftCorner(p, p).triangularView<Eigen::Upper>();
    const Eigen::MatrixXd Rinv =
        R.triangularView<Eigen::Upper>().solve(Eigen::MatrixXd::Identity(p, p));
    const Eigen::MatrixXd inner = Rinv * Rinv.transpose();
    const Eigen::MatrixXd P = qr.colsPermutation();
    const Eigen::MatrixXd c = P * inner * P.transpose();
    return d.cwiseInverse().asDiagonal() * c * d.cwiseInverse().asDiagonal();
}

struct Solved {
    bool converged = true;
    int iterations = 0;
    QString failure;
    std::optional<Eigen::MatrixXd> inverse; // (JᵀJ)⁻¹ at the result, where worked out
};

Solved SolveLinear(const Problem& pr, Eigen::VectorXd& p) {
    const Eigen::MatrixXd J = Jacobian(pr, p);
    Eigen::VectorXd b(J.rows());
    for (Eigen::Index i = 0; i < J.rows(); ++i)
        b[i] = pr.y[std::size_t(i)] / pr.sigma[std::size_t(i)];
    const Eigen::VectorXd d = J.colwise().norm().transpose();
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(J * d.cwiseInverse().asDiagonal());
    if (qr.rank() < J.cols())
        Fail(QStringLiteral("不同的x太少，多项式的系数不能确定。"),
             QStringLiteral("Too few distinct x: the polynomial's coefficients are not "
                            "determined."));
    p = d.cwiseInverse().asDiagonal() * qr.solve(b);
    return {};
}

Solved Minimize(const Problem& pr, Eigen::VectorXd& p, double factor) {
    Residuals f{pr};
    f.forward = true;
    Eigen::LevenbergMarquardt<Residuals> lm(f);
    lm.parameters.ftol = 1e-13;
    lm.parameters.xtol = 1e-13;
    lm.parameters.factor = factor;
    lm.parameters.maxfev = 2000 * int(p.size() + 1);
    const Eigen::LevenbergMarquardtSpace::Status status = lm.minimize(p);
    Solved s;
    s.iterations = int(lm.iter);
    using namespace Eigen::LevenbergMarquardtSpace;
    switch (status) {
    case RelativeReductionTooSmall:
    case RelativeErrorTooSmall:
    case RelativeErrorAndReductionTooSmall:
    case CosinusTooSmall:
        return s;
    case TooManyFunctionEvaluation:
        s.failure = QStringLiteral("迭代%1次（计算模型%2次）后仍未收敛。 No convergence after %1 "
                                   "iterations (%2 evaluations of the model).")
                        .arg(lm.iter)
                        .arg(lm.nfev);
        break;
    case UserAsked:
        s.failure = QStringLiteral("迭代中模型的值不是有限的数（参数离开了模型的定义域）。 The "
                                   "model's value stopped being a finite number during the "
                                   "iterations (the parameters left its domain).");
        break;
    default:
        s.failure =
            QStringLiteral("平方和不再减小，但未满足收敛条件（状态%1）。 The sum of squares "
                           "stopped decreasing short of the convergence tests (status %1).")
                .arg(int(status));
        break;
    }
    s.converged = false;
    return s;
}

// MINPACK's first step may leap out of the region where the model depends on every parameter
// (BoxBOD from (1, 1): b2 runs off to where 1 − e^(−b2·x) is 1 for every x). Where a run ends
// so, or does not converge, it is run again from the start with a shorter first step; the
// converged run with the smallest sum of squares wins.
Solved SolveNonlinear(const Problem& pr, Eigen::VectorXd& p) {
    const Eigen::VectorXd start = p;
    Solved best;
    bool have = false;
    double bestSum = 0;
    int iterations = 0;
    for (const double factor : {100.0, 1.0, 0.01}) {
        Eigen::VectorXd q = start;
        const Solved s = Minimize(pr, q, factor);
        iterations += s.iterations;
        if (!s.converged) {
            if (!have)
                best = s;
            continue;
        }
        Eigen::VectorXd r(Eigen::Index(pr.x.size()));
        Residuals{pr}(q, r);
        double sum = r.squaredNorm();
        const Eigen::MatrixXd J = Jacobian(pr, q);
        std::optional<Eigen::MatrixXd> inverse = InverseNormal(J);
        const bool fullRank = inverse.has_value();
        if (fullRank) {
            // The forward differences leave the minimum a few parts in 10^9 off; one
            // Gauss–Newton step with the central Jacobian takes it the rest of the way.
            const Eigen::VectorXd step = J.colPivHouseholderQr().solve(-r);
            const Eigen::VectorXd polished = q + step;
            Eigen::VectorXd rp(r.size());
            Residuals{pr}(polished, rp);
            if (polished.allFinite() && rp.squaredNorm() <= sum) {
                q = polished;
                sum = rp.squaredNorm();
            }
        }
        if (!have || (fullRank && sum < bestSum)) {
            best = s;
            best.inverse = std::move(inverse);
            bestSum = sum;
            p = q;
            have = true;
        }
        if (fullRank)
            break;
    }
    best.iterations = iterations;
    return best;
}

} // namespace

namespace {

// Starting values from the readings for the built-in curves.
std::vector<double> DecayStart(const FitData& d) {
    const auto [lo, hi] = std::minmax_element(d.x.begin(), d.x.end());
    const double c = d.y[std::size_t(hi - d.x.begin())];
    const double a = d.y[std::size_t(lo - d.x.begin())] - c;
    const double span = *hi - *lo;
    return {a, span > 0 ? span / 3 : 1.0, c};
}

std::vector<double> GaussStart(const FitData& d) {
    const auto [lo, hi] = std::minmax_element(d.x.begin(), d.x.end());
    const auto peak = std::max_element(
        d.y.begin(), d.y.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); });
    const double span = *hi - *lo;
    return {*peak, d.x[std::size_t(peak - d.y.begin())], span > 0 ? span / 6 : 1.0};
}

} // namespace

const CurveModelRow kCurveModels[2] = {
    {"expdecay", "A*exp(-x/tau)+C", {"A", "tau", "C"}, DecayStart},
    {"gauss", "A*exp(-((x-mu)/sigma)^2/2)", {"A", "mu", "sigma"}, GaussStart},
};

const CurveModelRow* CurveModelNamed(const QString& name) {
    for (const CurveModelRow& row : kCurveModels)
        if (name.trimmed() == QLatin1String(row.name))
            return &row;
    return nullptr;
}

int PolynomialDegree(const QString& model) {
    static const QRegularExpression poly(QStringLiteral("^\\s*poly([2-5])\\s*$"));
    const QRegularExpressionMatch m = poly.match(model);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

double CurveFit::Value(double x) const {
    return curve->Value(x, params.values.data());
}

CurveFit FitCurve(const FitData& data, const CurveOptions& options) {
    CurveFit fit;
    fit.model = options.model.trimmed();
    fit.n = data.Size();
    fit.degree = PolynomialDegree(fit.model);
    fit.weighted = options.weighted || options.xErrors;
    fit.effectiveVariance = options.xErrors;

    std::shared_ptr<CurveModel> model;
    QStringList names;
    std::vector<double> start;
    // A built-in curve: its formula, and starting values from the readings where none is given.
    std::vector<std::pair<QString, double>> given = options.start;
    if (const CurveModelRow* row = CurveModelNamed(fit.model); row && fit.n > 0) {
        fit.model = QLatin1String(row->formula);
        const std::vector<double> defaults = row->start(data);
        std::vector<std::pair<QString, double>> merged;
        for (std::size_t j = 0; j < defaults.size(); ++j) {
            const QString name = QLatin1String(row->params[j]);
            double value = defaults[j];
            for (const auto& [n, v] : options.start)
                if (n == name)
                    value = v;
            merged.emplace_back(name, value);
        }
        for (const auto& pair : options.start)
            if (std::none_of(merged.begin(), merged.end(),
                             [&](const auto& m) { return m.first == pair.first; }))
                merged.push_back(pair); // the formula's check names it
        given = std::move(merged);
    }
    if (fit.degree > 0) {
        if (!options.start.empty())
            Fail(QStringLiteral("多项式不需要初值（--start）。"),
                 QStringLiteral("A polynomial takes no starting values (--start)."));
        for (int j = 0; j <= fit.degree; ++j)
            names << QStringLiteral("a%1").arg(j);
        start.assign(std::size_t(fit.degree) + 1, 0.0);
        model = std::make_shared<Polynomial>(fit.degree);
    } else {
        if (fit.model.isEmpty())
            Fail(QStringLiteral("没有给出模型。"), QStringLiteral("No model given."));
        const QStringList used = NamesIn(fit.model);
        static const QSet<QString> constants = {QStringLiteral("x"), QStringLiteral("pi"),
                                                QStringLiteral("e"), QStringLiteral("_pi"),
                                                QStringLiteral("_e")};
        for (const auto& [name, value] : given) {
            if (names.contains(name))
                Fail(QStringLiteral("参数%1的初值给了两次。").arg(name),
                     QStringLiteral("The parameter %1 has two starting values.").arg(name));
            if (name == QLatin1String("x") || !used.contains(name))
                Fail(QStringLiteral("模型中没有参数%1。").arg(name),
                     QStringLiteral("The model has no parameter %1.").arg(name));
            if (!std::isfinite(value))
                Fail(QStringLiteral("参数%1的初值不是有限的数。").arg(name),
                     QStringLiteral("The starting value of %1 is not a finite number.").arg(name));
            names << name;
            start.push_back(value);
        }
        for (const QString& name : used)
            if (!constants.contains(name) && !names.contains(name))
                Fail(QStringLiteral("参数%1没有初值（--start %1=…）。").arg(name),
                     QStringLiteral("The parameter %1 has no starting value (--start %1=…).")
                         .arg(name));
        if (names.isEmpty())
            Fail(QStringLiteral("模型中没有参数。"),
                 QStringLiteral("The model has no parameters."));
        model = std::make_shared<FormulaCurve>(fit.model, names);
    }
    fit.curve = model;
    const std::size_t p = model->Size();
    fit.params.names = names;

    CheckFinite(data, data.x, "x");
    CheckFinite(data, data.y, "y");
    if (fit.n <= p)
        Fail(QStringLiteral("%1个参数的模型至少需要%2组数据（现有%3组）。")
                 .arg(p)
                 .arg(p + 1)
                 .arg(fit.n),
             QStringLiteral("A model of %1 parameters needs at least %2 readings (there are %3).")
                 .arg(p)
                 .arg(p + 1)
                 .arg(fit.n));
    Problem pr{*model, data.x, data.y, std::vector<double>(fit.n, 1.0), nullptr, {}};
    pr.Prepare();
    if (fit.weighted) {
        if (!data.HasU())
            Fail(QStringLiteral("加权拟合需要第三列u(y)。"),
                 QStringLiteral("The weighted fit needs u(y) in a third column."));
        CheckPositive(data, data.u, "u(y)");
        pr.sigma = data.u;
    }
    if (options.xErrors) {
        if (data.c4.empty())
            Fail(QStringLiteral("x的误差需要第四列u(x)。"),
                 QStringLiteral("Errors in x need u(x) in a fourth column."));
        CheckPositive(data, data.c4, "u(x)");
    }

    Eigen::VectorXd params = Eigen::Map<const Eigen::VectorXd>(start.data(), Eigen::Index(p));
    if (!model->Linear()) {
        for (std::size_t i = 0; i < fit.n; ++i) {
            const double v = model->Value(data.x[i], params.data());
            if (!std::isfinite(v))
                Fail(QStringLiteral("模型在初值处、第%1行的x=%2不能计算。")
                         .arg(data.line[i])
                         .arg(data.x[i]),
                     QStringLiteral("The model cannot be evaluated at the starting values for "
                                    "line %1 (x = %2).")
                         .arg(data.line[i])
                         .arg(data.x[i]));
        }
    }
    // A polynomial with errors in x starts from its fit by u(y) alone.
    if (model->Linear())
        SolveLinear(pr, params);
    if (options.xErrors)
        pr.ux = &data.c4;
    const Solved solved = model->Linear() && !pr.ux ? Solved{} : SolveNonlinear(pr, params);
    const int total = solved.iterations;
    fit.params.iterations = total;
    fit.params.converged = solved.converged;
    fit.params.failure = solved.failure;
    fit.params.values.assign(params.data(), params.data() + p);
    fit.params.dof = int(fit.n - p);
    if (!solved.converged)
        return fit;

    for (std::size_t i = 0; i < fit.n; ++i)
        if (!std::isfinite(model->Value(data.x[i], params.data()))) {
            fit.params.converged = false;
            fit.params.failure =
                QStringLiteral("拟合停在模型不能计算的参数处（第%1行）。 The fit stopped at "
                               "parameters where the model cannot be evaluated (line %1).")
                    .arg(data.line[i]);
            return fit;
        }
    double sse = 0, chi2 = 0;
    fit.fitted.resize(fit.n);
    fit.residuals.resize(fit.n);
    for (std::size_t i = 0; i < fit.n; ++i) {
        fit.fitted[i] = model->Value(data.x[i], params.data());
        fit.residuals[i] = data.y[i] - fit.fitted[i];
        sse += fit.residuals[i] * fit.residuals[i];
        const double e = fit.residuals[i] / pr.Sigma(i, params.data());
        chi2 += e * e;
    }
    const double nu = double(fit.params.dof);
    fit.params.sRes = std::sqrt(sse / nu);
    if (fit.weighted)
        fit.params.chi2Dof = chi2 / nu;
    const std::optional<Eigen::MatrixXd> inv =
        solved.inverse ? solved.inverse : InverseNormal(Jacobian(pr, params));
    if (!inv) {
        fit.params.converged = false;
        fit.params.failure = QStringLiteral("参数互相依赖，不能分别确定（雅可比矩阵不满秩）。 The "
                                            "parameters depend on each other and cannot be told "
                                            "apart (the Jacobian's rank is short).");
        return fit;
    }
    const double scale = !fit.weighted                        ? sse / nu
                         : options.scale == WeightScale::Data ? chi2 / nu
                                                              : 1.0;
    fit.params.cov.resize(p * p);
    for (std::size_t i = 0; i < p; ++i)
        for (std::size_t j = 0; j < p; ++j)
            fit.params.cov[i * p + j] = scale * (*inv)(Eigen::Index(i), Eigen::Index(j));
    return fit;
}

Prediction PredictCurve(const CurveFit& fit, double x) {
    std::vector<double> g(fit.params.Size());
    fit.curve->Gradient(x, fit.params.values.data(), g.data());
    return {x, fit.Value(x), std::sqrt(fit.params.Variance(g))};
}

std::vector<Prediction> ConfidenceBand(const CurveFit& fit, double xMin, double xMax, int samples) {
    samples = std::max(samples, 1);
    std::vector<Prediction> band;
    band.reserve(std::size_t(samples) + 1);
    for (int i = 0; i <= samples; ++i) {
        const double x = i == samples ? xMax : xMin + (xMax - xMin) * i / samples;
        band.push_back(PredictCurve(fit, x));
    }
    return band;
}

} // namespace lab
