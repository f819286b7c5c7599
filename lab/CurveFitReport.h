// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/CurveFit.h"
#include "lab/FittedParams.h"
#include "lab/WorstLines.h"
#include "lab/YorkFit.h"
#include "report/Document.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace lab {

// The figures of the fits beyond the line as JSON (quirza-calc fit --json) and as text. Numbers
// are written in the shortest form that reads back to the same double; a figure that is not
// finite is null.

// "params": [{"name", "value", "u"}], "cov": [[…]] in the order of params, "corr", "chi2_dof",
// "s_res", "dof", "converged", "iterations"; without the braces around them. withFit false
// leaves out chi2_dof, s_res and dof, for an object that has them already (the line fit's).
QByteArray ParamsJsonFields(const FittedParams& p, bool withFit = true);
// "prediction": {"x", "y", "u"}, without braces around it.
QByteArray PredictionJsonField(const Prediction& p);

QByteArray CurveJson(const CurveFit& fit, const std::optional<Prediction>& at);
QByteArray YorkJson(const YorkFit& fit, const std::optional<Prediction>& at);
QByteArray WorstLinesJson(const WorstLines& w, std::size_t n);

// The reports as structured content, as the line fit's: the parameters with their standard
// uncertainties as a table, the covariance and correlation matrices as tables headed by the
// parameters' names, and, given the readings, the residuals (for the rich formats). The text
// reports below are their plain text.
report::Document CurveDocument(const CurveFit& fit, const FitData* data,
                               const std::optional<Prediction>& at, bool chinese, QChar sep);
report::Document YorkDocument(const YorkFit& fit, const FitData* data,
                              const std::optional<Prediction>& at, bool chinese, QChar sep);

// Text reports, in Chinese or English, with the given decimal separator.
QString ParamsText(const FittedParams& p, bool chinese, QChar sep);
QString CurveText(const CurveFit& fit, const std::optional<Prediction>& at, bool chinese,
                  QChar sep);
QString YorkText(const YorkFit& fit, const std::optional<Prediction>& at, bool chinese, QChar sep);
QString WorstLinesText(const WorstLines& w, bool chinese, QChar sep);
QString PredictionText(const Prediction& p, bool inverse, bool chinese, QChar sep);

} // namespace lab
