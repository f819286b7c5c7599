// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The number grammar of every edit: the general reader and the allocation-free one agree, and a
// value read back from its own display shows the same display.
#include "platform/Exception.h"
#include "platform/NumText.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace {

struct Read {
    std::optional<double> value;
    QString error;
};

Read ReadText(QStringView text, QChar sep) {
    try {
        return {StrToFloat(text, sep), {}};
    } catch (const Exception& e) {
        return {std::nullopt, e.Message()};
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const QString text = QString::fromUtf8(bytes, qsizetype(size));
    for (const char sep : {'.', ','}) {
        const Read general = ReadText(text, QLatin1Char(sep));
        FUZZ_CHECK(general.value || !general.error.isEmpty());
        double fast = 0;
        bool fastOk = false;
        QString fastError;
        try {
            fastOk = TryParseFloat(bytes, bytes + size, sep, fast);
        } catch (const Exception& e) {
            fastError = e.Message();
        }
        // Both read the same grammar: on plain ASCII they accept the same texts, with one value.
        bool ascii = true;
        for (std::size_t i = 0; i < size; ++i)
            ascii = ascii && data[i] < 128 && data[i] != 0;
        if (ascii) {
            if (fastOk) {
                FUZZ_CHECK(general.value);
                FUZZ_CHECK(std::memcmp(&*general.value, &fast, sizeof fast) == 0 ||
                           (std::isnan(fast) && std::isnan(*general.value)));
            } else if (!fastError.isEmpty()) {
                FUZZ_CHECK(general.error == fastError);
            } else {
                FUZZ_CHECK(!general.value);
            }
        }
        if (general.value && std::isfinite(*general.value)) {
            const QString shown = FloatToStr(*general.value, QLatin1Char(sep));
            const Read again = ReadText(shown, QLatin1Char(sep));
            if (again.value) {
                FUZZ_CHECK(FloatToStr(*again.value, QLatin1Char(sep)) == shown);
            } else {
                // Fifteen digits round the largest doubles up past the range.
                FUZZ_CHECK(again.error == QLatin1String("Floating point overflow"));
                FUZZ_CHECK(std::fabs(*general.value) > 1.797693134862315e308);
            }
        }
    }
    return 0;
}
