#include "platform/Fpu.h"

#include "platform/Exception.h"

#include <cfloat>
#include <cmath>

namespace fpu {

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
