// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QStringList>
#include <QStringView>

#include <cstdint>

#include "platform/PlainNumber.h"

// Summary statistics of a column of numbers, one per line.

// Count, maximum, minimum and sum of the values seen so far.
struct StatsAccumulator {
    std::int32_t count = 0;
    bool first = true;
    double maxValue = 0.0;
    double minValue = 0.0;
    double sum = 0.0;

    // Throws Exception("Floating point overflow") when the sum leaves the double range.
    void Add(double value);
    // sum / count; an empty accumulator is 0/0 and throws "Invalid floating point operation".
    double Average() const;
};

// Reads one input line: false for a blank line (only codes of 32 and below), else the value.
// A line that is not a number throws "'%s' is not a valid floating point value" quoting the
// trimmed line; a value beyond the double range throws "Floating point overflow".
// Lines of ordinary length are converted without allocating.
bool ReadStatsLine(QStringView line, QChar decimalSeparator, double& value);

// The five result lines: count, maximum, minimum, sum and average (which may throw, as above).
QStringList StatsResultLines(const StatsAccumulator& acc, QChar decimalSeparator);
