// Filter groups, the popover's geometry, remembered filters per user and the website stage filter.
#include "core/net/api_test_env.h"
#include "core/text/app_lang.h"
#include "platform/prefs.h"
#include "screens/home/lists/compact_filter_bar.h"
#include "screens/home/lists/filter_options.h"
#include "screens/home/lists/home_list_rules.h"
#include "support/test_registry.h"
#include "widgets/controls.h"
#include "widgets/ui_style.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>

using namespace quilta;
using namespace quilta::test;

namespace {

// Builds the website status group with a chosen number of waiting items. Only the "pending" count
// is set, so "all" stays 0 and the counts need not add up. The callback keeps the bare pointer, so
// a given list must outlive every copy of the spec; without a list, reports are dropped.
FilterGroupSpec statusGroup(const QString& value, qint64 pendingCount, QStringList* reports = nullptr) {
    BucketCounts counts = countSiteBuckets({});
    counts["pending"] = pendingCount;
    return siteStatusGroupSpec(counts, value, [reports](const QString& v) {
        if (reports) reports->append(v);
    });
}

}  // namespace

// Checks the parts of the filters that need no widget: where the popover goes, what state a group
// is in, how items are counted and how things are named in three languages.
class FilterSpecTest : public QObject {
    Q_OBJECT
private slots:
    // Also undoes the language changes made by the label tests, as it runs before each test and
    // data row.
    void init() { AppLang::code().set(QStringLiteral("en")); }

    void popoverGeometry_data() {
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<QRectF>("button");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("maxHeight");
        // The popover's right edge meets the button's: 554 + 36 = 590, less the width of 300,
        // gives left 290. Its top lies 6 below the button: 64 + 36 + 6 = 106. The height stops at
        // 560 although more room is left.
        QTest::newRow("right edges line up") << QSizeF(600, 700) << QRectF(554, 64, 36, 36) << 290.0 << 106.0 << 300.0
                                             << 560.0;
        // Below top 546 only 154 of the 700 remain, so the least height of 160 applies, even
        // though the popover then reaches past the window's bottom.
        QTest::newRow("low button: least height") << QSizeF(600, 700) << QRectF(554, 504, 36, 36) << 290.0 << 546.0
                                                  << 300.0 << 160.0;
        // Lining up the right edges would give 136 - 300 = -164, so left is held at the margin of
        // 8.
        QTest::newRow("button near the left edge") << QSizeF(1280, 800) << QRectF(100, 10, 36, 36) << 8.0 << 52.0
                                                   << 300.0 << 560.0;
        // Lining up would give 1306 - 300 = 1006; left is held at 1280 - 300 - 8 = 972, which
        // keeps the margin on the right.
        QTest::newRow("button past the right edge") << QSizeF(1280, 800) << QRectF(1270, 10, 36, 36) << 972.0 << 52.0
                                                    << 300.0 << 560.0;
        // The width becomes 260 less a margin of 8 on both sides, 244. The height is what remains
        // under the top less 12: 500 - 52 - 12 = 436.
        QTest::newRow("narrow window: width shrinks") << QSizeF(260, 500) << QRectF(200, 10, 36, 36) << 8.0 << 52.0
                                                      << 244.0 << 436.0;
        // The margins would leave 150 - 16 = 134, but the width does not go under 200, so here the
        // popover is wider than the window.
        QTest::newRow("tiny window: least width") << QSizeF(150, 300) << QRectF(100, 10, 36, 36) << 8.0 << 52.0
                                                  << 200.0 << 236.0;
    }
    void popoverGeometry() {
        QFETCH(QSizeF, window);
        QFETCH(QRectF, button);
        QFETCH(double, left);
        QFETCH(double, top);
        QFETCH(double, width);
        QFETCH(double, maxHeight);
        const FilterPopoverGeometry g = filterPopoverGeometry(window, button);
        QCOMPARE(g.left, left);
        QCOMPARE(g.top, top);
        QCOMPARE(g.width, width);
        QCOMPARE(g.maxHeight, maxHeight);
    }

