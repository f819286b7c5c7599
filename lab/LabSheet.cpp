// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/LabSheet.h"

#include "platform/Exception.h"
#include "platform/NumText.h"
#include "platform/TextFile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace lab {
namespace {

constexpr double kDefaultTLevel = 0.95;

[[noreturn]] void Bad(const QString& chinese, const QString& english) {
    throw Exception(Bilingual(QStringLiteral("不是可用的实验表：") + chinese,
                              QStringLiteral("Not a usable lab sheet: ") + english));
}

double Number(const QJsonValue& v, const QString& what) {
    if (!v.isDouble() || !std::isfinite(v.toDouble()))
        Bad(QStringLiteral("%1 应当是数").arg(what),
            QStringLiteral("%1 must be a number").arg(what));
    return v.toDouble();
}

// A reading: a number, or a string holding one as typed (its digits kept in 'text').
double Reading(const QJsonValue& v, const QString& what, QString& text, bool table = false) {
    if (table && v.isString()) {
        text = v.toString();
        try {
            return StrToFloat(Trim(text), QLatin1Char('.'));
        } catch (const Exception&) {
            return std::numeric_limits<double>::quiet_NaN();
        }
    }
    if (!v.isString()) {
        const double x = Number(v, what);
        text = FloatToStr(x, QLatin1Char('.'));
        return x;
    }
    // Trimmed as the number is read, so that no control character stays in the text.
    text = Trim(v.toString()).toString();
    try {
        return StrToFloat(text, QLatin1Char('.'));
    } catch (const Exception& e) {
        Bad(QStringLiteral("%1：%2").arg(what, e.Message()),
            QStringLiteral("%1: %2").arg(what, e.Message()));
    }
}

// A number where its text says no more than the number does, else the text as typed.
QJsonValue ReadingToJson(double x, const QString& text) {
    // A table's cell that is no number, an empty one too, stays the text it is.
    if (std::isnan(x))
        return text;
    if (text.isEmpty() || text == FloatToStr(x, QLatin1Char('.')))
        return x;
    return text;
}

QString Text(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull())
        return QString();
    if (!v.isString())
        Bad(QStringLiteral("%1 应当是文字").arg(key), QStringLiteral("%1 must be a text").arg(key));
    return v.toString();
}

Distribution ParseDistribution(const QJsonValue& v, const QString& where) {
    if (v.isUndefined() || v.isNull())
        return Distribution::Uniform;
    const QString s = v.toString();
    if (s == QLatin1String("uniform"))
        return Distribution::Uniform;
    if (s == QLatin1String("triangular"))
        return Distribution::Triangular;
    if (s == QLatin1String("normal"))
        return Distribution::Normal;
    if (s == QLatin1String("arcsine"))
        return Distribution::Arcsine;
    Bad(QStringLiteral(
            "%1 的 distribution 应为 uniform、triangular 或 normal（U 形分布用 arcsine）")
            .arg(where),
        QStringLiteral("the distribution of %1 must be uniform, triangular or normal (arcsine for "
                       "a U-shaped one)")
            .arg(where));
}

const char* DistributionName(Distribution d) {
    switch (d) {
    case Distribution::Triangular:
        return "triangular";
    case Distribution::Normal:
        return "normal";
    case Distribution::Arcsine:
        return "arcsine";
    default:
        return "uniform";
    }
}

