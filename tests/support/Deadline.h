// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

// Runs 'call' on this thread and ends the whole test program with a failure if it has not
// returned after 'limit': a call that never returns fails at once and names itself, instead of
// holding the suite until ctest's timeout. The limit is generous (sanitizer builds are slow);
// it catches hangs, not slowness.
template <typename Call>
void WithinDeadline(const QString& what, std::chrono::milliseconds limit, Call&& call) {
    std::mutex m;
    std::condition_variable done;
    bool finished = false;
    const QByteArray name = what.toUtf8();
    std::thread dog([&] {
        std::unique_lock lock(m);
        if (!done.wait_for(lock, limit, [&] { return finished; })) {
            std::fprintf(stderr, "FAIL: '%s' still running after %lld ms\n", name.constData(),
                         static_cast<long long>(limit.count()));
            std::_Exit(3);
        }
    });
    struct Join {
        std::mutex& m;
        std::condition_variable& done;
        bool& finished;
        std::thread& dog;
        ~Join() {
            {
                std::lock_guard lock(m);
                finished = true;
            }
            done.notify_one();
            dog.join();
        }
    } join{m, done, finished, dog};
    call();
}
