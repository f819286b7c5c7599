// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Experiment.h"

#include "lab/LineFit.h"
#include "lab/Rounding.h"
#include "lab/UncertaintyReport.h"
#include "platform/Exception.h"
#include "platform/NumText.h"
#include "platform/TextFile.h"

#include <Eigen/Eigenvalues>

#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace lab {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// What rounding leaves of a zero eigenvalue in a correlation matrix of up to kMaxQuantities.
constexpr double kEigenTolerance = 1e-10;

[[noreturn]] void Bad(const QString& chinese, const QString& english) {
    throw Exception(Bilingual(QStringLiteral("不是可用的实验表：") + chinese,
                              QStringLiteral("Not a usable lab sheet: ") + english));
}

[[noreturn]] void Fail(const QString& chinese, const QString& english) {
    throw Exception(Bilingual(chinese, english));
}

QString Text(const QJsonObject& o, const QString& key, const QString& where) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return QString();
    if (!v.isString())
        Bad(QStringLiteral("%1 的 %2 应当是文字").arg(where, key),
            QStringLiteral("the %2 of %1 must be a text").arg(where, key));
    return v.toString();
}

// An entry of a list, "results[2]" in the message.
QJsonObject ObjectAt(const QJsonArray& list, int i, const QString& where) {
    if (!list.at(i).isObject())
        Bad(QStringLiteral("%1 应当是对象").arg(where),
            QStringLiteral("%1 must be an object").arg(where));
    return list.at(i).toObject();
}

std::vector<ResultDefinition> ParseResults(const QJsonValue& v) {
    if (!v.isArray())
        Bad(QStringLiteral("没有 results 列表"), QStringLiteral("there is no results list"));
    std::vector<ResultDefinition> out;
    const QJsonArray list = v.toArray();
    for (int i = 0; i < list.size(); ++i) {
        const QString where = QStringLiteral("results[%1]").arg(i + 1);
        const QJsonObject o = ObjectAt(list, i, where);
        ResultDefinition r{Text(o, QStringLiteral("name"), where),
                           Text(o, QStringLiteral("unit"), where),
                           Text(o, QStringLiteral("formula"), where)};
        // An empty formula reports a sheet's only quantity by itself, as in version 1.
        if (r.name.isEmpty())
            Bad(QStringLiteral("%1 应有 name").arg(where),
                QStringLiteral("%1 needs a name").arg(where));
        out.push_back(r);
    }
    return out;
}

std::vector<CorrelationSpec> ParseCorrelations(const QJsonValue& v) {
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isArray())
        Bad(QStringLiteral("correlations 应当是列表"),
            QStringLiteral("correlations must be a list"));
    std::vector<CorrelationSpec> out;
    const QJsonArray list = v.toArray();
    for (int i = 0; i < list.size(); ++i) {
        const QString where = QStringLiteral("correlations[%1]").arg(i + 1);
        const QJsonObject o = list.at(i).toObject();
        const QJsonArray between = o.value(QLatin1String("between")).toArray();
        if (!list.at(i).isObject() || between.size() != 2 || !between.at(0).isString() ||
            !between.at(1).isString())
            Bad(QStringLiteral("%1 应有 between：两个名称").arg(where),
                QStringLiteral("%1 needs between: two names").arg(where));
        CorrelationSpec c;
        c.first = between.at(0).toString();
        c.second = between.at(1).toString();
        const QJsonValue r = o.value(QLatin1String("r"));
        const QJsonValue from = o.value(QLatin1String("from"));
        if (from == QJsonValue(QStringLiteral("readings")) && r.isUndefined()) {
            c.fromReadings = true;
        } else if (from.isUndefined() && r.isDouble()) {
            c.r = r.toDouble();
        } else {
            Bad(QStringLiteral("%1 应有数 r 或 \"from\": \"readings\" 之一").arg(where),
                QStringLiteral("%1 needs either a number r or \"from\": \"readings\"").arg(where));
        }
        out.push_back(c);
    }
    return out;
}

QStringList Names(const QJsonValue& v, const QString& where, const char* key) {
    QStringList out;
    if (v.isUndefined() || v.isNull())
        return out;
    if (!v.isArray())
        Bad(QStringLiteral("%1 的 %2 应当是名称的列表").arg(where, QLatin1String(key)),
            QStringLiteral("the %2 of %1 must be a list of names").arg(where, QLatin1String(key)));
    for (const QJsonValue& n : v.toArray()) {
        if (!n.isString())
            Bad(QStringLiteral("%1 的 %2 应当是名称的列表").arg(where, QLatin1String(key)),
                QStringLiteral("the %2 of %1 must be a list of names")
                    .arg(where, QLatin1String(key)));
        out << n.toString();
    }
    return out;
}

double FiniteNumber(const QJsonValue& v, const QString& what) {
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        Bad(QStringLiteral("%1 应当是数").arg(what),
            QStringLiteral("%1 must be a number").arg(what));
    return v.toDouble();
}

std::vector<SheetFit> ParseFits(const QJsonValue& v) {
    if (v.isUndefined() || v.isNull())
        return {};
    if (!v.isArray())
        Bad(QStringLiteral("fits 应当是列表"), QStringLiteral("fits must be a list"));
    std::vector<SheetFit> out;
    const QJsonArray list = v.toArray();
    for (int i = 0; i < list.size(); ++i) {
        const QString where = QStringLiteral("fits[%1]").arg(i + 1);
        const QJsonObject o = ObjectAt(list, i, where);
        SheetFit f;
        f.x = Text(o, QStringLiteral("x"), where);
        f.y = Text(o, QStringLiteral("y"), where);
        f.params = Names(o.value(QLatin1String("params")), where, "params");
        if (f.HandedOver()) {
            const qsizetype p = f.params.size();
            const QJsonArray values = o.value(QLatin1String("values")).toArray();
            const QJsonArray cov = o.value(QLatin1String("cov")).toArray();
            if (p == 0 || values.size() != p || cov.size() != p)
                Bad(QStringLiteral("%1 没有 x 和 y，应有 params、同样多的 values 和 p×p 的 cov")
                        .arg(where),
                    QStringLiteral("%1 has no x and y: it needs params, as many values and a "
                                   "p × p cov")
                        .arg(where));
            f.given.names = f.params;
            for (qsizetype j = 0; j < p; ++j) {
                f.given.values.push_back(
                    FiniteNumber(values.at(j), where + QStringLiteral(".values")));
                const QJsonArray row = cov.at(j).toArray();
                if (row.size() != p)
                    Bad(QStringLiteral("%1 的 cov 应为 %2×%2").arg(where).arg(p),
                        QStringLiteral("the cov of %1 must be %2 × %2").arg(where).arg(p));
                for (qsizetype k = 0; k < p; ++k)
                    f.given.cov.push_back(FiniteNumber(row.at(k), where + QStringLiteral(".cov")));
            }
            const double dof =
                FiniteNumber(o.value(QLatin1String("dof")), where + QStringLiteral(".dof"));
            if (!(dof >= 1) || dof != std::floor(dof) || dof > 1e9)
                Bad(QStringLiteral("%1 的 dof 应为正整数").arg(where),
                    QStringLiteral("the dof of %1 must be a whole number above 0").arg(where));
            f.given.dof = int(dof);
            f.units = Names(o.value(QLatin1String("units")), where, "units");
        } else {
            if (f.x.isEmpty() || f.y.isEmpty())
                Bad(QStringLiteral("%1 应同时有 x 和 y").arg(where),
                    QStringLiteral("%1 needs both x and y").arg(where));
            const QString model = Text(o, QStringLiteral("model"), where);
            if (!model.isEmpty())
                f.model = model;
            const QJsonValue start = o.value(QLatin1String("start"));
            if (!start.isUndefined() && !start.isNull()) {
                if (!start.isObject())
                    Bad(QStringLiteral("%1 的 start 应当是对象").arg(where),
                        QStringLiteral("the start of %1 must be an object").arg(where));
                // In the order the file gives them: a formula's parameters keep that order.
                const QJsonObject so = start.toObject();
                QStringList keys = so.keys();
                if (!f.params.isEmpty()) {
                    QStringList ordered;
                    for (const QString& name : f.params)
                        if (keys.contains(name))
                            ordered << name;
                    for (const QString& name : keys)
                        if (!ordered.contains(name))
                            ordered << name;
                    keys = ordered;
                }
                for (const QString& name : keys)
                    f.start.emplace_back(
                        name,
                        FiniteNumber(so.value(name), where + QStringLiteral(".start.") + name));
            }
            const QJsonValue weighted = o.value(QLatin1String("weighted"));
            if (!weighted.isUndefined() && !weighted.isNull()) {
                if (!weighted.isBool())
                    Bad(QStringLiteral("%1 的 weighted 应为 true 或 false").arg(where),
                        QStringLiteral("the weighted of %1 must be true or false").arg(where));
                f.weighted = weighted.toBool();
            }
            const QString scale = Text(o, QStringLiteral("scale"), where);
            if (scale == QLatin1String("given"))
                f.scale = WeightScale::Given;
            else if (!scale.isEmpty() && scale != QLatin1String("data"))
                Bad(QStringLiteral("%1 的 scale 应为 \"data\" 或 \"given\"").arg(where),
                    QStringLiteral("the scale of %1 must be \"data\" or \"given\"").arg(where));
        }
        out.push_back(std::move(f));
    }
    return out;
}

