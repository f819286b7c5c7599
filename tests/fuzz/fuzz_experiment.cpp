// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The experiment sheet reader: any bytes give a sheet or the reader's error, never another
// exception or a crash. A sheet read writes back to JSON that reads as the same sheet, and a
// small one evaluates (without its Monte Carlo check) to results each with a finite value or a
// bilingual error of its own, or to the sheet's bilingual error.
#include "lab/Experiment.h"
#include "platform/Exception.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    lab::ExperimentSheet sheet;
    try {
        sheet = lab::ParseExperiment(bytes);
    } catch (const Exception& e) {
        FUZZ_CHECK(e.Message().contains(QLatin1Char('\n')));
        return 0;
    }
    const QByteArray json = lab::ExperimentToJson(sheet);
    FUZZ_CHECK(lab::ExperimentToJson(lab::ParseExperiment(json)) == json);

    std::size_t readings = 0;
    for (const lab::Quantity& q : sheet.base.quantities)
        readings += q.readings.size();
    if (sheet.base.quantities.size() > 20 || readings > 1000 || sheet.results.size() > 20 ||
        sheet.fits.size() > 4)
        return 0;
    sheet.base.monteCarlo = false;
    try {
        const lab::ExperimentEvaluation e = lab::EvaluateExperiment(sheet);
        FUZZ_CHECK(e.columns.size() == sheet.base.quantities.size());
        for (const lab::ExperimentResult& y : e.results) {
            if (y.Ok())
                FUZZ_CHECK(std::isfinite(y.value) && std::isfinite(y.u) && std::isfinite(y.U));
            else
                FUZZ_CHECK(y.error.contains(QLatin1Char('\n')));
        }
        for (const lab::ColumnEvaluation& c : e.columns)
            for (const lab::CellError& cell : c.cells)
                FUZZ_CHECK(cell.row >= 0 && std::size_t(cell.row) < c.rows.size() &&
                           std::isnan(c.rows[std::size_t(cell.row)]));
        lab::FormatExperiment(e, true, QLatin1Char(','));
        lab::ExperimentEvaluationToJson(e);
    } catch (const Exception& e) {
        FUZZ_CHECK(e.Message().contains(QLatin1Char('\n')));
    }
    return 0;
}
