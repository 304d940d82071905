// The friendly error panel and the boundary that puts it in place of a view that failed to build.
#include "core/base/clock.h"
#include "core/net/error_report.h"
#include "gallery.h"
#include "support/test_registry.h"
#include "widget_test_util.h"
#include "widgets/controls.h"
#include "widgets/friendly_error_view.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QLabel>

#include <stdexcept>

using namespace quilta;
using namespace quilta::test;

namespace {

// Null stands both for a child that does not exist and for one that is hidden, so the absence
// checks cover either case. Visibility is judged relative to root, whether or not root itself is
// shown.
QWidget* visibleChild(QWidget* root, const QString& name) {
    QWidget* w = root->findChild<QWidget*>(name);
    return w && w->isVisibleTo(root) ? w : nullptr;
}

}  // namespace

class TestFriendlyErrorView : public QObject {
    Q_OBJECT
private slots:
    void init() {
        stillWorld();
        ErrorReport::resetForTest();
    }

    void theBoundaryStandsInUntilTheViewBuilds() {
        auto window = makeWindow(600, 500);
        int attempts = 0;
        auto* boundary = new ErrorBoundary(QStringLiteral("TasksPage"), [&attempts](QWidget* parent) -> QWidget* {
            // Builds one and two throw and the third returns the label, so the test goes through a
            // first failure, a failed manual retry and a successful automatic one.
            if (++attempts < 3) throw std::runtime_error("layout not ready");
            auto* label = new QLabel(QStringLiteral("Tasks"), parent);
            label->setObjectName(QStringLiteral("built"));
            return label;
        }, window.get());
        boundary->resize(600, 500);
        boundary->show();
        pump();
        QCOMPARE(attempts, 1);
        QVERIFY(!boundary->content());
        FriendlyErrorView* panel = boundary->panel();
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        // This reference belongs to the panel. It is good through the failed retry, which keeps
        // the same panel, and must not be used once the third build has removed it.
        FriendlyErrorState& s = panel->state();
        QCOMPARE(s.error().type, QStringLiteral("std::runtime_error"));
        QCOMPARE(s.countdown(), 2);
        QCOMPARE(static_cast<QLabel*>(visibleChild(panel, QStringLiteral("title")))->text(), QStringLiteral("Couldn't load this right now"));
        QCOMPARE(static_cast<QLabel*>(visibleChild(panel, QStringLiteral("subtitle")))->text(),
                 QStringLiteral("We'll try again automatically in 2 s."));

        // The button retries without counting an attempt; the build fails again.
        s.setIntervalsForTest(60'000, 60'000);
        // The click only marks the retry as pending and disables the button. With both intervals
        // at 60 s no timer runs the build meanwhile, so rebuildNow() below is what raises attempts
        // from 1 to 2.
        QTest::mouseClick(visibleChild(panel, QStringLiteral("retry")), Qt::LeftButton);
        QVERIFY(s.retrying());
        QVERIFY(!visibleChild(panel, QStringLiteral("retry"))->isEnabled());
        s.rebuildNow();
        QCOMPARE(attempts, 2);
        QCOMPARE(boundary->panel(), panel);
        // A manual retry leaves the automatic count at 0, so the wait after this failure is again
        // 2 s, as after the first one.
        QCOMPARE(s.attempt(), 0);
        QCOMPARE(s.countdown(), 2);

        // The countdown runs out: the third build succeeds and the panel goes.
        s.tick();
        // The second tick uses up the countdown of 2. rebuildNow() then builds at once instead of
        // waiting for the long test interval.
        s.tick();
        s.rebuildNow();
        QCOMPARE(attempts, 3);
        QVERIFY(!boundary->panel());
        QVERIFY(boundary->content());
        QCOMPARE(boundary->content()->objectName(), QStringLiteral("built"));
        pump();
        // A widget added to a parent that is already shown stays hidden until it is shown itself,
        // so the boundary has to do that for the new content.
        QVERIFY(boundary->content()->isVisible());
    }