QJsonObject FitToJson(const SheetFit& f) {
    QJsonObject o;
    if (!f.params.isEmpty())
        o.insert(QStringLiteral("params"), QJsonArray::fromStringList(f.params));
    if (f.HandedOver()) {
        QJsonArray values, cov;
        const std::size_t p = f.given.Size();
        for (std::size_t j = 0; j < p; ++j) {
            values.append(f.given.values[j]);
            QJsonArray row;
            for (std::size_t k = 0; k < p; ++k)
                row.append(f.given.Cov(j, k));
            cov.append(row);
        }
        o.insert(QStringLiteral("values"), values);
        o.insert(QStringLiteral("cov"), cov);
        o.insert(QStringLiteral("dof"), f.given.dof);
        if (!f.units.isEmpty())
            o.insert(QStringLiteral("units"), QJsonArray::fromStringList(f.units));
        return o;
    }
    o.insert(QStringLiteral("x"), f.x);
    o.insert(QStringLiteral("y"), f.y);
    o.insert(QStringLiteral("model"), f.model);
    if (!f.start.empty()) {
        QJsonObject start;
        for (const auto& [name, value] : f.start)
            start.insert(name, value);
        o.insert(QStringLiteral("start"), start);
    }
    o.insert(QStringLiteral("weighted"), f.weighted);
    o.insert(QStringLiteral("scale"),
             f.scale == WeightScale::Given ? QStringLiteral("given") : QStringLiteral("data"));
    return o;
}

// Results in an order where each comes after those its formula names; a cycle is refused with
// its members in order.
std::vector<int> DependencyOrder(const std::vector<ResultDefinition>& results,
                                 const std::vector<std::vector<int>>& uses) {
    std::vector<int> order, state(results.size(), 0), path;
    std::function<void(int)> visit = [&](int i) {
        if (state[std::size_t(i)] == 2)
            return;
        if (state[std::size_t(i)] == 1) {
            QStringList cycle;
            for (auto it = std::find(path.begin(), path.end(), i); it != path.end(); ++it)
                cycle << results[std::size_t(*it)].name;
            cycle << results[std::size_t(i)].name;
            const QString text = cycle.join(QStringLiteral(" → "));
            Fail(QStringLiteral("结果互相依赖，成了循环：%1").arg(text),
                 QStringLiteral("The results depend on each other in a cycle: %1").arg(text));
        }
        state[std::size_t(i)] = 1;
        path.push_back(i);
        for (int j : uses[std::size_t(i)])
            visit(j);
        path.pop_back();
        state[std::size_t(i)] = 2;
        order.push_back(i);
    };
    for (int i = 0; i < int(results.size()); ++i)
        visit(i);
    return order;
}

struct Pair {
    int i, j;
    double r;
};

// The inputs' correlation matrix (identity but for 'pairs': those given, and those within each
// fit's parameters); refused unless positive semi-definite.
std::vector<Pair> Correlations(const ExperimentSheet& sheet,
                               const std::vector<ColumnEvaluation>& columns,
                               const std::vector<QuantityResult>& inputs,
                               const std::vector<Pair>& fitted) {
    QHash<QString, int> index;
    for (int i = 0; i < int(inputs.size()); ++i)
        index.insert(inputs[std::size_t(i)].name, i);
    std::vector<Pair> pairs = fitted;
    for (const CorrelationSpec& c : sheet.correlations) {
        const QString pair = QStringLiteral("(%1, %2)").arg(c.first, c.second);
        for (const QString& name : {c.first, c.second})
            if (!index.contains(name))
                Fail(QStringLiteral("相关系数 %1 中的“%2”不是测量量").arg(pair, name),
                     QStringLiteral("The correlation %1 names \"%2\", which is no measured "
                                    "quantity")
                         .arg(pair, name));
        const int i = index.value(c.first), j = index.value(c.second);
        if (i == j)
            Fail(QStringLiteral("相关系数 %1 是一个量与自身的").arg(pair),
                 QStringLiteral("The correlation %1 is of a quantity with itself").arg(pair));
        for (const Pair& p : pairs)
            if ((p.i == i && p.j == j) || (p.i == j && p.j == i))
                Fail(QStringLiteral("相关系数 %1 给了两次").arg(pair),
                     QStringLiteral("The correlation %1 is given twice").arg(pair));
        double r = c.r;
        if (c.fromReadings) {
            const bool columnsBoth = i < int(columns.size()) && j < int(columns.size());
            const ColumnEvaluation* a = columnsBoth ? &columns[std::size_t(i)] : nullptr;
            const ColumnEvaluation* b = columnsBoth ? &columns[std::size_t(j)] : nullptr;
            // A calculated column whose rows could not be worked out has its own error.
            const bool unknown = a && b &&
                                 ((!a->Ok() && a->rows.empty() &&
                                   sheet.base.quantities[std::size_t(i)].IsCalculated()) ||
                                  (!b->Ok() && b->rows.empty() &&
                                   sheet.base.quantities[std::size_t(j)].IsCalculated()));
            if (!unknown && (!a || !b || a->rows.empty() || b->rows.empty() ||
                             a->rows.size() != b->rows.size()))
                Fail(QStringLiteral("相关系数 %1 取自同时读数：两者都要有读数，且个数相同")
                         .arg(pair),
                     QStringLiteral("The correlation %1 comes from simultaneous readings: both "
                                    "need readings, as many of each")
                         .arg(pair));
            // A bad column leaves r unknown; every result resting on it has that column's error.
            r = 0;
            const QuantityResult& qa = inputs[std::size_t(i)];
            const QuantityResult& qb = inputs[std::size_t(j)];
            if (a->Ok() && b->Ok() && a->rows.size() >= 2) {
                const double n = double(a->rows.size());
                double sum = 0;
                for (std::size_t k = 0; k < a->rows.size(); ++k)
                    sum += (a->rows[k] - qa.mean) * (b->rows[k] - qb.mean);
                const double covariance = sum / (n * (n - 1));
                r = qa.u > 0 && qb.u > 0 ? std::clamp(covariance / (qa.u * qb.u), -1.0, 1.0) : 0.0;
            }
        } else if (!(r >= -1 && r <= 1)) {
            Fail(QStringLiteral("相关系数 %1 = %2 不在 −1 和 1 之间")
                     .arg(pair, FloatToStr(r, QLatin1Char('.'))),
                 QStringLiteral("The correlation %1 = %2 is outside −1 to 1")
                     .arg(pair, FloatToStr(r, QLatin1Char('.'))));
        }
        pairs.push_back({i, j, r});
    }
    if (!pairs.empty()) {
        // Only the inputs that are correlated: the rest of the matrix is the identity, whose
        // eigenvalues are 1.
        QHash<int, Eigen::Index> row;
        for (const Pair& p : pairs)
            for (int k : {p.i, p.j})
                if (!row.contains(k))
                    row.insert(k, Eigen::Index(row.size()));
        const Eigen::Index n = Eigen::Index(row.size());
        Eigen::MatrixXd m = Eigen::MatrixXd::Identity(n, n);
        for (const Pair& p : pairs)
            m(row.value(p.i), row.value(p.j)) = m(row.value(p.j), row.value(p.i)) = p.r;
        const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> solver(m, Eigen::EigenvaluesOnly);
        const double lowest = solver.eigenvalues().minCoeff();
        if (solver.info() != Eigen::Success || !(lowest >= -kEigenTolerance))
            Fail(QStringLiteral("相关系数不能同时成立：相关矩阵不是半正定的（最小特征值 %1）")
                     .arg(SignificantText(lowest, 3, QLatin1Char('.'))),
                 QStringLiteral("The correlations cannot hold together: their matrix is not "
                                "positive semi-definite (smallest eigenvalue %1)")
                     .arg(SignificantText(lowest, 3, QLatin1Char('.'))));
    }
    return pairs;
}

// √(Σ x_i²) without overflow, in the order given: the same sum as for independent inputs.
double RootSumSquares(const std::vector<double>& x) {
    double scale = 0, sum = 1;
    for (double v : x) {
        v = std::fabs(v);
        if (v == 0)
            continue;
        if (v > scale) {
            sum = 1 + sum * (scale / v) * (scale / v);
            scale = v;
        } else {
            sum += (v / scale) * (v / scale);
        }
    }
    return scale * std::sqrt(sum);
}

QJsonValue Num(double x) {
    return std::isfinite(x) ? QJsonValue(x) : QJsonValue(QJsonValue::Null);
}

const QString kCorrelationLine = QStringLiteral("(correlation)");

} // namespace

