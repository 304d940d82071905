// The details dialog as a widget: dialog or sheet by the view's width, the 2-s refresh of the live
// tabs, the tab strip, the chart's table, pictures of every kind of subject; and the fake office
// server's work-queue document for it, without personal data outside the full view.
#include "office/details/details_widgets.h"
#include "office/details/office_details.h"
#include "office/details/office_details_hooks.h"
#include "office/office_live_util.h"
#include "support/fake_office_details.h"
#include "support/overlay_waits.h"
#include "support/test_registry.h"
#include "widgets/overlay.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

using namespace quilta::test::office;
using quilta::Overlay;

namespace {

// The demo office with the details document applied, moved into a view that does not boot.
struct DialogRig {
    // Kept alive: the layer's wall clock reads the scene's clock.
    std::unique_ptr<LiveScene> sceneHolder = std::make_unique<LiveScene>();
    // Declared after the scene holder, so it is destroyed first: members go in reverse order, and
    // the layer moved into this view still reads the scene's clock.
    std::unique_ptr<OfficeView> view;
    qint64 now = 0;

    // Both documents are applied while the scene still owns its parts. adopt() then moves world,
    // sim and layer into the view, so from there on they are reached through view->scene(), as
    // room(), task() and agent() do, and the scene is kept for its clock.
    explicit DialogRig(const QString& viewKind = QStringLiteral("full"), QSize size = {1280, 800}) {
        LiveScene& scene = *sceneHolder;
        now = scene.now.toSecsSinceEpoch();
        scene.sim->applyData(simDoc("office_live_first.json"));
        scene.layer->apply(quilta::test::officeDetailsV3(viewKind, now));
        OfficeView::Options o;
        o.autoBoot = false;
        view = std::make_unique<OfficeView>(nullptr, QStringLiteral("en"), PavoHost{}, false, o);
        view->scene().adopt(std::move(scene.world), std::move(scene.sim), std::move(scene.layer));
        view->scene().setLayoutTexts(officeCopyEn());
        view->resize(size);
        view->scene().resize(QSizeF(size));
        view->show();
    }
    // Flattens the demo copy: {"a": {"en": "A"}} under "texts" becomes {"a": "A"}. A key without
    // an English text is left out, because inserting an undefined value into a QJsonObject removes
    // the key. A file that cannot be opened gives an empty object, not a failed test.
    static QJsonObject officeCopyEn() {
        QFile file(QStringLiteral(QUILTA_SOURCE_DIR "/tools/devserver/demo/office_copy.json"));
        if (!file.open(QIODevice::ReadOnly)) return {};
        const QJsonObject texts = QJsonDocument::fromJson(file.readAll()).object().value("texts").toObject();
        QJsonObject out;
        for (auto it = texts.begin(); it != texts.end(); ++it) out.insert(it.key(), it.value().toObject().value("en"));
        return out;
    }
    ORoom* room(const QString& key) const { return view->scene().world()->roomOf(key); }
    OActorP task(const QString& key) const { return view->scene().layer()->figureOf(key); }
    // The view's reading with the scene's clock (the documents' times are the scene's).
    OfficeDetailsContext ctx() const {
        // The replaced clock holds a bare pointer to the scene, so a context from here must not
        // outlive the rig.
        OfficeDetailsContext c = officeDetailsContext(view.get());
        LiveScene* scene = sceneHolder.get();
        c.now = [scene] { return scene->now; };
        return c;
    }
    OActorP agent() const {
        for (const OActorP& a : view->scene().sim()->actors)
            if (a->kind == u"agent") return a;
        return nullptr;
    }
};

QString pngDir() {
    const QString dir = QDir::temp().filePath(QStringLiteral("quilta-office-details"));
    QDir().mkpath(dir);
    return dir;
}

// QVERIFY returns from this helper alone: a picture that cannot be saved marks the test as failed,
// but the calling slot carries on.
void savePng(QWidget* w, const QString& name) {
    QVERIFY(w->grab().save(QDir(pngDir()).filePath(name + QStringLiteral(".png"))));
}

}  // namespace

