#pragma once

#include <QProgressDialog>
#include <QString>

// Progress of work on the GUI thread that may outlast half a second: windows keep painting from
// the start, a cancellable progress dialog shows once the work has taken that long, and while it
// is up it keeps the user from starting anything else.
class WorkProgress {
public:
    WorkProgress(QWidget* parent, const QString& label);

    // 'fraction' of the work done, 0 to 1. False once the user cancelled.
    bool Advance(double fraction);
    // From here on the work cannot be cancelled: the dialog offers no Cancel.
    void ForbidCancel();

    // Tests show the dialog at once (0) or never (-1); the default is half a second.
    static void SetDelayForTesting(int ms);
    static constexpr int kDelayMs = 500;

private:
    QProgressDialog dialog_;
};
