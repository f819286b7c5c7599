// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Descriptive statistics of a column of numbers, its histogram and its box plot.
#include "stats/BoxPlot.h"
#include "stats/Histogram.h"
#include "stats/Summary.h"
