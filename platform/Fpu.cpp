// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Fpu.h"

#include "platform/Exception.h"

#include <cfloat>
#include <cmath>

namespace fpu {

namespace {
#if defined(__x86_64__) || defined(__i386__)
constexpr bool kX87 = true;
unsigned short ControlWord() {
    unsigned short cw = 0;
    __asm__ volatile("fnstcw %0" : "=m"(cw) : : "memory");
    return cw;
}
void SetControlWord(unsigned short cw) {
    __asm__ volatile("fldcw %0" : : "m"(cw) : "memory");
}
#else
constexpr bool kX87 = false;
unsigned short ControlWord() {
    return 0;
}
void SetControlWord(unsigned short) {}
#endif
constexpr unsigned short kPrecisionMask = 0x0300; // bits 8-9: 00 24, 10 53, 11 64 bits
} // namespace

int PrecisionBits() {
    if (!kX87)
        return 0;
    switch (ControlWord() & kPrecisionMask) {
    case 0x0000:
        return 24;
    case 0x0200:
        return 53;
    case 0x0300:
        return 64;
    default:
        return 0;
    }
}

void SetPrecisionBitsForTesting(int bits) {
    const unsigned short pc = bits == 24 ? 0x0000 : bits == 53 ? 0x0200 : 0x0300;
    SetControlWord(static_cast<unsigned short>((ControlWord() & ~kPrecisionMask) | pc));
}

bool EnsureExtendedPrecision() {
    if (!kX87 || PrecisionBits() == 64)
        return false;
    SetPrecisionBitsForTesting(64);
    return true;
}

void RaiseDivByZero() {
    throw Exception(QString::fromLatin1(kMsgDivByZero));
}
void RaiseInvalidOp() {
    throw Exception(QString::fromLatin1(kMsgInvalidOp));
}
void RaiseOverflow() {
    throw Exception(QString::fromLatin1(kMsgOverflow));
}

Ext Div(Ext a, Ext b) {
    if (std::isnan(a) || std::isnan(b) || (a == 0 && b == 0) || (std::isinf(a) && std::isinf(b)))
        RaiseInvalidOp();
    if (b == 0)
        RaiseDivByZero();
    const Ext q = a / b;
    if (std::isinf(q))
        RaiseOverflow();
    return q;
}

double Store(Ext value) {
    if (std::isnan(value))
        RaiseInvalidOp();
    const double d = static_cast<double>(value);
    if (std::isinf(d))
        RaiseOverflow();
    return d;
}

double Sqrt(Ext value) {
    const double d = Store(value);
    if (d < 0)
        RaiseInvalidOp();
    return std::sqrt(d);
}

double SqrtExtended(Ext value) {
    const double d = Store(value);
    if (d < 0)
        RaiseInvalidOp();
    return Store(std::sqrt(static_cast<Ext>(d)));
}

double Atan(Ext value) {
    return Store(std::atan(static_cast<Ext>(Store(value))));
}

double Atan2(Ext y, Ext x) {
    return Store(std::atan2(static_cast<Ext>(Store(y)), static_cast<Ext>(Store(x))));
}

double Fabs(Ext value) {
    return std::fabs(Store(value));
}

} // namespace fpu
