// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

// Progress of work on the GUI thread that may outlast half a second: windows keep painting from
// the start (at most once a frame), a cancellable progress dialog shows once the work has taken
// that long, and while it is up it keeps the user from starting anything else. Work that ends
// sooner never makes the dialog.
class WorkProgress {
public:
    WorkProgress(QWidget* parent, const QString& label);
    ~WorkProgress();
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    // 'fraction' of the work done, 0 to 1. False once the user cancelled.
    bool Advance(double fraction);
    // From here on the work cannot be cancelled: the dialog offers no Cancel.
    void ForbidCancel();

    // Tests show the dialog at once (0) or never (-1); the default is half a second.
    static void SetDelayForTesting(int ms);
    // Tests say how long the work has taken, in ms, in place of the clock; empty for the clock.
    static void SetElapsedForTesting(std::function<qint64()> elapsedMs);
    static constexpr int kDelayMs = 500;
    // How often windows repaint meanwhile.
    static constexpr int kFrameMs = 16;

private:
    QWidget* parent_;
    QString label_;
    int delay_;
    QElapsedTimer clock_;
    qint64 lastPump_ = 0;
    bool cancellable_ = true;
    std::unique_ptr<QProgressDialog> dialog_;
};

// A progress bar that takes every position at once but shows it at most once a frame: work on the
// GUI thread that moves it between its event pumps would otherwise wait for a repaint at each move.
// value() is the position last set; the bar shows it a frame after the first move of a burst and
// then once a frame, so work that ends within a frame paints the bar once at most, and not at all
// when it ends where it began.
class ProgressBar : public QProgressBar {
public:
    explicit ProgressBar(QWidget* parent);

    // In place of QProgressBar's: the position is taken now, shown at the next frame. Positions
    // outside the range are ignored, as there.
    void setValue(int value);
    int value() const;

private:
    int value_ = 0;
    QTimer frame_;
};
