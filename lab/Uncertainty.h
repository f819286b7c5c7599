// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Measurement uncertainty after the GUM (JCGM 100) and JJF 1059.1: the standard uncertainty of
// each measured quantity from its readings (Type A) and its instrument's limit of error (Type B),
// and a derived quantity y = f(x1, ...) carried through the law of propagation for independent
// inputs, with Welch–Satterthwaite's effective degrees of freedom and a coverage factor.
namespace lab {

// How a limit of error Δ becomes a standard uncertainty: uniform Δ/√3, triangular Δ/√6,
// normal Δ/3, arcsine (U-shaped, a sinusoid's value at a random phase) Δ/√2; Standard means Δ
// is the standard uncertainty itself.
enum class Distribution { Uniform, Triangular, Normal, Standard, Arcsine };

struct TypeB {
    double delta = 0;
    Distribution distribution = Distribution::Uniform;
    // Δu/u, how well this component's u itself is known (GUM G.4.2); 0: exactly.
    double relUncertaintyOfU = 0;
};
double StandardUncertainty(const TypeB& b);
// ν ≈ ½(Δu/u)⁻², infinite for a u known exactly.
double TypeBDof(const TypeB& b);

struct Quantity {
    QString name; // a formula variable: a letter or '_', then letters, digits, '_'
    QString unit;
    bool hasReadings = false; // readings give a Type A component (n >= 2)
    std::vector<double> readings;
    double value = 0; // the single value when there are no readings
    std::vector<TypeB> typeB;
    // A single value may carry a Type A standard uncertainty evaluated elsewhere (a fitted slope's
    // s_b with n − 2 degrees of freedom): uA with its dofA, given when dofA > 0.
    double uA = 0;
    double dofA = 0;
    // The readings (or the value) as typed, decimal point '.': their digits say the instrument's
    // resolution, which the number loses (0.8950 reads as 0.895). Empty where none was typed;
    // otherwise one text per reading.
    QStringList readingTexts;
    QString valueText;
    // An experiment sheet's column worked out row by row from other columns (formula), or of the
    // successive differences readings[i + step] − readings[i] of another column; its readings are
    // filled in when the sheet is evaluated, never typed (lab/Experiment.h).
    QString formula;
    QString differencesOf;
    int differencesStep = 0;
    bool IsCalculated() const { return !formula.isEmpty() || !differencesOf.isEmpty(); }
    bool HasGivenTypeA() const { return !hasReadings && dofA > 0; }
    // Reading i (or the value, i < 0) as typed, else as its number text.
    QString ReadingText(int i, QChar decimalSeparator) const;
};

// One row of the quantities table. s is NaN without readings, uA NaN without Type A; dofA is the
// Type A component's ν (n − 1, or as given), 0 without one; dof is that of u (dofA with Type A
// only, by Welch–Satterthwaite with Type B beside it), infinite without Type A.
struct QuantityResult {
    QString name;
    int n = 1;
    double mean = 0;
    double s = 0;
    double uA = 0;
    double uB = 0;
    double u = 0;
    double dof = 0;
    double dofA = 0;
    double tFactor = 0; // above 0: u_A = t_p(n − 1)·s/√n, as many courses write Δ_A
    bool HasTypeA() const { return dofA > 0; }
};

// Throws a bilingual Exception for a bad name, fewer than two readings, a negative Δ or u_A,
// degrees of freedom that are not a positive number, or readings whose mean or spread is
// beyond the double range.
// With tLevel p above 0, readings' u_A takes the factor t_p(n − 1) (two-sided, p in (0, 1)).
QuantityResult EvaluateQuantity(const Quantity& q, double tLevel = 0);
// Names checked together: each valid and used once, at most kMaxQuantities of them: more would
// make the sensitivities and the Monte Carlo draws take minutes and gigabytes.
inline constexpr int kMaxQuantities = 1000;
void CheckNames(const std::vector<Quantity>& quantities);

// ν_eff = u_c⁴ / Σ (c_i u_i)⁴ / ν_i over the Type A components and the Type B ones with their
// own ν; infinite when there is none.
struct DofTerm {
    double contribution; // |c_i| u_A,i
    double dof;          // ν_i
};
double WelchSatterthwaite(double uc, const std::vector<DofTerm>& terms);

struct Coverage {
    bool byLevel = false; // false: the factor k as given
    double k = 2;
    double level = 0.95; // 0 < level < 1
};
// k itself, or t_p(ν) with ν_eff truncated to an integer (GUM G.4.1), or the normal quantile
// when ν_eff is infinite.
double CoverageFactor(const Coverage& c, double dofEff);
// ν_eff truncated to the integer below (at least 1), where a value a rounding error below an
// integer (4.999999999999999 for a single Type A input) counts as that integer.
double TruncatedDof(double dofEff);
// The level a Monte Carlo interval is computed at: the level, or that of a normal k.
double CoverageProbability(const Coverage& c);

// A formula over the quantities' names, parsed by muparser. Numbers use the decimal point; π, ×,
// ÷ and the minus sign − are read as _pi, *, / and -; pi and e are the constants unless a
// quantity has that name.
class Formula {
public:
    // Throws a bilingual Exception for a syntax error (with its position) or an unknown name.
    Formula(const QString& text, const QStringList& names);
    ~Formula();
    Formula(const Formula&) = delete;
    Formula& operator=(const Formula&) = delete;

    double Eval(const std::vector<double>& x) const;
    // The variables' values as the parser reads them, in the order of the names, for a caller
    // that changes one or two between evaluations; EvalBound evaluates them as they stand.
    double* Bound() const;
    double EvalBound() const;
    // ∂f/∂x_i at x by Ridders' extrapolation of central differences (the tableau of
    // Richardson steps), with steps scaled from |x_i| and from u, the standard uncertainty of x_i
    // where given; 'error' receives its own estimate of the absolute error.
    double Derivative(int i, const std::vector<double>& x, double* error = nullptr,
                      double u = 0) const;
    // Many points: inputs[i] holds n values of x_i; out receives n results.
    void EvalBulk(const std::vector<const double*>& inputs, double* out, int n) const;

    const QString& Text() const { return text_; }
    // Indices into 'names' of the variables the formula reads.
    std::vector<int> UsedNames() const;

private:
    struct Impl;
    QString text_;
    std::unique_ptr<Impl> impl_;
};

struct Sensitivity {
    QString name;
    double c = 0;            // ∂f/∂x_i at the means
    double contribution = 0; // |c_i| u(x_i)
};

struct DerivedResult {
    QString name;
    QString unit;
    QString formula; // empty: the single quantity reported by itself
    double value = 0;
    double u = 0;
    double dofEff = 0;
    double k = 0;
    double U = 0;
    std::vector<Sensitivity> sensitivities;
};

// The derived quantity at the means. An empty formula reports the one quantity itself. Throws a
// bilingual Exception for a value that is not finite at the means (a division by zero, a result
// outside the double range, a domain error), and for u_c or U beyond the double range.
DerivedResult Propagate(const QString& name, const QString& unit, const QString& formula,
                        const std::vector<Quantity>& quantities,
                        const std::vector<QuantityResult>& results, const Coverage& coverage);

// The error text in both languages: Chinese line, then English line.
QString Bilingual(const QString& chinese, const QString& english);

} // namespace lab