// Qt Test feeds a slot from the one with the same name plus "_data". The slots share no fixture:
// those that need an office build a DialogRig of their own.
class OfficeDetailsDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dialogFrom720SheetBelow_data();
    void dialogFrom720SheetBelow();

    // Only "summary" and "now" are rebuilt by the 2-s tick.
    void tabChangesKeepTheDialogsTop();
    void refreshOnlyOnLiveTabs_data();
    void refreshOnlyOnLiveTabs();

    void tabStripPicksAndMissingTabFallsBack();

    void chartTableShowsEmptyCellsForZeros();

    // The control section comes from the hook; without one nothing stands in its place.
    void controlSectionFromTheHook();

    // Pictures of every subject, as a dialog (560 wide) and as a sheet (700 wide).
    void pictures();

    // Outside the full view the server sends no personal data at all.
    void fakeServerLeavesOutPersonalData();

    // A character's avatar is the office's own drawing when it can make one, else the initial.
    void avatarsComeFromTheOffice();
};

// 720 and 719 stand on both sides of the limit, so moving it by one pixel either way breaks a row:
// a limit of 721 fails the first, 719 the second.
void OfficeDetailsDialogTest::dialogFrom720SheetBelow_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("dialog");
    QTest::newRow("720") << 720 << true;
    QTest::newRow("719") << 719 << false;
    QTest::newRow("1280") << 1280 << true;
}

void OfficeDetailsDialogTest::dialogFrom720SheetBelow() {
    QFETCH(int, width);
    QFETCH(bool, dialog);
    DialogRig rig(QStringLiteral("full"), QSize(width, 800));
    // With neither an actor nor a room there is no subject, so no overlay is made and the call
    // returns null.
    QVERIFY(!openOfficeDetails(rig.view.get(), nullptr, nullptr, 0));
    Overlay* layer = openOfficeDetails(rig.view.get(), nullptr, rig.room("hub"), 0);
    QVERIFY(layer);
    QCOMPARE(layer->objectName(), dialog ? QStringLiteral("office-details-dialog") : QStringLiteral("office-details-sheet"));
    QVERIFY(quilta::test::waitFadedIn(rig.view.get()));
    // Layout requests wait in the event queue. Sending them now gives the panel its final size
    // before geometry() is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect panel = layer->panel()->geometry();
    if (dialog) {
        QVERIFY(panel.width() <= 560);
        QVERIFY(panel.height() <= 640);
        // At least 24 px stay free on each side. In the 720 row the right edge may reach 696 and
        // the bottom edge 776.
        QVERIFY(panel.left() >= 24 && panel.top() >= 24);
        QVERIFY(panel.right() <= width - 24 && panel.bottom() <= 800 - 24);
    } else {
        // A sheet takes at most 78% of the view's height: 800 * 0.78 = 624 px.
        QVERIFY2(panel.height() <= int(800 * 0.78), qPrintable(QString::number(panel.height())));
        // QRect::bottom() is top + height - 1, so a panel flush with the lower edge of an 800 px
        // view reports 799.
        QCOMPARE(panel.bottom(), 799);
    }
    OfficeDetailsBody* body = officeDetailsBodyOf(layer);
    QVERIFY(body);
    QCOMPARE(body->content().room(), rig.room("hub"));
    savePng(rig.view.get(), QStringLiteral("window-hub-%1").arg(width));
    // The close button closes it; the selection stays as it was.
    QPointer<Overlay> guard(layer);
    body->findChild<QToolButton*>(QStringLiteral("office-details-close"))->click();
    // The guard turns null when the overlay is destroyed, not when it is hidden. That may take
    // some turns of the event loop, so the check is repeated until it holds or times out.
    QTRY_VERIFY(!guard);
}

