// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics window's line reader: its fast path for short ASCII lines gives what the
// general number reader gives for the trimmed line, value or error. The input read as a column
// of lines gives what the line reader gives line by line: the same values to the bit, or the
// first bad line's error.
#include "platform/Exception.h"
#include "platform/NumText.h"
#include "stats/DataStats.h"
#include "stats/InputValues.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QChar sep : {QLatin1Char('.'), QLatin1Char(',')}) {
        double value = 0;
        bool read = false;
        QString error;
        try {
            read = ReadStatsLine(line, sep, value);
        } catch (const Exception& e) {
            error = e.Message();
        }
        const QStringView trimmed = Trim(line);
        if (trimmed.isEmpty()) {
            FUZZ_CHECK(!read && error.isEmpty());
            continue;
        }
        try {
            const double expected = StrToFloat(trimmed, sep);
            FUZZ_CHECK(read && error.isEmpty());
            FUZZ_CHECK(std::memcmp(&value, &expected, sizeof value) == 0);
        } catch (const Exception& e) {
            FUZZ_CHECK(!read && error == e.Message());
        }
    }
    for (const QChar sep : {QLatin1Char('.'), QLatin1Char(',')}) {
        for (const QChar lineEnd : {QChar(u'\n'), QChar(QChar::ParagraphSeparator)}) {
            std::vector<double> expected;
            QString expectedError;
            try {
                for (QStringView l : QStringView(line).split(lineEnd)) {
                    double value = 0;
                    if (ReadStatsLine(l, sep, value))
                        expected.push_back(value);
                }
            } catch (const Exception& e) {
                expectedError = e.Message();
            }
            std::vector<double> values;
            QString error;
            try {
                values = ReadStatsValues(line, lineEnd, sep);
            } catch (const Exception& e) {
                error = e.Message();
            }
            FUZZ_CHECK(error == expectedError);
            if (error.isEmpty()) {
                FUZZ_CHECK(values.size() == expected.size());
                FUZZ_CHECK(values.empty() || std::memcmp(values.data(), expected.data(),
                                                         values.size() * sizeof(double)) == 0);
            }
        }
    }
    return 0;
}
