/*
 * Drives the text size setting through its static calls, from the snapping of a number to the
 * published value and the stored preference. The steps are 0.9, 1.0, 1.15 and 1.3, with 1.0 as the
 * default. A set snaps, publishes and stores; a load goes the other way, from the store to the
 * published value. The setting, the preference store and the app language are shared by the whole
 * process, so each test starts from a new in-memory store and a reset setting.
 */
#include "core/text/i18n.h"
#include "core/text/pref_access.h"
#include "core/text/text_catalog.h"
#include "core/text/text_scale.h"
#include "support/test_registry.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace quilta;

namespace {

// Fails on every access, to show that TextScale keeps store exceptions away from its callers.
class textScaleBrokenPrefs : public PrefAccess {
public:
    QVariant get(const QString&) override { throw std::runtime_error("store unavailable"); }
    void set(const QString&, const QVariant&) override { throw std::runtime_error("store unavailable"); }
    void remove(const QString&) override { throw std::runtime_error("store unavailable"); }
};

}  // namespace

class TestTextScale : public QObject {
    Q_OBJECT
    std::shared_ptr<MemoryPrefAccess> prefs_;
    // Zero means signed out. The lambda set in init reads this field when it is called, so a test
    // signs a user in or out just by assigning it.
    qint64 user_ = 0;

    // A missing key gives an invalid QVariant, which converts to 0.0. That equals no step, so a
    // value that was not written cannot pass for a stored one.
    double stored(const QString& key) { return prefs_->get(key).toDouble(); }

private slots:
    // Qt Test calls this before each test function and again before each data row, so no size or
    // key carries over.
    void init() {
        prefs_ = std::make_shared<MemoryPrefAccess>();
        PrefAccess::install(prefs_);
        TextScale::resetForTest();
        user_ = 0;
        TextScale::setUserIdSource([this] { return user_; });
    }
    // Runs once after the last test. The language is reset as well because labels() changes it.
    void cleanupTestCase() {
        TextScale::resetForTest();
        PrefAccess::resetForTest();
        AppLang::resetForTest();
    }

