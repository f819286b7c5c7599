// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WorkProgress.h"

#include "platform/Application.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace {
int& DelayOverride() {
    static int ms = std::numeric_limits<int>::min();
    return ms;
}

std::function<qint64()>& ElapsedOverride() {
    static std::function<qint64()> elapsed;
    return elapsed;
}

constexpr int kSteps = 1000;
// Before this the dialog's estimate of the whole would be a guess.
constexpr int kFirstEstimateMs = 50;
} // namespace

void WorkProgress::SetDelayForTesting(int ms) {
    DelayOverride() = ms;
}

void WorkProgress::SetElapsedForTesting(std::function<qint64()> elapsedMs) {
    ElapsedOverride() = std::move(elapsedMs);
}

WorkProgress::WorkProgress(QWidget* parent, const QString& label)
    : parent_(parent), label_(label),
      delay_(DelayOverride() == std::numeric_limits<int>::min() ? kDelayMs : DelayOverride()) {
    clock_.start();
}

WorkProgress::~WorkProgress() = default;

bool WorkProgress::Advance(double fraction) {
    const int value = std::clamp(int(fraction * kSteps), 0, kSteps - 1);
    const qint64 now = ElapsedOverride() ? ElapsedOverride()() : clock_.elapsed();
    // The dialog is made only for work that has taken a while; from then on it decides, from its
    // estimate of the whole, when to show.
    if (!dialog_ && delay_ >= 0 && now >= std::min<qint64>(delay_, kFirstEstimateMs)) {
        dialog_ = std::make_unique<QProgressDialog>(label_, QStringLiteral("取消Cancel"), 0, kSteps,
                                                    parent_);
        dialog_->setObjectName(QStringLiteral("WorkProgress"));
        dialog_->setWindowTitle(ApplicationTitle());
        dialog_->setWindowModality(Qt::ApplicationModal);
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        if (!cancellable_)
            dialog_->setCancelButton(nullptr);
        dialog_->setMinimumDuration(int(std::max<qint64>(0, delay_ - now)));
        dialog_->setValue(0);
    }
    if (dialog_) {
        // The dialog handles events itself once it is up; before that only painting and timers
        // run, so no click starts other work in the middle of this one.
        dialog_->setValue(value);
        if (!dialog_->isVisible() && now - lastPump_ >= kFrameMs) {
            lastPump_ = now;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        return !dialog_->wasCanceled();
    }
    if (now - lastPump_ >= kFrameMs) {
        lastPump_ = now;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return true;
}

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
    value_ = QProgressBar::value();
    frame_.setSingleShot(true);
    // The base class repaints at once when the shown position changes.
    QObject::connect(&frame_, &QTimer::timeout, this, [this] { QProgressBar::setValue(value_); });
}

void ProgressBar::setValue(int value) {
    if ((value > maximum() || value < minimum()) && (maximum() != 0 || minimum() != 0))
        return;
    value_ = value;
    if (!frame_.isActive())
        frame_.start(WorkProgress::kFrameMs);
}

// Between frames the position waits in value_; otherwise the base class holds it (a range set
// since may have moved it).
int ProgressBar::value() const {
    return frame_.isActive() ? value_ : QProgressBar::value();
}

void WorkProgress::ForbidCancel() {
    cancellable_ = false;
    if (dialog_)
        dialog_->setCancelButton(nullptr);
}