    void detailsBackLinkAndCopy() {
        auto window = makeWindow(600, 520);
        auto* view = new FriendlyErrorView({QStringLiteral("StateError"), QStringLiteral("Bad state")},
                                           QStringLiteral("#0 x (libc.so.6)\n#1 quilta::Page::build() (libquilta_app.so)"), window.get());
        view->resize(600, 520);
        view->show();
        pump();
        QVERIFY(!view->isCompact());
        QVERIFY(!visibleChild(view, QStringLiteral("back")));  // no navigator: no back link
        QVERIFY(!visibleChild(view, QStringLiteral("detailsBox")));

        bool wentBack = false;
        // The first callback says whether there is a page to go back to, the second goes there.
        // The link has to appear on a view that is already shown.
        view->setNavigator([] { return true; }, [&wentBack] { wentBack = true; });
        QVERIFY(visibleChild(view, QStringLiteral("back")));
        QTest::mouseClick(visibleChild(view, QStringLiteral("back")), Qt::LeftButton);
        QVERIFY(wentBack);

        QTest::mouseClick(visibleChild(view, QStringLiteral("details")), Qt::LeftButton);
        QVERIFY(visibleChild(view, QStringLiteral("detailsBox")));
        auto* technical = static_cast<QLabel*>(visibleChild(view, QStringLiteral("technical")));
        // The text starts with type and message, then the first frame of the app's own library:
        // frame #0 from libc is left out, and frame #1 loses its number.
        QVERIFY(technical->text().startsWith(QLatin1String("StateError: Bad state\nquilta::Page::build()")));
        auto* copy = static_cast<IconBtn*>(visibleChild(view, QStringLiteral("copy")));
        QCOMPARE(copy->iconName(), QStringLiteral("content_copy"));
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(copy->iconName(), QStringLiteral("check_circle"));
        if (QClipboard* clip = QGuiApplication::clipboard()) {
            // An empty clipboard is let through, since some platforms give a test no working
            // clipboard; the changed icon above is the check that holds everywhere.
            if (!clip->text().isEmpty()) QCOMPARE(clip->text(), technical->text());
        }

        Gallery gallery;
        QVERIFY(!gallery.save(view, QStringLiteral("friendly-error-full")).isEmpty());
    }

    void aSmallPlaceGetsTheCompactRow_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("compact");
        // One short side is enough for the compact row: 600x200 has the width but not the height,
        // 220x500 the height but not the width.
        QTest::newRow("short") << QSize(600, 200) << true;
        QTest::newRow("narrow") << QSize(220, 500) << true;
        QTest::newRow("room") << QSize(400, 300) << false;
    }
    void aSmallPlaceGetsTheCompactRow() {
        QFETCH(QSize, size);
        QFETCH(bool, compact);
        auto window = makeWindow(size.width(), size.height());
        auto* view = new FriendlyErrorView({QStringLiteral("E"), QStringLiteral("x")}, QString(), window.get());
        view->resize(size);
        view->show();
        pump();
        QCOMPARE(view->isCompact(), compact);
        // The pointer is turned into a bool because QCOMPARE needs the same type on both sides.
        QCOMPARE(bool(visibleChild(view, QStringLiteral("compactRow"))), compact);
        QCOMPARE(bool(visibleChild(view, QStringLiteral("fullForm"))), !compact);
        if (compact) {
            // Long intervals come before the click, so the pending retry cannot finish before
            // retrying() is read.
            view->state().setIntervalsForTest(60'000, 60'000);
            QTest::mouseClick(visibleChild(view, QStringLiteral("compactRetry")), Qt::LeftButton);
            QVERIFY(view->state().retrying());
            Gallery gallery;
            gallery.save(view, QStringLiteral("friendly-error-compact-") + QString::fromLatin1(QTest::currentDataTag()));
        }
    }

    void hidingThePanelStopsItsTimers() {
        auto window = makeWindow(500, 500);
        auto* view = new FriendlyErrorView({QStringLiteral("E"), QStringLiteral("x")}, QString(), window.get());
        view->show();
        pump();
        QVERIFY(view->state().ticking());
        view->hide();
        QVERIFY(!view->state().ticking());
        // A retry asked of a hidden panel is refused, so no timer starts again behind the user's
        // back.
        view->state().retry();
        QVERIFY(!view->state().retrying());
    }
};

QUILTA_TEST(TestFriendlyErrorView)
#include "test_friendly_error_view.moc"