// Every tab has its own height: the dialog keeps its top (the tab bar stays under the pointer)
// and grows or shrinks below it; a scroll bar shows only when something is left to scroll to.
void OfficeDetailsDialogTest::tabChangesKeepTheDialogsTop() {
    DialogRig rig(QStringLiteral("full"), QSize(1280, 800));
    Overlay* layer = openOfficeDetails(rig.view.get(), nullptr, rig.room("hub"), 0);
    QVERIFY(layer);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    OfficeDetailsBody* body = officeDetailsBodyOf(layer);
    QVERIFY(body);
    const int top = layer->panel()->geometry().top();
    QSet<int> heights;
    auto* scroll = layer->panel()->findChild<QScrollArea*>();
    QVERIFY(scroll);
    for (const QString& tab : body->tabIds()) {
        body->pick(tab);
        // The panel follows the new tab's height at the content's layout request.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QRect panel = layer->panel()->geometry();
        heights << panel.height();
        QCOMPARE(panel.top(), top);
        QVERIFY(panel.bottom() <= 800 - 24);
        // Below the height cap everything shows: no scroll bar.
        if (panel.height() < 640 && panel.bottom() < 800 - 24) QVERIFY2(!scroll->verticalScrollBar()->isVisible(), qPrintable(tab));
    }
    QVERIFY(heights.size() > 1);  // the tabs differ, so the check above means something
    QVERIFY(scroll->styleSheet().contains(QStringLiteral("QScrollBar:vertical")));
    layer->close();
}

void OfficeDetailsDialogTest::refreshOnlyOnLiveTabs_data() {
    QTest::addColumn<QString>("tab");
    QTest::addColumn<bool>("rebuilt");
    QTest::newRow("summary") << "summary" << true;
    QTest::newRow("now") << "now" << true;
    QTest::newRow("today") << "today" << false;
    QTest::newRow("details") << "details" << false;
}

// Calls tick() by hand instead of waiting two seconds for the timer, whose interval and running
// state are checked separately. builds() counts the rebuilds: a live tab must give before + 1, the
// others exactly before.
void OfficeDetailsDialogTest::refreshOnlyOnLiveTabs() {
    QFETCH(QString, tab);
    QFETCH(bool, rebuilt);
    DialogRig rig;
    OfficeDetailsBody body(officeDetailsContext(rig.view.get()), nullptr, rig.room("hub"));
    body.show();
    QCOMPARE(body.refreshTimer()->interval(), 2000);
    QVERIFY(body.refreshTimer()->isActive());
    body.pick(tab);
    // Read after pick(), so that whatever picking a tab builds is not counted as work of the tick.
    const int before = body.builds();
    body.tick();
    QCOMPARE(body.builds(), before + (rebuilt ? 1 : 0));
}

void OfficeDetailsDialogTest::tabStripPicksAndMissingTabFallsBack() {
    DialogRig rig;
    ORoom room;
    room.key = QStringLiteral("saas:pirum");
    // Pirum has presence data in the document; a product room without it gets the product tabs.
    ORoom kanri;
    kanri.key = QStringLiteral("saas:kanri");
    OfficeDetailsBody body(officeDetailsContext(rig.view.get()), nullptr, &kanri);
    body.resize(560, 640);
    body.show();
    QCOMPARE(body.tabIds(), QStringList({"summary", "now", "today", "sales", "details"}));
    auto* sales = body.findChild<QToolButton*>(QStringLiteral("office-tab:sales"));
    QVERIFY(sales);
    sales->click();
    QCOMPARE(body.tab(), QStringLiteral("sales"));
    QVERIFY(body.shownTexts().join('\n').contains(QStringLiteral("Kanri · Ben")));
    // The view leaves "full": the sales tab goes and the dialog shows "summary".
    rig.view->scene().layer()->apply(quilta::test::officeDetailsV3(QStringLiteral("team"), rig.now));
    // rebuild() reads the layer again, finds "sales" gone from the tab list and falls back to
    // "summary" instead of staying on a tab that no longer exists.
    body.rebuild();
    QCOMPARE(body.tab(), QStringLiteral("summary"));
    QVERIFY(!body.tabIds().contains("sales"));
}

