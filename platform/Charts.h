#pragma once

#include "platform/AxisTicks.h"

#include <QString>

class QChart;
class QValueAxis;

// The look every chart of the program shares.

// A chart titled 'title' whose numbers have the user's decimal separator and, as every number the
// program shows, no group separators.
QChart* NewChart(const QString& title);

// A value axis titled 'title' over 'ticks' (see SetTicks).
QValueAxis* NewValueAxis(const QString& title, const AxisTicks& ticks);

// Range, ticks and labels of 'axis' from 'ticks'; the title is 'title' followed by the unit of
// scaled values. Ticks stand on multiples of the step, so none falls off its round value.
void SetTicks(QValueAxis* axis, const QString& title, const AxisTicks& ticks);