    void groupStates_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("pending");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("attention");
        QTest::addColumn<QString>("label");
        // Three items wait, yet there is no attention: the default "all" already includes them.
        QTest::newRow("default") << "all" << qint64(3) << false << false << "All";
        // Attention needs both a filter that hides the waiting items and a count above 0. This row
        // has both; the next two each lack one.
        QTest::newRow("filtered away from waiting items") << "resolved" << qint64(3) << true << true << "Closed";
        QTest::newRow("filtered to the waiting items") << "pending" << qint64(3) << true << false << "Pending";
        QTest::newRow("highlight with count 0") << "active" << qint64(0) << true << false << "In progress";
        // An unknown value is no error: it counts as an active filter that hides the waiting item,
        // and its raw text serves as the label.
        QTest::newRow("value outside the options: raw") << "weird" << qint64(1) << true << true << "weird";
    }
    void groupStates() {
        QFETCH(QString, value);
        QFETCH(qint64, pending);
        QFETCH(bool, active);
        QFETCH(bool, attention);
        QFETCH(QString, label);
        const FilterGroupSpec g = statusGroup(value, pending);
        QCOMPARE(g.active(), active);
        QCOMPARE(g.needsAttention(), attention);
        QCOMPARE(g.valueLabel(), label);
    }

    void siteStatusGroupShape() {
        const FilterGroupSpec g = statusGroup(QStringLiteral("all"), 2);
        QCOMPARE(g.id, QStringLiteral("status"));
        QCOMPARE(g.label, QStringLiteral("Status"));
        QCOMPARE(g.defaultValue, QStringLiteral("all"));
        QStringList values, labels;
        for (const FilterOpt& o : g.options) {
            values << o.value;
            labels << o.label;
            // Only "pending" is highlighted, and that is the option whose count drives
            // needsAttention in the rows above.
            QCOMPARE(o.highlight, o.value == QLatin1String("pending"));
            QVERIFY(o.count.has_value());
        }
        // The order is part of the check, because these lists follow the order of the options:
        // waiting items first and "all" last.
        QCOMPARE(values, (QStringList{"pending", "active", "resolved", "archived", "all"}));
        QCOMPARE(labels, (QStringList{"Pending", "In progress", "Closed", "Archived", "All"}));
        QCOMPARE(g.options.first().count.value(), 2);
    }

    void bucketCounts() {
        BucketCounts empty = countSiteBuckets({});
        // The fallback of -1 tells a missing bucket from one that is there with 0. Without any
        // items, all five buckets must still exist.
        for (const QString& b : siteBuckets()) QCOMPARE(empty.value(b, -1), 0);
        QCOMPARE(empty.size(), 5);
        const BucketCounts c = countSiteBuckets({"pending", "pending", "resolved"});
        QCOMPARE(c.value("pending"), 2);
        QCOMPARE(c.value("active"), 0);
        QCOMPARE(c.value("resolved"), 1);
        QCOMPARE(c.value("archived"), 0);
        // "all" is the total over the items, 2 pending + 1 resolved = 3, and not a status that
        // items carry.
        QCOMPARE(c.value("all"), 3);
        // A status that is no known bucket gets an entry under its own name and still counts in
        // the total, so no item vanishes from "all".
        const BucketCounts odd = countSiteBuckets({"later", ""});
        QCOMPARE(odd.value("later"), 1);
        QCOMPARE(odd.value("all"), 2);
    }

    void siteLabels_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("bucket");
        QTest::addColumn<QString>("label");
        QTest::newRow("en pending") << "en" << "pending" << "Pending";
        QTest::newRow("pt active") << "pt" << "active" << "Em andamento";
        QTest::newRow("ja resolved") << "ja" << "resolved" << "完了";
        QTest::newRow("ja archived") << "ja" << "archived" << "アーカイブ";
        // An unknown bucket takes the label of "all", unlike valueLabel, which shows an unknown
        // value raw.
        QTest::newRow("unknown gives all") << "en" << "nonsense" << "All";
        QTest::newRow("pt unknown gives all") << "pt" << "" << "Todos";
    }
    void siteLabels() {
        QFETCH(QString, lang);
        QFETCH(QString, bucket);
        QFETCH(QString, label);
        // Replaces the English set by init, so it has to come before the label is asked for.
        AppLang::code().set(lang);
        QCOMPARE(siteFilterLabel(bucket), label);
    }

    void commonLabels() {
        AppLang::code().set(QStringLiteral("pt"));
        QCOMPARE(fbFilters(), QStringLiteral("Filtros"));
        QCOMPARE(fbStatus(), QStringLiteral("Atendimento"));
        QCOMPARE(fbShow(), QStringLiteral("Mostrar"));
        AppLang::code().set(QStringLiteral("ja"));
        QCOMPARE(fbOrigin(), QStringLiteral("相手"));
        QCOMPARE(fbCategory(), QStringLiteral("カテゴリ"));
        AppLang::code().set(QStringLiteral("en"));
        QCOMPARE(fbScope(), QStringLiteral("Scope"));
        QCOMPARE(fbClosed(), QStringLiteral("Closed"));
        QCOMPARE(fbState(), QStringLiteral("State"));
    }
};

