// The social row: which chips show for which availability and callbacks, busy taps, the row
// taking no space when empty; rendered for a look.
#include "core/text/app_lang.h"
#include "kits/login/social_row.h"
#include "support/test_registry.h"

#include <QtCore/QDir>
#include <QtGui/QAccessible>
#include <QtTest/QtTest>

using namespace quilta;

namespace {

using P = VarenoLoginProvider;
using StateMap = QMap<P, VarenoProviderState>;

}  // namespace

// The alias is needed here: written out, the map type contains a comma, which the preprocessor
// would take as a separator between two macro arguments.
Q_DECLARE_METATYPE(StateMap)

class SocialRowTest : public QObject {
    Q_OBJECT

private slots:
    // The language is shared state, and the tooltips and accessible names below are compared with
    // English texts.
    void init() { AppLang::code().set(QStringLiteral("en")); }

    // An enabled provider gets a live chip, even if soon is set as well. One that is only soon
    // gets a soon chip, except dorvex, which is then left out. With no chip at all, the row hides.
    void chipsForAvailability_data() {
        QTest::addColumn<StateMap>("states");
        QTest::addColumn<QString>("shown");  // provider initials; lower case: soon chip
        QTest::newRow("defaults") << StateMap{{P::dorvex, {true, false}}, {P::google, {true, false}}, {P::apple, {false, true}},
                                              {P::facebook, {false, true}}}
                                  << "DGaf";
        QTest::newRow("only google") << StateMap{{P::google, {true, false}}} << "G";
        QTest::newRow("dorvex only soon shows nothing") << StateMap{{P::dorvex, {false, true}}} << "";
        QTest::newRow("enabled wins over soon") << StateMap{{P::apple, {true, true}}} << "A";
        QTest::newRow("none") << StateMap{} << "";
    }
    void chipsForAvailability() {
        QFETCH(StateMap, states);
        QFETCH(QString, shown);
        VarenoSocialRow row;
        int taps = 0;
        // Every provider gets a callback, so availability alone decides which chips appear.
        for (P p : kLoginProviders) row.setOnTap(p, [&taps] { ++taps; });
        row.setProviders(VarenoLoginProviders(states));
        QString got;
        for (VarenoLoginChip* chip : row.chips()) {
            // The four names start with different letters, so one letter identifies a chip and its
            // case tells the kind. The defaults read "DGaf", which checks the order too.
            const QChar c = providerName(chip->provider()).at(0);
            got += chip->isSoon() ? c : c.toUpper();
        }
        QCOMPARE(got, shown);
        // The test calls neither show() nor hide(), so the hidden state is the row's own doing.
        QCOMPARE(!row.isHidden(), !shown.isEmpty());
        if (shown.isEmpty()) QCOMPARE(row.height(), 0);
    }

    // Only Google has a callback. Dorvex is enabled by default but drops out without one, while
    // apple and facebook appear all the same, since a soon chip has nothing to run.
    void noCallbackNoChip() {
        VarenoSocialRow row;
        row.setOnGoogle([] {});
        row.setProviders(VarenoLoginProviders::defaults());
        QStringList names;
        for (VarenoLoginChip* chip : row.chips()) names << providerName(chip->provider());
        QCOMPARE(names, (QStringList{"google", "apple", "facebook"}));
    }

