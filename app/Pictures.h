// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

class QPainter;

// The program's pictures are drawn rather than shipped. The icon files that the desktop shows are
// made from the same drawing at build time (icons/IconFiles.cpp), so the two never differ.
void DrawProgramPicture(QPainter& painter, qreal size);
QImage ProgramImage(int size);
QPixmap ProgramPicture(int size);
QIcon ProgramIcon();

// A stand-in for a payment code: a code-like pattern with a caption that says it is an example.
// A picture named in the payment details replaces it (PaymentDetails.h).
QPixmap ExamplePaymentPicture(int width, int height, const QString& caption);
