// Conversation and person rows: what they show for each kind of record, the widget and the
// delegate agreeing, a long list painted through the delegate, and a gallery sheet of rows.
#include "gallery.h"
#include "support/test_registry.h"
#include "widget_test_util.h"

#include "core/text/format.h"
#include "core/text/i18n.h"
#include "widgets/chat_tiles.h"
#include "widgets/tile_delegates.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>

using namespace quilta;

namespace {

// Feeds small JSON records through fromJson() and checks the row models built from them, then the
// geometry, the widgets and the delegates that show the same data. Most tests stop at
// conversationTileModel() or personTileModel(), where texts, pills and presence are decided; the
// later ones put rows into a QListView or a gallery picture. The clock, the language, the text
// scale and the animation switch are shared by the whole process, so tests that change them put
// them back.
QJsonValue J(const char* text) {
    QByteArray bytes(text);
    // Lets the fixtures be written without escaped quotes. An apostrophe inside a value would turn
    // into a double quote too and break the JSON, which ends the run at the qFatal below.
    bytes.replace('\'', '"');
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) qFatal("bad test JSON: %s", text);
    return doc.object();
}

Conversation conv(const char* text) { return Conversation::fromJson(J(text)); }

// Each activity gets the same user id 7, whatever the name, so a list of two has two entries but
// one distinct user.
Activity act(const QString& phase, const QString& name = QStringLiteral("Ana")) {
    Activity a;
    a.userId = 7;
    a.userName = name;
    a.phase = phase;
    return a;
}

// With the defaults, the tile has no activity and an empty preview; the pinned, muted and selected
// flags keep their initial values unless the caller sets them on the result.
ConversationTileData tile(const Conversation& c, QList<Activity> activity = {}, const QString& preview = {}) {
    ConversationTileData d;
    d.conversation = c;
    d.activity = std::move(activity);
    d.preview = preview;
    return d;
}

// The conversation id (10) and the person's id (44) differ, so a check on the avatar seed can tell
// which of them was used.
const char* kDirect =
    "{'id':10,'type':'direct','name':'Ana Lima','unread_count':3,'last_message_at':'2026-03-02 09:15:00',"
    "'other_user':{'id':44,'name':'Ana Lima','presence':'online','avatar_url':'https://x.test/a.jpg'}}";

// A list model of conversation rows, as a home list would give them to the view.
class RowsModel : public QAbstractListModel {
public:
    explicit RowsModel(QList<ConversationTileData> rows) : rows_(std::move(rows)) {}
    // A flat list: items have no children, so a valid parent must report 0 rows.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rows_.size()) return {};
        // The whole record travels in one QVariant under the role the delegate reads, so view and
        // delegate need no other access to the model.
        if (role == ConversationTileRole) return QVariant::fromValue(rows_[index.row()]);
        if (role == Qt::DisplayRole) return rows_[index.row()].conversation.displayName();
        return {};
    }

private:
    QList<ConversationTileData> rows_;
};

// Answers PersonTileRole alone; other roles get an invalid QVariant, so the text on screen has to
// come from the delegate.
class PeopleModel : public QAbstractListModel {
public:
    explicit PeopleModel(QList<ChatUser> people) : people_(std::move(people)) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(people_.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == PersonTileRole) return QVariant::fromValue(PersonTileData{people_[index.row()]});
        return {};
    }

private:
    QList<ChatUser> people_;
};

}  // namespace

class TilesTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        test::stillWorld();
        // Fixes "now" at noon on 2 March 2026. Times are shown relative to this clock, so without
        // it the rows would change with the day of the run.
        FormatClock::set([] { return QDateTime(QDate(2026, 3, 2), QTime(12, 0)); });
    }
    // The clock is global; without the reset, later test classes would still see the fixed date.
    void cleanup() { FormatClock::reset(); }

    void directConversation() {
        const ConversationTileModel m = conversationTileModel(tile(conv(kDirect), {}, QStringLiteral("See you soon")));
        QCOMPARE(m.title, QStringLiteral("Ana Lima"));
        QCOMPARE(m.avatar.avatarUrl, QStringLiteral("https://x.test/a.jpg"));
        QCOMPARE(m.avatar.dim(), 44.0);
        QCOMPARE(m.avatar.presence, std::optional<QString>(QStringLiteral("online")));
        QCOMPARE(m.avatar.seed.toLongLong(), 44LL);  // the person's, as everywhere
        QVERIFY(!m.kindPill);
        QVERIFY(m.unread);
        QCOMPARE(m.unreadCount, 3);
        // Asks just that some time is shown; the exact format is not pinned here.
        QVERIFY(!m.time.isEmpty());
        QCOMPARE(m.preview, QStringLiteral("See you soon"));
        QVERIFY(m.activityLabel.isEmpty());
        QVERIFY(!m.thirdLine);
    }

    void emptyPreviewIsASpace() {
        // With no preview the model holds one space, so code that asks preview.isEmpty() gets
        // false for such a row.
        QCOMPARE(conversationTileModel(tile(conv(kDirect))).preview, QStringLiteral(" "));
    }

    void twoActiveUsers() {
        const ConversationTileModel m =
            conversationTileModel(tile(conv(kDirect), {act(QStringLiteral("thinking")), act(QStringLiteral("typing"))}));
        // Two entries are counted even though both have user id 7, and the shared text says
        // "typing" although the first phase is "thinking".
        QCOMPARE(m.activityLabel, QStringLiteral("2 people typing…"));
        QCOMPARE(m.activityPhase, QStringLiteral("thinking"));  // dots in the first entry's colour
    }

    void agentCreatingModel() {
        const ConversationTileModel m = conversationTileModel(tile(conv(kDirect), {act(QStringLiteral("model3d"))}));
        // For a single entry the label is the phase text without the user's name, which is "Ana"
        // here.
        QCOMPARE(m.activityLabel, QStringLiteral("is creating the 3D model…"));
        QCOMPARE(K::phaseColor(m.activityPhase).name(), QStringLiteral("#9333ea"));
    }

    // The fixture does give other_user a presence, so it is the group type that suppresses the
    // dot, not missing data.
    void groupHasNoPresence() {
        const ConversationTileModel m = conversationTileModel(
            tile(conv("{'id':5,'type':'group','name':'Design','other_user':{'id':3,'presence':'online'}}")));
        QVERIFY(!m.avatar.presence);
    }

    // A direct chat with an online user, so the bot flag alone has to hide the presence. The flag
    // arrives as the number 1, not as a JSON true.
    void botHasNoPresence() {
        const ConversationTileModel m =
            conversationTileModel(tile(conv("{'id':5,'type':'direct','other_user':{'id':3,'is_bot':1,'presence':'online'}}")));
        QVERIFY(!m.avatar.presence);
    }

    void missingOtherUserHasNoPresence() {
        QVERIFY(!conversationTileModel(tile(conv("{'id':5,'type':'direct','name':'X'}"))).avatar.presence);
    }

    void websiteVisitorWithoutAssigneeAndStatusHasNoThirdLine() {
        const ConversationTileModel m = conversationTileModel(tile(conv(
            "{'id':8,'source':'site','name':'Visitor 12','other_user':{'id':9,'presence':'online','avatar_url':'https://x.test/v.jpg'}}")));
        QVERIFY(!m.thirdLine);
        // Never a photo or a presence dot for a website visitor.
        QVERIFY(m.avatar.avatarUrl.isEmpty());
        QVERIFY(!m.avatar.presence);
        QVERIFY(m.kindPill);
        QCOMPARE(m.kindPill->shownText(), QStringLiteral("SITE"));
        QCOMPARE(m.kindPill->fg.name(), QStringLiteral("#047857"));
        // Without a third line the geometry at width 360 has to agree with the short fixed height,
        // the one the list tests expect for a row.
        QCOMPARE(conversationTileHeight(false), conversationTileGeometry(m, 360).height);
    }

    // A status is enough for the third line; the missing name is then filled with "No assignee".
    // The next test covers the opposite case, a name without a status, which reads as OPEN.
    void websiteVisitorResolvedWithoutAssignee() {
        const ConversationTileModel m =
            conversationTileModel(tile(conv("{'id':8,'source':'site','name':'Visitor','site_status':'resolved'}")));
        QVERIFY(m.thirdLine);
        QCOMPARE(m.sitePill.shownText(), QStringLiteral("SITE · RESOLVED"));
        QCOMPARE(m.assignee, QStringLiteral("No assignee"));
        const ConversationTileGeometry g = conversationTileGeometry(m, 360);
        QVERIFY(!g.sitePill.isEmpty());
        QCOMPARE(g.height, conversationTileHeight(true));
        // Guards the two checks above it: if both heights were equal, they could not tell a
        // two-line row from a three-line one.
        QVERIFY(conversationTileHeight(true) > conversationTileHeight(false));
    }

    void websiteVisitorWithAssignee() {
        const ConversationTileModel m =
            conversationTileModel(tile(conv("{'id':8,'source':'site','assigned_user_name':'Rui Costa'}")));
        QVERIFY(m.thirdLine);
        QCOMPARE(m.sitePill.shownText(), QStringLiteral("SITE · OPEN"));
        QCOMPARE(m.assignee, QStringLiteral("Rui Costa"));
    }

    // In a self conversation other_user supplies the avatar's name and seed (77, not the
    // conversation's 3), but its presence is dropped although the fixture says online.
    void selfMemo() {
        const Conversation c = conv("{'id':3,'type':'self','other_user':{'id':77,'name':'Marta Souza','presence':'online'}}");
        const ConversationTileModel m = conversationTileModel(tile(c));
        QVERIFY(m.isSelf);
        QVERIFY(!m.avatar.presence);
        QCOMPARE(m.avatar.name, QStringLiteral("Marta Souza"));
        QCOMPARE(m.avatar.seed.toLongLong(), 77LL);
        QVERIFY(m.kindPill);
        QCOMPARE(m.kindPill->text, selfMemoBadge());
        // The widget carries the note badge over its avatar.
        ConversationTile widget(tile(c));
        // The builder receives the size and a factory for the row's own avatar, and may wrap what
        // the factory returns. It runs within setAvatarBuilder(), so the badge can be looked up
        // straight afterwards without showing the row.
        widget.setAvatarBuilder([](int size, const std::function<QWidget*(int)>& own) -> QWidget* {
            return new SelfMemoAvatarBadge(own(size), true);
        });
        QVERIFY(widget.findChild<QWidget*>(QStringLiteral("self-memo-badge")));
    }

    void portalKinds_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("supplier") << "supplier_portal" << "Supplier portal";
        // The expected texts are the English ones, so this table depends on the language being
        // English when it runs.
        QTest::newRow("client") << "client_portal" << "Client portal";
        QTest::newRow("zr") << "zr_client" << "ZR client";
        QTest::newRow("other") << "portal" << "Portal";
    }
    void portalKinds() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        // A named variable, because conv() takes a bare pointer: the bytes have to stay alive
        // while they are parsed.
        const QByteArray json = "{'id':4,'name':'ACME','external':{'kind':'" + kind.toUtf8() + "'}}";
        const std::optional<PillSpec> pill = conversationKindPill(conv(json.constData()));
        QVERIFY(pill);
        QCOMPARE(pill->text, text);
        // The text changes with the kind, but the four kinds share one pair of colours.
        QCOMPARE(pill->fg.name(), QStringLiteral("#b45309"));
        QCOMPARE(pill->bg.name(), QStringLiteral("#fef3c7"));
    }

    void avatarBuilderIsAskedFirst() {
        ConversationTile row(tile(conv(kDirect)));
        int askedSize = 0;
        row.setAvatarBuilder([&askedSize](int size, const std::function<QWidget*(int)>& own) -> QWidget* {
            askedSize = size;
            return own(60);
        });
        // The row asks for 44, yet the builder called own(60) and the avatar below reports 60: the
        // size passed to the factory wins over the one the row asked for.
        QCOMPARE(askedSize, 44);
        auto* avatar = row.findChild<Avatar*>();
        QVERIFY(avatar);
        QCOMPARE(avatar->look().px, std::optional<double>(60));
        // A builder that answers nothing leaves the row's own avatar.
        row.setAvatarBuilder([](int, const std::function<QWidget*(int)>&) -> QWidget* { return nullptr; });
        // No Avatar child means the row has gone back to its own avatar without a child widget. No
        // event loop runs in between, so the child from the first builder has to be gone as soon
        // as the call returns.
        QVERIFY(!row.findChild<Avatar*>());
    }

    void tapAndSecondaryClick() {
        ConversationTile row(tile(conv(kDirect)));
        // No layout sizes this top-level row, so it gets its height from heightForWidth(); the
        // clicks at (100, 20) have to land inside it.
        row.resize(360, row.heightForWidth(360));
        row.show();
        QSignalSpy taps(&row, &ConversationTile::tapped);
        QSignalSpy menus(&row, &ConversationTile::longPressed);
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(100, 20));
        QTest::mouseClick(&row, Qt::RightButton, {}, QPoint(100, 20));
        // One signal on each spy also proves that neither button triggers the other's action.
        QCOMPARE(taps.size(), 1);
        QCOMPARE(menus.size(), 1);
    }

    // An empty "pill" column stands for a person without a pill. Rows differ in one or two fields
    // each, to show which field decides the subtitle.
    void personTiles_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("pill");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("presence");
        // Both a role label and an e-mail are given, and the label wins; the next row drops the
        // label and falls back to the e-mail.
        QTest::newRow("colleague with role label")
            << "{'id':1,'name':'Ana','presence':'away','email':'ana@x.test','role_labels':{'en':'Sales','pt':'Vendas'}}"
            << "" << "Sales" << true;
        QTest::newRow("colleague without label shows e-mail") << "{'id':1,'name':'Ana','email':'ana@x.test'}" << ""
                                                              << "ana@x.test" << false;
        QTest::newRow("bot") << "{'id':2,'name':'Atlas','is_bot':1,'presence':'online'}" << "AI Agent" << "" << false;
        // The handle is stored without "@" and gets it on display. The " · " appears just when
        // company and handle are both present, as the two rows after this one show.
        QTest::newRow("personal contact") << "{'id':3,'name':'Rui','contact_scope':'personal','company_name':'ACME',"
                                             "'contact_handle':'rui'}"
                                          << "Personal" << "ACME · @rui" << false;
        QTest::newRow("personal, handle only") << "{'id':3,'name':'Rui','contact_scope':'personal','contact_handle':'rui'}"
                                               << "Personal" << "@rui" << false;
        QTest::newRow("personal, company only") << "{'id':3,'name':'Rui','contact_scope':'personal','company_name':'ACME'}"
                                                << "Personal" << "ACME" << false;
    }
    void personTiles() {
        QFETCH(QString, json);
        QFETCH(QString, pill);
        QFETCH(QString, subtitle);
        QFETCH(bool, presence);
        // The temporary from toUtf8() lives until the end of the full expression, so the pointer
        // stays valid while J() parses it.
        const PersonTileModel m = personTileModel(ChatUser::fromJson(J(json.toUtf8().constData())), QStringLiteral("en"));
        // Folds "no pill" into an empty string, so that one text column can cover both cases.
        QCOMPARE(m.pill ? m.pill->text : QString(), pill);
        QCOMPARE(m.subtitle, subtitle);
        QCOMPARE(bool(m.avatar.presence), presence);
        QCOMPARE(m.avatar.size, AvatarSize::lg);
    }

    void personRoleLabelFollowsLanguage() {
        const ChatUser u = ChatUser::fromJson(J("{'id':1,'name':'Ana','role_labels':{'en':'Sales','jp':'営業'}}"));
        // The app's language code is "ja" but the record's key is "jp", so the lookup has to
        // translate between them. For "pt", which this record lacks, the English label is used.
        QCOMPARE(personTileModel(u, QStringLiteral("ja")).subtitle, QStringLiteral("営業"));
        QCOMPARE(personTileModel(u, QStringLiteral("pt")).subtitle, QStringLiteral("Sales"));
    }

    void personTileWidgetMatchesDelegate() {
        const ChatUser u = ChatUser::fromJson(J("{'id':1,'name':'Ana Lima','presence':'online','email':'ana@x.test'}"));
        PersonTile widget(u);
        widget.resize(360, widget.heightForWidth(360));
        // The geometry's height is a floating-point value; the widget has to report the same value
        // cut to an int, or widget and delegate rows would differ in height.
        QCOMPARE(widget.heightForWidth(360), int(personTileGeometry(widget.model(), 360).height));
        QSignalSpy menus(&widget, &SlimRow::longPressed);
        widget.show();
        QTest::mouseClick(&widget, Qt::RightButton, {}, QPoint(100, 20));
        QCOMPARE(menus.size(), 1);
        // The right click opens the menu without also selecting the row.
        QVERIFY(!widget.isSelected());
    }

    void longListPaintsThroughTheDelegate() {
        QList<ConversationTileData> rows;
        rows.reserve(10000);
        for (int i = 0; i < 10000; ++i) {
            // The unread counts run through 0, 1, 2 and 3, so rows with and without a badge are
            // mixed. No row is a website conversation, which could add a third line and a
            // different height.
            const QByteArray json = "{'id':" + QByteArray::number(i + 1) + ",'type':'direct','name':'Person " +
                                    QByteArray::number(i) + "','unread_count':" + QByteArray::number(i % 4) +
                                    ",'other_user':{'id':" + QByteArray::number(i + 100) + ",'presence':'online'}}";
            ConversationTileData d = tile(conv(json.constData()), {}, QStringLiteral("Last message %1").arg(i));
            // Gives activity to rows 3, 53, 103 and so on, 200 in all. Row 3 is the one scrolled
            // into view at the end.
            if (i % 50 == 3) d.activity = {act(QStringLiteral("typing"))};
            rows.append(d);
        }
        // Declared before the window, so it is destroyed after it: the view inside the window
        // never outlives its model.
        RowsModel model(rows);
        auto window = test::makeWindow(380, 600);
        auto* view = new QListView(window.get());
        view->setGeometry(window->rect());
        view->setFrameShape(QFrame::NoFrame);
        // Lets the view measure one row and use that height for all 10000. That holds because
        // these rows are all of the same kind.
        view->setUniformItemSizes(true);
        view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        // setItemDelegate() does not take ownership; the view as parent deletes the delegate.
        auto* delegate = new ConversationTileDelegate(view);
        view->setItemDelegate(delegate);
        view->setModel(&model);
        view->show();
        test::pump();
        // No widget per row: the view holds its viewport and scroll bars only.
        QVERIFY(view->findChildren<ConversationTile*>().isEmpty());
        QCOMPARE(view->sizeHintForRow(0), int(conversationTileHeight(false)));
        view->scrollToBottom();
        test::pump();
        const QImage frame = view->viewport()->grab().toImage();
        QVERIFY(!frame.isNull());
        // Five pixels above the bottom edge has to be the last row. A scroll range worked out from
        // a wrong row height would show up here, multiplied by 10000 rows.
        QCOMPARE(view->indexAt(QPoint(10, view->viewport()->height() - 5)).row(), 9999);
        // A row with live activity on screen registers for the animation frames.
        setAnimationsEnabled(true);
        view->scrollTo(model.index(3, 0), QAbstractItemView::PositionAtTop);
        // repaint() paints before it returns, whereas update() would just queue the paint and the
        // count below could be read too early.
        view->viewport()->repaint();
        QVERIFY(delegate->animatedRows() >= 1);
        // The switch is global, so it goes back off for the tests that follow.
        setAnimationsEnabled(false);
    }

    void textScaleRelaysOutTheList() {
        RowsModel model({tile(conv(kDirect), {}, QStringLiteral("Hello"))});
        auto window = test::makeWindow(380, 300);
        auto* view = new QListView(window.get());
        view->setGeometry(window->rect());
        view->setItemDelegate(new ConversationTileDelegate(view));
        view->setModel(&model);
        view->show();
        test::pump();
        const int before = view->visualRect(model.index(0, 0)).height();
        QCOMPARE(before, int(conversationTileHeight(false)));
        // Nothing here tells the view about the change: the new scale has to reach the row heights
        // by itself, or the old layout would stay.
        TextScale::value().set(1.3);
        test::pump();
        const int after = view->visualRect(model.index(0, 0)).height();
        QVERIFY2(after > before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        // The same call gave the smaller height before, so conversationTileHeight() follows the
        // current scale and must not be cached across a change.
        QCOMPARE(after, int(conversationTileHeight(false)));
        TextScale::value().set(1.0);
    }

    void japaneseAtLargeText() {
        test::Gallery gallery;
        // Language and scale are set before any tile is built, so each tile on the sheet is
        // created with them in place.
        AppLang::code().set(QStringLiteral("ja"));
        TextScale::value().set(1.15);
        test::Sheet sheet(400);
        sheet.full(new ConversationTile(tile(conv("{'id':2,'type':'direct','unread_count':12,'last_message_at':'2026-03-02 11:52:00',"
                                                  "'other_user':{'id':44,'name':'佐藤 健二','presence':'online'}}"),
                                             {}, QStringLiteral("明日の打ち合わせは10時からでよろしいでしょうか？"))));
        sheet.full(new ConversationTile(tile(conv("{'id':3,'type':'direct','other_user':{'id':45,'name':'アトラス','is_bot':1}}"),
                                             {act(QStringLiteral("searching"))})));
        sheet.full(new ConversationTile(tile(conv("{'id':6,'source':'site','name':'大阪からの訪問者','site_status':'archived'}"),
                                             {}, QStringLiteral("ありがとうございました。"))));
        sheet.full(new PersonTile(ChatUser::fromJson(J("{'id':1,'name':'山田 花子','presence':'away','role_labels':{'jp':'営業部'}}"))));
        sheet.finish();
        const QString path = gallery.save(&sheet, QStringLiteral("23-japanese-large-text"));
        // Loads the saved picture back from disk; a missing or unreadable file gives a null image.
        QVERIFY(!QImage(path).isNull());
        // The Japanese texts of the row are used.
        QCOMPARE(phaseLabel(QStringLiteral("searching")), w(QStringLiteral("phase_searching")));
        QCOMPARE(siteStatusPill(QStringLiteral("archived")).shownText(), QStringLiteral("サイト · アーカイブ"));
        // Both values are shared with the other tests, which expect English texts and a scale of
        // 1.0.
        TextScale::value().set(1.0);
        AppLang::code().set(QStringLiteral("en"));
    }

    void gallery() {
        test::Gallery gallery;
        // Measured from this date, the fixtures hold messages from the same day, from the day
        // before (1 March) and from ten days back (20 February), so one picture shows several
        // forms of the time.
        FormatClock::set([] { return QDateTime(QDate(2026, 3, 2), QTime(12, 0)); });
        QList<ConversationTileData> rows;
        // The three flags are positional: "false, true, true" on the group row means not pinned,
        // muted and selected.
        auto add = [&rows](const char* json, QList<Activity> activity, const QString& preview, bool pinned = false,
                           bool muted = false, bool selected = false) {
            ConversationTileData d = tile(conv(json), std::move(activity), preview);
            d.pinned = pinned;
            d.muted = muted;
            d.selected = selected;
            rows.append(d);
        };
        add("{'id':1,'type':'self','last_message_at':'2026-03-02 08:00:00','other_user':{'id':77,'name':'Marta Souza'}}", {},
            QStringLiteral("Buy steel samples for Friday"), true);
        add("{'id':2,'type':'direct','unread_count':3,'last_message_at':'2026-03-02 11:52:00',"
            "'other_user':{'id':44,'name':'Kenji Sato','presence':'online'}}",
            {}, QStringLiteral("Can you send the updated quote before lunch? The client is waiting."));
        add("{'id':3,'type':'direct','last_message_at':'2026-03-02 10:05:00',"
            "'other_user':{'id':45,'name':'Atlas','is_bot':1}}",
            {act(QStringLiteral("thinking"), QStringLiteral("Atlas"))}, QString());
        add("{'id':4,'type':'group','name':'Design team','unread_count':128,'last_message_at':'2026-03-01 18:04:00'}", {},
            QStringLiteral("Paulo: new catalogue draft is in the shared folder"), false, true, true);
        add("{'id':5,'type':'direct','last_message_at':'2026-02-27 09:00:00',"
            "'other_user':{'id':46,'name':'Ana Lima','presence':'busy'}}",
            {act(QStringLiteral("recording"), QStringLiteral("Ana"))}, QString());
        add("{'id':6,'source':'site','name':'Visitor from Osaka','unread_count':1,'last_message_at':'2026-03-02 11:58:00',"
            "'site_status':'resolved'}",
            {}, QStringLiteral("Thanks, that answers my question!"));
        add("{'id':7,'source':'site','name':'Visitor 2291','last_message_at':'2026-03-02 09:30:00',"
            "'assigned_user_name':'Rui Costa'}",
            {}, QStringLiteral("Do you ship to Portugal?"));
        // Two typing entries, so this row shows the shared label for several people instead of a
        // preview.
        add("{'id':8,'name':'Kobe Steel Works','last_message_at':'2026-02-20 14:00:00',"
            "'external':{'kind':'supplier_portal'}}",
            {act(QStringLiteral("typing")), act(QStringLiteral("typing"))}, QString());
        RowsModel model(rows);
        auto window = test::makeWindow(380, 680);
        auto* view = new QListView(window.get());
        // Leaves 6 px of window around the list: 380 × 680 becomes 368 × 668.
        view->setGeometry(window->rect().adjusted(6, 6, -6, -6));
        view->setFrameShape(QFrame::NoFrame);
        view->setSpacing(0);
        view->setItemDelegate(new ConversationTileDelegate(view));
        view->setModel(&model);
        view->show();
        test::pump();
        const QString list = gallery.save(window.get(), QStringLiteral("20-conversation-list"));
        QVERIFY(!QImage(list).isNull());

        // The same rows as widgets, for comparison with the delegate's painting.
        test::Sheet sheet(380);
        // Takes the first three records unchanged: the self memo, the direct chat with unread
        // messages and the bot with activity. A difference from the list picture therefore comes
        // from the painting and not from the data.
        for (int i = 0; i < 3; ++i) sheet.full(new ConversationTile(rows[i]));
        sheet.caption(QStringLiteral("PersonTile"));
        sheet.full(new PersonTile(ChatUser::fromJson(J(
            "{'id':1,'name':'Ana Lima','presence':'online','role_labels':{'en':'Sales · São Paulo'}}"))));
        sheet.full(new PersonTile(ChatUser::fromJson(J("{'id':2,'name':'Atlas','is_bot':1,'email':'atlas@acme.test'}"))));
        sheet.full(new PersonTile(ChatUser::fromJson(J(
            "{'id':3,'name':'Rui Costa','contact_scope':'personal','company_name':'Costa & Filhos','contact_handle':'rui'}"))));
        sheet.finish();
        QVERIFY(!QImage(gallery.save(&sheet, QStringLiteral("21-tiles-as-widgets"))).isNull());

        QList<ChatUser> people;
        const char* names[] = {"Ana Lima", "Bruno Sá", "Carla Mendes", "Daniel Ito", "Emi Tanaka"};
        // Matched to the names by position. The last entry is an empty string, so the picture has
        // a person with no presence value next to one who is "offline".
        const char* presences[] = {"online", "away", "busy", "offline", ""};
        for (int i = 0; i < 5; ++i) {
            const QByteArray json = QByteArray("{'id':") + QByteArray::number(i + 10) + ",'name':'" + names[i] +
                                    "','presence':'" + presences[i] + "','email':'person" + QByteArray::number(i) +
                                    "@acme.test'}";
            people.append(ChatUser::fromJson(J(json.constData())));
        }
        // As with the conversation rows, the model is declared before its window and so outlives
        // the view that reads it.
        PeopleModel peopleModel(people);
        auto peopleWindow = test::makeWindow(360, 330);
        auto* peopleView = new QListView(peopleWindow.get());
        peopleView->setGeometry(peopleWindow->rect().adjusted(6, 6, -6, -6));
        peopleView->setFrameShape(QFrame::NoFrame);
        peopleView->setItemDelegate(new PersonTileDelegate(peopleView));
        peopleView->setModel(&peopleModel);
        peopleView->show();
        test::pump();
        QVERIFY(!QImage(gallery.save(peopleWindow.get(), QStringLiteral("22-people-list"))).isNull());
    }
};

QUILTA_TEST(TilesTest)
#include "test_tiles.moc"
