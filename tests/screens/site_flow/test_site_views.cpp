// The actions bar following the engine, the more menu, leaving and deleting, the waiting queue,
// one visitor chat from take-over to a transfer that leaves the user out, and the looks.
#include "site_flow_env.h"
#include "support/test_registry.h"
#include "widgets/widget_test_util.h"

#include "screens/site_flow/site_actions_bar.h"
#include "screens/site_flow/site_more_menu.h"
#include "screens/site_flow/site_profile_sheet.h"
#include "screens/site_flow/site_sheets.h"
#include "widgets/menu_list.h"
#include "widgets/site/external_queue_section.h"
#include "widgets/site/site_leave_delete.h"

#include <QtCore/QDir>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace quilta;
using namespace quilta::test;

namespace {

// Takes an ordinary open visitor and sets its "external" object, replacing one that is already
// there. The tests pass 9 as the responsible user while the signed-in user is 7, so the chat
// belongs to somebody else.
QJsonObject handoffJson(qint64 id, qint64 responsible) {
    QJsonObject c = visitorJson(id, "open");
    c.insert("external", QJsonObject{{"kind", "site"}, {"has_group", true}, {"assigned_user_id", responsible}});
    return c;
}

// A supplier portal conversation. Its site_status is "resolved", yet the bar is expected to offer
// no "reopen" for it: the external kind decides first.
QJsonObject portalJson(qint64 id) {
    return QJsonObject{{"id", id}, {"type", "direct"}, {"name", "Hokuto Metals"}, {"site_status", "resolved"},
                       {"external", QJsonObject{{"kind", "supplier_portal"}}}};
}

// A closed menu may still be a child of the window, so hidden lists are passed over. Null means
// that none is open, which lets waitUntil() poll this function.
MenuList* openMenu(QWidget* window) {
    for (MenuList* list : window->findChildren<MenuList*>())
        if (list->isVisible()) return list;
    return nullptr;
}

// Where the pictures go: QUILTA_LOOK_DIR, else a folder in the system's temporary directory.
QString lookDir() {
    // A variable that is set but empty counts as unset, so pictures do not land in the current
    // directory by accident.
    QString dir = qEnvironmentVariable("QUILTA_LOOK_DIR");
    if (dir.isEmpty()) dir = QDir::temp().filePath("quilta-look-siteflow");
    // Creates missing parent folders too and does nothing if the folder exists, so it can run
    // before each picture.
    QDir().mkpath(dir);
    return dir;
}

// grab() renders the widget itself, so other windows on the screen do not matter. A picture with
// the same name is overwritten.
void savePicture(QWidget* w, const QString& name) { w->grab().save(QDir(lookDir()).filePath(name + ".png")); }

// A profile sheet is open and every one there has its answer (a closing one may still be there).
bool profileShown(QWidget* window) {
    const QList<SiteProfileSheet*> sheets = window->findChildren<SiteProfileSheet*>();
    for (SiteProfileSheet* s : sheets)
        if (s->loading()) return false;
    // Without this an empty list would count as ready, and a wait could end before the sheet has
    // been made.
    return !sheets.isEmpty();
}

// Three different fillings: a pending website visitor whose preview contains a line break, a
// portal entry with a code and an assigned person, and one with a company but no name. Only the
// first is pending, which is why the badge test expects 1.
QList<ExternalQueueItem> sampleQueue() {
    return {ExternalQueueItem(QJsonObject{{"kind", "site"}, {"thread_id", 501}, {"name", "Aiko Sato"}, {"company", "Sato Bikes"},
                                          {"preview", "Is the blue model\nstill in stock?"}, {"pending", true}}),
            ExternalQueueItem(QJsonObject{{"kind", "supplier_portal"}, {"thread_id", 801}, {"name", "Kenji Mori"},
                                          {"company", "Nagoya Plastics"}, {"context_code", "OP-540"},
                                          {"assigned_user_name", "Bruno"}, {"preview", "The resin leaves tomorrow."}}),
            ExternalQueueItem(QJsonObject{{"kind", "client_portal"}, {"thread_id", 802}, {"company", "Sendai Build"}})};
}

}  // namespace

