/*
 * Feeds generated number lists of three sizes through one input form and prints the timings of the
 * fastest of three rounds. Each round reads the text back into values, builds a new analysis
 * window from them, then shows it and paints both charts. One stopwatch restarts between these
 * steps while another runs through the whole round.
 */
#include "bench/AnalysisBench.h"

#include "platform/Memo.h"
#include "stats/Analysis.h"
#include "stats/UFrmDataAnalysis.h"
#include "stats/UFrmDyamTotal.h"

#include <QApplication>
#include <QChartView>
#include <QElapsedTimer>
#include <QPixmap>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

// Roughly bell-shaped decimals with a few far values, so that the box plot has outliers.
QString Numbers(int n) {
    // The fixed seed gives the same list on every run; it must not be zero, which the shifts and
    // XORs would never leave.
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // 53 bits fit a double exactly, so the result is at least 0 and below 1.
        return double(state >> 11) / double(1ull << 53);
    };
    QString text;
    text.reserve(qsizetype(n) * 10);
    for (int i = 0; i < n; ++i) {
        // Four draws sum to between 0 and 4, so x lies between 900 and 1100; the 500 added below
        // lifts it clear of that range.
        double x = (next() + next() + next() + next() - 2) * 50 + 1000;
        if (i % 997 == 0)
            x += 500;
        text += QString::number(x, 'f', 3);
        text += QLatin1Char('\n');
    }
    return text;
}

double Ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

void PrintAnalysisBench() {
    std::printf("\ndata analysis, end to end (best of 3)\n");
    std::printf("  %9s %10s %10s %10s %10s\n", "values", "read ms", "compute ms", "window ms",
                "total ms");
    TFrmDyamTotal form;
    for (int n : {10000, 100000, 1000000}) {
        form.MemoInput->setPlainText(Numbers(n));
        double best[4] = {
            std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
            std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
        for (int r = 0; r < 3; ++r) {
            QElapsedTimer total;
            total.start();
            QElapsedTimer step;
            step.start();
            std::vector<double> values = form.ReadInputValues();
            const double read = Ms(step);
            // The window computes in its constructor; showing it and grabbing both charts makes
            // them lay out and paint.
            step.restart();
            TFrmDataAnalysis analysis(std::move(values), form.MemoOutput);
            const double compute = Ms(step);
            step.restart();
            analysis.show();
            QCoreApplication::processEvents();
            analysis.ChartHistogram->grab();
            analysis.ChartBoxPlot->grab();
            const double window = Ms(step);
            const double all = Ms(total);
            // The row is taken whole from the round with the lowest total, so a step's figure may
            // not be its own minimum.
            if (all < best[3]) {
                best[0] = read;
                best[1] = compute;
                best[2] = window;
                best[3] = all;
            }
            analysis.hide();
        }
        std::printf("  %9d %10.1f %10.1f %10.1f %10.1f\n", n, best[0], best[1], best[2], best[3]);
    }
    std::fflush(stdout);
}