ExperimentSheet ParseExperiment(const QByteArray& json) {
    ExperimentSheet sheet;
    // The quantities and settings are version 1's, and so are the errors of a broken file.
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    const QJsonValue version = o.value(QLatin1String("version"));
    // A version-2 sheet is a table, where nothing typed may be lost.
    sheet.base = ParseSheetParts(json, version == QJsonValue(2));
    if (version.isUndefined() || version == QJsonValue(1)) {
        const LabSheet& b = sheet.base;
        if (!Trim(b.formula).isEmpty())
            sheet.results.push_back({b.name.isEmpty() ? QStringLiteral("y") : b.name, b.unit,
                                     Trim(b.formula).toString()});
        else if (b.quantities.size() == 1)
            // A quantity without a name (which the evaluation refuses) still gives the result
            // a name, so that the sheet saves as version 2 and reads again.
            sheet.results.push_back(
                {!b.name.isEmpty()                      ? b.name
                 : !b.quantities.front().name.isEmpty() ? b.quantities.front().name
                                                        : QStringLiteral("y"),
                 b.unit.isEmpty() ? b.quantities.front().unit : b.unit, QString()});
        return sheet;
    }
    if (version != QJsonValue(2))
        Bad(QStringLiteral("version 应为 1 或 2"), QStringLiteral("version must be 1 or 2"));
    sheet.base.formula.clear();
    sheet.base.name.clear();
    sheet.base.unit.clear();
    sheet.results = ParseResults(o.value(QLatin1String("results")));
    sheet.correlations = ParseCorrelations(o.value(QLatin1String("correlations")));
    sheet.fits = ParseFits(o.value(QLatin1String("fits")));
    sheet.title = Text(o, QStringLiteral("title"), QStringLiteral("the sheet"));
    sheet.notes = Text(o, QStringLiteral("notes"), QStringLiteral("the sheet"));
    return sheet;
}

QByteArray ExperimentToJson(const ExperimentSheet& sheet) {
    QJsonObject o = QJsonDocument::fromJson(SheetToJson(sheet.base)).object();
    for (const char* key : {"formula", "name", "unit"})
        o.remove(QLatin1String(key));
    o.insert(QStringLiteral("version"), 2);
    QJsonArray results;
    for (const ResultDefinition& r : sheet.results)
        results.append(QJsonObject{{QStringLiteral("name"), r.name},
                                   {QStringLiteral("unit"), r.unit},
                                   {QStringLiteral("formula"), r.formula}});
    o.insert(QStringLiteral("results"), results);
    QJsonArray correlations;
    for (const CorrelationSpec& c : sheet.correlations) {
        QJsonObject item{{QStringLiteral("between"), QJsonArray{c.first, c.second}}};
        if (c.fromReadings)
            item.insert(QStringLiteral("from"), QStringLiteral("readings"));
        else
            item.insert(QStringLiteral("r"), c.r);
        correlations.append(item);
    }
    o.insert(QStringLiteral("correlations"), correlations);
    if (!sheet.fits.empty()) {
        QJsonArray fits;
        for (const SheetFit& f : sheet.fits)
            fits.append(FitToJson(f));
        o.insert(QStringLiteral("fits"), fits);
    }
    if (!sheet.title.isEmpty())
        o.insert(QStringLiteral("title"), sheet.title);
    if (!sheet.notes.isEmpty())
        o.insert(QStringLiteral("notes"), sheet.notes);
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

ExperimentSheet LoadExperiment(const QString& path) {
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kMaxSheetBytes);
    if (!bytes) {
        const QFileInfo info(path);
        if (info.isFile() && info.size() > kMaxSheetBytes)
            throw Exception(
                Bilingual(QStringLiteral("实验表 %1 太大：上限是 %2 MB")
                              .arg(path)
                              .arg(kMaxSheetBytes / (1024 * 1024)),
                          QStringLiteral("The lab sheet %1 is too large: the limit is %2 MB")
                              .arg(path)
                              .arg(kMaxSheetBytes / (1024 * 1024))));
        throw Exception(Bilingual(QStringLiteral("无法打开文件 %1").arg(path),
                                  QStringLiteral("Cannot open file %1").arg(path)));
    }
    return ParseExperiment(*bytes);
}

void SaveExperiment(const QString& path, const ExperimentSheet& sheet) {
    if (!WriteWholeFile(path, ExperimentToJson(sheet)))
        throw Exception(Bilingual(QStringLiteral("无法创建文件 %1").arg(path),
                                  QStringLiteral("Cannot create file %1").arg(path)));
}

namespace {

// A bilingual message with a bilingual prefix on each of its lines.
QString Prefixed(const QString& zh, const QString& en, const QString& message) {
    const qsizetype cut = message.indexOf(QLatin1Char('\n'));
    const QString mz = cut < 0 ? message : message.left(cut);
    const QString me = cut < 0 ? message : message.mid(cut + 1);
    return Bilingual(zh + mz, en + me);
}

struct Label {
    QString zh, en; // "列 t2", "Column t2"
    QString Cell(int row, const QString& zhText, const QString& enText) const {
        return Bilingual(QStringLiteral("%1 第 %2 行：%3").arg(zh).arg(row + 1).arg(zhText),
                         QStringLiteral("%1, row %2: %3").arg(en).arg(row + 1).arg(enText));
    }
    QString Whole(const QString& zhText, const QString& enText) const {
        return Bilingual(QStringLiteral("%1：%2").arg(zh, zhText),
                         QStringLiteral("%1: %2").arg(en, enText));
    }
};

Label ColumnLabel(const QString& name) {
    return {QStringLiteral("列 %1").arg(name), QStringLiteral("Column %1").arg(name)};
}

// The columns' rows as far as they are worked out, for formulas over them.
struct Table {
    const std::vector<Quantity>& quantities;
    const QStringList& names;
    std::vector<ColumnEvaluation>& columns;
    std::vector<QString> rowsError; // why a column has no rows to take from, else empty
    std::vector<bool> hasRows;      // readings, or calculated rows; false for a single value
};

struct RowsOut {
    std::vector<double> rows;
    std::vector<CellError> cells;
    QString error;
};

// A formula over the table's columns row by row: each column it names gives its row, each single
// value its value; a cell it rests on that gives no number makes that row's cell an error.
RowsOut RowsOf(const Formula& f, const Label& label, const Table& t) {
    RowsOut out;
    const std::vector<int> used = f.UsedNames();
    std::ptrdiff_t n = -1;
    int first = -1;
    for (int k : used) {
        const std::size_t c = std::size_t(k);
        if (!t.rowsError[c].isEmpty()) {
            out.error = label.Whole(
                QStringLiteral("取自列 %1，而它没有数").arg(t.names.at(k)),
                QStringLiteral("it rests on column %1, which has no numbers").arg(t.names.at(k)));
            return out;
        }
        if (!t.hasRows[c])
            continue;
        const std::ptrdiff_t m = std::ptrdiff_t(t.columns[c].rows.size());
        if (n < 0) {
            n = m;
            first = k;
        } else if (m != n) {
            out.error = label.Whole(
                QStringLiteral("列 %1 有 %2 个读数，列 %3 有 %4 个：逐行计算要一样多")
                    .arg(t.names.at(first))
                    .arg(n)
                    .arg(t.names.at(k))
                    .arg(m),
                QStringLiteral("column %1 has %2 readings and column %3 has %4: a row by row "
                               "formula needs as many of each")
                    .arg(t.names.at(first))
                    .arg(n)
                    .arg(t.names.at(k))
                    .arg(m));
            return out;
        }
    }
    if (n < 0) {
        out.error = label.Whole(QStringLiteral("公式中没有一列读数"),
                                QStringLiteral("the formula names no column of readings"));
        return out;
    }
    // A single value enters every row; what the formula does not read, a zero.
    std::vector<std::vector<double>> constants;
    std::vector<const double*> inputs(std::size_t(t.names.size()), nullptr);
    const std::vector<double> zeros(std::size_t(n), 0.0);
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        if (std::find(used.begin(), used.end(), int(k)) == used.end()) {
            inputs[k] = zeros.data();
        } else if (t.hasRows[k]) {
            inputs[k] = t.columns[k].rows.data();
        } else {
            constants.emplace_back(std::size_t(n), t.quantities[k].value);
            inputs[k] = constants.back().data();
        }
    }
    out.rows.resize(std::size_t(n));
    f.EvalBulk(inputs, out.rows.data(), int(n));
    for (std::ptrdiff_t j = 0; j < n; ++j) {
        double& v = out.rows[std::size_t(j)];
        if (std::isfinite(v))
            continue;
        int bad = -1;
        for (int k : used)
            if (t.hasRows[std::size_t(k)] &&
                std::isnan(t.columns[std::size_t(k)].rows[std::size_t(j)])) {
                bad = k;
                break;
            }
        if (bad >= 0)
            out.cells.push_back(
                {int(j),
                 label.Cell(int(j),
                            QStringLiteral("取自列 %1 的同一行，那里没有数").arg(t.names.at(bad)),
                            QStringLiteral("it rests on the same row of "
                                           "column %1, which has no number")
                                .arg(t.names.at(bad)))});
        else
            out.cells.push_back(
                {int(j), label.Cell(int(j), QStringLiteral("公式在这里没有有限的值"),
                                    QStringLiteral("the formula gives no finite number here"))});
        v = kNaN;
    }
    return out;
}

