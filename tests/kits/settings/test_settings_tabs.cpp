// The settings kit's frame: the layout by the width offered to it (720 side, 719.9 narrow), the
// first selection, the selection carried across a layout switch, pages kept alive in the narrow
// layout and built afresh in the side layout, the clamp when the host drops tabs, and the tab
// controller kept or replaced.
#include "kits/settings/settings_kit_look.h"
#include "kits/settings/vareno_settings_tabs.h"
#include "support/test_registry.h"

#include <QtCore/QPointer>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace quilta;

namespace {

// Tabs whose pages are tall scrolling pages that count how often they were built.
struct TabBench {
    QHash<QString, int> builds;

    QList<VarenoSettingsTab> tabs(const QStringList& ids, const QString& labelPrefix = QStringLiteral("Tab ")) {
        QList<VarenoSettingsTab> out;
        for (const QString& id : ids) {
            VarenoSettingsTab t;
            t.id = id;
            t.label = labelPrefix + id;
            t.builder = [this, id]() -> QWidget* {
                ++builds[id];
                QList<QWidget*> rows;
                for (int i = 0; i < 40; ++i) {
                    auto* row = new QLabel(id + QStringLiteral(" row ") + QString::number(i));
                    row->setMinimumHeight(40);
                    rows.append(row);
                }
                auto* page = new VarenoSettingsPage(rows);
                page->setObjectName(QStringLiteral("page-") + id);
                return page;
            };
            out.append(t);
        }
        return out;
    }
};

const QStringList kSixIds{"general", "language", "storage", "notifications", "account", "about"};

}  // namespace

class VarenoSettingsTabsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<VarenoSettingsTabs> frame_;
    TabBench bench_;

    VarenoSettingsTabs& show(const QStringList& ids, int width, VarenoSettingsTabs::Options options = {}) {
        frame_ = std::make_unique<VarenoSettingsTabs>(bench_.tabs(ids), options);
        frame_->resize(width, 600);
        frame_->show();
        QCoreApplication::processEvents();
        return *frame_;
    }

    void resize(int width) {
        frame_->resize(width, 600);
        QCoreApplication::processEvents();
    }

