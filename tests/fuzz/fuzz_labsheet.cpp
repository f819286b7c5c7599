// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The lab sheet reader: any bytes give a sheet or the reader's error, never another exception or
// a crash. A sheet read keeps the limits the window holds, writes back to JSON that reads as
// the same sheet, and a small one evaluates (without its Monte Carlo check) to a finite result
// or a bilingual error.
#include "lab/LabSheet.h"
#include "lab/UncertaintyReport.h"
#include "platform/Exception.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    lab::LabSheet sheet;
    try {
        sheet = lab::ParseSheet(bytes);
    } catch (const Exception& e) {
        FUZZ_CHECK(e.Message().contains(QLatin1Char('\n')));
        return 0;
    }
    FUZZ_CHECK(sheet.quantities.size() <= std::size_t(lab::kMaxQuantities));
    FUZZ_CHECK(sheet.mc.seed <= lab::kMaxSeed);
    std::size_t readings = 0;
    for (const lab::Quantity& q : sheet.quantities) {
        FUZZ_CHECK(!q.hasReadings || q.readings.size() >= 2);
        readings += q.readings.size();
    }
    const QByteArray json = lab::SheetToJson(sheet);
    FUZZ_CHECK(lab::SheetToJson(lab::ParseSheet(json)) == json);

    if (sheet.quantities.size() > 20 || readings > 1000 || sheet.formula.size() > 200)
        return 0;
    sheet.monteCarlo = false;
    try {
        const std::optional<lab::Evaluation> e = lab::Evaluate(sheet);
        FUZZ_CHECK(e.has_value());
        if (e->y) {
            FUZZ_CHECK(std::isfinite(e->y->value) && std::isfinite(e->y->u) &&
                       std::isfinite(e->y->U));
            FUZZ_CHECK(!lab::ResultText(*e, QLatin1Char('.')).isEmpty());
        }
        lab::FormatReport(*e, true, QLatin1Char(','));
        lab::EvaluationToJson(*e);
    } catch (const Exception& e) {
        FUZZ_CHECK(e.Message().contains(QLatin1Char('\n')));
    }
    return 0;
}
