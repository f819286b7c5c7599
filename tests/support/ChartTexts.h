#pragma once

#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QStringList>

// The texts a chart shows once it is laid out: titles, axis titles and tick labels as Qt Charts
// put them on the scene, so a test sees what the user sees, elided texts included.
inline QStringList ShownChartTexts(QChartView* view) {
    QStringList texts;
    for (QGraphicsItem* item : view->scene()->items())
        if (auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item))
            if (text->isVisible() && !text->toPlainText().isEmpty())
                texts << text->toPlainText();
    return texts;
}

// Qt Charts shortens a text that has no room with three dots.
inline QStringList ElidedChartTexts(QChartView* view) {
    QStringList elided;
    for (const QString& text : ShownChartTexts(view))
        if (text.endsWith(QLatin1String("...")))
            elided << text;
    return elided;
}

// Shown texts that reach past the chart's own rectangle: cut off in the window and in a picture.
inline QStringList ChartTextsOutside(QChartView* view) {
    QStringList outside;
    const QRectF bounds = view->chart()->sceneBoundingRect();
    for (QGraphicsItem* item : view->scene()->items())
        if (auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item))
            if (text->isVisible() && !text->toPlainText().isEmpty() &&
                !bounds.contains(text->sceneBoundingRect()))
                outside << text->toPlainText();
    return outside;
}
