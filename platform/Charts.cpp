#include "platform/Charts.h"

#include <QChart>
#include <QLocale>
#include <QValueAxis>

QChart* NewChart(const QString& title) {
    auto* chart = new QChart;
    chart->setTitle(title);
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    chart->setLocale(locale);
    chart->setLocalizeNumbers(true);
    return chart;
}

QValueAxis* NewValueAxis(const QString& title, const AxisTicks& ticks) {
    auto* axis = new QValueAxis;
    SetTicks(axis, title, ticks);
    return axis;
}

void SetTicks(QValueAxis* axis, const QString& title, const AxisTicks& ticks) {
    axis->setTitleText(title + ticks.TitleSuffix());
    axis->setLabelFormat(ticks.LabelFormat());
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(ticks.firstTick);
    axis->setTickInterval(ticks.step);
    axis->setRange(ticks.min, ticks.max);
}