// A column's statistics from its rows; its first bad cell where it has one.
void Statistics(ColumnEvaluation& c, const Quantity& q, double tLevel) {
    if (!c.cells.empty()) {
        c.error = c.cells.front().message;
        const QString more = QString::number(c.cells.size() - 1);
        if (c.cells.size() > 1) {
            const qsizetype cut = c.error.indexOf(QLatin1Char('\n'));
            c.error = Bilingual(
                c.error.left(cut) + QStringLiteral("（另有 %1 格也是如此）").arg(more),
                c.error.mid(cut + 1) + QStringLiteral(" (and %1 more such cells)").arg(more));
        }
        c.stats.name = q.name;
        c.stats.mean = c.stats.u = kNaN;
        return;
    }
    Quantity typed = q;
    if (q.IsCalculated()) {
        typed.readings = c.rows;
        typed.hasReadings = true;
        typed.readingTexts.clear();
    }
    try {
        c.stats = EvaluateQuantity(typed, tLevel);
    } catch (const Exception& error) {
        c.error = error.Message();
        c.stats.name = q.name;
        c.stats.mean = c.stats.u = kNaN;
    }
}

} // namespace

std::vector<ColumnEvaluation> EvaluateColumns(const ExperimentSheet& sheet) {
    const std::vector<Quantity>& quantities = sheet.base.quantities;
    CheckNames(quantities);
    const std::size_t nq = quantities.size();
    QStringList names;
    for (const Quantity& q : quantities)
        names << q.name;
    std::vector<ColumnEvaluation> columns(nq);
    Table t{quantities, names, columns, std::vector<QString>(nq), std::vector<bool>(nq, false)};

    // Typed columns first: their cells as typed.
    for (std::size_t i = 0; i < nq; ++i) {
        const Quantity& q = quantities[i];
        ColumnEvaluation& c = columns[i];
        c.name = q.name;
        if (q.IsCalculated() || !q.hasReadings)
            continue;
        t.hasRows[i] = true;
        c.rows = q.readings;
        const Label label = ColumnLabel(q.name);
        for (std::size_t j = 0; j < c.rows.size(); ++j) {
            if (!std::isnan(c.rows[j]))
                continue;
            const QString typed = Trim(q.readingTexts.value(qsizetype(j))).toString();
            c.cells.push_back(
                {int(j),
                 typed.isEmpty()
                     ? label.Cell(int(j), QStringLiteral("是空的"),
                                  QStringLiteral("the cell is empty"))
                     : label.Cell(int(j), QStringLiteral("“%1”不是数").arg(Excerpt(typed)),
                                  QStringLiteral("\"%1\" is not a number").arg(Excerpt(typed)))});
        }
    }

    // Calculated columns in the order they rest on each other.
    std::vector<std::unique_ptr<Formula>> formulas(nq);
    std::vector<std::vector<int>> uses(nq);
    for (std::size_t i = 0; i < nq; ++i) {
        const Quantity& q = quantities[i];
        const Label label = ColumnLabel(q.name);
        if (!q.formula.isEmpty()) {
            try {
                formulas[i] = std::make_unique<Formula>(q.formula, names);
                for (int k : formulas[i]->UsedNames())
                    if (quantities[std::size_t(k)].IsCalculated())
                        uses[i].push_back(k);
            } catch (const Exception& error) {
                t.rowsError[i] = Prefixed(
                    label.zh + QStringLiteral(" 的公式："),
                    QStringLiteral("The formula of %1: ").arg(label.en.toLower()), error.Message());
            }
        } else if (!q.differencesOf.isEmpty()) {
            const int k = int(names.indexOf(q.differencesOf));
            if (k < 0)
                t.rowsError[i] =
                    label.Whole(QStringLiteral("逐差所取的列“%1”不存在").arg(q.differencesOf),
                                QStringLiteral("the differences are of \"%1\", which is no column")
                                    .arg(q.differencesOf));
            else if (quantities[std::size_t(k)].IsCalculated())
                uses[i].push_back(k);
        }
    }
    std::vector<int> order, state(nq, 0), path;
    std::function<void(int)> visit = [&](int i) {
        if (state[std::size_t(i)] == 2)
            return;
        if (state[std::size_t(i)] == 1) {
            QStringList cycle;
            for (auto it = std::find(path.begin(), path.end(), i); it != path.end(); ++it)
                cycle << names.at(*it);
            cycle << names.at(i);
            const QString text = cycle.join(QStringLiteral(" → "));
            Fail(QStringLiteral("计算列互相依赖，成了循环：%1").arg(text),
                 QStringLiteral("The calculated columns depend on each other in a cycle: %1")
                     .arg(text));
        }
        state[std::size_t(i)] = 1;
        path.push_back(i);
        for (int j : uses[std::size_t(i)])
            visit(j);
        path.pop_back();
        state[std::size_t(i)] = 2;
        order.push_back(i);
    };
    for (std::size_t i = 0; i < nq; ++i)
        if (quantities[i].IsCalculated())
            visit(int(i));

    const double tLevel = sheet.base.uaTLevel;
    for (int index : order) {
        const std::size_t i = std::size_t(index);
        const Quantity& q = quantities[i];
        ColumnEvaluation& c = columns[i];
        const Label label = ColumnLabel(q.name);
        if (t.rowsError[i].isEmpty() && formulas[i]) {
            RowsOut rows = RowsOf(*formulas[i], label, t);
            t.rowsError[i] = rows.error;
            c.rows = std::move(rows.rows);
            c.cells = std::move(rows.cells);
        } else if (t.rowsError[i].isEmpty()) {
            const std::size_t k = std::size_t(names.indexOf(q.differencesOf));
            const std::size_t m = std::size_t(q.differencesStep);
            const std::vector<double>& from = columns[k].rows;
            if (!t.rowsError[k].isEmpty() || !t.hasRows[k])
                t.rowsError[i] = label.Whole(
                    QStringLiteral("逐差要取自一列读数，列 %1 没有").arg(q.differencesOf),
                    QStringLiteral("differences need a column of readings, which %1 is not")
                        .arg(q.differencesOf));
            else if (m >= from.size())
                t.rowsError[i] = label.Whole(
                    QStringLiteral("间隔 %1 的逐差要多于 %1 个读数，列 %2 有 %3 个")
                        .arg(m)
                        .arg(q.differencesOf)
                        .arg(from.size()),
                    QStringLiteral("differences of step %1 need more than %1 readings, and "
                                   "column %2 has %3")
                        .arg(m)
                        .arg(q.differencesOf)
                        .arg(from.size()));
            else
                for (std::size_t j = 0; j + m < from.size(); ++j) {
                    c.rows.push_back(from[j + m] - from[j]);
                    if (std::isfinite(c.rows.back()))
                        continue;
                    const std::size_t bad = std::isnan(from[j]) ? j : j + m;
                    c.cells.push_back(
                        {int(j), label.Cell(int(j),
                                            QStringLiteral("取自列 %1 第 %2 行，那里没有数")
                                                .arg(q.differencesOf)
                                                .arg(bad + 1),
                                            QStringLiteral("it rests on column %1, row %2, which "
                                                           "has no number")
                                                .arg(q.differencesOf)
                                                .arg(bad + 1))});
                    c.rows.back() = kNaN;
                }
        }
        t.hasRows[i] = t.rowsError[i].isEmpty();
        if (!t.hasRows[i])
            c.rows.clear();
    }
    for (std::size_t i = 0; i < nq; ++i) {
        if (!t.rowsError[i].isEmpty()) {
            columns[i].error = t.rowsError[i];
            columns[i].stats.name = quantities[i].name;
            columns[i].stats.mean = columns[i].stats.u = kNaN;
        } else {
            Statistics(columns[i], quantities[i], tLevel);
        }
    }
    return columns;
}

