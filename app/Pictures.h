#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's pictures are drawn rather than shipped, so the build carries no image files.
QPixmap ProgramPicture(int size);
QIcon ProgramIcon();

// A stand-in for a payment code: a code-like pattern with a caption that says it is an example.
// A picture named in the payment details replaces it (PaymentDetails.h).
QPixmap ExamplePaymentPicture(int width, int height, const QString& caption);
