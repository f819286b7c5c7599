#pragma once
// What every benchmark prints its figures with: the median of its rounds and the processor it ran
// on.
#include <QFile>
#include <QString>
#include <QSysInfo>

#include <algorithm>
#include <vector>

namespace bench {

inline double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

inline QString CpuName() {
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& l : file.readAll().split('\n'))
            if (l.startsWith("model name"))
                return QString::fromLatin1(l.mid(l.indexOf(':') + 1).trimmed());
    return QSysInfo::currentCpuArchitecture();
}

} // namespace bench