namespace {

// The names a fit's parameters take in the results.
QStringList ParamNames(const SheetFit& f) {
    if (!f.params.isEmpty())
        return f.params;
    if (f.HandedOver())
        return f.given.names;
    const QString model = f.model.trimmed();
    if (model == QLatin1String("line"))
        return {QStringLiteral("a"), QStringLiteral("b")};
    if (model == QLatin1String("origin"))
        return {QStringLiteral("b")};
    QStringList names;
    if (const int degree = PolynomialDegree(model); degree > 0) {
        for (int j = 0; j <= degree; ++j)
            names << QStringLiteral("a%1").arg(j);
    } else if (const CurveModelRow* row = CurveModelNamed(model)) {
        for (const char* p : row->params)
            if (p)
                names << QLatin1String(p);
    } else {
        for (const auto& s : f.start)
            names << s.first;
    }
    return names;
}

FitEvaluation EvaluateFit(const ExperimentSheet& sheet, std::size_t index, Table& t) {
    const SheetFit& f = sheet.fits[index];
    FitEvaluation fe;
    const QStringList names = ParamNames(f);
    const QString what =
        f.HandedOver() ? names.join(QStringLiteral(", ")) : QStringLiteral("%1 ~ %2").arg(f.y, f.x);
    const Label label{QStringLiteral("拟合 %1（%2）").arg(index + 1).arg(what),
                      QStringLiteral("Fit %1 (%2)").arg(index + 1).arg(what)};
    fe.title = Bilingual(label.zh, label.en);
    try {
        if (f.HandedOver()) {
            const FittedParams& g = f.given;
            const std::size_t p = g.Size();
            bool good = p > 0 && g.cov.size() == p * p && g.dof > 0;
            for (std::size_t i = 0; good && i < p; ++i)
                for (std::size_t j = 0; j < p; ++j)
                    good = good && std::isfinite(g.Cov(i, j)) && g.Cov(i, i) >= 0 &&
                           std::fabs(g.Cov(i, j) - g.Cov(j, i)) <=
                               1e-12 * std::max(std::fabs(g.Cov(i, j)), std::fabs(g.Cov(j, i)));
            if (!good)
                Fail(QStringLiteral("协方差矩阵应当对称、对角元不为负，且 dof 大于 0"),
                     QStringLiteral("the covariance must be symmetric with no negative variance, "
                                    "and dof above 0"));
            fe.params = g;
        } else {
            RowsOut xy[2];
            const QString texts[2] = {f.x, f.y};
            for (int k = 0; k < 2; ++k) {
                const Formula formula(texts[k], t.names);
                const Label part{label.zh + QStringLiteral("的 ") + (k ? u'y' : u'x'),
                                 label.en + QStringLiteral(", ") + (k ? u'y' : u'x')};
                xy[k] = RowsOf(formula, part, t);
                if (!xy[k].error.isEmpty())
                    throw Exception(xy[k].error);
                if (!xy[k].cells.empty())
                    throw Exception(xy[k].cells.front().message);
            }
            if (xy[0].rows.size() != xy[1].rows.size())
                Fail(QStringLiteral("x 有 %1 行，y 有 %2 行")
                         .arg(xy[0].rows.size())
                         .arg(xy[1].rows.size()),
                     QStringLiteral("x has %1 rows and y has %2")
                         .arg(xy[0].rows.size())
                         .arg(xy[1].rows.size()));
            FitData data;
            data.x = xy[0].rows;
            data.y = xy[1].rows;
            for (std::size_t j = 0; j < data.x.size(); ++j)
                data.line.push_back(std::int64_t(j) + 1);
            if (f.weighted) {
                const int k = int(t.names.indexOf(f.y.trimmed()));
                if (k < 0)
                    Fail(QStringLiteral("加权拟合的 y 应是一列的名称，由它的 u 定权"),
                         QStringLiteral("a weighted fit's y must name a column, whose u gives "
                                        "the weights"));
                const double u = t.columns[std::size_t(k)].stats.uB;
                if (!(u > 0))
                    Fail(QStringLiteral("加权拟合要列 %1 有 B 类不确定度（Δ）").arg(f.y),
                         QStringLiteral("a weighted fit needs column %1 to have a Type B "
                                        "uncertainty (Δ)")
                             .arg(f.y));
                data.u.assign(data.x.size(), u);
            }
            fe.x = data.x;
            fe.y = data.y;
            const QString model = f.model.trimmed();
            if (model == QLatin1String("line") || model == QLatin1String("origin")) {
                FitOptions options;
                options.model = model == QLatin1String("line") ? FitModel::Line : FitModel::Origin;
                options.weighted = f.weighted;
                const FitResult line = Fit(data, options);
                const std::optional<FittedParams> p = LineParams(line);
                if (!p)
                    Fail(QStringLiteral("读数太少，算不出参数的不确定度"),
                         QStringLiteral("too few readings for the parameters' uncertainties"));
                fe.params = *p;
                // The line fit takes u(y) as given; scaled by the scatter they are relative.
                if (f.weighted && f.scale == WeightScale::Data && p->chi2Dof)
                    for (double& c : fe.params.cov)
                        c *= *p->chi2Dof;
            } else {
                CurveOptions options;
                options.model = model;
                options.start = f.start;
                options.weighted = f.weighted;
                options.scale = f.scale;
                const CurveFit curve = FitCurve(data, options);
                if (!curve.params.converged)
                    Fail(QStringLiteral("拟合不收敛：%1")
                             .arg(curve.params.failure.section(u'\n', 0, 0)),
                         QStringLiteral("the fit does not converge: %1")
                             .arg(curve.params.failure.section(u'\n', -1)));
                fe.params = curve.params;
            }
        }
        if (qsizetype(fe.params.Size()) != names.size())
            Fail(QStringLiteral("params 给了 %1 个名称，模型有 %2 个参数")
                     .arg(names.size())
                     .arg(fe.params.Size()),
                 QStringLiteral("params gives %1 names where the model has %2 parameters")
                     .arg(names.size())
                     .arg(fe.params.Size()));
        fe.params.names = names;
    } catch (const Exception& error) {
        const QString m = error.Message();
        // Messages of the fits are written "中文 English" on one line or as two lines.
        fe.error =
            m.startsWith(label.zh) || m.startsWith(label.en)
                ? m
                : Prefixed(label.zh + QStringLiteral("："), label.en + QStringLiteral(": "), m);
        fe.params = FittedParams{};
        fe.params.names = names;
        fe.params.converged = false;
    }
    return fe;
}

QString ResultError(const QString& name, const QString& message) {
    return Prefixed(QStringLiteral("结果 %1：").arg(name), QStringLiteral("Result %1: ").arg(name),
                    message);
}

// Result i at the inputs' values, its u from the sensitivities through every result in between
// and the correlations, its ν_eff, k, U and budget. Throws a bilingual Exception naming it.
void PropagateResult(ExperimentEvaluation& e, std::size_t i, const Formula* formula,
                     const std::vector<int>& used, const std::vector<Pair>& pairs,
                     const std::vector<double>& x, const std::vector<double>& u,
                     std::vector<std::vector<double>>& c, std::vector<std::vector<bool>>& rests,
                     const QStringList& names) {
    const std::size_t ni = e.inputs.size();
    ExperimentResult& y = e.results[i];
    try {
        if (!formula) {
            y.value = x[0];
            c[i][0] = 1;
            rests[i][0] = true;
        } else {
            y.value = formula->Eval(x);
            if (std::isinf(y.value))
                Fail(QStringLiteral("公式在平均值处的值超出了双精度数的范围（除以零？）"),
                     QStringLiteral("The formula's value at the means is outside the double "
                                    "range (a division by zero?)"));
            if (std::isnan(y.value))
                Fail(QStringLiteral("公式在平均值处没有定义（如负数的平方根或 0/0）"),
                     QStringLiteral("The formula is not defined at the means (such as the "
                                    "square root of a negative number, or 0/0)"));
            for (int k : used) {
                const double d = formula->Derivative(k, x, nullptr, u[std::size_t(k)]);
                if (!std::isfinite(d))
                    Fail(QStringLiteral("∂f/∂%1 在平均值处不是有限的数").arg(names.at(k)),
                         QStringLiteral("∂f/∂%1 is not finite at the means").arg(names.at(k)));
                if (k < int(ni)) {
                    c[i][std::size_t(k)] += d;
                    rests[i][std::size_t(k)] = true;
                } else {
                    const std::size_t m = std::size_t(k) - ni;
                    for (std::size_t l = 0; l < ni; ++l) {
                        c[i][l] += d * c[m][l];
                        rests[i][l] = rests[i][l] || rests[m][l];
                    }
                }
            }
        }
    } catch (const Exception& error) {
        throw Exception(ResultError(y.name, error.Message()));
    }
    std::vector<double> contributions;
    std::vector<DofTerm> terms;
    for (std::size_t k = 0; k < ni; ++k) {
        if (!rests[i][k])
            continue;
        const QuantityResult& q = e.inputs[k];
        contributions.push_back(std::fabs(c[i][k]) * q.u);
        if (q.HasTypeA())
            terms.push_back({std::fabs(c[i][k]) * q.uA, q.dofA});
    }
    const double independent = RootSumSquares(contributions);
    double correlated = 0;
    for (const Pair& p : pairs)
        if (rests[i][std::size_t(p.i)] && rests[i][std::size_t(p.j)])
            correlated += 2 * c[i][std::size_t(p.i)] * c[i][std::size_t(p.j)] *
                          u[std::size_t(p.i)] * u[std::size_t(p.j)] * p.r;
    y.u = correlated == 0 ? independent
                          : std::sqrt(std::max(0.0, independent * independent + correlated));
    y.dofEff = WelchSatterthwaite(y.u, terms);
    if (correlated != 0) {
        // Correlation can make u_c far smaller than the terms Welch–Satterthwaite weighs, and
        // ν_eff smaller than that of any input, which means nothing: the least of the inputs'.
        double least = std::numeric_limits<double>::infinity();
        for (std::size_t k = 0; k < ni; ++k)
            if (rests[i][k] && e.inputs[k].HasTypeA())
                least = std::min(least, e.inputs[k].dof);
        y.dofEff = std::max(y.dofEff, least);
    }
    y.k = CoverageFactor(e.sheet.base.coverage, y.dofEff);
    y.U = y.k * y.u;
    if (!std::isfinite(y.u) || !std::isfinite(y.U))
        Fail(QStringLiteral("结果 %1 的不确定度超出了双精度数的范围（约 1.8E308）").arg(y.name),
             QStringLiteral("The uncertainty of result %1 is out of range (beyond about "
                            "1.8E308, the double numbers' limit)")
                 .arg(y.name));
    const double u2 = y.u * y.u;
    for (std::size_t k = 0; k < ni; ++k) {
        if (!rests[i][k])
            continue;
        const QuantityResult& q = e.inputs[k];
        const double contribution = std::fabs(c[i][k]) * q.u;
        y.budget.push_back({q.name, false, q.mean, q.u, q.dof, c[i][k], contribution,
                            u2 > 0 ? 100 * (contribution / y.u) * (contribution / y.u) : kNaN});
    }
    if (correlated != 0)
        y.budget.push_back(
            {kCorrelationLine, true, kNaN, kNaN, kNaN, kNaN, kNaN, 100 * correlated / u2});
}

// Every result that has a value, on the same draws of the inputs; false when cancelled.
bool RunSheetMonteCarlo(ExperimentEvaluation& e, const std::vector<std::unique_ptr<Formula>>&,
                        const std::vector<std::vector<int>>&, const std::vector<int>& order,
                        const std::function<bool(double)>& progress) {
    const LabSheet& s = e.sheet.base;
    const std::size_t nq = s.quantities.size();
    QStringList inputNames;
    std::vector<McInput> inputs;
    for (std::size_t k = 0; k < e.inputs.size(); ++k) {
        const QuantityResult& q = e.inputs[k];
        inputNames << q.name;
        McInput m;
        // An input without a value is named by no result that is drawn: a constant 0.
        const bool ok = std::isfinite(q.mean) && std::isfinite(q.u);
        if (ok) {
            m.center = q.mean;
            m.u = q.u;
            if (q.HasTypeA()) {
                m.scaleA = q.uA;
                m.nu = q.dofA;
            }
            if (k < nq)
                m.typeB = s.quantities[k].typeB;
        }
        inputs.push_back(m);
    }
    QStringList formulas, names;
    std::vector<std::size_t> drawn; // the results, in the order they are evaluated
    for (int index : order) {
        const ExperimentResult& y = e.results[std::size_t(index)];
        if (!y.Ok())
            continue;
        formulas << (y.formula.isEmpty() ? inputNames.value(0) : y.formula);
        names << y.name;
        drawn.push_back(std::size_t(index));
    }
    if (drawn.empty())
        return true;
    MonteCarloSettings settings = s.mc;
    if (settings.digits == 0)
        settings.digits = s.digits;
    std::vector<double> mutual;
    const std::optional<std::vector<MonteCarloResult>> runs =
        RunJointMonteCarlo(formulas, inputNames, names, inputs, e.correlation,
                           CoverageProbability(s.coverage), settings, &mutual, progress);
    if (!runs)
        return false;
    std::vector<int> position(e.results.size(), -1);
    for (std::size_t f = 0; f < drawn.size(); ++f) {
        ExperimentResult& y = e.results[drawn[f]];
        position[drawn[f]] = int(f);
        const MonteCarloResult& run = (*runs)[f];
        DerivedResult gum;
        gum.value = y.value;
        gum.u = y.u;
        gum.U = y.U;
        const Validation v = Validate(gum, run, s.digits);
        y.mc = ResultMonteCarlo{run.mean, run.sd, run.low, run.high, v.validated, v.tolerance, run};
    }
    // The pairs in the sheet's order, from the pairs in the order of evaluation.
    const std::size_t nf = drawn.size();
    auto pairIndex = [nf](std::size_t a, std::size_t b) {
        return a * nf - a * (a + 1) / 2 + (b - a - 1);
    };
    for (std::size_t a = 0; a < e.results.size(); ++a)
        for (std::size_t b = a + 1; b < e.results.size(); ++b) {
            double r = kNaN;
            if (position[a] >= 0 && position[b] >= 0) {
                const std::size_t pa = std::size_t(std::min(position[a], position[b]));
                const std::size_t pb = std::size_t(std::max(position[a], position[b]));
                r = mutual[pairIndex(pa, pb)];
            }
            e.mcMutual.push_back({e.results[a].name, e.results[b].name, r});
        }
    return true;
}

} // namespace

