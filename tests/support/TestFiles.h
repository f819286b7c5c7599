// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Exception.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#ifndef Q_OS_WIN
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

// The message of the error an action raises; empty when it raises none.
inline QString ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

// Raw bytes of test files, so tests compare exactly what the program wrote or reads.
inline void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
    // The bytes sit in QFile's buffer until here; a full disk shows only now.
    QVERIFY2(f.flush(), qPrintable(f.errorString()));
}

inline QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

#ifndef Q_OS_WIN // a process's file size limit and other users are POSIX's
// Lowers the size a file may grow to for this process, as a full disk would; root is held too.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

#endif

// Ends the test program at once, failing, when the scope is still running after 'seconds': a
// call blocked in open() or read() cannot be interrupted from inside the test, and would
// otherwise hang until ctest's timeout.
class Deadline {
public:
    Deadline(const char* what, int seconds = 10)
        : thread_([this, what, seconds] {
              std::unique_lock lock(mutex_);
              if (!done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return over_; })) {
                  std::fprintf(stderr, "FAIL!  : %s did not return within %d s\n", what, seconds);
                  std::fflush(stderr);
                  std::_Exit(1);
              }
          }) {}
    ~Deadline() {
        {
            std::lock_guard lock(mutex_);
            over_ = true;
        }
        done_.notify_one();
        thread_.join();
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable done_;
    bool over_ = false;
    std::thread thread_;
};

#ifndef Q_OS_WIN
// Runs 'action' as a user without privileges and returns what it returned. Root passes every
// permission check, so then it runs in a child process as the user nobody; nullopt (with the
// reason in 'why') when that cannot be done or the child cannot reach 'folder'.
inline std::optional<QString>
RunUnprivileged(const QString& folder, const std::function<QString()>& action, QString* why) {
    if (geteuid() != 0)
        return action();
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        *why = QStringLiteral("no pipe");
        return std::nullopt;
    }
    const pid_t child = fork();
    if (child < 0) {
        *why = QStringLiteral("cannot fork");
        return std::nullopt;
    }
    if (child == 0) {
        close(pipeFds[0]);
        constexpr uid_t kNobody = 65534;
        int code = 3;
        if (setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0) {
            code = 4;
            if (access(QFile::encodeName(folder).constData(), X_OK) == 0) {
                const QByteArray out = action().toUtf8();
                code = write(pipeFds[1], out.constData(), std::size_t(out.size())) == out.size()
                           ? 0
                           : 5;
            }
        }
        close(pipeFds[1]);
        _exit(code); // no exit handlers: they belong to the parent
    }
    close(pipeFds[1]);
    QByteArray out;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            out.append(buffer, n);
        else if (errno != EINTR)
            break;
    }
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 0)
        return QString::fromUtf8(out);
    *why = code == 3   ? QStringLiteral("cannot become the user nobody")
           : code == 4 ? QStringLiteral("the user nobody cannot reach the test folder")
                       : QStringLiteral("the unprivileged child failed (%1)").arg(code);
    return std::nullopt;
}
#endif
