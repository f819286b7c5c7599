// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

// Number <-> text exactly as every edit, log line and result list shows it: the general format
// with 15 significant digits, and a strict grammar for reading.

// The user's decimal separator (from the system locale).
QChar DecimalSeparator();

// 15 significant digits; fixed notation for 0.0001 <= |x| < 1e15 after rounding, else "1.5E-5".
QString FloatToStr(double value, QChar decimalSeparator);
QString FloatToStr(double value);
QString IntToStr(long long value);

// Optional spaces, sign, digits with at most one separator, optional exponent. Throws Exception:
// "'%s' is not a valid floating point value" (the whole text) or "Floating point overflow".
double StrToFloat(QStringView text, QChar decimalSeparator);
double StrToFloat(QStringView text);

// Same grammar on an ASCII/UTF-8 byte range, without allocating; false when the text is not a
// number. Throws Exception("Floating point overflow") for a value beyond the double range.
bool TryParseFloat(const char* begin, const char* end, char decimalSeparator, double& out);

// Remove characters with a code of 32 or less from the ends.
QStringView TrimLeft(QStringView s);
QStringView TrimRight(QStringView s);
QStringView Trim(QStringView s);
