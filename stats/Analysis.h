#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Descriptive statistics of a column of numbers, its histogram and its box plot.
// Quartiles are the linear interpolation between closest ranks (R's type 7, NumPy's default,
// QUARTILE.INC). Every statistic is computed from exact sums and order statistics and rounded
// once. Results beyond the double range throw Exception("Floating point overflow").

struct Summary {
    std::int64_t count = 0;
    double mean = 0;
    double median = 0;
    double q1 = 0;
    double q3 = 0;
    double minValue = 0;
    double maxValue = 0;
    double range = 0;
    double iqr = 0;
    double popSd = 0;
    // Values below lowFence or above highFence lie beyond 1.5 IQR of the quartiles, both taken
    // exactly from the order statistics (the fences are rounded so that these comparisons are
    // the exact ones).
    double lowFence = 0;
    double highFence = 0;
    // Empty where there are too few values: the spreads need two, the skewness three values
    // that are not all equal.
    std::optional<double> variance; // n - 1
    std::optional<double> sd;       // n - 1
    std::optional<double> sem;
    std::optional<double> ciLow; // 95 % confidence interval of the mean, Student's t
    std::optional<double> ciHigh;
    std::optional<double> skewness; // adjusted Fisher-Pearson G1

    // The statistics above (all but the count and the ends, which are exact) are the doubles
    // nearest their exact values; the table shows each exact value rounded once to 15 digits,
    // which is these.
    struct Shown {
        double mean = 0, median = 0, q1 = 0, q3 = 0, range = 0, iqr = 0, popSd = 0;
        std::optional<double> variance, sd, sem, ciLow, ciHigh, skewness;
    } shown;
};

// May reorder the values (selection, not a full sort). Empty input: nullopt.
std::optional<Summary> Summarize(std::span<double> values);

struct SummaryRow {
    QString label; // Chinese and English, as the program's captions
    QString value; // number text, or "—"
};
QList<SummaryRow> SummaryRows(const Summary& summary, QChar decimalSeparator);
// One row a line: "label<TAB>value" for the clipboard, "label=value" for the result list.
QStringList RowsAsTabText(const QList<SummaryRow>& rows);
QStringList RowsAsResultLines(const QList<SummaryRow>& rows);

inline constexpr int kMaxBins = 500;

// The larger of the Freedman-Diaconis and Sturges counts (Sturges alone where the IQR is 0),
// within 1 .. kMaxBins.
int StartingBinCount(const Summary& summary);

// Bins [edges[i], edges[i+1]), the last one closed; edges are round numbers (1, 2, 2.5 or 5
// times a power of ten apart), distinct doubles that differ in their 15 shown digits, and there
// are at least the asked number of bins unless the data's spread is finer than such edges can
// resolve (then fewer, down to one). Where a round edge would lie beyond the double range, the
// end edge is the largest double of that sign.
struct Histogram {
    std::vector<double> edges; // bins + 1
    std::vector<std::int64_t> counts;
    double width = 0;
    // Edge i is (firstIndex + i) * widthDigits * 10^widthExp.
    std::int64_t firstIndex = 0;
    std::int64_t widthDigits = 1;
    int widthExp = 0;
};
Histogram MakeHistogram(std::span<const double> values, const Summary& summary, int binCount);

// Which edges an axis labels: at most maxLabels, evenly spaced, each a multiple of a round step
// (1, 2, 2.5 or 5 times a power of ten). Indices into edges, ascending.
std::vector<std::size_t> LabelledEdges(const Histogram& histogram, int maxLabels);

// Whiskers at the farthest values within 1.5 IQR of the quartiles; the rest are outliers.
struct BoxPlot {
    double q1 = 0;
    double median = 0;
    double q3 = 0;
    double lowWhisker = 0;
    double highWhisker = 0;
    std::vector<double> outliers; // ascending
};
BoxPlot MakeBoxPlot(std::span<const double> values, const Summary& summary);

// Sideways places in [-halfWidth, halfWidth] for marks at the ascending values: a value with no
// neighbour within 'resolution' stands at 0; a cluster of near ones spreads over up to 'columns'
// columns, neighbours in value side by side, so each mark shows. The same data draw the same
// picture.
std::vector<double> SpreadSideways(const std::vector<double>& sorted, double resolution,
                                   double halfWidth, int columns);