bool ExperimentEvaluation::Ok() const {
    return std::all_of(results.begin(), results.end(),
                       [](const ExperimentResult& r) { return r.Ok(); });
}

ExperimentEvaluation EvaluateExperiment(const ExperimentSheet& sheet) {
    return *EvaluateExperiment(sheet, {});
}

std::optional<ExperimentEvaluation>
EvaluateExperiment(const ExperimentSheet& sheet, const std::function<bool(double)>& progress) {
    ExperimentEvaluation e;
    e.sheet = sheet;
    const std::vector<Quantity>& quantities = sheet.base.quantities;
    e.columns = EvaluateColumns(sheet);
    const std::size_t nq = quantities.size(), nr = sheet.results.size();
    QStringList columnNames;
    for (const ColumnEvaluation& c : e.columns) {
        e.quantities.push_back(c.stats);
        columnNames << c.name;
    }
    e.inputs = e.quantities;
    std::vector<QString> inputError;
    for (const ColumnEvaluation& c : e.columns)
        inputError.push_back(c.error);

    // Each fit's parameters become inputs, correlated as its covariance says.
    std::vector<Pair> fitted;
    {
        Table t{quantities, columnNames, e.columns, std::vector<QString>(nq),
                std::vector<bool>(nq, false)};
        for (std::size_t i = 0; i < nq; ++i) {
            t.hasRows[i] = !e.columns[i].rows.empty() || quantities[i].hasReadings;
            if (quantities[i].IsCalculated() && e.columns[i].rows.empty())
                t.rowsError[i] = e.columns[i].error;
        }
        for (std::size_t f = 0; f < sheet.fits.size(); ++f) {
            FitEvaluation fe = EvaluateFit(sheet, f, t);
            const FittedParams& p = fe.params;
            const int first = int(e.inputs.size());
            for (std::size_t j = 0; j < std::size_t(p.names.size()); ++j) {
                QuantityResult q;
                q.name = p.names.at(qsizetype(j));
                if (fe.Ok()) {
                    q.n = fe.x.empty() ? p.dof + int(p.Size()) : int(fe.x.size());
                    q.mean = p.values[j];
                    q.s = kNaN;
                    q.u = q.uA = p.U(j);
                    q.dof = q.dofA = double(p.dof);
                } else {
                    q.mean = q.u = q.s = q.uA = kNaN;
                }
                e.inputs.push_back(q);
                inputError.push_back(fe.error);
            }
            if (fe.Ok())
                for (std::size_t j = 0; j < p.Size(); ++j)
                    for (std::size_t k = j + 1; k < p.Size(); ++k)
                        if (p.Cov(j, k) != 0)
                            fitted.push_back({first + int(j), first + int(k),
                                              std::clamp(p.Correlation(j, k), -1.0, 1.0)});
            e.fits.push_back(std::move(fe));
        }
    }
    const std::size_t ni = e.inputs.size();
    {
        // Result and parameter names obey the quantities' rules and take no other's name.
        std::vector<Quantity> all = quantities;
        for (std::size_t i = nq; i < ni; ++i) {
            Quantity q;
            q.name = e.inputs[i].name;
            all.push_back(q);
        }
        for (const ResultDefinition& r : sheet.results) {
            // A quantity reported by itself keeps its own name.
            if (Trim(r.formula).isEmpty())
                continue;
            Quantity q;
            q.name = r.name;
            all.push_back(q);
        }
        CheckNames(all);
    }
    const std::vector<Pair> pairs = Correlations(sheet, e.columns, e.inputs, fitted);
    e.correlation.assign(ni * ni, 0.0);
    for (std::size_t i = 0; i < ni; ++i)
        e.correlation[i * ni + i] = 1;
    for (const Pair& p : pairs)
        e.correlation[std::size_t(p.i) * ni + std::size_t(p.j)] =
            e.correlation[std::size_t(p.j) * ni + std::size_t(p.i)] = p.r;

    QStringList names;
    for (const QuantityResult& q : e.inputs)
        names << q.name;
    for (const ResultDefinition& r : sheet.results)
        names << r.name;
    e.results.resize(nr);
    std::vector<std::unique_ptr<Formula>> formulas(nr);
    std::vector<std::vector<int>> used(nr), usesResults(nr);
    for (std::size_t i = 0; i < nr; ++i) {
        const ResultDefinition& r = sheet.results[i];
        ExperimentResult& y = e.results[i];
        y.name = r.name;
        y.unit = r.unit;
        y.formula = Trim(r.formula).toString();
        if (y.formula.isEmpty()) {
            // A version-1 sheet's single quantity, reported by itself.
            if (nq != 1)
                Fail(QStringLiteral("结果 %1：有多个量时需要公式").arg(r.name),
                     QStringLiteral("Result %1: a formula is needed when there is more than one "
                                    "quantity")
                         .arg(r.name));
            used[i] = {0};
            continue;
        }
        try {
            formulas[i] = std::make_unique<Formula>(r.formula, names);
            used[i] = formulas[i]->UsedNames();
        } catch (const Exception& error) {
            y.error = ResultError(r.name, error.Message());
        }
        for (int k : used[i])
            if (k >= int(ni))
                usesResults[i].push_back(k - int(ni));
    }
    const std::vector<int> order = DependencyOrder(sheet.results, usesResults);

    std::vector<double> x, u;
    for (const QuantityResult& q : e.inputs) {
        x.push_back(q.mean);
        u.push_back(q.u);
    }
    x.resize(ni + nr, 0.0);
    u.resize(ni + nr, 0.0);
    // Each result's sensitivities to the base inputs, and which inputs it rests on.
    std::vector<std::vector<double>> c(nr, std::vector<double>(ni, 0.0));
    std::vector<std::vector<bool>> rests(nr, std::vector<bool>(ni, false));
    for (int index : order) {
        const std::size_t i = std::size_t(index);
        ExperimentResult& y = e.results[i];
        for (int k : used[i]) {
            if (!y.error.isEmpty())
                break;
            if (k < int(ni) && !inputError[std::size_t(k)].isEmpty())
                y.error = ResultError(y.name, inputError[std::size_t(k)]);
            else if (k >= int(ni) && !e.results[std::size_t(k) - ni].Ok())
                y.error = ResultError(
                    y.name, Bilingual(QStringLiteral("所需的结果 %1 没有值")
                                          .arg(e.results[std::size_t(k) - ni].name),
                                      QStringLiteral("it needs result %1, which has no value")
                                          .arg(e.results[std::size_t(k) - ni].name)));
        }
        if (y.error.isEmpty()) {
            try {
                PropagateResult(e, i, formulas[i].get(), used[i], pairs, x, u, c, rests, names);
            } catch (const Exception& error) {
                y.error = error.Message();
            }
        }
        if (!y.error.isEmpty()) {
            y.value = y.u = y.dofEff = y.k = y.U = kNaN;
            y.budget.clear();
            std::fill(c[i].begin(), c[i].end(), 0.0);
            std::fill(rests[i].begin(), rests[i].end(), false);
        }
        x[ni + i] = y.value;
        u[ni + i] = y.u;
    }

    for (std::size_t a = 0; a < nr; ++a) {
        for (std::size_t b = a + 1; b < nr; ++b) {
            double covariance = 0;
            for (std::size_t k = 0; k < ni; ++k)
                covariance += c[a][k] * c[b][k] * u[k] * u[k];
            for (const Pair& p : pairs) {
                const std::size_t k = std::size_t(p.i), l = std::size_t(p.j);
                covariance += (c[a][k] * c[b][l] + c[a][l] * c[b][k]) * u[k] * u[l] * p.r;
            }
            const double ua = e.results[a].u, ub = e.results[b].u;
            e.mutual.push_back(
                {e.results[a].name, e.results[b].name,
                 ua > 0 && ub > 0 ? std::clamp(covariance / ua / ub, -1.0, 1.0) : kNaN});
        }
    }
    if (sheet.base.monteCarlo && !RunSheetMonteCarlo(e, formulas, used, order, progress))
        return std::nullopt;
    return e;
}

