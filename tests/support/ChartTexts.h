// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PaintedChart.h"

#include <QStringList>

// Texts of a chart's picture that leave the widget, run into another text or were shortened
// for want of room: what the user would see cut.
inline QStringList CrowdedChartTexts(const ChartPicture& p) {
    const std::vector<const ChartText*> texts = p.Texts();
    QStringList bad;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (!QRectF(QPointF(), QSizeF(p.size)).contains(texts[i]->box))
            bad << texts[i]->text;
        if (texts[i]->text.endsWith(QChar(0x2026)))
            bad << texts[i]->text;
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            if (texts[i]->box.intersects(texts[j]->box))
                bad << texts[i]->text + QStringLiteral(" / ") + texts[j]->text;
    }
    return bad;
}

inline QStringList CrowdedChartTexts(const PictureChart* chart) {
    return CrowdedChartTexts(chart->Picture());
}
