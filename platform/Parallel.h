// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Fpu.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

// Runs work(i) for every i in 0 .. count - 1, on the calling thread and up to maxThreads - 1 of
// Qt's pooled threads (starting a thread costs more than a small piece of work). The caller takes
// pieces too, so it never waits for a pool that is busy elsewhere; it returns once every piece is
// done, rethrowing the first exception in piece order.
template <typename Work>
void ForEachPiece(std::size_t count, const Work& work, unsigned maxThreads = 8) {
    if (count == 0)
        return;
    struct State {
        std::atomic<std::size_t> next{0};
        std::size_t count = 0;
        std::size_t done = 0;
        std::mutex mutex;
        std::condition_variable finished;
        std::unique_ptr<std::exception_ptr[]> errors;
        const Work* work = nullptr;
    };
    auto state = std::make_shared<State>();
    state->count = count;
    state->errors = std::make_unique<std::exception_ptr[]>(count);
    state->work = &work;
    const auto run = [](State& s) {
        std::size_t mine = 0;
        for (std::size_t i; (i = s.next.fetch_add(1)) < s.count; ++mine) {
            try {
                (*s.work)(i);
            } catch (...) {
                s.errors[i] = std::current_exception();
            }
        }
        if (mine > 0) {
            const std::lock_guard lock(s.mutex);
            s.done += mine;
            if (s.done == s.count)
                s.finished.notify_all();
        }
    };
    const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t helpers = std::min<std::size_t>({count - 1, hardware - 1, maxThreads - 1});
    QThreadPool* pool = QThreadPool::globalInstance();
    for (std::size_t t = 0; t < helpers; ++t) {
        // A late helper finds nothing left and only touches the shared state it holds.
        pool->start([state, run] {
            fpu::EnsureExtendedPrecision();
            run(*state);
        });
    }
    run(*state);
    {
        std::unique_lock lock(state->mutex);
        state->finished.wait(lock, [&] { return state->done == state->count; });
    }
    for (std::size_t i = 0; i < count; ++i)
        if (state->errors[i])
            std::rethrow_exception(state->errors[i]);
}