// Each test calls start() itself, since they need different conversations. Where a workspace
// refresh can follow an action, the test first changes the server's list to what should hold
// afterwards; otherwise the refresh would bring the old state back.
class SiteViewsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<SiteFlowEnv> w_;
    ChatController& e() { return w_->e(); }

private slots:
    void init() {
        stillWorld();
        w_ = std::make_unique<SiteFlowEnv>();
    }
    // Replaces nothing by hand: dropping the environment ends the engine and the fake server
    // together, after the test's own widgets are gone.
    void cleanup() { w_.reset(); }

    // ---- bar ----

    void barFollowsTheConversation() {
        // Three kinds of conversation: a visitor with an empty status, a portal one, and a plain
        // direct chat with no external part.
        QVERIFY(w_->start(QJsonArray{visitorJson(30, ""), portalJson(40), QJsonObject{{"id", 50}, {"type", "direct"}}}));
        // Declared before the bars that receive its address, so it is destroyed after them.
        QWidget page;
        SiteActionsBar bar(30, &page, &e());
        QCOMPARE(bar.itemIds(), (QStringList{"assume", "transfer", "resolve", "more"}));
        // The page is never shown, so isVisible() would be false whatever the bar does. isHidden()
        // reflects the bar's own state.
        QVERIFY(!bar.isHidden());
        // The server answers late; the take-over shows at once.
        w_->chat().once(Route::chatAction("assign_conversation"), Reply::json(QJsonObject{{"ok", true}}).after(200));
        // The items are compared right after the click, without running the event loop, so the
        // change must come from the engine's local update and not from the answer, which is 200 ms
        // away.
        bar.button("assume")->click();
        QCOMPARE(bar.itemIds(), (QStringList{"transfer", "resolve", "more"}));
        QVERIFY(w_->chat().waitForRequests(Route::chatAction("assign_conversation"), 1));
        // Resolving also takes "transfer" away: a finished chat can only be reopened or handled
        // through the menu.
        bar.trigger("resolve");
        QCOMPARE(bar.itemIds(), (QStringList{"reopen", "more"}));

        SiteActionsBar portal(40, &page, &e());
        QCOMPARE(portal.itemIds(), (QStringList{"kind", "transfer", "more"}));
        // With nothing to offer, the bar hides itself instead of leaving an empty strip.
        SiteActionsBar plain(50, &page, &e());
        QVERIFY(plain.isHidden());
        QVERIFY(plain.itemIds().isEmpty());
    }

    // ---- more menu ----

    void menuAfterAFailedProfileAsk() {
        QVERIFY(w_->start(QJsonArray{handoffJson(30, 9)}));
        // The menu asks for the profile before it opens, so the refusal has to be set first.
        w_->site.refuse("website_profile", 500, "down");
        e().canDeleteConversations = true;
        auto window = makeWindow(900, 640);
        // The task runs on until an entry is chosen, so it is kept here and settled after the
        // choice.
        auto task = showSiteMoreMenu(window.get(), *e().conversation(30), nullptr, {}, &e());
        QVERIFY(waitUntil([&] { return openMenu(window.get()) != nullptr; }, 5000));
        MenuList* menu = openMenu(window.get());
        QStringList ids;
        for (const MenuEntry& m : menu->entries()) ids << m.id;
        // Without a profile the current tag is unknown, and the menu falls back to offering both
        // mark entries and no "unmark".
        QCOMPARE(ids, (QStringList{"profile", "lead", "group", "email", "task", "mark_client", "mark_supplier", "leave",
                                   "archive", "delete"}));
        QVERIFY(w_->notices.isEmpty());  // silently
        savePicture(window.get(), "more-menu-wide");
        // Emitting the signal stands in for a click on the entry and lets the waiting task go on.
        emit menu->chosen("mark_supplier");
        QVERIFY(settle(task));
        QCOMPARE(w_->sent("website_mark_kind").first().formValue("kind"), QString("supplier"));
        QCOMPARE(w_->notices, QStringList{"Tag saved."});
    }

    // Calls the choice directly, without opening a menu. Removing the tag means sending "kind"
    // with no text, which differs from not sending it.
    void unmarkSendsAnEmptyKind() {
        QVERIFY(w_->start(QJsonArray{visitorJson(30, "open")}));
        auto window = makeWindow(900, 640);
        auto task = runSiteMenuChoice(window.get(), *e().conversation(30), "unmark", {}, &e());
        QVERIFY(settle(task));
        const RecordedRequest r = w_->sent("website_mark_kind").first();
        QCOMPARE(r.formValue("kind"), QString(""));
        // The comparison above would pass for a null string too, since null and empty are equal in
        // Qt; this line proves that the field was really in the request.
        QVERIFY(!r.formValue("kind").isNull());
    }

    // ---- leaving and deleting ----

    void leaveAndDelete_data() {
        // The two flags give four rows: both actions must behave alike on cancel and on confirm.
        QTest::addColumn<bool>("leave");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("leave, cancelled") << true << false;
        QTest::newRow("leave, confirmed") << true << true;
        QTest::newRow("delete, cancelled") << false << false;
        QTest::newRow("delete, confirmed") << false << true;
    }
    void leaveAndDelete() {
        QFETCH(bool, leave);
        QFETCH(bool, confirm);
        QVERIFY(w_->start(QJsonArray{handoffJson(30, 9)}));
        auto window = makeWindow(900, 640);
        const Conversation c = *e().conversation(30);
        // The call shows its question at once and returns a task that waits for the reply, so the
        // dialog can be looked up without waiting.
        auto task = leave ? confirmAndLeaveExternal(window.get(), c, &e()) : confirmAndDeleteConversation(window.get(), c, &e());
        QWidget* dialog = layer(window.get(), QStringLiteral("confirm-dialog"));
        QVERIFY(dialog);
        if (leave) savePicture(window.get(), "leave-question");
        // Empties the server's list before confirming; a later refresh would otherwise load
        // conversation 30 again and fail the check that it is gone.
        if (confirm) w_->env.backend.setBlock("conversations", QJsonArray{});
        dialog->findChild<QAbstractButton*>(confirm ? "confirm-ok" : "confirm-cancel")->click();
        QVERIFY(settle(task));
        // The task's result tells the caller whether the action was carried out: false after
        // cancel, when no request and no toast may appear either.
        QCOMPARE(resultOf(task), confirm);
        const QString action = leave ? "external_leave" : "conversation_delete";
        QCOMPARE(w_->count(action), confirm ? 1 : 0);
        QCOMPARE(e().conversation(30).has_value(), !confirm);
        QCOMPARE(w_->notices, confirm ? QStringList{leave ? "You left the conversation." : "Conversation deleted."}
                                      : QStringList{});
    }

    // Only the beginning is compared, enough to see the name in place. The Japanese text uses its
    // own quotation marks, so the quotes belong to the translation and not to the name.
    void deleteQuestionNamesTheConversation() {
        QVERIFY(deleteConversationQuestion("Ana").startsWith("The conversation with \"Ana\" and all its messages"));
        AppLang::set(QStringLiteral("ja"));
        QVERIFY(deleteConversationQuestion("Ana").startsWith("「Ana」との会話"));
    }

    // ---- waiting queue ----

    void queueBadgeAndTaps() {
        QList<qint64> tapped;
        // The empty title argument selects the default heading that is checked below.
        ExternalQueueSection section(sampleQueue(), {}, [&](const ExternalQueueItem& i) { tapped << i.threadId(); });
        // The section is in no layout, so it gets its size by hand. The card rectangles and the
        // click positions depend on it.
        section.resize(420, section.heightForWidth(420));
        QCOMPARE(section.title(), QString("WAITING FOR THE TEAM"));
        // Counts pending items, not entries: one of the three.
        QCOMPARE(section.shownCount(), qint64(1));
        QSignalSpy opened(&section, &ExternalQueueSection::opened);
        // Index 1 is the second item, thread 801. A tap must reach both the callback and the
        // signal, once each.
        QTest::mouseClick(&section, Qt::LeftButton, {}, section.cardRect(1).center().toPoint());
        QCOMPARE(tapped, QList<qint64>{801});
        QCOMPARE(opened.size(), 1);
        QTest::mouseClick(&section, Qt::LeftButton, {}, QPoint(20, 10));  // the header
        QCOMPARE(tapped.size(), 1);

        ExternalQueueSection empty({}, "PORTALS WAITING", {});
        QCOMPARE(empty.title(), QString("PORTALS WAITING"));
        QVERIFY(!empty.badgeShown());
        // With no items, a point below the header hits nothing, and -1 says so.
        QCOMPARE(empty.entryAt(QPoint(20, 60)), -1);
    }

    // ---- one visitor chat, end to end ----

    void takeOverThenTransferToADepartment() {
        QVERIFY(w_->start(QJsonArray{visitorJson(30, "open"), visitorJson(31, "open")}));
        w_->site.setDepartments(QJsonArray{QJsonObject{{"id", 4}, {"name", "Sales"}}});
        // Makes the transfer take the conversation away from the user, which the second half of
        // the test relies on.
        w_->site.setStillParticipant(false);
        auto window = makeWindow(900, 640);
        auto* column = new QVBoxLayout(window.get());
        auto* bar = new SiteActionsBar(30, window.get(), &e());
        column->addWidget(bar);
        column->addStretch(1);
        pump();
        // what the server holds after each step, for the workspace refreshes that follow them
        w_->env.backend.setBlock("conversations", QJsonArray{visitorJson(30, "open", 7), visitorJson(31, "open")});
        bar->button("assume")->click();
        QVERIFY(waitUntil([&] { return w_->count("assign_conversation") == 1; }, 5000));
        QCOMPARE(e().conversation(30)->assignedUserId().value_or(0), qint64(7));
        QVERIFY(!bar->itemIds().contains("assume"));

        bar->button("transfer")->click();
        QWidget* sheetLayer = nullptr;
        // The condition also stores the layer it finds, so the pointer is set once the wait
        // succeeds.
        QVERIFY(waitUntil([&] { return (sheetLayer = layer(window.get(), QStringLiteral("adaptive-sheet"))) != nullptr; }, 5000));
        auto* sheet = sheetLayer->findChild<SiteTransferSheet*>();
        QVERIFY(sheet);
        // Switching to departments is ignored while the list is empty, so the answer has to be in
        // before the next step.
        QVERIFY(waitUntil([&] { return !sheet->departments().isEmpty(); }, 5000));
        sheet->setDepartmentMode(true);
        sheet->chooseDepartment(4);
        pump();
        savePicture(window.get(), "transfer-sheet-wide");
        // Forgets the requests so far, so that the bootstrap awaited at the end must come from the
        // transfer and not from the start or the take-over.
        w_->chat().clearRequests();
        w_->env.backend.setBlock("conversations", QJsonArray{visitorJson(31, "open")});
        sheet->findChild<QAbstractButton*>("site-transfer-send")->click();
        QVERIFY(waitUntil([&] { return !e().conversation(30).has_value(); }, 5000));
        QCOMPARE(w_->sent("website_handoff").first().formValue("department_id"), QString("4"));
        QVERIFY(idsOf(e().conversations.value()) == QList<qint64>{31});
        // The bar was built for conversation 30 and hides itself once the engine no longer holds
        // it.
        QVERIFY(bar->isHidden());
        // the transfer went through: a forced workspace refresh follows
        QVERIFY(w_->chat().waitForRequests(Route::chatAction("bootstrap"), 1));
    }

    // ---- looks ----

    void looks() {
        // One conversation for each look of the bar: unassigned, assigned to the user, resolved,
        // and portal.
        QVERIFY(w_->start(QJsonArray{visitorJson(30, "open"), visitorJson(31, "open", 7), visitorJson(32, "resolved"),
                                     portalJson(40)}));
        // 1280 gives the "wide" pictures and 520 the "narrow" ones. The suffix keeps the second
        // round from overwriting the first.
        for (const int width : {1280, 520}) {
            const QString size = width > 560 ? "wide" : "narrow";
            auto window = makeWindow(width, width > 560 ? 800 : 760);
            auto* column = new QVBoxLayout(window.get());
            column->setContentsMargins(0, 0, 0, 0);
            for (const qint64 id : {30, 31, 32, 40}) column->addWidget(new SiteActionsBar(id, window.get(), &e()));
            auto* queue = new ExternalQueueSection(sampleQueue(), {}, {}, window.get());
            column->addWidget(queue);
            column->addStretch(1);
            pump();
            savePicture(window.get(), "bars-and-queue-" + size);

            w_->site.setProfile(30, QJsonObject{
                {"profile", QJsonObject{{"name", "Aiko Sato"}, {"company", "Sato Bikes"}, {"email", "aiko@sato.test"},
                                        {"phone", "+81 22-555-0101"}, {"locale", "ja"}, {"thread_id", 1030},
                                        {"department_name", "Sales"}, {"message_count", 6}, {"crm_kind", "client"},
                                        {"first_message", "Is the blue model still in stock?"},
                                        {"origin", QJsonObject{{"external_kind", "website"}, {"page_url", "https://v.test/blue"}}}}},
                {"lead", QJsonObject{{"available", true}, {"can_edit", true},
                                     {"ai_lead", QJsonObject{{"summary", "Wants 40 units before June."}}},
                                     {"pre_registration", QJsonObject{{"name", "Aiko Sato"}, {"company_name", "Sato Bikes"},
                                                                      {"status", "new"}, {"url", "https://d.test/l/1"}}}}},
                {"history", QJsonArray{QJsonObject{{"name", "Visitor from Kobe"}, {"created_at", "2024-04-02"},
                                                   {"match", "email"}, {"preview", "Thanks!"}, {"conversation_id", 31}}}}});
            // The task settles when the sheet closes, so the picture has to be taken before that,
            // once the answer is in.
            auto profile = showSiteProfile(window.get(), *e().conversation(30), false, {}, &e());
            QVERIFY(waitUntil([&] { return profileShown(window.get()); }, 5000));
            pump();
            savePicture(window.get(), "profile-with-lead-" + size);
            // Escape goes to the focused widget, as a real key press would, or to the window if
            // nothing has focus. Settling the task then makes sure this sheet is finished before
            // the next one opens.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Escape);
            QVERIFY(settle(profile));

            // The lead is available but has no pre_registration, which gives the view without a
            // lead.
            w_->site.setProfile(31, QJsonObject{{"profile", QJsonObject{{"name", "Keiko"}}},
                                                {"lead", QJsonObject{{"available", true}}}});
            auto bare = showSiteProfile(window.get(), *e().conversation(31), false, {}, &e());
            QVERIFY(waitUntil([&] { return profileShown(window.get()); }, 5000));
            pump();
            savePicture(window.get(), "profile-without-lead-" + size);
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Escape);
            QVERIFY(settle(bare));

            const Conversation c = *e().conversation(30);
            auto group = showSiteGroup(window.get(), c, {}, &e());
            pump();
            // Two people are chosen so that the picture shows a count on the button. If no sheet
            // is found, the choice is skipped instead of using a null pointer.
            if (auto* g = window->findChild<SiteGroupSheet*>()) {
                g->toggle(4);
                g->toggle(8);
            }
            pump();
            savePicture(window.get(), "group-sheet-" + size);
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Escape);
            QVERIFY(settle(group));
            auto taskSheet = showSiteTask(window.get(), c, &e());
            pump();
            savePicture(window.get(), "task-sheet-" + size);
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Escape);
            QVERIFY(settle(taskSheet));
            auto mail = showSiteEmail(window.get(), c, &e());
            pump();
            // Fills in an address so that the picture shows the sheet in use and not the empty
            // form.
            if (auto* m = window->findChild<SiteEmailSheet*>()) m->addressField()->setText("aiko@sato.test");
            savePicture(window.get(), "email-sheet-" + size);
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), Qt::Key_Escape);
            QVERIFY(settle(mail));
        }
    }
};

// Registers the class with the test registry; the moc include below is needed because the Q_OBJECT
// class is defined in this .cpp.
QUILTA_TEST(SiteViewsTest)
#include "test_site_views.moc"