    // The nearest step wins: 1.1 is 0.05 from 1.15 but 0.10 from 1.0, so it gives index 2. Numbers
    // beyond either end take the end step.
    void indexOf_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("index");
        QTest::newRow("1.2 nearer 1.15") << 1.2 << 2;
        QTest::newRow("2.0") << 2.0 << 3;
        QTest::newRow("0.5") << 0.5 << 0;
        QTest::newRow("1.1") << 1.1 << 2;
        QTest::newRow("1.05") << 1.05 << 1;
        QTest::newRow("exact 0.9") << 0.9 << 0;
        QTest::newRow("exact 1.3") << 1.3 << 3;
        QTest::newRow("negative") << -4.0 << 0;
        // NaN has no distance to compare, so it gives the default index 1. Infinity does the same
        // and does not land on the largest step.
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 1;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 1;
    }
    void indexOf() {
        QFETCH(double, x);
        QFETCH(int, index);
        QCOMPARE(TextScale::indexOf(x), index);
    }

    // A label belongs to the snapped step, so 9 reads as the label of 1.3. The language is looked
    // up at each call.
    void labels() {
        AppLang::code().set("en");
        QCOMPARE(TextScale::label(1.05), QStringLiteral("Default"));
        QCOMPARE(TextScale::label(0.9), QStringLiteral("Small"));
        QCOMPARE(TextScale::label(1.2), QStringLiteral("Large"));
        QCOMPARE(TextScale::label(9), QStringLiteral("Extra large"));
        AppLang::code().set("pt");
        QCOMPARE(TextScale::label(1.3), QStringLiteral("Muito grande"));
        AppLang::code().set("ja");
        QCOMPARE(TextScale::label(1.0), QStringLiteral("標準"));
    }

    void setSnapsPublishesAndStores() {
        QSignalSpy spy(&TextScale::value(), &ObservableBase::changed);
        TextScale::set(1.2);
        QCOMPARE(TextScale::value().value(), 1.15);
        QCOMPARE(stored("text_scale"), 1.15);
        // A signed-out user must not leave a key for user id 0.
        QVERIFY(!prefs_->get("text_scale_u0").isValid());
        TextScale::set(2.0);
        QCOMPARE(TextScale::value().value(), 1.3);
        TextScale::set(0.5);
        QCOMPARE(TextScale::value().value(), 0.9);
        // One signal for each real change: 1.0 to 1.15, then 1.3, then 0.9.
        QCOMPARE(spy.count(), 3);
        TextScale::set(0.7);  // same step: nobody is told
        QCOMPARE(spy.count(), 3);
    }

    // A signed-in user's size goes to the user key and also to the shared key, which load falls
    // back to for users without a value.
    void signedInUserGetsOwnKey() {
        user_ = 42;
        TextScale::set(1.3);
        QCOMPARE(stored("text_scale_u42"), 1.3);
        QCOMPARE(stored("text_scale"), 1.3);
        QCOMPARE(TextScale::userKey(42), QStringLiteral("text_scale_u42"));
    }

    void steps() {
        TextScale::set(1.3);
        TextScale::bigger();
        QCOMPARE(TextScale::value().value(), 1.3);
        // Removing the key makes the next write visible, as the published value stays at 1.3.
        prefs_->remove("text_scale");
        TextScale::bigger();  // stays, but is stored again
        QCOMPARE(stored("text_scale"), 1.3);
        TextScale::smaller();
        QCOMPARE(TextScale::value().value(), 1.15);
        // Three calls from 1.15 give 1.0, 0.9 and 0.9 again: the lowest step holds.
        TextScale::smaller();
        TextScale::smaller();
        TextScale::smaller();
        QCOMPARE(TextScale::value().value(), 0.9);
        TextScale::reset();
        QCOMPARE(TextScale::value().value(), 1.0);
        QCOMPARE(stored("text_scale"), 1.0);
    }

    // The user key comes first, then the shared key, then the default.
    void loadPrefersUserValue() {
        prefs_->set("text_scale_u42", 1.3);
        prefs_->set("text_scale", 0.9);
        user_ = 42;
        TextScale::load();
        QCOMPARE(TextScale::value().value(), 1.3);
        user_ = 0;  // signed out
        TextScale::load();
        QCOMPARE(TextScale::value().value(), 0.9);
        user_ = 7;  // a user without an own value
        TextScale::load();
        QCOMPARE(TextScale::value().value(), 0.9);
    }

    void loadSnapsAndDefaults() {
        prefs_->set("text_scale", 1.1);
        TextScale::load();
        QCOMPARE(TextScale::value().value(), 1.15);
        prefs_->set("text_scale", QStringLiteral("1.3"));  // as an INI file gives it back
        TextScale::load();
        QCOMPARE(TextScale::value().value(), 1.3);
        prefs_->set("text_scale", QStringLiteral("large"));  // unreadable counts as nothing
        TextScale::load();
        QCOMPARE(TextScale::value().value(), 1.0);
        prefs_->remove("text_scale");
        // Puts a size other than the default in place, so the load below proves that an empty
        // store brings back 1.0.
        TextScale::set(1.3);
        prefs_->remove("text_scale");
        TextScale::load();
        QCOMPARE(TextScale::value().value(), 1.0);
    }

    // Unlike a missing value, a read that throws keeps the current size.
    void storeFailuresAreIgnored() {
        PrefAccess::install(std::make_shared<textScaleBrokenPrefs>());
        user_ = 42;
        TextScale::set(1.3);
        QCOMPARE(TextScale::value().value(), 1.3);  // published all the same
        TextScale::load();
        QCOMPARE(TextScale::value().value(), 1.3);  // a failed read changes nothing
    }

    // The factor is system times value, held within limits: 2.0 * 1.3 = 2.6 becomes 2.2, and 0.8 *
    // 0.9 = 0.72 becomes 0.8. At value 1.0 the system factor passes through untouched, even 2.5.
    void effectiveFactor_data() {
        QTest::addColumn<double>("system");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("factor");
        QTest::newRow("default keeps system") << 2.5 << 1.0 << 2.5;
        QTest::newRow("product") << 1.0 << 1.15 << 1.15;
        QTest::newRow("clamped high") << 2.0 << 1.3 << 2.2;
        QTest::newRow("clamped low") << 0.8 << 0.9 << 0.8;
    }
    void effectiveFactor() {
        QFETCH(double, system);
        QFETCH(double, value);
        QFETCH(double, factor);
        QCOMPARE(TextScale::effectiveFactor(system, value), factor);
    }
};
QUILTA_TEST(TestTextScale)

#include "test_text_scale.moc"
