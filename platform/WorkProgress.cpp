#include "platform/WorkProgress.h"

#include "platform/Application.h"

#include <QCoreApplication>

#include <limits>

namespace {
int& DelayOverride() {
    static int ms = std::numeric_limits<int>::min();
    return ms;
}

constexpr int kSteps = 1000;
} // namespace

void WorkProgress::SetDelayForTesting(int ms) {
    DelayOverride() = ms;
}

WorkProgress::WorkProgress(QWidget* parent, const QString& label)
    : dialog_(label, QStringLiteral("取消Cancel"), 0, kSteps, parent) {
    dialog_.setObjectName(QStringLiteral("WorkProgress"));
    dialog_.setWindowTitle(ApplicationTitle());
    dialog_.setWindowModality(Qt::ApplicationModal);
    dialog_.setAutoClose(false);
    dialog_.setAutoReset(false);
    const int delay =
        DelayOverride() == std::numeric_limits<int>::min() ? kDelayMs : DelayOverride();
    dialog_.setMinimumDuration(delay < 0 ? std::numeric_limits<int>::max() : delay);
    dialog_.setValue(0);
}

bool WorkProgress::Advance(double fraction) {
    // The dialog handles events itself once it is up; before that only painting and timers run,
    // so no click starts other work in the middle of this one.
    dialog_.setValue(std::clamp(int(fraction * kSteps), 0, kSteps - 1));
    if (!dialog_.isVisible())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return !dialog_.wasCanceled();
}

void WorkProgress::ForbidCancel() {
    dialog_.setCancelButton(nullptr);
}