namespace {

// Columns as a console shows them: Chinese characters and full-width forms take two.
qsizetype DisplayWidth(const QString& text) {
    qsizetype width = 0;
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        const bool wide = (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                          (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
                          (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
        width += wide ? 2 : 1;
    }
    return width;
}

// k unless a name is k (a spring constant): then k_p, as the uncertainty report writes it.
QString Coverage(const ExperimentEvaluation& e, double k, QChar sep) {
    bool taken = false;
    for (const Quantity& q : e.sheet.base.quantities)
        taken = taken || q.name == QLatin1String("k");
    for (const ExperimentResult& r : e.results)
        taken = taken || r.name == QLatin1String("k");
    return (taken ? QStringLiteral("k_p") : QStringLiteral("k")) + CoverageText(k, sep).mid(1);
}

QString ResultLineOf(const ExperimentEvaluation& e, const ExperimentResult& y, QChar sep) {
    return ResultLine(y.name, y.value, y.U, UnitText(y.unit), Coverage(e, y.k, sep),
                      e.sheet.base.digits, e.sheet.base.roundUp, sep);
}

} // namespace

namespace {
QJsonValue McJson(const ExperimentResult& y) {
    if (!y.mc)
        return QJsonValue::Null;
    return QJsonObject{{QStringLiteral("mean"), Num(y.mc->mean)},
                       {QStringLiteral("sd"), Num(y.mc->sd)},
                       {QStringLiteral("low"), Num(y.mc->low)},
                       {QStringLiteral("high"), Num(y.mc->high)},
                       {QStringLiteral("validated"), y.mc->validated}};
}
} // namespace

QByteArray ExperimentEvaluationToJson(const ExperimentEvaluation& e) {
    QJsonArray results;
    for (const ExperimentResult& y : e.results) {
        QJsonArray budget;
        for (const BudgetLine& b : y.budget)
            budget.append(QJsonObject{{QStringLiteral("name"), b.name},
                                      {QStringLiteral("value"), Num(b.value)},
                                      {QStringLiteral("u"), Num(b.u)},
                                      {QStringLiteral("dof"), Num(b.dof)},
                                      {QStringLiteral("c"), Num(b.c)},
                                      {QStringLiteral("contribution"), Num(b.contribution)},
                                      {QStringLiteral("share"), Num(b.share)}});
        results.append(QJsonObject{{QStringLiteral("name"), y.name},
                                   {QStringLiteral("unit"), y.unit},
                                   {QStringLiteral("value"), Num(y.value)},
                                   {QStringLiteral("u"), Num(y.u)},
                                   {QStringLiteral("dof_eff"), Num(y.dofEff)},
                                   {QStringLiteral("k"), Num(y.k)},
                                   {QStringLiteral("U"), Num(y.U)},
                                   {QStringLiteral("result"), ResultLineOf(e, y, u'.')},
                                   {QStringLiteral("budget"), budget},
                                   {QStringLiteral("mc"), McJson(y)}});
    }
    QJsonArray correlations;
    for (const ResultCorrelation& c : e.mutual)
        correlations.append(QJsonObject{{QStringLiteral("between"), QJsonArray{c.first, c.second}},
                                        {QStringLiteral("r"), Num(c.r)}});
    return QJsonDocument(QJsonObject{{QStringLiteral("results"), results},
                                     {QStringLiteral("correlations"), correlations}})
        .toJson(QJsonDocument::Indented);
}

namespace {

// Rows of cells in columns as wide as their widest cell, indented by two.
QString TableText(const std::vector<QStringList>& rows) {
    QString out;
    std::vector<qsizetype> width(std::size_t(rows.front().size()), 0);
    for (const QStringList& r : rows)
        for (qsizetype col = 0; col < r.size(); ++col)
            width[std::size_t(col)] = std::max(width[std::size_t(col)], DisplayWidth(r.at(col)));
    for (const QStringList& r : rows) {
        QString text = QStringLiteral("  ");
        for (qsizetype col = 0; col < r.size(); ++col) {
            text += r.at(col);
            if (col + 1 < r.size())
                text += QString(width[std::size_t(col)] - DisplayWidth(r.at(col)) + 2,
                                QLatin1Char(' '));
        }
        out += text + QLatin1Char('\n');
    }
    return out;
}

QString Figure(double v, QChar sep) {
    return std::isnan(v)   ? QStringLiteral("—")
           : std::isinf(v) ? QStringLiteral("∞")
                           : SignificantText(v, 6, sep);
}

// The calculated columns with their rules and statistics, and the fits with their parameters.
QString ColumnsAndFits(const ExperimentEvaluation& e, bool chinese, QChar sep) {
    QString out;
    const std::vector<Quantity>& quantities = e.sheet.base.quantities;
    std::vector<QStringList> rows;
    for (std::size_t i = 0; i < quantities.size() && i < e.columns.size(); ++i) {
        const Quantity& q = quantities[i];
        if (!q.IsCalculated())
            continue;
        const ColumnEvaluation& c = e.columns[i];
        const QString rule = !q.formula.isEmpty()
                                 ? QStringLiteral("%1 = %2").arg(q.name, q.formula)
                                 : (chinese ? QStringLiteral("%1：%2 的逐差，间隔 %3")
                                            : QStringLiteral("%1: differences of %2, step %3"))
                                       .arg(q.name, q.differencesOf)
                                       .arg(q.differencesStep);
        if (!c.Ok()) {
            rows.push_back({rule, c.error.section(u'\n', chinese ? 0 : 1, chinese ? 0 : 1),
                            QString(), QString(), QString(), QString()});
            continue;
        }
        const QuantityResult& r = c.stats;
        rows.push_back({rule, QString::number(r.n), Figure(r.mean, sep), Figure(r.s, sep),
                        Figure(r.u, sep), Figure(r.dof, sep)});
    }
    if (!rows.empty()) {
        out += chinese ? QStringLiteral("计算列：\n") : QStringLiteral("Calculated columns:\n");
        rows.insert(rows.begin(), chinese
                                      ? QStringList{QStringLiteral("列"), QStringLiteral("n"),
                                                    QStringLiteral("平均值"), QStringLiteral("s"),
                                                    QStringLiteral("u"), QStringLiteral("ν")}
                                      : QStringList{QStringLiteral("column"), QStringLiteral("n"),
                                                    QStringLiteral("mean"), QStringLiteral("s"),
                                                    QStringLiteral("u"), QStringLiteral("ν")});
        out += TableText(rows) + QLatin1Char('\n');
    }
    for (const FitEvaluation& f : e.fits) {
        out += f.title.section(u'\n', chinese ? 0 : 1, chinese ? 0 : 1);
        if (!f.Ok()) {
            out += QLatin1Char('\n') + f.error.section(u'\n', chinese ? 0 : 1, chinese ? 0 : 1) +
                   QStringLiteral("\n\n");
            continue;
        }
        const FittedParams& p = f.params;
        out += (chinese ? QStringLiteral("，ν = %1\n") : QStringLiteral(", ν = %1\n")).arg(p.dof);
        std::vector<QStringList> params;
        QStringList head{chinese ? QStringLiteral("参数") : QStringLiteral("parameter"),
                         chinese ? QStringLiteral("值") : QStringLiteral("value"),
                         QStringLiteral("u")};
        for (std::size_t j = 0; j + 1 < p.Size(); ++j)
            head << QStringLiteral("r(·, %1)").arg(p.names.at(qsizetype(j) + 1));
        params.push_back(head);
        for (std::size_t j = 0; j < p.Size(); ++j) {
            QStringList row{p.names.at(qsizetype(j)), Figure(p.values[j], sep),
                            Figure(p.U(j), sep)};
            for (std::size_t k = 1; k < p.Size(); ++k)
                row << (k > j ? SignificantText(p.Correlation(j, k), 4, sep) : QString());
            params.push_back(row);
        }
        out += TableText(params) + QLatin1Char('\n');
    }
    return out;
}

} // namespace

QString FormatExperiment(const ExperimentEvaluation& e, bool chinese, QChar sep) {
    const LabSheet& s = e.sheet.base;
    QString out = ColumnsAndFits(e, chinese, sep);
    auto line = [&](const QString& zh, const QString& en) {
        out += (chinese ? zh : en) + QLatin1Char('\n');
    };
    for (const ExperimentResult& y : e.results) {
        if (!y.Ok()) {
            const qsizetype cut = y.error.indexOf(QLatin1Char('\n'));
            line(y.error.left(cut), y.error.mid(cut + 1));
            out += QLatin1Char('\n');
            continue;
        }
        const int digits =
            IntermediateDigits(s.intermediateDigits, y.value, y.U, s.digits, s.roundUp);
        auto n = [&](double v) {
            return std::isnan(v)   ? QStringLiteral("—")
                   : std::isinf(v) ? QStringLiteral("∞")
                                   : SignificantText(v, digits, sep);
        };
        const QString relative = RelativeUncertaintyText(y.value, y.U, s.digits, s.roundUp, sep);
        line(ResultLineOf(e, y, sep) +
                 (relative.isEmpty() ? QString() : QStringLiteral("（%1）").arg(relative)),
             ResultLineOf(e, y, sep) +
                 (relative.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(relative)));
        line(QStringLiteral("u_c = %1，ν_eff = %2").arg(n(y.u), n(y.dofEff)),
             QStringLiteral("u_c = %1, ν_eff = %2").arg(n(y.u), n(y.dofEff)));
        std::vector<QStringList> rows;
        rows.push_back(
            chinese ? QStringList{QStringLiteral("输入"), QStringLiteral("值"), QStringLiteral("u"),
                                  QStringLiteral("ν"), QStringLiteral("c"), QStringLiteral("|c|·u"),
                                  QStringLiteral("份额 %")}
                    : QStringList{QStringLiteral("input"), QStringLiteral("value"),
                                  QStringLiteral("u"), QStringLiteral("ν"), QStringLiteral("c"),
                                  QStringLiteral("|c|·u"), QStringLiteral("share %")});
        for (const BudgetLine& b : y.budget) {
            const QString share = std::isnan(b.share)
                                      ? QStringLiteral("—")
                                      : QString::number(b.share, 'f', 2).replace(u'.', sep);
            rows.push_back(
                {b.isCorrelation
                     ? (chinese ? QStringLiteral("（相关）") : QStringLiteral("(correlation)"))
                     : b.name,
                 b.isCorrelation ? QString() : n(b.value), b.isCorrelation ? QString() : n(b.u),
                 b.isCorrelation ? QString() : n(b.dof), b.isCorrelation ? QString() : n(b.c),
                 b.isCorrelation ? QString() : n(b.contribution), share});
        }
        out += TableText(rows);
        if (y.mc) {
            const ResultMonteCarlo& m = *y.mc;
            const QString level =
                QString::number(100 * m.run.level, 'g', 6).replace(QLatin1Char('.'), sep);
            const QString interval =
                m.run.shortest
                    ? (chinese ? QStringLiteral("最短 %1 % 包含区间").arg(level)
                               : QStringLiteral("shortest %1 % coverage interval").arg(level))
                    : (chinese ? QStringLiteral("概率对称的 %1 % 包含区间").arg(level)
                               : QStringLiteral("probabilistically symmetric %1 % coverage "
                                                "interval")
                                     .arg(level));
            line(QStringLiteral("  蒙特卡洛法：平均值 = %1，标准差 = %2，%3 [%4, %5]；%6")
                     .arg(n(m.mean), n(m.sd), interval, n(m.low), n(m.high),
                          m.validated ? QStringLiteral("GUM 结果得到验证")
                                      : QStringLiteral("GUM 结果未得到验证，请用蒙特卡洛法的区间")),
                 QStringLiteral("  Monte Carlo: mean = %1, standard deviation = %2, %3 [%4, %5]; "
                                "%6")
                     .arg(n(m.mean), n(m.sd), interval, n(m.low), n(m.high),
                          m.validated ? QStringLiteral("the GUM result is validated")
                                      : QStringLiteral("the GUM result is not validated: use the "
                                                       "Monte Carlo interval")));
        }
        out += QLatin1Char('\n');
    }
    if (!e.mutual.empty()) {
        line(QStringLiteral("结果之间的相关系数："),
             QStringLiteral("Correlations between results:"));
        for (const ResultCorrelation& c : e.mutual)
            out += QStringLiteral("  r(%1, %2) = %3\n")
                       .arg(c.first, c.second,
                            std::isnan(c.r) ? QStringLiteral("—") : SignificantText(c.r, 4, sep));
    }
    const auto mc = std::find_if(e.results.begin(), e.results.end(),
                                 [](const ExperimentResult& y) { return y.mc.has_value(); });
    if (mc != e.results.end()) {
        line(QStringLiteral(
                 "蒙特卡洛法检验（JCGM 101）：M = %1 次抽样，种子 %2；相关的输入按其协方差"
                 "以多元正态分布联合抽样")
                 .arg(mc->mc->run.samples)
                 .arg(s.mc.seed),
             QStringLiteral("Monte Carlo check (JCGM 101): M = %1 samples, seed %2; correlated "
                            "inputs drawn jointly, multivariate Gaussian with their covariance")
                 .arg(mc->mc->run.samples)
                 .arg(s.mc.seed));
        bool any = false;
        for (const ResultCorrelation& c : e.mcMutual)
            any = any || !std::isnan(c.r);
        if (any) {
            line(QStringLiteral("由抽样得出的结果之间的相关系数："),
                 QStringLiteral("Correlations between results from the draws:"));
            for (const ResultCorrelation& c : e.mcMutual)
                out +=
                    QStringLiteral("  r(%1, %2) = %3\n")
                        .arg(c.first, c.second,
                             std::isnan(c.r) ? QStringLiteral("—") : SignificantText(c.r, 3, sep));
        }
    }
    return out;
}

} // namespace lab
