// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "elec/ElecReport.h"

#include "platform/NumText.h"

const QList<ElecQuantity>& ElecQuantities() {
    // The English typos ("Postion", "Positon") are the program's own captions.
    static const QList<ElecQuantity> rows{
        {&ElecState::X1, u"粒子1的X轴位置X1(m)", u"Position X1(m)"},
        {&ElecState::Y1, u"粒子1的Y轴位置Y1(m)", u"Position Y1(m)"},
        {&ElecState::Z1, u"粒子1的Z轴位置Z1(m)", u"Position Z1(m)"},
        {&ElecState::Q1, u"粒子1的电量Q1(C)", u"Elec Q1(C)"},
        {&ElecState::M1, u"粒子1的质量M1(kg)", u"Mass M1(kg)"},
        {&ElecState::X2, u"粒子2的X轴位置X2(m)", u"Postion X2(m)"},
        {&ElecState::Y2, u"粒子2的Y轴位置Y2(m)", u"Positon Y2(m)"},
        {&ElecState::Z2, u"粒子2的Z轴位置Z2(m)", u"Positon Z2(m)"},
        {&ElecState::Q2, u"粒子2的电量Q2(C)", u"Elec Q2(C)"},
        {&ElecState::M2, u"粒子2的质量M2(kg)", u"Mass M2(kg)"},
        {&ElecState::Fx, u"X轴的力Fx(N)", u"X Axis Force Fx(N)"},
        {&ElecState::Fy, u"Y轴的力Fy(N)", u"Y Axis Force Fy(N)"},
        {&ElecState::Fz, u"Z轴的力Fz(N)", u"Z Axis Force Fz(N)"},
        {&ElecState::AngleXY, u"力的XY轴的夹角AngleXY(rad)", u"XY Axis AngleXY(rad)"},
        {&ElecState::AngleXYZ, u"力的XYZ轴的夹角AngleXYZ(rad)", u"XYZ Axis AngleXYZ(rad)"},
        {&ElecState::F, u"合力F(N)", u"Total Force F(N)"},
        {&ElecState::S, u"两点距离S(m)", u"2 Points Distance S(m)"},
        {&ElecState::Eps, u"相对介电常数Eps", u"Eps"},
    };
    return rows;
}

report::Document ElecDocument(const ElecState& state, bool chinese) {
    report::Document doc = report::TitledDocument(chinese ? QStringLiteral("电磁场计算")
                                                          : QStringLiteral("Coulomb force"),
                                                  DecimalSeparator());
    report::Table table = report::QuantityValueTable(chinese);
    for (const ElecQuantity& q : ElecQuantities())
        table.rows.append({{{QString::fromUtf16(chinese ? q.chinese : q.english)}},
                           {{FloatToStr(state.*q.field)}}});
    doc.Add({std::move(table)});
    return doc;
}
