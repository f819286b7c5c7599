// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Shell.h"

#include "platform/Application.h"
#ifdef Q_OS_WIN
#include "platform/Shell_win.h"
#endif

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QTimer>
#include <QUrl>

namespace {
QStringList& OpenerOverride() {
    static QStringList command;
    return command;
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
constexpr bool kRunOpener = true;
#else
constexpr bool kRunOpener = false;
#endif
} // namespace

void ShellOpen(const QUrl& url, QObject* context, std::function<void()> onFailure) {
    const auto fail = [h = std::move(onFailure)] { RunGuarded(h); };
    QStringList command = OpenerOverride();
    if (command.isEmpty() && !kRunOpener) {
#ifdef Q_OS_WIN
        const bool opened = DesktopOpen(url);
#else
        const bool opened = QDesktopServices::openUrl(url);
#endif
        if (!opened)
            QTimer::singleShot(0, context, fail);
        return;
    }
    // Qt starts xdg-open detached and so never learns that it failed (no program for the file
    // type, no browser): the program runs it itself to see how it ends.
    if (command.isEmpty())
        command << QStringLiteral("xdg-open");
    command << (url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded));

    auto* opener = new QProcess(context);
    opener->setProgram(command.takeFirst());
    opener->setArguments(command);
    opener->setProcessChannelMode(QProcess::ForwardedChannels);
    opener->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(opener, &QProcess::errorOccurred, context,
                     [opener, fail](QProcess::ProcessError error) {
                         // A crash is also reported by finished(); only a start that failed is not.
                         if (error != QProcess::FailedToStart)
                             return;
                         opener->deleteLater();
                         fail();
                     });
    QObject::connect(opener, &QProcess::finished, context,
                     [opener, fail](int exitCode, QProcess::ExitStatus status) {
                         opener->deleteLater();
                         if (status != QProcess::NormalExit || exitCode != 0)
                             fail();
                     });
    opener->start();
}

void SetShellOpenerForTesting(const QStringList& command) {
    OpenerOverride() = command;
}

void ClipboardSetText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}
