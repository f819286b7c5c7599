#pragma once

#include <QElapsedTimer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QString>
#include <QTimer>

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

// A progress bar that takes every position at once but paints at most once a frame, when the event
// loop next runs: work on the GUI thread that moves it between its event pumps would otherwise wait
// for a repaint at each move.
class ProgressBar : public QProgressBar {
public:
    explicit ProgressBar(QWidget* parent);

    // In place of QProgressBar::setValue, which repaints at once.
    void setValue(int value);

private:
    QElapsedTimer painted_;
    QTimer frame_;
    bool held_ = false; // a position waits for the next frame
};