// {"delta", "distribution"} or {"u"}; false when the object holds neither.
bool ParseTypeB(const QJsonObject& o, const QString& where, TypeB& b) {
    const bool hasDelta = o.contains(QLatin1String("delta"));
    const bool hasU = o.contains(QLatin1String("u"));
    if (hasDelta && hasU)
        Bad(QStringLiteral("%1 同时有 delta 和 u").arg(where),
            QStringLiteral("%1 has both delta and u").arg(where));
    if (hasU)
        b = {Number(o.value(QLatin1String("u")), where + QStringLiteral(".u")),
             Distribution::Standard};
    if (hasDelta)
        b = {Number(o.value(QLatin1String("delta")), where + QStringLiteral(".delta")),
             ParseDistribution(o.value(QLatin1String("distribution")), where)};
    const QJsonValue rel = o.value(QLatin1String("rel_uncertainty_of_u"));
    if (!rel.isUndefined() && !rel.isNull()) {
        if (!hasDelta && !hasU)
            Bad(QStringLiteral("%1 的 rel_uncertainty_of_u 只用于 delta 或 u 之旁").arg(where),
                QStringLiteral("the rel_uncertainty_of_u of %1 goes only with a delta or u")
                    .arg(where));
        b.relUncertaintyOfU = Number(rel, where + QStringLiteral(".rel_uncertainty_of_u"));
        if (!(b.relUncertaintyOfU > 0))
            Bad(QStringLiteral("%1 的 rel_uncertainty_of_u 应当大于 0").arg(where),
                QStringLiteral("the rel_uncertainty_of_u of %1 must be above 0").arg(where));
    }
    return hasDelta || hasU;
}

QJsonObject TypeBToJson(const TypeB& b) {
    QJsonObject o;
    if (b.distribution == Distribution::Standard) {
        o.insert(QStringLiteral("u"), b.delta);
    } else {
        o.insert(QStringLiteral("delta"), b.delta);
        o.insert(QStringLiteral("distribution"), QLatin1String(DistributionName(b.distribution)));
    }
    if (b.relUncertaintyOfU > 0)
        o.insert(QStringLiteral("rel_uncertainty_of_u"), b.relUncertaintyOfU);
    return o;
}

