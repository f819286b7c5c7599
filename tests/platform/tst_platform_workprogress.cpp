#include "platform/WorkProgress.h"
#include "tests/support/UiFixture.h"

#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTest>

namespace {

// Counts the paints that reach the bar.
class CountedBar : public ProgressBar {
public:
    using ProgressBar::ProgressBar;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override {
        ++paints;
        ProgressBar::paintEvent(event);
    }
};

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

    // A run moving the bar at every pump holds every position at once but paints about once a
    // frame, and the last position is painted when the event loop next runs.
    void barPaintsAtMostOnceAFrame() {
        BarInWindow shown;
        QWidget& window = shown.window;
        CountedBar& bar = shown.bar;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        bar.paints = 0;
        QElapsedTimer clock;
        clock.start();
        for (int i = 1; i <= 100; ++i) {
            bar.setValue(i);
            QCOMPARE(bar.value(), i);
            QCoreApplication::processEvents();
        }
        const qint64 ms = clock.elapsed();
        QVERIFY2(bar.paints <= ms / WorkProgress::kFrameMs + 2,
                 qPrintable(QStringLiteral("%1 paints in %2 ms").arg(bar.paints).arg(ms)));
        bar.paints = 0;
        QTRY_VERIFY(bar.paints > 0);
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
        QTest::qWait(3 * WorkProgress::kFrameMs);
        QCOMPARE(bar.paints, 0);
        QCOMPARE(bar.value(), 100);
    }

    // Work that ends before the delay never makes a dialog; longer work shows one.
    void dialogOnlyForLongWork_data() {
        QTest::addColumn<int>("delay");
        QTest::addColumn<bool>("shown");
        QTest::newRow("short work") << WorkProgress::kDelayMs << false;
        QTest::newRow("at once") << 0 << true;
    }

    void dialogOnlyForLongWork() {
        QFETCH(int, delay);
        QFETCH(bool, shown);
        WorkProgress::SetDelayForTesting(delay);
        QWidget parent;
        parent.show();
        bool seen = false;
        {
            WorkProgress progress(&parent, QStringLiteral("work"));
            for (int i = 1; i <= 10; ++i) {
                QVERIFY(progress.Advance(i / 10.0));
                seen = seen || parent.findChild<QWidget*>(QStringLiteral("WorkProgress"));
            }
        }
        WorkProgress::SetDelayForTesting(std::numeric_limits<int>::min());
        QCOMPARE(seen, shown);
    }

private:
    UiFixture fixture_;
};

QTEST_MAIN(TestWorkProgress)
#include "tst_platform_workprogress.moc"
