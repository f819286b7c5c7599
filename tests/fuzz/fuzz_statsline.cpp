// The statistics window's line reader: its fast path for short ASCII lines gives what the
// general number reader gives for the trimmed line, value or error.
#include "platform/Exception.h"
#include "platform/NumText.h"
#include "stats/DataStats.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <cstring>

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
    return 0;
}