Quantity ParseQuantity(const QJsonValue& v, int index, bool table) {
    if (!v.isObject())
        Bad(QStringLiteral("第 %1 个量应当是对象").arg(index + 1),
            QStringLiteral("quantity %1 must be an object").arg(index + 1));
    const QJsonObject o = v.toObject();
    Quantity q;
    q.name = Text(o, QStringLiteral("name"));
    q.unit = Text(o, QStringLiteral("unit"));
    const QString where = q.name.isEmpty() ? QString::number(index + 1) : Excerpt(q.name);
    const bool hasReadings = o.contains(QLatin1String("readings"));
    const bool hasValue = o.contains(QLatin1String("value"));
    if (table &&
        (o.contains(QLatin1String("formula")) || o.contains(QLatin1String("differences")))) {
        if (hasReadings || hasValue)
            Bad(QStringLiteral("%1 是计算列，不能再有 readings 或 value").arg(where),
                QStringLiteral("%1 is a calculated column: it takes no readings or value")
                    .arg(where));
        if (o.contains(QLatin1String("formula"))) {
            q.formula = Text(o, QStringLiteral("formula"));
            if (Trim(q.formula).isEmpty())
                Bad(QStringLiteral("%1 的 formula 是空的").arg(where),
                    QStringLiteral("the formula of %1 is empty").arg(where));
            if (o.contains(QLatin1String("differences")))
                Bad(QStringLiteral("%1 同时有 formula 和 differences").arg(where),
                    QStringLiteral("%1 has both a formula and differences").arg(where));
        } else {
            const QJsonObject d = o.value(QLatin1String("differences")).toObject();
            const QJsonValue step = d.value(QLatin1String("step"));
            q.differencesOf = d.value(QLatin1String("of")).toString();
            if (q.differencesOf.isEmpty() || !step.isDouble() || step.toDouble() < 1 ||
                step.toDouble() != std::floor(step.toDouble()) || step.toDouble() > 1e9)
                Bad(QStringLiteral("%1 的 differences 应为 {\"of\": 列名, \"step\": 正整数}")
                        .arg(where),
                    QStringLiteral("the differences of %1 must be {\"of\": a column, \"step\": "
                                   "a whole number above 0}")
                        .arg(where));
            q.differencesStep = int(step.toDouble());
        }
    } else if (hasReadings == hasValue)
        Bad(QStringLiteral("%1 应当有 readings 或 value 之一").arg(where),
            QStringLiteral("%1 must have either readings or a value").arg(where));
    if (q.IsCalculated()) {
        // Its rows are worked out when the sheet is evaluated.
    } else if (hasReadings) {
        const QJsonValue r = o.value(QLatin1String("readings"));
        if (!r.isArray())
            Bad(QStringLiteral("%1 的 readings 应当是数的列表").arg(where),
                QStringLiteral("the readings of %1 must be a list of numbers").arg(where));
        q.hasReadings = true;
        const QJsonArray list = r.toArray();
        // One reading is no Type A evaluation; the window would show it as a single value.
        if (list.size() < 2 && !table)
            Bad(QStringLiteral("%1 的 readings 至少要有 2 个读数（单次值用 value）").arg(where),
                QStringLiteral("the readings of %1 must be at least 2 (a single value goes in "
                               "value)")
                    .arg(where));
        q.readings.reserve(std::size_t(list.size()));
        bool typed = false;
        for (const QJsonValue& x : list) {
            QString text;
            q.readings.push_back(Reading(x, where + QStringLiteral(".readings"), text, table));
            q.readingTexts << text;
            typed = typed || x.isString();
        }
        if (!typed)
            q.readingTexts.clear();
    } else {
        const QJsonValue v = o.value(QLatin1String("value"));
        q.value = Reading(v, where + QStringLiteral(".value"), q.valueText);
        if (!v.isString())
            q.valueText.clear();
    }
    // "dof" beside "u": that u is a Type A evaluation made elsewhere, with those degrees of
    // freedom; "delta" may stand beside it as the first Type B component.
    QJsonObject typeBKeys = o;
    const QJsonValue dof = o.value(QLatin1String("dof"));
    if (!dof.isUndefined() && !dof.isNull()) {
        if (hasReadings || !o.contains(QLatin1String("u")))
            Bad(QStringLiteral("%1 的 dof 只用于 value 和 u 之旁").arg(where),
                QStringLiteral("the dof of %1 goes only with a value and u").arg(where));
        q.uA = Number(o.value(QLatin1String("u")), where + QStringLiteral(".u"));
        q.dofA = Number(dof, where + QStringLiteral(".dof"));
        if (!(q.dofA > 0))
            Bad(QStringLiteral("%1 的 dof 应当大于 0").arg(where),
                QStringLiteral("the dof of %1 must be above 0").arg(where));
        typeBKeys.remove(QLatin1String("u"));
    }
    TypeB first;
    if (ParseTypeB(typeBKeys, where, first))
        q.typeB.push_back(first);
    const QJsonValue more = o.value(QLatin1String("typeB"));
    if (!more.isUndefined() && !more.isNull()) {
        if (!more.isArray())
            Bad(QStringLiteral("%1 的 typeB 应当是列表").arg(where),
                QStringLiteral("the typeB of %1 must be a list").arg(where));
        for (const QJsonValue& c : more.toArray()) {
            TypeB b;
            if (!c.isObject() || !ParseTypeB(c.toObject(), where + QStringLiteral(".typeB"), b))
                Bad(QStringLiteral("%1 的 typeB 每项应有 delta 或 u").arg(where),
                    QStringLiteral("each typeB of %1 needs delta or u").arg(where));
            q.typeB.push_back(b);
        }
    }
    return q;
}

} // namespace

LabSheet ParseSheet(const QByteArray& json) {
    LabSheet sheet = ParseSheetParts(json);
    // Its results would be lost on the next save.
    const QJsonValue version =
        QJsonDocument::fromJson(json).object().value(QLatin1String("version"));
    if (!version.isUndefined() && version != QJsonValue(1))
        Bad(QStringLiteral("这是第 %1 版的实验表，这里只读第 1 版（一个公式）；"
                           "多个结果的实验表用 quirza-calc sheet 计算")
                .arg(version.toVariant().toString()),
            QStringLiteral("it is a sheet of version %1, and only version 1 (one formula) is read "
                           "here; quirza-calc sheet works out a sheet of several results")
                .arg(version.toVariant().toString()));
    return sheet;
}

