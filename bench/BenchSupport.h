// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What every benchmark prints its figures with: the median of its rounds, the processor it ran
// on and the memory it took.
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QSysInfo>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include <malloc.h> // glibc's malloc_trim; the C run time's _heapmin on Windows

#ifdef Q_OS_WIN
#include <atomic>
#include <chrono>
#include <thread>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <psapi.h>
#endif

namespace bench {

// A python3 that has NumPy, Debian's first.
inline QString FindNumPy() {
    QStringList candidates = {QStringLiteral("/usr/bin/python3")};
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (!onPath.isEmpty())
        candidates << onPath;
    for (const QString& python : candidates) {
        QProcess p;
        p.start(python, {QStringLiteral("-c"), QStringLiteral("import numpy")});
        if (p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return python;
    }
    return {};
}

// Before the application: the real platform when there is a display, else offscreen, whose
// warning at every window that it cannot pass size hints on is left out.
inline void ChooseWindowPlatform() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (!text.contains(QLatin1String("propagateSizeHints")))
                qt_message_output(type, context, text);
        });
}

inline double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// "median [min–max]" of ratios, "—" for none.
inline QString RatioText(const std::vector<double>& ratios, int digits = 2) {
    if (ratios.empty())
        return QStringLiteral("—");
    const auto [lo, hi] = std::minmax_element(ratios.begin(), ratios.end());
    return QStringLiteral("%1 [%2–%3]")
        .arg(Median(ratios), 0, 'f', digits)
        .arg(*lo, 0, 'f', digits)
        .arg(*hi, 0, 'f', digits);
}

// Interleaved rounds: each round runs every step once, in turn, so that a slow moment of a machine
// others share falls on all of them; a ratio is taken within each round. A step returns its time,
// or a negative number when it could not run (a peer that is not installed).
class Rounds {
public:
    Rounds(int rounds, const std::vector<std::function<double()>>& steps) : times_(steps.size()) {
        for (int round = 0; round < rounds; ++round)
            for (std::size_t i = 0; i < steps.size(); ++i) {
                const double t = steps[i]();
                times_[i].push_back(t >= 0 ? t : std::numeric_limits<double>::quiet_NaN());
            }
    }

    // The times of the rounds the step ran in.
    std::vector<double> Times(std::size_t step) const {
        std::vector<double> ran;
        for (double t : times_[step])
            if (!std::isnan(t))
                ran.push_back(t);
        return ran;
    }
    bool Ran(std::size_t step) const { return !Times(step).empty(); }
    double Median(std::size_t step) const { return bench::Median(Times(step)); }
    // step a / step b in each round both ran in.
    std::vector<double> Ratios(std::size_t a, std::size_t b) const {
        std::vector<double> r;
        for (std::size_t i = 0; i < times_[a].size(); ++i)
            if (!std::isnan(times_[a][i]) && !std::isnan(times_[b][i]) && times_[b][i] > 0)
                r.push_back(times_[a][i] / times_[b][i]);
        return r;
    }
    QString Ratio(std::size_t a, std::size_t b, int digits = 2) const {
        return RatioText(Ratios(a, b), digits);
    }

private:
    std::vector<std::vector<double>> times_;
};

// The same pseudo-random numbers in every run and on every platform, so that figures of two
// machines are of the same file.
class XorShift {
public:
    std::uint64_t operator()() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }

private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

inline QString CpuName() {
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& l : file.readAll().split('\n'))
            if (l.startsWith("model name"))
                return QString::fromLatin1(l.mid(l.indexOf(':') + 1).trimmed());
    return QSysInfo::currentCpuArchitecture();
}

// Resident memory of this process (its working set on Windows), now and at its peak since the
// last ResetPeak(), in bytes.
#ifdef Q_OS_WIN
namespace detail {
inline PROCESS_MEMORY_COUNTERS Counters() {
    PROCESS_MEMORY_COUNTERS c = {};
    c.cb = sizeof c;
    if (!::GetProcessMemoryInfo(::GetCurrentProcess(), &c, sizeof c))
        c = {};
    return c;
}

// Windows keeps one peak of the working set for the life of the process. A peak after a reset is
// that one where it has risen since, else the highest working set sampled every millisecond.
class PeakSince {
public:
    ~PeakSince() {
        stop_ = true;
        if (sampler_.joinable())
            sampler_.join();
    }
    void Reset() {
        const PROCESS_MEMORY_COUNTERS c = Counters();
        processPeakAtReset_ = c.PeakWorkingSetSize;
        sampled_ = c.WorkingSetSize;
        if (!sampler_.joinable())
            sampler_ = std::thread([this] {
                while (!stop_) {
                    Note(Counters().WorkingSetSize);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
    }
    qint64 Peak() {
        const PROCESS_MEMORY_COUNTERS c = Counters();
        Note(c.WorkingSetSize);
        return qint64(c.PeakWorkingSetSize > processPeakAtReset_ ? c.PeakWorkingSetSize
                                                                 : sampled_.load());
    }

private:
    void Note(SIZE_T bytes) {
        SIZE_T seen = sampled_;
        while (bytes > seen && !sampled_.compare_exchange_weak(seen, bytes)) {
        }
    }
    std::atomic<SIZE_T> sampled_{0};
    SIZE_T processPeakAtReset_ = 0;
    std::atomic<bool> stop_{false};
    std::thread sampler_;
};

inline PeakSince& Peak() {
    static PeakSince peak;
    return peak;
}
} // namespace detail

inline qint64 RssBytes() {
    return qint64(detail::Counters().WorkingSetSize);
}
inline qint64 PeakBytes() {
    return detail::Peak().Peak();
}
// Gives freed memory back first, so that the peak shows what the next step takes.
inline void ResetPeak() {
    _heapmin();
    detail::Peak().Reset();
}
#else
inline qint64 StatusKb(const char* key) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}
inline qint64 RssBytes() {
    return StatusKb("VmRSS:") * 1024;
}
inline qint64 PeakBytes() {
    return StatusKb("VmHWM:") * 1024;
}
// Gives freed memory back first, so that the peak shows what the next step takes.
inline void ResetPeak() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    if (file.open(QIODevice::WriteOnly))
        file.write("5");
}
#endif

} // namespace bench
