// The Monte Carlo check of the uncertainty window and quirza-calc, timed end to end: a lab sheet
// with a five-input formula read from its file, the GUM propagation and M = 10^6 and 10^7
// samples, as the user waits for them. The peer is the same sampling and interval with the
// formula compiled into C++, the fastest this could be without a formula typed at run time.
// Medians of interleaved rounds; the ratio is taken in each round.
#include "bench/BenchSupport.h"
#include "lab/LabSheet.h"
#include "lab/UncertaintyReport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace {

using bench::CpuName;
using bench::Median;

// y = (a + b)·c/d² + sqrt(e): a and d from readings with a limit of error, b triangular, c
// normal, e a standard uncertainty given directly.
QByteArray Sheet(qint64 samples) {
    return QStringLiteral(
               "{\"quantities\": ["
               "{\"name\": \"a\", \"readings\": [10.1, 10.3, 9.9, 10.0, 10.2, 10.1], \"delta\": "
               "0.05},"
               "{\"name\": \"b\", \"value\": 2.0, \"delta\": 0.1, \"distribution\": "
               "\"triangular\"},"
               "{\"name\": \"c\", \"value\": 3.0, \"delta\": 0.06, \"distribution\": \"normal\"},"
               "{\"name\": \"d\", \"readings\": [1.51, 1.49, 1.50, 1.52], \"delta\": 0.01},"
               "{\"name\": \"e\", \"value\": 4.0, \"u\": 0.2}],"
               " \"formula\": \"(a + b)*c/d^2 + sqrt(e)\", \"coverage\": {\"level\": 0.95},"
               " \"montecarlo\": {\"samples\": %1, \"seed\": 1}}")
        .arg(samples)
        .toUtf8();
}

// The same model by hand: the draws of MonteCarlo.cpp, the formula compiled, the interval ends.
double Native(qint64 m, const lab::Evaluation& e, double& low, double& high) {
    QElapsedTimer t;
    t.start();
    const auto& q = e.quantities;
    std::mt19937_64 rng(1);
    std::student_t_distribution<double> ta(q[0].n - 1), td(q[3].n - 1);
    std::uniform_real_distribution<double> ua(-0.05, 0.05), ub(0, 0.1), ud(-0.01, 0.01);
    std::normal_distribution<double> nc(0, 0.02), ne(0, 0.2);
    std::vector<double> y(static_cast<std::size_t>(m));
    for (double& v : y) {
        const double a = q[0].mean + q[0].uA * ta(rng) + ua(rng);
        const double b0 = ub(rng);
        const double b = 2.0 + b0 - ub(rng);
        const double c = 3.0 + nc(rng);
        const double d = q[3].mean + q[3].uA * td(rng) + ud(rng);
        const double ee = 4.0 + ne(rng);
        v = (a + b) * c / (d * d) + std::sqrt(ee);
    }
    const qint64 k = qint64(std::floor(0.95 * double(m) + 0.5));
    const qint64 r = (m - k + 1) / 2;
    std::nth_element(y.begin(), y.begin() + (r - 1), y.end());
    low = y[std::size_t(r - 1)];
    std::nth_element(y.begin(), y.begin() + (r + k - 1), y.end());
    high = y[std::size_t(r + k - 1)];
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("%s, %s, %u hardware threads; medians of interleaved rounds\n",
                qPrintable(QSysInfo::prettyProductName()), qPrintable(CpuName()),
                std::thread::hardware_concurrency());
    std::printf("%-10s %8s %12s %12s %10s  %s\n", "samples", "rounds", "Quirza s", "native s",
                "ratio", "95 % interval, Quirza / native");
    for (const qint64 m : {qint64(1000000), qint64(10000000)}) {
        const int rounds = m > 1000000 ? 3 : 7;
        const QString path = dir.filePath(QStringLiteral("bench.qzlab"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(Sheet(m)) < 0)
            return 1;
        f.close();
        std::vector<double> ours, native, ratio;
        lab::Evaluation last;
        double low = 0, high = 0;
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer t;
            t.start();
            last = *lab::Evaluate(lab::LoadSheet(path));
            ours.push_back(double(t.nsecsElapsed()) / 1e9);
            native.push_back(Native(m, last, low, high));
            ratio.push_back(ours.back() / native.back());
        }
        std::printf("%-10lld %8d %12.3f %12.3f %10.2f  [%.5f, %.5f] / [%.5f, %.5f]\n",
                    static_cast<long long>(m), rounds, Median(ours), Median(native), Median(ratio),
                    last.mc->low, last.mc->high, low, high);
    }
    return 0;
}