LabSheet ParseSheetParts(const QByteArray& json, bool table) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        Bad(QStringLiteral("JSON 在第 %1 字节处出错（%2）")
                .arg(error.offset + 1)
                .arg(error.errorString()),
            QStringLiteral("the JSON is broken at byte %1 (%2)")
                .arg(error.offset + 1)
                .arg(error.errorString()));
    if (!doc.isObject() || !doc.object().value(QLatin1String("quantities")).isArray())
        Bad(QStringLiteral("没有 quantities 列表"), QStringLiteral("there is no quantities list"));
    const QJsonObject o = doc.object();
    LabSheet sheet;
    const QJsonArray list = o.value(QLatin1String("quantities")).toArray();
    if (list.size() > kMaxQuantities)
        Bad(QStringLiteral("有 %1 个量，最多 %2 个").arg(list.size()).arg(kMaxQuantities),
            QStringLiteral("it holds %1 quantities, at most %2 are taken")
                .arg(list.size())
                .arg(kMaxQuantities));
    for (int i = 0; i < list.size(); ++i)
        sheet.quantities.push_back(ParseQuantity(list.at(i), i, table));
    sheet.formula = Text(o, QStringLiteral("formula"));
    sheet.name = Text(o, QStringLiteral("name"));
    sheet.unit = Text(o, QStringLiteral("unit"));

    const QJsonValue coverage = o.value(QLatin1String("coverage"));
    if (coverage.isObject()) {
        const QJsonObject c = coverage.toObject();
        if (c.contains(QLatin1String("level"))) {
            sheet.coverage.byLevel = true;
            sheet.coverage.level = Number(c.value(QLatin1String("level")), QStringLiteral("level"));
            if (!(sheet.coverage.level > 0 && sheet.coverage.level < 1))
                Bad(QStringLiteral("level 应在 0 和 1 之间"),
                    QStringLiteral("level must lie between 0 and 1"));
        } else if (c.contains(QLatin1String("k"))) {
            sheet.coverage.k = Number(c.value(QLatin1String("k")), QStringLiteral("k"));
            if (!(sheet.coverage.k > 0))
                Bad(QStringLiteral("k 应当大于 0"), QStringLiteral("k must be above 0"));
        } else {
            Bad(QStringLiteral("coverage 应有 k 或 level"),
                QStringLiteral("coverage needs k or level"));
        }
    } else if (!coverage.isUndefined() && !coverage.isNull()) {
        Bad(QStringLiteral("coverage 应当是对象"), QStringLiteral("coverage must be an object"));
    }

    if (o.contains(QLatin1String("digits"))) {
        const double d = Number(o.value(QLatin1String("digits")), QStringLiteral("digits"));
        if (d != 1 && d != 2)
            Bad(QStringLiteral("digits 应为 1 或 2"), QStringLiteral("digits must be 1 or 2"));
        sheet.digits = int(d);
    }
    const QJsonValue intermediate = o.value(QLatin1String("intermediate_digits"));
    if (intermediate == QJsonValue(QStringLiteral("full"))) {
        sheet.intermediateDigits = kFullPrecision;
    } else if (!intermediate.isUndefined() && !intermediate.isNull()) {
        const double d = intermediate.isDouble() ? intermediate.toDouble() : 0;
        if (!(d >= 1 && d <= 14) || d != std::floor(d))
            Bad(QStringLiteral("intermediate_digits 应为 1 到 14 的整数或 \"full\""),
                QStringLiteral("intermediate_digits must be a whole number from 1 to 14, or "
                               "\"full\""));
        sheet.intermediateDigits = int(d);
    }
    const QJsonValue roundUp = o.value(QLatin1String("round_up"));
    if (!roundUp.isUndefined() && !roundUp.isNull()) {
        if (!roundUp.isBool())
            Bad(QStringLiteral("round_up 应为 true 或 false"),
                QStringLiteral("round_up must be true or false"));
        sheet.roundUp = roundUp.toBool();
    }

    const QJsonValue tFactor = o.value(QLatin1String("ua_t_factor"));
    if (tFactor.isBool()) {
        sheet.uaTLevel = tFactor.toBool() ? kDefaultTLevel : 0;
    } else if (!tFactor.isUndefined() && !tFactor.isNull()) {
        sheet.uaTLevel = tFactor.isDouble() ? tFactor.toDouble() : 0;
        if (!(sheet.uaTLevel > 0 && sheet.uaTLevel < 1))
            Bad(QStringLiteral("ua_t_factor 应为 true、false 或 0 和 1 之间的置信概率"),
                QStringLiteral("ua_t_factor must be true, false or a level between 0 and 1"));
    }

    const QJsonValue mc = o.value(QLatin1String("montecarlo"));
    if (mc.isNull()) {
        sheet.monteCarlo = false;
    } else if (mc.isObject()) {
        const QJsonObject m = mc.toObject();
        if (m.contains(QLatin1String("samples"))) {
            const double n = Number(m.value(QLatin1String("samples")), QStringLiteral("samples"));
            if (!(n >= kMinSamples && n <= kMaxSamples) || n != std::floor(n))
                Bad(QStringLiteral("samples 应为 10000 到 10000000 之间的整数"),
                    QStringLiteral("samples must be a whole number from 10000 to 10000000"));
            sheet.mc.samples = qint64(n);
        }
        if (m.contains(QLatin1String("seed"))) {
            const double s = Number(m.value(QLatin1String("seed")), QStringLiteral("seed"));
            if (!(s >= 0 && s <= double(kMaxSeed)) || s != std::floor(s))
                Bad(QStringLiteral("seed 应为 0 到 %1 之间的整数").arg(kMaxSeed),
                    QStringLiteral("seed must be a whole number from 0 to %1").arg(kMaxSeed));
            sheet.mc.seed = quint64(s);
        }
        const QJsonValue interval = m.value(QLatin1String("interval"));
        if (!interval.isUndefined() && !interval.isNull()) {
            if (interval != QJsonValue(QStringLiteral("shortest")) &&
                interval != QJsonValue(QStringLiteral("symmetric")))
                Bad(QStringLiteral("interval 应为 \"symmetric\" 或 \"shortest\""),
                    QStringLiteral("interval must be \"symmetric\" or \"shortest\""));
            sheet.mc.shortest = interval.toString() == QLatin1String("shortest");
        }
        const QJsonValue adaptive = m.value(QLatin1String("adaptive"));
        if (!adaptive.isUndefined() && !adaptive.isNull()) {
            if (!adaptive.isBool())
                Bad(QStringLiteral("adaptive 应为 true 或 false"),
                    QStringLiteral("adaptive must be true or false"));
            sheet.mc.adaptive = adaptive.toBool();
        }
        if (m.contains(QLatin1String("digits"))) {
            const double d = Number(m.value(QLatin1String("digits")), QStringLiteral("digits"));
            if (d != 1 && d != 2 && d != 3)
                Bad(QStringLiteral("montecarlo 的 digits 应为 1、2 或 3"),
                    QStringLiteral("the digits of montecarlo must be 1, 2 or 3"));
            sheet.mc.digits = int(d);
        }
    } else if (!mc.isUndefined()) {
        Bad(QStringLiteral("montecarlo 应当是对象或 null"),
            QStringLiteral("montecarlo must be an object or null"));
    }
    return sheet;
}

