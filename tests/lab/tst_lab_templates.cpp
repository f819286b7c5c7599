// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "lab/Templates.h"

#include "platform/ProgramFiles.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>

// Reference figures: tests/lab/reference_templates.py, which reads the templates' readings and
// works every experiment out again on its own (mpmath, 30 digits; the fits by their normal
// equations).
namespace {

bool NearRelative(double actual, double expected, double tolerance) {
    return std::fabs(actual - expected) <= tolerance * std::fabs(expected);
}

#define QVERIFY_NEAR(actual, expected, tolerance)                                                  \
    QVERIFY2(NearRelative(actual, expected, tolerance),                                            \
             qPrintable(QStringLiteral("%1 is %2, expected %3")                                    \
                            .arg(#actual)                                                          \
                            .arg(double(actual), 0, 'g', 17)                                       \
                            .arg(double(expected), 0, 'g', 17)))

const lab::ExperimentResult* Find(const lab::ExperimentEvaluation& e, const QString& name) {
    for (const lab::ExperimentResult& y : e.results)
        if (y.name == name)
            return &y;
    return nullptr;
}

// The result line as quirza-calc prints it.
QString ResultLine(const lab::ExperimentEvaluation& e, const QString& name) {
    const QJsonArray results = QJsonDocument::fromJson(lab::ExperimentEvaluationToJson(e))
                                   .object()
                                   .value("results")
                                   .toArray();
    for (const QJsonValue& r : results)
        if (r.toObject().value("name").toString() == name)
            return r.toObject().value("result").toString();
    return QString();
}

bool HasChinese(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

const lab::Quantity* Column(const lab::ExperimentSheet& sheet, const QString& name) {
    for (const lab::Quantity& q : sheet.base.quantities)
        if (q.name == name)
            return &q;
    return nullptr;
}

} // namespace

class TstLabTemplates : public QObject {
    Q_OBJECT

    QTemporaryDir config_;

private Q_SLOTS:
    void init() {
        QVERIFY(config_.isValid());
        QDir(config_.path() + QStringLiteral("/templates")).removeRecursively();
        QDir(config_.path() + QStringLiteral("/Quirza")).removeRecursively();
        QFile::remove(config_.path() + QStringLiteral("/templates"));
        SetUserConfigDirForTesting(config_.path());
    }
    void cleanupTestCase() { SetUserConfigDirForTesting(QString()); }

    void builtInList() {
        const std::vector<lab::TemplateInfo> list = lab::BuiltInTemplates();
        QStringList ids;
        for (const lab::TemplateInfo& t : list) {
            ids << t.id;
            QVERIFY(t.builtIn);
            // Each title has its Chinese half and its English one, and neither holds the other.
            QVERIFY2(!t.titleZh.isEmpty() && t.titleZh.at(0).unicode() >= 0x3400,
                     qPrintable(t.title));
            QVERIFY2(!t.titleEn.isEmpty() && t.titleEn.at(0).unicode() < 0x80, qPrintable(t.title));
            QCOMPARE(t.titleZh + QLatin1Char(' ') + t.titleEn, t.title);
            // The notes: the Chinese paragraph, then the English one.
            const lab::ExperimentSheet sheet = lab::LoadTemplate(t);
            QCOMPARE(sheet.title, t.title);
            const QStringList notes = sheet.notes.split(QStringLiteral("\n\n"));
            QCOMPARE(notes.size(), 2);
            QVERIFY2(HasChinese(notes[0]) && !HasChinese(notes[1]), qPrintable(t.id));
            // Every column, those the results do not name among them, gives its statistics.
            for (const lab::ColumnEvaluation& c : lab::EvaluateColumns(sheet))
                QVERIFY2(c.Ok(),
                         qPrintable(t.id + QLatin1Char(' ') + c.name + QLatin1Char(' ') + c.error));
        }
        QCOMPARE(ids, QStringList({"pendulum", "young", "hooke", "archimedes", "freefall", "lens",
                                   "ohm", "newton-rings", "michelson", "sound"}));
        QCOMPARE(list.front().titleEn, QStringLiteral("Simple pendulum: g"));
    }

    void sampleResults_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("u");
        QTest::addColumn<double>("U");
        QTest::addColumn<double>("k");
        QTest::addColumn<QString>("line");
        // A coverage probability of 95 %: k = t_95(ν_eff) for each result.
        QTest::newRow("pendulum l")
            << "pendulum"
            << "l" << 0.904942 << 0.000296615351367165 << 0.000581836762513594 << 1.96158681548943
            << "l = (0.90494 ± 0.00058) m, k = 1.96";
        QTest::newRow("pendulum T")
            << "pendulum"
            << "T" << 1.90894444444444 << 0.00245867072386586 << 0.00485586536805951
            << 1.97499621276023 << "T = (1.9089 ± 0.0049) s, k = 1.97";
        QTest::newRow("pendulum g")
            << "pendulum"
            << "g" << 9.80378781048701 << 0.0254576689621146 << 0.0502670475862963
            << 1.97453457585227 << "g = (9.804 ± 0.050) m/s², k = 1.97";
        // A calculated column (the mean of loading and unloading), then its differences.
        QTest::newRow("young E") << "young"
                                 << "E" << 198552753930.461 << 3305776280.31867 << 6611552560.63734
                                 << 2.0 << "E = (1.986 ± 0.066)E11 Pa, k = 2";
        // A line fit, over a calculated x and an expression for y.
        QTest::newRow("hooke k") << "hooke"
                                 << "k" << 24.7474732006126 << 0.0646537950519677
                                 << 0.129307590103935 << 2.0 << "k = (24.75 ± 0.13) N/m, k_p = 2";
        QTest::newRow("archimedes rho")
            << "archimedes"
            << "rho" << 2.69705577768892 << 0.00398458442182466 << 0.00796916884364933 << 2.0
            << "rho = (2.6971 ± 0.0080) g/cm³, k = 2";
        QTest::newRow("freefall g")
            << "freefall"
            << "g" << 9.78561219674647 << 0.00892137617389195 << 0.0178427523477839 << 2.0
            << "g = (9.786 ± 0.018) m/s², k = 2";
        QTest::newRow("lens f") << "lens"
                                << "f" << 15.0110628107348 << 0.0306068481724014
                                << 0.0612136963448028 << 2.0 << "f = (15.011 ± 0.061) cm, k = 2";
        QTest::newRow("lens Phi") << "lens"
                                  << "Phi" << 6.66175348546854 << 0.0135830007550092
                                  << 0.0271660015100184 << 2.0
                                  << "Phi = (6.662 ± 0.027) m⁻¹, k = 2";
        QTest::newRow("ohm R") << "ohm"
                               << "R" << 219.651687903933 << 0.134024643800087 << 0.268049287600175
                               << 2.0 << "R = (219.65 ± 0.27) Ω, k = 2";
        // Differences of a calculated column.
        QTest::newRow("newton-rings R")
            << "newton-rings"
            << "R" << 0.86019499406075 << 0.00322445653418825 << 0.0064489130683765 << 2.0
            << "R = (0.8602 ± 0.0064) m, k = 2";
        QTest::newRow("michelson lambda")
            << "michelson"
            << "lambda" << 631.136 << 2.59139910730349 << 5.18279821460698 << 2.0
            << "lambda = (631.1 ± 5.2) nm, k = 2";
        QTest::newRow("sound lambda")
            << "sound"
            << "lambda" << 9.668 << 0.00611010092660779 << 0.0122202018532156 << 2.0
            << "lambda = (9.668 ± 0.012) mm, k = 2";
        QTest::newRow("sound v") << "sound"
                                 << "v" << 344.37416 << 0.219423949163866 << 0.438847898327731
                                 << 2.0 << "v = (344.37 ± 0.44) m/s, k = 2";
    }
    void sampleResults() {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(double, value);
        QFETCH(double, u);
        QFETCH(double, U);
        QFETCH(double, k);
        QFETCH(QString, line);
        const lab::ExperimentEvaluation e = lab::EvaluateExperiment(lab::LoadTemplate(id));
        const lab::ExperimentResult* y = Find(e, name);
        QVERIFY(y);
        QVERIFY_NEAR(y->value, value, 1e-12);
        QVERIFY_NEAR(y->u, u, 1e-8);
        QVERIFY_NEAR(y->k, k, 1e-9);
        QVERIFY_NEAR(y->U, U, 1e-8);
        QCOMPARE(ResultLine(e, name), line);
    }

    // The digits typed, which record the instruments' resolution, come through as typed.
    void readingsAsTyped() {
        const lab::ExperimentSheet pendulum = lab::LoadTemplate(QStringLiteral("pendulum"));
        const lab::Quantity* d = Column(pendulum, QStringLiteral("d"));
        QVERIFY(d);
        QCOMPARE(d->readingTexts.value(2), QStringLiteral("20.00"));
        const lab::ExperimentSheet lens = lab::LoadTemplate(QStringLiteral("lens"));
        const lab::Quantity* u = Column(lens, QStringLiteral("u"));
        QVERIFY(u);
        QCOMPARE(u->valueText, QStringLiteral("40.00"));
    }

    void unknownId() {
        const QString message = ErrorOf([] { lab::LoadTemplate(QStringLiteral("pendulu")); });
        QVERIFY2(message.contains(QStringLiteral("There is no template \"pendulu\"")),
                 qPrintable(message));
        QVERIFY(message.contains(QStringLiteral("pendulum, young")));
    }

    // A teacher's sheet saved as a template lists after the built-ins and opens as it was saved;
    // saving under the same name again replaces it.
    void userTemplates() {
        QVERIFY(lab::UserTemplates().empty());
        lab::ExperimentSheet sheet = lab::LoadTemplate(QStringLiteral("lens"));
        sheet.base.quantities[1].readingTexts[0] = QStringLiteral("23.90");
        sheet.base.quantities[1].readings[0] = 23.9;
        const QString path =
            lab::SaveAsTemplate(sheet, QStringLiteral("  透镜 第二组 Lens B.qzlab "));
        QCOMPARE(QDir::cleanPath(path),
                 QDir::cleanPath(config_.path() +
                                 QStringLiteral("/templates/透镜 第二组 Lens B.qzlab")));
        QVERIFY(QFileInfo::exists(path));

        std::vector<lab::TemplateInfo> list = lab::ListTemplates();
        QCOMPARE(list.size(), std::size_t(11));
        const lab::TemplateInfo mine = list.back();
        QVERIFY(!mine.builtIn);
        QCOMPARE(mine.id, QStringLiteral("透镜 第二组 Lens B"));
        QCOMPARE(mine.titleEn, mine.id);
        for (const lab::ExperimentSheet& opened :
             {lab::LoadTemplate(mine), lab::LoadTemplate(mine.id)}) {
            const lab::Quantity* v = Column(opened, QStringLiteral("v"));
            QVERIFY(v);
            QCOMPARE(v->readingTexts.value(0), QStringLiteral("23.90"));
            QCOMPARE(v->readingTexts.value(1), QStringLiteral("23.93"));
            QCOMPARE(opened.results.size(), std::size_t(2));
        }

        sheet.base.quantities[1].readingTexts[0] = QStringLiteral("24.00");
        sheet.base.quantities[1].readings[0] = 24.0;
        QCOMPARE(lab::SaveAsTemplate(sheet, QStringLiteral("透镜 第二组 Lens B")), path);
        QCOMPARE(lab::UserTemplates().size(), std::size_t(1));
        QCOMPARE(Column(lab::LoadTemplate(mine), QStringLiteral("v"))->readingTexts.value(0),
                 QStringLiteral("24.00"));
        QCOMPARE(lab::LoadTemplate(mine).title, sheet.title);

        // A sheet without a title takes the template's name.
        sheet.title.clear();
        lab::SaveAsTemplate(sheet, QStringLiteral("Lens C"));
        QCOMPARE(lab::LoadTemplate(QStringLiteral("Lens C")).title, QStringLiteral("Lens C"));
    }

    void badNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "  "
                               << "A template needs a name";
        QTest::newRow("the suffix alone") << ".qzlab"
                                          << "A template needs a name";
        QTest::newRow("a folder's separator") << "a/b"
                                              << "cannot hold /";
        QTest::newRow("a backslash") << "a\\b"
                                     << "cannot hold \\";
        QTest::newRow("a colon") << "Pendulum: g"
                                 << "cannot hold :";
        QTest::newRow("a tab") << "a\tb"
                               << "cannot hold a control character";
        QTest::newRow("a hidden file") << ".pendulum"
                                       << "cannot begin or end with \".\"";
        QTest::newRow("a trailing dot") << "pendulum."
                                        << "cannot begin or end with \".\"";
        QTest::newRow("a device") << "con"
                                  << "\"con\" names a device on Windows";
        QTest::newRow("a device with a suffix") << "COM1.old"
                                                << "names a device on Windows";
        QTest::newRow("too long") << QString(101, QLatin1Char('x')) << "at most 100 characters";
    }
    void badNames() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        const lab::ExperimentSheet sheet = lab::LoadTemplate(QStringLiteral("ohm"));
        const QString error = ErrorOf([&] { lab::SaveAsTemplate(sheet, name); });
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(!QFileInfo::exists(config_.path() + QStringLiteral("/templates")));
    }

    // What stands in the folder's way is named, and nothing is written.
    void folderCannotBeMade() {
        WriteBytes(config_.path() + QStringLiteral("/templates"), "not a folder");
        const QString error = ErrorOf([] {
            lab::SaveAsTemplate(lab::LoadTemplate(QStringLiteral("ohm")), QStringLiteral("R"));
        });
        QVERIFY2(error.contains(QStringLiteral("Cannot create the templates folder")),
                 qPrintable(error));
        QCOMPARE(ReadBytes(config_.path() + QStringLiteral("/templates")),
                 QByteArray("not a folder"));
        QVERIFY(lab::UserTemplates().empty());
    }

    // quirza-calc takes a template in place of a file.
    void calcTemplate_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("a built-in") << QStringList{"--template", "pendulum", "--lang", "en"} << 0
                                    << "g = (9.804 ± 0.050) m/s², k = 1.97" << QString();
        QTest::newRow("a user's template") << QStringList{"--template", "Lens B", "--lang", "en"}
                                           << 0 << "f = (15.011 ± 0.061) cm, k = 2" << QString();
        QTest::newRow("an unknown id") << QStringList{"--template", "pendulums"} << 2 << QString()
                                       << "There is no template \"pendulums\"";
        QTest::newRow("a file as well") << QStringList{"--template", "freefall", "x.qzlab"} << 2
                                        << QString() << "Usage: quirza-calc sheet";
    }
    void calcTemplate() {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess p;
        if (QByteArray(QTest::currentDataTag()) == "a user's template") {
#ifdef Q_OS_WIN
            QSKIP("Windows names the configuration folder by no variable a test can set");
#endif
            SetUserConfigDirForTesting(config_.path() + QStringLiteral("/Quirza"));
            lab::SaveAsTemplate(lab::LoadTemplate(QStringLiteral("lens")),
                                QStringLiteral("Lens B"));
        }
        // The user's folder is the test's own, not that of whoever runs it.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config_.path());
        p.setProcessEnvironment(environment);
        p.start(QStringLiteral(QUIRZA_CALC), QStringList{QStringLiteral("sheet")} + args);
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), status);
        const QString stdoutText = QString::fromUtf8(p.readAllStandardOutput());
        const QString stderrText = QString::fromUtf8(p.readAllStandardError());
        // The text takes the locale's decimal separator.
        out.replace(QLatin1Char('.'), QLocale::system().decimalPoint());
        QVERIFY2(stdoutText.contains(out), qPrintable(stdoutText));
        QVERIFY2(stderrText.contains(err), qPrintable(stderrText));
        if (out.isEmpty())
            QVERIFY(stdoutText.isEmpty());
    }

    void splitTitle_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QString>("english");
        QTest::newRow("both") << "单摆测重力加速度 Simple pendulum: g"
                              << "单摆测重力加速度"
                              << "Simple pendulum: g";
        QTest::newRow("Latin inside the Chinese half") << "用 g 值的单摆 Pendulum"
                                                       << "用 g 值的单摆"
                                                       << "Pendulum";
        QTest::newRow("Chinese punctuation ends its half") << "测密度（静力称衡） Density"
                                                           << "测密度（静力称衡）"
                                                           << "Density";
        QTest::newRow("English only") << "Ohm's law"
                                      << "Ohm's law"
                                      << "Ohm's law";
        QTest::newRow("Chinese only") << "牛顿环"
                                      << "牛顿环"
                                      << "牛顿环";
    }
    void splitTitle() {
        QFETCH(QString, title);
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        QString zh, en;
        lab::SplitTitle(title, zh, en);
        QCOMPARE(zh, chinese);
        QCOMPARE(en, english);
    }
};

QTEST_GUILESS_MAIN(TstLabTemplates)
#include "tst_lab_templates.moc"
