// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "lab/Graph.h"

#include <functional>

class QWidget;

namespace lab {

// Where "到实验表To sheet" hands the fit: an experiment sheet's fit (SheetFitOf).
using GraphToSheet = std::function<void(const SheetFit& fit)>;

// Opens the "作图Graph" window over 'opener' with the columns and the axes' expressions of
// 'input', plots at once, and returns when the user closes it. Without 'toSheet' the window's
// "到实验表To sheet" stays disabled.
void ShowGraphWindow(QWidget* opener, const GraphInput& input, const GraphToSheet& toSheet = {});

} // namespace lab
