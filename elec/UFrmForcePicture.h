// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "elec/ElecState.h"
#include "platform/CompanionWindow.h"

#include <QRectF>
#include <QString>

class QPushButton;

// The words the picture writes, in the electromagnetism window's current language: the captions
// of its result edits, so the picture names each value as the window does.
struct ForcePictureTexts {
    bool chinese = true;
    QString force;    // "合力F(N)"
    QString angleXY;  // "力的XY轴的夹角AngleXY(rad)"
    QString angleXYZ; // "力的XYZ轴的夹角AngleXYZ(rad)"
    QString distance; // "两点距离S(m)"
    QString charge1;  // "粒子1的电量Q1(C)"
    QString charge2;
};

// Draws the two charges seen from above the x-y plane, the line between them and the force on
// each; the geometry comes from LayOutForcePicture.
class ForcePictureView : public QWidget {
    Q_OBJECT

public:
    explicit ForcePictureView(QWidget* parent);
    void SetPicture(const ElecState& computed, const ForcePictureTexts& texts);
    void SetTexts(const ForcePictureTexts& texts);

    // The lines written in the corner: what kind of force, F and the two angles.
    QStringList Caption() const;
    // Where the charges and arrows are fitted; the rest holds the texts.
    QRectF PartsArea() const;
    // Where the texts stand: the caption's lines, the plane's legend, the distance and the
    // names of the two charges.
    QList<QRectF> TextRects() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Placed;
    Placed Place() const;

    ElecState state_;
    ForcePictureTexts texts_;
};

// The force picture beside the electromagnetism window; it closes when the window closes.
class TFrmForcePicture : public CompanionWindow {
    Q_OBJECT

public:
    explicit TFrmForcePicture(QWidget* owner);

    // 'computed' holds the results of CalcForce; the picture keeps its own copy.
    void ShowPicture(const ElecState& computed, const ForcePictureTexts& texts);

    ForcePictureView* Picture;
};
