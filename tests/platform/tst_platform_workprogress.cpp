// SPDX-FileCopyrightText: The Quirza developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WorkProgress.h"
#include "tests/support/UiFixture.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>
#include <limits>

namespace {

// Counts the paints that reach the bar.
class CountedBar : public ProgressBar {
public:
    using ProgressBar::ProgressBar;
    int paints = 0;
    std::function<void()> painted;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        if (painted)
            painted();
        ProgressBar::paintEvent(event);
    }
};

// Returns once a timer started now, due two frames on, has fired: the event loop handles due
// timers in the order they fall due, so any frame a bar began before this call has ended by then,
// however late the loop runs.
bool PastTwoFrames() {
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QSignalSpy fired(&timer, &QTimer::timeout);
    timer.start(2 * WorkProgress::kFrameMs);
    return fired.wait(60'000);
}

// A bar over 0..100 in a small window, not yet shown.
struct BarInWindow {
    QWidget window;
    CountedBar bar{&window};
    BarInWindow() {
        window.resize(300, 60);
        bar.setGeometry(10, 10, 241, 17);
        bar.setRange(0, 100);
    }
};

} // namespace

class TestWorkProgress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { UiFixture::StartWatchdog(); }
    void init() { fixture_.Reset(); }

    // A move never paints at once: a paint comes at the earliest a frame after the first move
    // since the last paint, whatever the pumps between, and the last position is painted when the
    // event loop next runs.
    void barPaintsAtMostOnceAFrame() {
        BarInWindow shown;
        QWidget& window = shown.window;
        CountedBar& bar = shown.bar;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        qint64 burstBegan = -1;
        qint64 soonest = std::numeric_limits<qint64>::max(); // ns from a burst's first move
        bar.paints = 0;
        bar.painted = [&] {
            if (burstBegan >= 0)
                soonest = std::min(soonest, clock.nsecsElapsed() - burstBegan);
            burstBegan = -1;
        };
        for (int i = 1; i <= 100; ++i) {
            if (burstBegan < 0)
                burstBegan = clock.nsecsElapsed();
            bar.setValue(i);
            QCOMPARE(bar.value(), i);
            if (i % 2 == 0)
                QCoreApplication::processEvents();
        }
        QTRY_COMPARE(static_cast<QProgressBar&>(bar).value(), 100);
        QVERIFY(bar.paints > 0);
        // Half a frame leaves room for the frame timer's rounding; a paint at the move is ~0.
        QVERIFY2(soonest >= WorkProgress::kFrameMs * 1'000'000 / 2,
                 qPrintable(QStringLiteral("a paint %1 ns after its move").arg(soonest)));
        QCOMPARE(bar.value(), 100);
    }

    // Moves that come back to the shown position before the next frame paint nothing, and the
    // bar reads the last position meanwhile: a short run leaves the bar as it found it.
    void barRepaintsNothingForAReturnWithinAFrame() {
        BarInWindow shown;
        QWidget& window = shown.window;
        CountedBar& bar = shown.bar;
        bar.setValue(100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(static_cast<QProgressBar&>(bar).value(), 100);
        QCoreApplication::processEvents();
        bar.paints = 0;
        // A position beyond the range is ignored.
        const std::pair<int, int> moves[] = {{0, 0}, {1, 1}, {50, 50}, {101, 50}, {100, 100}};
        for (const auto& [set, read] : moves) {
            bar.setValue(set);
            QCOMPARE(bar.value(), read);
        }
        QVERIFY(PastTwoFrames());
        QCoreApplication::processEvents();
        QCOMPARE(bar.paints, 0);
        QCOMPARE(bar.value(), 100);
    }

    // Work that ends before the delay never makes a dialog; longer work makes one. The work's
    // times are given, so a slow or loaded machine makes no difference.
    void dialogOnlyForLongWork_data() {
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("msPerStep");
        QTest::addColumn<bool>("made");
        QTest::newRow("short work") << WorkProgress::kDelayMs << 4 << false;
        QTest::newRow("long work") << WorkProgress::kDelayMs << 100 << true;
        QTest::newRow("at once") << 0 << 0 << true;
    }

    void dialogOnlyForLongWork() {
        QFETCH(int, delay);
        QFETCH(int, msPerStep);
        QFETCH(bool, made);
        WorkProgress::SetDelayForTesting(delay);
        qint64 elapsed = 0;
        WorkProgress::SetElapsedForTesting([&] { return elapsed; });
        const auto restore = qScopeGuard([] {
            WorkProgress::SetDelayForTesting(std::numeric_limits<int>::min());
            WorkProgress::SetElapsedForTesting({});
        });
        QWidget parent;
        parent.show();
        bool seen = false;
        {
            WorkProgress progress(&parent, QStringLiteral("work"));
            for (int i = 1; i <= 10; ++i) {
                elapsed = i * msPerStep;
                QVERIFY(progress.Advance(i / 10.0));
                seen = seen || parent.findChild<QWidget*>(QStringLiteral("WorkProgress"));
            }
        }
        QCOMPARE(seen, made);
    }

private:
    UiFixture fixture_;
};

QTEST_MAIN(TestWorkProgress)
#include "tst_platform_workprogress.moc"