// Checks how choices are stored and read back. Each test makes its own ApiTestEnv before touching
// preferences or signing in, and the signed-in user's id becomes part of the key.
class RememberedFilterTest : public QObject {
    Q_OBJECT
private slots:
    void keysPerUser() {
        ApiTestEnv env;
        // Before sign-in the user id in the key is 0; after signing in as 42 the same name leads
        // to another key, so the choices stay apart.
        QCOMPARE(rememberedFilterPrefKey("people_filter"), QStringLiteral("people_filter_0"));
        QCOMPARE(siteFilterPrefKey("site"), QStringLiteral("site_filter_0"));
        env.signIn(QStringLiteral("tok"), 42);
        QCOMPARE(rememberedFilterPrefKey("people_filter"), QStringLiteral("people_filter_42"));
        QCOMPARE(siteFilterPrefKey("portal"), QStringLiteral("portal_filter_42"));
    }

    void storedValuesAndFallbacks() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"), 42);
        const QStringList allowed = peopleFilterValues();
        // Nothing has been stored yet, so this is the fallback given by the caller.
        QCOMPARE(rememberedFilter("people_filter", "all", allowed), QStringLiteral("all"));
        rememberFilter("people_filter", "personal");
        QCOMPARE(Prefs::I().getString("people_filter_42"), QStringLiteral("personal"));
        QCOMPARE(rememberedFilter("people_filter", "all", allowed), QStringLiteral("personal"));
        // A value outside the list gives the fallback and stays stored as it was.
        Prefs::I().setString("people_filter_42", "everyone");
        QCOMPARE(rememberedFilter("people_filter", "all", allowed), QStringLiteral("all"));
        QCOMPARE(Prefs::I().getString("people_filter_42"), QStringLiteral("everyone"));
    }

    void usersAndListsDoNotShareChoices() {
        ApiTestEnv env;
        env.signIn(QStringLiteral("tok"), 42);
        const BucketCounts pending = countSiteBuckets({"pending"});
        siteFilterSave("site", "all");
        QCOMPARE(siteFilterEffective("site", pending), QStringLiteral("all"));  // stays in force while items wait
        // "portal" has no saved choice, so the counts decide: with an item waiting it starts on
        // "pending". The "all" saved for "site" must not leak into it.
        QCOMPARE(siteFilterEffective("portal", pending), QStringLiteral("pending"));
        env.signIn(QStringLiteral("tok2"), 43);
        QCOMPARE(siteFilterEffective("site", pending), QStringLiteral("pending"));
        // User 43 has saved nothing either; with no item waiting, the starting filter is "active"
        // instead.
        QCOMPARE(siteFilterEffective("site", countSiteBuckets({"active"})), QStringLiteral("active"));
        // A saved value that is no bucket is treated as no choice, so the counts decide again and
        // one waiting item gives "pending".
        siteFilterSave("site", "bogus");
        QCOMPARE(siteFilterEffective("site", pending), QStringLiteral("pending"));
    }
};

class CompactFilterBarTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        AppLang::code().set(QStringLiteral("en"));
        // Without animations the visible state can be checked right after a change.
        setAnimationsEnabled(false);
    }

    void noGroupsNoButtonNoChips() {
        CompactFilterBar bar(QStringLiteral("chats-filters"));
        bar.resize(360, 60);
        // A child of a hidden window never counts as visible, so without show() the checks below
        // would pass whatever the bar does.
        bar.show();
        QVERIFY(!bar.filtersButton()->isVisible());
        QVERIFY(!bar.findChild<QWidget*>("chats-filters-chips")->isVisible());
    }

    void defaultsShowGreyButtonAndNoChip() {
        CompactFilterBar bar(QStringLiteral("site-filters"));
        // Two items wait, but the group stands at its default, so it is neither counted as active
        // nor marked for attention.
        bar.setGroups({statusGroup("all", 2)});
        bar.resize(360, 60);
        bar.show();
        QVERIFY(bar.filtersButton()->isVisible());
        QCOMPARE(bar.filtersButton()->activeGroups(), 0);
        QVERIFY(!bar.filtersButton()->attention());
        QVERIFY(!bar.findChild<QWidget*>("site-filters-chips")->isVisible());
    }

    void activeGroupShowsCountChipAndAttention() {
        // Declared before the bar, so the list the callback writes to is destroyed after it.
        QStringList reports;
        CompactFilterBar bar(QStringLiteral("site-filters"));
        bar.setGroups({statusGroup("resolved", 2, &reports)});
        bar.resize(360, 80);
        bar.show();
        QCOMPARE(bar.filtersButton()->activeGroups(), 1);
        QVERIFY(bar.filtersButton()->attention());
        // Child names are put together from the bar's name and the group's id: "site-filters" and
        // "status" give "site-filters-chip-status".
        auto* chip = bar.findChild<QAbstractButton*>("site-filters-chip-status");
        QVERIFY(chip);
        QCOMPARE(chip->text(), QStringLiteral("Closed"));
        // A tap on the chip goes back to the group's default.
        chip->click();
        // Polls for the report, so it may also arrive after click() has returned.
        QTRY_COMPARE(reports, QStringList{"all"});
    }

    void panelPicksClearsAndFollowsTheOwner() {
        QWidget window;
        // At 1280 wide the panel opens as a popover; narrowWindowOpensSheetWithDone covers the
        // sheet at 480.
        window.resize(1280, 800);
        QStringList reports;
        auto* bar = new CompactFilterBar(QStringLiteral("site-filters"), &window);
        bar->setGeometry(0, 0, 400, 80);
        // The owner stores each report and rebuilds the bar with it.
        std::function<void(const QString&)> owner;
        // A named std::function, captured by reference, lets the callback pass itself on, so each
        // rebuilt group reports to the same owner.
        owner = [&](const QString& v) {
            reports.append(v);
            BucketCounts counts = countSiteBuckets({"pending"});
            bar->setGroups({siteStatusGroupSpec(counts, v, owner)});
        };
        bar->setGroups({siteStatusGroupSpec(countSiteBuckets({"pending"}), "pending", owner)});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bar->openPanel();
        FilterPanel* panel = bar->panel();
        QVERIFY(panel);
        QVERIFY(!panel->sheetForm());  // wide window: popover without Done
        QVERIFY(!window.findChild<QWidget*>("site-filters-done"));
        QVERIFY(panel->clearButton());  // "pending" differs from "all"

        // The pick shows at once (pending choice), then the owner catches up.
        panel->pick("status", "archived");
        // The report must have arrived by the time pick() returns, hence no polling. Only the
        // panel's pending choice may take longer to clear, once the owner has set the new value.
        QCOMPARE(reports, QStringList{"archived"});
        QTRY_VERIFY(panel->pending().isEmpty());
        QCOMPARE(panel->effectiveValue(bar->groups().first()), QStringLiteral("archived"));
        // Choosing the selected option again still reports it.
        panel->pick("status", "archived");
        QCOMPARE(reports.size(), 2);

        // Clearing goes through the same callback as a pick, reporting the group's default. The
        // owner then rebuilds the bar, and the clear button goes away as no group differs any
        // more.
        panel->clearAll();
        QCOMPARE(reports.last(), QStringLiteral("all"));
        QTRY_VERIFY(!panel->clearButton());
        // Nothing left to clear: nothing is reported.
        const int before = reports.size();
        // The group now stands at its default, so a second clear must leave the report count as it
        // was.
        panel->clearAll();
        QCOMPARE(reports.size(), before);
    }

    void narrowWindowOpensSheetWithDone() {
        QWidget window;
        window.resize(480, 700);
        auto* bar = new CompactFilterBar(QStringLiteral("people-filters"), &window);
        bar->setGeometry(0, 0, 480, 60);
        // Filled in by hand, with options that carry no counts and no report callback, since this
        // test only opens the panel and picks nothing.
        FilterGroupSpec g;
        g.id = "people";
        g.label = "Show";
        g.value = "all";
        g.defaultValue = "all";
        g.options = {FilterOpt{"all", "All", std::nullopt, false}, FilterOpt{"company", "Company", std::nullopt, false}};
        bar->setGroups({g});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bar->openPanel();
        QVERIFY(bar->panel());
        QVERIFY(bar->panel()->sheetForm());
        QVERIFY(window.findChild<QWidget*>("people-filters-done"));
        // An option's name joins bar, group id and option value, so the repeated "people" is the
        // group's id.
        QVERIFY(window.findChild<QWidget*>("people-filters-people-company"));
        // The value equals the default, so there is nothing to clear.
        QVERIFY(!bar->panel()->clearButton());
    }
};

// Each of the three classes needs its own entry here. The moc output follows them because classes
// with Q_OBJECT are defined in this .cpp file.
QUILTA_TEST(FilterSpecTest)
QUILTA_TEST(RememberedFilterTest)
QUILTA_TEST(CompactFilterBarTest)
#include "test_filters.moc"