QByteArray SheetToJson(const LabSheet& sheet) {
    QJsonArray list;
    for (const Quantity& q : sheet.quantities) {
        QJsonObject o;
        o.insert(QStringLiteral("name"), q.name);
        o.insert(QStringLiteral("unit"), q.unit);
        if (!q.formula.isEmpty()) {
            o.insert(QStringLiteral("formula"), q.formula);
        } else if (!q.differencesOf.isEmpty()) {
            o.insert(QStringLiteral("differences"),
                     QJsonObject{{QStringLiteral("of"), q.differencesOf},
                                 {QStringLiteral("step"), q.differencesStep}});
        } else if (q.hasReadings) {
            QJsonArray r;
            for (std::size_t i = 0; i < q.readings.size(); ++i)
                r.append(ReadingToJson(q.readings[i], q.readingTexts.value(qsizetype(i))));
            o.insert(QStringLiteral("readings"), r);
        } else {
            o.insert(QStringLiteral("value"), ReadingToJson(q.value, q.valueText));
        }
        // With a given Type A u, its "u" key is taken: every Type B component goes in the list.
        std::size_t listed = 0;
        if (q.HasGivenTypeA()) {
            o.insert(QStringLiteral("u"), q.uA);
            o.insert(QStringLiteral("dof"), q.dofA);
        } else if (!q.typeB.empty()) {
            const QJsonObject first = TypeBToJson(q.typeB.front());
            for (auto it = first.begin(); it != first.end(); ++it)
                o.insert(it.key(), it.value());
            listed = 1;
        }
        if (q.typeB.size() > listed) {
            QJsonArray more;
            for (std::size_t i = listed; i < q.typeB.size(); ++i)
                more.append(TypeBToJson(q.typeB[i]));
            o.insert(QStringLiteral("typeB"), more);
        }
        list.append(o);
    }
    QJsonObject o;
    o.insert(QStringLiteral("quantities"), list);
    o.insert(QStringLiteral("formula"), sheet.formula);
    o.insert(QStringLiteral("name"), sheet.name);
    o.insert(QStringLiteral("unit"), sheet.unit);
    QJsonObject coverage;
    if (sheet.coverage.byLevel)
        coverage.insert(QStringLiteral("level"), sheet.coverage.level);
    else
        coverage.insert(QStringLiteral("k"), sheet.coverage.k);
    o.insert(QStringLiteral("coverage"), coverage);
    o.insert(QStringLiteral("digits"), sheet.digits);
    o.insert(QStringLiteral("round_up"), sheet.roundUp);
    if (sheet.intermediateDigits == kFullPrecision)
        o.insert(QStringLiteral("intermediate_digits"), QStringLiteral("full"));
    else if (sheet.intermediateDigits != kAutoDigits)
        o.insert(QStringLiteral("intermediate_digits"), sheet.intermediateDigits);
    if (sheet.uaTLevel == kDefaultTLevel)
        o.insert(QStringLiteral("ua_t_factor"), true);
    else if (sheet.uaTLevel > 0)
        o.insert(QStringLiteral("ua_t_factor"), sheet.uaTLevel);
    if (sheet.monteCarlo) {
        QJsonObject mc;
        mc.insert(QStringLiteral("samples"), double(sheet.mc.samples));
        mc.insert(QStringLiteral("seed"), double(sheet.mc.seed));
        if (sheet.mc.shortest)
            mc.insert(QStringLiteral("interval"), QStringLiteral("shortest"));
        if (sheet.mc.adaptive)
            mc.insert(QStringLiteral("adaptive"), true);
        if (sheet.mc.digits > 0)
            mc.insert(QStringLiteral("digits"), sheet.mc.digits);
        o.insert(QStringLiteral("montecarlo"), mc);
    } else {
        o.insert(QStringLiteral("montecarlo"), QJsonValue::Null);
    }
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

LabSheet LoadSheet(const QString& path) {
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kMaxSheetBytes);
    if (!bytes) {
        const QFileInfo info(path);
        if (info.isFile() && info.size() > kMaxSheetBytes)
            throw Exception(Bilingual(
                QStringLiteral("实验表 %1 太大：%2 MB，上限是 %3 MB")
                    .arg(path)
                    .arg(info.size() / (1024 * 1024))
                    .arg(kMaxSheetBytes / (1024 * 1024)),
                QStringLiteral("The lab sheet %1 is too large: %2 MB where the limit is %3 MB")
                    .arg(path)
                    .arg(info.size() / (1024 * 1024))
                    .arg(kMaxSheetBytes / (1024 * 1024))));
        throw Exception(Bilingual(QStringLiteral("无法打开文件 %1").arg(path),
                                  QStringLiteral("Cannot open file %1").arg(path)));
    }
    return ParseSheet(*bytes);
}

void SaveSheet(const QString& path, const LabSheet& sheet) {
    if (!WriteWholeFile(path, SheetToJson(sheet)))
        throw Exception(Bilingual(QStringLiteral("无法创建文件 %1").arg(path),
                                  QStringLiteral("Cannot create file %1").arg(path)));
}

} // namespace lab