// One series with a single value gives 24 cells: the one for 9 o'clock reads "4", the other 23 are
// empty rather than "0".
void OfficeDetailsDialogTest::chartTableShowsEmptyCellsForZeros() {
    OHoursChart chart;
    std::vector<int> counts(24, 0);
    counts[9] = 4;
    chart.series = {{QStringLiteral("Done"), counts}};
    chart.tableLabel = QStringLiteral("Table");
    chart.note = QStringLiteral("note");
    chart.hour = 10;
    OfficeHoursChart w(chart);
    w.resize(520, 200);
    QVERIFY(!w.table());
    w.setTableOpen(true);
    QVERIFY(w.table());
    QStringList cells;
    for (QLabel* l : w.table()->findChildren<QLabel*>(QStringLiteral("office-hours-cell"))) cells << l->text();
    QCOMPARE(cells.size(), 24);
    QCOMPARE(cells.count(QString()), 23);
    QCOMPARE(cells.at(9), QStringLiteral("4"));
    auto* bars = w.findChild<OfficeHoursBars*>();
    QVERIFY(bars);
    // One series takes 54 px, the same step as between the baselines 48 and 102 in the hour bar
    // tests, and 18 px come on top.
    QCOMPARE(bars->heightForWidth(500), 54 + 18);
    QCOMPARE(bars->accessibleName(), QStringLiteral("Done: 4"));
}

void OfficeDetailsDialogTest::controlSectionFromTheHook() {
    DialogRig rig;
    const OActorP task = rig.task(QStringLiteral("t-pirum-01"));
    QVERIFY(task);
    // A reference to the program-wide hook, not a copy, so the assignments below reach the dialog.
    // The copy in "saved" is put back at the end for the tests that follow.
    auto& hook = quilta::OfficeDetailsHooks::controlSection();
    const auto saved = hook;
    QJsonObject seen;
    // Keeps the task's record in "seen" and returns a label that can be found by its name. The
    // label belongs to the parent it is given, so nothing here deletes it.
    hook = [&seen](OfficeView*, const QJsonObject& t, QWidget* parent) -> QWidget* {
        seen = t;
        auto* w = new QLabel(QStringLiteral("controls"), parent);
        w->setObjectName(QStringLiteral("test-controls"));
        return w;
    };
    OfficeDetailsBody body(officeDetailsContext(rig.view.get()), task, nullptr);
    body.setView(rig.view.get());
    body.pick(QStringLiteral("details"));
    QVERIFY(body.findChild<QLabel*>(QStringLiteral("test-controls")));
    QCOMPARE(seen.value("key").toString(), QStringLiteral("t-pirum-01"));
    hook = nullptr;
    body.rebuild();
    // A widget dropped with deleteLater() can still be found until its deferred-delete event is
    // delivered, so those events are sent at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!body.findChild<QLabel*>(QStringLiteral("test-controls")) || !body.findChild<QLabel*>(QStringLiteral("test-controls"))->isVisible());
    hook = saved;
}

void OfficeDetailsDialogTest::pictures() {
    DialogRig rig;
    ORoom game;
    game.key = QStringLiteral("game:retro");
    // Game rooms are read from the sim's games, not from the layer, so the document's first game
    // is copied to where the dialog looks for it.
    rig.view->scene().sim()->games.insert(game.key, quilta::test::officeDetailsV3("full", rig.now)
                                              .value("games").toObject().value("games").toArray().at(0).toObject());
    ORoom pirum;
    pirum.key = QStringLiteral("saas:pirum");
    ORoom kanri;
    kanri.key = QStringLiteral("saas:kanri");
    // Either the actor or the room is set and the other is null. The loop's first check stops at a
    // subject with neither, for instance when the demo office has no agent.
    struct Subject {
        QString name;
        OActorP actor;
        ORoom* room;
        QString tab;
    };
    const std::vector<Subject> subjects{{"hub", nullptr, rig.room("hub"), "now"},
                                        {"hub-today", nullptr, rig.room("hub"), "today"},
                                        {"lobby", nullptr, rig.room("lobby"), "now"},
                                        {"server", nullptr, rig.room("server"), "now"},
                                        {"product", nullptr, &kanri, "summary"},
                                        {"product-sales", nullptr, &kanri, "sales"},
                                        {"game", nullptr, &game, "now"},
                                        {"presence", nullptr, &pirum, "now"},
                                        {"task", rig.task("t-pirum-01"), nullptr, "summary"},
                                        {"task-details", rig.task("t-pirum-01"), nullptr, "details"},
                                        {"agent", rig.agent(), nullptr, "today"}};
    for (const Subject& s : subjects) {
        QVERIFY2(s.actor || s.room, qPrintable(s.name));
        for (int width : {560, 700}) {
            OfficeDetailsBody body(rig.ctx(), s.actor, s.room);
            body.pick(s.tab);
            if (s.tab == u"today")
                for (OfficeHoursChart* c : body.findChildren<OfficeHoursChart*>()) c->setTableOpen(true);
            body.resize(width, 100);
            body.adjustSize();
            // The height follows the content within limits: at 560 wide a hint of 900 gives 640
            // and one of 150 gives 200. At 700 wide the cap is 624, the sheet's 78% of 800.
            body.resize(width, std::min(width == 560 ? 640 : 624, std::max(200, body.sizeHint().height())));
            body.show();
            QCoreApplication::sendPostedEvents();
            savePng(&body, s.name + QStringLiteral("-") + QString::number(width));
        }
    }
}

