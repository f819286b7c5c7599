// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>

// Descriptive statistics of a column of numbers. Quartiles are the linear interpolation between
// closest ranks (R's type 7, NumPy's default, QUARTILE.INC). Every statistic is computed from
// exact sums and order statistics and rounded once. Results beyond the double range throw
// Exception("Floating point overflow").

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