    void tapsRunOnlyWhenNotBusyAndNeverOnSoonChips() {
        VarenoSocialRow row;
        QStringList tapped;
        row.setOnDorvex([&] { tapped << QStringLiteral("dorvex"); });
        row.setOnApple([&] { tapped << QStringLiteral("apple"); });
        row.setProviders(VarenoLoginProviders::defaults());
        row.resize(400, 100);
        row.show();
        // The clicks below go to the centre of each chip, so the row has to be on screen and laid
        // out first.
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        const auto chips = row.chips();
        QCOMPARE(chips.size(), 3);  // dorvex, apple (soon), facebook (soon)
        QTest::mouseClick(chips.at(0), Qt::LeftButton);
        // Apple has a callback, yet its soon chip must not run it.
        QTest::mouseClick(chips.at(1), Qt::LeftButton);
        QCOMPARE(tapped, QStringList{"dorvex"});
        row.setBusy(true);
        // The chips are fetched again after each change of the busy state, so the test does not
        // rely on earlier pointers staying valid.
        QTest::mouseClick(row.chips().at(0), Qt::LeftButton);
        QCOMPARE(tapped, QStringList{"dorvex"});
        QVERIFY(!row.chips().at(0)->hasAction());
        row.setBusy(false);
        QTest::mouseClick(row.chips().at(0), Qt::LeftButton);
        // Two, not three: the click made while busy was dropped, not kept for later.
        QCOMPARE(tapped.size(), 2);
        QCOMPARE(row.chips().at(1)->toolTip(), QStringLiteral("Coming soon"));
        QCOMPARE(row.chips().at(0)->toolTip(), QStringLiteral("Sign in with your DORVEX account"));
    }

    // Screen readers hear an available chip as a button, enabled only while a tap runs its
    // action (not while busy); a soon chip is no button and never enabled.
    void accessibleStateFollowsTheAction() {
        VarenoSocialRow row;
        row.setOnDorvex([] {});
        row.setProviders(VarenoLoginProviders::defaults());
        row.resize(400, 100);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // Asks for the interface of chip i afresh on each call. Qt owns the returned interfaces,
        // so the test does not delete them.
        auto stateOf = [&](int i) { return QAccessible::queryAccessibleInterface(row.chips().at(i)); };
        QAccessibleInterface* dorvex = stateOf(0);
        QAccessibleInterface* apple = stateOf(1);
        QVERIFY(dorvex && apple);
        QCOMPARE(dorvex->role(), QAccessible::Button);
        QVERIFY(!dorvex->state().disabled);
        QCOMPARE(dorvex->text(QAccessible::Name), QStringLiteral("Sign in with your DORVEX account"));
        QVERIFY(apple->role() != QAccessible::Button);
        QVERIFY(apple->state().disabled);
        QCOMPARE(apple->text(QAccessible::Name), QStringLiteral("Coming soon"));
        row.setBusy(true);
        // The widget itself stays enabled while busy, so the accessible state has to follow the
        // action and not isEnabled().
        QVERIFY(row.chips().at(0)->isEnabled());  // drawn as usual
        QVERIFY(stateOf(0)->state().disabled);
        // With no action names, assistive technology has nothing to trigger while the row is busy.
        QVERIFY(stateOf(0)->actionInterface()->actionNames().isEmpty());
        row.setBusy(false);
        QVERIFY(!stateOf(0)->state().disabled);
    }

    void rendering() {
        VarenoSocialRow row;
        for (P p : kLoginProviders) row.setOnTap(p, [] {});
        row.setProviders(VarenoLoginProviders(StateMap{{P::dorvex, {true, false}}, {P::google, {true, false}},
                                                       {P::apple, {false, true}}, {P::facebook, {false, true}}}));
        row.resize(420, 110);
        // grab() paints the row into an image without showing a window.
        const QImage img = row.grab().toImage();
        QVERIFY(!img.isNull());
        img.save(QDir::temp().filePath(QStringLiteral("quilta-social-row.png")));
        // The Google chip holds its colours; the soon chips are grey.
        bool sawRed = false;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // One matching pixel is enough. A grey has equal channels, so 210, 210, 210 passes
                // the red limit but fails on green; only a strong red such as 220, 60, 50 counts.
                if (c.red() > 200 && c.green() < 110 && c.blue() < 110) sawRed = true;
            }
        QVERIFY(sawRed);
    }
};

QUILTA_TEST(SocialRowTest)
#include "test_social_row.moc"