private slots:
    void init() {
        settingskit::setAnimations(false);
        bench_ = TabBench();
    }
    void cleanup() { frame_.reset(); }

    void layoutFollowsTheOfferedWidth_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("side");
        QTest::newRow("720: side list") << 720.0 << true;
        QTest::newRow("719.9: tab bar") << 719.9 << false;
        QTest::newRow("1280: side list") << 1280.0 << true;
        QTest::newRow("320: tab bar") << 320.0 << false;
    }
    void layoutFollowsTheOfferedWidth() {
        QFETCH(double, width);
        QFETCH(bool, side);
        QCOMPARE(VarenoSettingsTabs::usesSideLayout(width, 720), side);
        // The widget measures its own width, not the window's.
        VarenoSettingsTabs& f = show(kSixIds, int(std::floor(width)));
        QCOMPARE(f.layoutMode(), side ? VarenoSettingsTabs::Layout::Side : VarenoSettingsTabs::Layout::Narrow);
        QCOMPARE(bool(f.findChild<QWidget*>(QStringLiteral("vareno-settings-side"))), side);
        QCOMPARE(bool(f.findChild<QWidget*>(QStringLiteral("vareno-settings-topbar"))), !side);
        if (side) {
            for (const QString& id : kSixIds) QVERIFY(f.findChild<QWidget*>(QStringLiteral("vareno-settings-side-") + id));
            QVERIFY(f.findChild<QWidget*>(QStringLiteral("vareno-settings-content-general")));
        }
    }

    void noTabsShowNothing() {
        VarenoSettingsTabs& f = show({}, 500);
        QCOMPARE(f.layoutMode(), VarenoSettingsTabs::Layout::None);
        QVERIFY(!f.controller());
        QVERIFY(!f.page());
        resize(900);
        QCOMPARE(f.layoutMode(), VarenoSettingsTabs::Layout::None);
    }

    void firstSelection_data() {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QString>("initialId");
        QTest::addColumn<bool>("given");
        QTest::addColumn<int>("index");
        QTest::newRow("none given") << QStringList{"a", "b", "c"} << QString() << false << 0;
        QTest::newRow("matching") << QStringList{"a", "b", "c"} << QString("c") << true << 2;
        QTest::newRow("no match") << QStringList{"a", "b", "c"} << QString("zz") << true << 0;
        QTest::newRow("two of the same id") << QStringList{"a", "b", "b"} << QString("b") << true << 1;
    }
    void firstSelection() {
        QFETCH(QStringList, ids);
        QFETCH(QString, initialId);
        QFETCH(bool, given);
        QFETCH(int, index);
        VarenoSettingsTabs::Options options;
        if (given) options.initialId = initialId;
        QCOMPARE(VarenoSettingsTabs::initialIndex(bench_.tabs(ids), options.initialId), index);
        QCOMPARE(show(ids, 900, options).index(), index);
    }

    // The fourth tab chosen in the side list stays chosen when the window narrows, with the
    // controller already on it.
    void selectionSurvivesTheSwitch() {
        VarenoSettingsTabs& f = show(kSixIds, 900);
        QVERIFY(!f.controller());  // a frame only shown wide never makes one
        QTest::mouseClick(f.findChild<QWidget*>(QStringLiteral("vareno-settings-side-notifications")), Qt::LeftButton);
        QCOMPARE(f.index(), 3);
        QVERIFY(f.findChild<QWidget*>(QStringLiteral("vareno-settings-content-notifications")));
        resize(700);
        QCOMPARE(f.layoutMode(), VarenoSettingsTabs::Layout::Narrow);
        QCOMPARE(f.index(), 3);
        QVERIFY(f.controller());
        QCOMPARE(f.controller()->index(), 3);
        QCOMPARE(f.page()->objectName(), QString("page-notifications"));
        // Narrow, then wide again: the tab chosen from the bar carries over.
        QTest::mouseClick(f.findChild<QWidget*>(QStringLiteral("vareno-settings-tab-about")), Qt::LeftButton);
        QCOMPARE(f.index(), 5);
        resize(1000);
        QVERIFY(f.findChild<QWidget*>(QStringLiteral("vareno-settings-content-about")));
    }

    // Narrow: a visited page is kept with its scroll position. Side: built afresh each time.
    void pagesKeptNarrowRebuiltSide() {
        VarenoSettingsTabs& f = show(kSixIds, 600);
        QPointer<QWidget> first = f.page();
        auto* scroll = qobject_cast<QScrollArea*>(first.data());
        QVERIFY(scroll);
        scroll->verticalScrollBar()->setValue(300);
        f.select(1);
        f.select(0);
        QCOMPARE(f.page(), first.data());
        QCOMPARE(scroll->verticalScrollBar()->value(), 300);
        QCOMPARE(bench_.builds.value("general"), 1);
        QCOMPARE(bench_.builds.value("language"), 1);

        resize(900);
        QCOMPARE(bench_.builds.value("general"), 2);  // the side layout builds its own
        f.select(1);
        f.select(0);
        QCOMPARE(bench_.builds.value("general"), 3);
        auto* fresh = qobject_cast<QScrollArea*>(f.page());
        QVERIFY(fresh);
        QCOMPARE(fresh->verticalScrollBar()->value(), 0);
    }

    void pageBesideTheListIsAtMostTheMaximum_data() {
        QTest::addColumn<double>("maxContent");
        QTest::addColumn<int>("width");
        QTest::newRow("settings: 760") << 760.0 << 760;
        QTest::newRow("location: no practical limit") << 4000.0 << 1280 - 232;
    }
    void pageBesideTheListIsAtMostTheMaximum() {
        QFETCH(double, maxContent);
        QFETCH(int, width);
        VarenoSettingsTabs::Options options;
        options.maxContentWidth = maxContent;
        VarenoSettingsTabs& f = show(kSixIds, 1280, options);
        QWidget* holder = f.contentHolder();
        QVERIFY(holder);
        QCOMPARE(holder->geometry(), QRect(232, 0, width, 600));
        QCOMPARE(f.findChild<QWidget*>(QStringLiteral("vareno-settings-side"))->width(), 232);
    }

    // Fewer tabs while the last is chosen: the new last one. The controller is replaced when the
    // count changes, kept when only labels change.
    void fewerTabsClampAndTheController() {
        VarenoSettingsTabs& f = show(kSixIds, 600);
        f.select(5);
        QPointer<VarenoTabController> controller = f.controller();
        QVERIFY(controller);
        f.setTabs(bench_.tabs(kSixIds, QStringLiteral("Renamed ")));
        QCOMPARE(f.controller(), controller.data());
        QCOMPARE(f.index(), 5);

        QSignalSpy selected(&f, &VarenoSettingsTabs::selected);
        f.setTabs(bench_.tabs(kSixIds.mid(0, 4)));
        QCOMPARE(f.index(), 3);
        QCOMPARE(selected.size(), 1);
        QVERIFY(f.controller());
        QVERIFY(f.controller() != controller.data());
        QCOMPARE(f.controller()->length(), 4);
        QCOMPARE(f.controller()->index(), 3);
        QCOMPARE(f.page()->objectName(), QString("page-notifications"));

        f.setTabs({});
        QCOMPARE(f.index(), 0);
        QCOMPARE(f.layoutMode(), VarenoSettingsTabs::Layout::None);
    }

    // A side item's label breaks between words (a larger text size or a longer language must not
    // cut "Armazenamento e dados" into "Armazenamento e d" / "ados"); only a word longer than the
    // line is cut.
    void sideLabelsBreakBetweenWords_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fitting");  // the text just fitting the line
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("between words") << "Armazenamento e dados" << "Armazenamento e d" << QStringList{"Armazenamento e", "dados"};
        QTest::newRow("fits") << "Sobre" << "Sobre" << QStringList{"Sobre"};
        QTest::newRow("one long word") << "Armazenamento" << "Armazen" << QStringList{};
    }
    void sideLabelsBreakBetweenWords() {
        QFETCH(QString, text);
        QFETCH(QString, fitting);
        QFETCH(QStringList, lines);
        const QFont font = settingskit::font(14 * 1.15, 700);
        const double width = QFontMetricsF(font).horizontalAdvance(fitting) + 1;
        const QStringList got = settingsKitWrappedLines(font, text, width);
        if (!lines.isEmpty()) {
            QCOMPARE(got, lines);
        } else {
            QVERIFY2(got.size() >= 2, qPrintable(got.join('|')));
            QCOMPARE(got.join(QString()), text);
        }
    }
};

QUILTA_TEST(VarenoSettingsTabsTest)
#include "test_settings_tabs.moc"