void OfficeDetailsDialogTest::fakeServerLeavesOutPersonalData() {
    const QJsonObject full = quilta::test::officeDetailsV3(QStringLiteral("full"), 1700000000);
    const QJsonObject team = quilta::test::officeDetailsV3(QStringLiteral("team"), 1700000000);
    const QByteArray fullText = QJsonDocument(full).toJson(QJsonDocument::Compact);
    const QByteArray teamText = QJsonDocument(team).toJson(QJsonDocument::Compact);
    // The quoted entries are looked for as they stand in compact JSON, where no blank follows the
    // colon. With its colon, "sales" matches as a key and not as a value.
    for (const char* secret : {"Pirum invoice export", "\"who\"", "\"first\"", "\"roster\"", "\"sales\":", "engine-1",
                               "Looked up the failing invoice", "Wrote the CSV writer", "pirum-ios release", "tegami-web"}) {
        // The full text is checked first: a word missing from both documents would otherwise pass
        // as left out.
        QVERIFY2(fullText.contains(secret), secret);
        QVERIFY2(!teamText.contains(secret), secret);
    }
    // Hour series, tiers and presence stay.
    QCOMPARE(team.value("vps").toObject().value("hours").toObject().value("done").toArray().size(), 24);
    QVERIFY(teamText.contains("\"overdue\""));
    QVERIFY(teamText.contains("\"instances\""));
    QCOMPARE(quilta::test::officeV3ForView(full), full);
}

void OfficeDetailsDialogTest::avatarsComeFromTheOffice() {
    DialogRig rig;
    ORowElem row;
    row.lead = ORowElem::Lead::Actor;
    row.leadSize = 40;
    row.actor = rig.agent();
    QVERIFY(row.actor);
    int asked = 0;
    bool draws = true;
    OfficeAvatarSource source;
    // The source reports whether it drew: true keeps its picture, false makes the avatar draw the
    // initial. The flag is held by reference, so clearing "draws" later changes the answer of the
    // same source.
    source.face = [&](QPainter& p, const OActor& actor, QRectF box) {
        ++asked;
        if (&actor != row.actor.get() || !draws) return false;
        p.fillRect(box, QColor(0xFF, 0x00, 0xFF));
        return true;
    };
    OfficeDetailsAvatar drawn(row, source);
    const QImage face = drawn.grab().toImage();
    QCOMPARE(face.pixelColor(20, 20), QColor(0xFF, 0x00, 0xFF));
    draws = false;
    OfficeDetailsAvatar fallback(row, source);
    const QImage initial = fallback.grab().toImage();
    QVERIFY(initial.pixelColor(20, 20) != QColor(0xFF, 0x00, 0xFF));
    // One question per grab. The refusal counts too, because the counter goes up before the answer
    // is decided.
    QCOMPARE(asked, 2);
    // The view's own painter draws the character as its selection card does.
    const OfficeDetailsContext ctx = rig.ctx();
    QVERIFY(ctx.face);
    QImage card(40, 40, QImage::Format_ARGB32_Premultiplied);
    // Starts fully transparent, so an opaque pixel in the middle must come from the painter called
    // below.
    card.fill(Qt::transparent);
    {
        QPainter p(&card);
        QVERIFY(ctx.face(p, *row.actor, QRectF(0, 0, 40, 40)));
    }
    QVERIFY(card.pixelColor(20, 20).alpha() == 255);
}

// The class uses Q_OBJECT inside a .cpp, so its moc code is included below, after the class is
// complete.
QUILTA_TEST(OfficeDetailsDialogTest)
#include "test_office_details_dialog.moc"
