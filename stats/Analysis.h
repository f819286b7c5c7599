#pragma once

// Descriptive statistics of a column of numbers, its histogram and its box plot.
#include "stats/BoxPlot.h"
#include "stats/Histogram.h"
#include "stats/Summary.h"
