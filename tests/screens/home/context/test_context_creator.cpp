// The sheet that starts a supplier conversation, against the fake chat server: one search per
// burst (one at opening with the tab's sector), the request fields of the creation, the refusal
// texts, the sheet staying open without a conversation, and the chosen demand staying visible
// and in force across searches.
#include "screens/home/context/context_env.h"
#include "core/text/app_lang.h"
#include "screens/home/context/context_creator.h"
#include "support/replies_taken.h"
#include "support/test_registry.h"
#include "widgets/controls.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

using namespace quilta;
using namespace quilta::test;

namespace {

const Route kSearch = Route::chatAction(QStringLiteral("context_search"));
const Route kCreate = Route::chatAction(QStringLiteral("context_create"));

QJsonObject demand(const QString& type, qint64 id, const QString& code, const QString& title,
                   const QString& client = {}, const QString& status = QStringLiteral("open")) {
    return QJsonObject{{"type", type}, {"id", id}, {"code", code}, {"title", title}, {"client_name", client}, {"status", status}};
}

ChatUser colleague(qint64 id, const QString& name, bool bot = false, bool guest = false) {
    ChatUser::Fields f;
    f.id = id;
    f.name = name;
    f.isBot = bot;
    f.isGuest = guest;
    return ChatUser(f);
}

}  // namespace

class ContextCreatorTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ContextEnv> env_;
    ContextCreator* creator_ = nullptr;
    QList<qint64> created_;
    int closed_ = 0;

    ContextCreator& open(const QString& sector = QStringLiteral("all")) {
        creator_ = new ContextCreator(env_->e(), sector);
        creator_->setOnCreated([this](qint64 id) { created_ << id; });
        creator_->setOnClose([this] { ++closed_; });
        env_->window.layout()->addWidget(creator_);
        env_->window.show();
        return *creator_;
    }
    // Lets the debounce run out and waits for the search it starts.
    bool searched(int total) {
        env_->clock->advance(ContextCreator::kSearchDelayMs);
        return waitUntil([&] { return env_->count("context_search") >= total && !creator_->searching(); }, 5000);
    }
    bool createdOrFailed() {
        creator_->create();
        return waitUntil([&] { return !creator_->creating(); }, 5000);
    }

private slots:
    void initTestCase() { AppLang::set(QStringLiteral("en")); }
    void init() {
        env_ = std::make_unique<ContextEnv>();
        created_.clear();
        closed_ = 0;
        env_->business.contextSearchItems = QJsonArray{
            demand("quote", 5, "Q-5", "Five chairs", "Acme"), demand("ticket", 6, "", "Six pallets", "", "new"),
            demand("report", 7, "R-7", "Seven cracks")};
    }
    void cleanup() {
        delete creator_;
        creator_ = nullptr;
        env_.reset();
    }

    // Opening with a sector selects its chip and searches it with the empty query, 250 ms later.
    void openingSearch() {
        ContextCreator& c = open("quotes");
        QCOMPARE(c.sectorChips()->selected(), QString("quotes"));
        RepliesTaken early(env_->chat());
        env_->clock->advance(249);
        QVERIFY(early.waitAll());
        QCOMPARE(env_->count("context_search"), 0);
        QVERIFY(searched(1));
        const RecordedRequest r = env_->last("context_search");
        QCOMPARE(r.formValue("q"), QString(""));
        QCOMPARE(r.formValue("sector"), QString("quotes"));
        QCOMPARE(r.formValue("limit"), QString("20"));
        QCOMPARE(c.results().size(), 3);
        QCOMPARE(c.resultRows().size(), 3);
        QVERIFY(!c.createButton()->isEnabled());
    }

    // Several characters within 250 ms send one search.
    void oneSearchPerBurst() {
        ContextCreator& c = open();
        QVERIFY(searched(1));
        QTest::keyClicks(c.searchField(), "fi");
        env_->clock->advance(100);
        QTest::keyClicks(c.searchField(), "ve");
        env_->clock->advance(100);
        QCOMPARE(env_->count("context_search"), 1);
        RepliesTaken burst(env_->chat());
        QVERIFY(searched(2));
        QVERIFY(burst.waitAll());
        QCOMPARE(env_->count("context_search"), 2);
        QCOMPARE(env_->last("context_search").formValue("q"), QString("five"));
        QCOMPARE(c.results().size(), 1);
    }

    // Rows read "code · title" (the separator also without a code) over the client, else status.
    void demandTexts_data() {
        QTest::addColumn<QJsonObject>("demand");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("code and client") << demand("quote", 5, "Q-5", "Five", "Acme") << "Q-5 · Five" << "Acme";
        QTest::newRow("no code, no client") << demand("ticket", 6, "", "Six", "", "new") << " · Six" << "new";
        QTest::newRow("null texts") << QJsonObject{{"code", QJsonValue::Null}, {"title", "null"}, {"status", 3}} << " · "
                                    << "3";
    }
    void demandTexts() {
        QFETCH(QJsonObject, demand);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QCOMPARE(demandTitleLine(demand), title);
        QCOMPARE(demandSubtitle(demand), subtitle);
    }

    // Colleagues: no bots, no guests, by name.
    void colleagues() {
        env_->e().contacts.set({colleague(3, "Zoe"), colleague(4, "Bot", true), colleague(5, "Ana"), colleague(6, "Guest", false, true)});
        ContextCreator& c = open();
        QList<qint64> ids;
        for (const ChatUser& u : c.memberChips()->people()) ids << u.id();
        QCOMPARE(ids, (QList<qint64>{5, 3}));
    }

    // Without colleagues no member field is sent; with them, in the order chosen.
    void createRequest_data() {
        QTest::addColumn<QList<qint64>>("members");
        QTest::addColumn<QString>("field");
        QTest::newRow("nobody chosen") << QList<qint64>{} << QString();
        QTest::newRow("in the order chosen") << QList<qint64>{5, 3} << "[5,3]";
    }
    void createRequest() {
        QFETCH(QList<qint64>, members);
        QFETCH(QString, field);
        env_->e().contacts.set({colleague(3, "Zoe"), colleague(5, "Ana")});
        ContextCreator& c = open();
        QVERIFY(searched(1));
        c.chooseResult(0);
        for (qint64 id : members) c.toggleMember(id);
        QVERIFY(c.createButton()->isEnabled());
        QVERIFY(createdOrFailed());
        const RecordedRequest r = env_->last("context_create");
        QCOMPARE(r.formValue("context_type"), QString("quote"));
        QCOMPARE(r.formValue("context_id"), QString("5"));
        QCOMPARE(r.formValue("member_user_ids"), field);
        QCOMPARE(created_, QList<qint64>{9000});
    }

    // Refusals: the known code has its own text; others show the server's message. The sheet
    // stays open with the demand chosen.
    void refusals_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("already exists") << 409 << "context_already_exists" << "exists" << "This demand already has a supplier conversation.";
        QTest::newRow("other refusal") << 422 << "demand_closed" << "This demand was closed" << "This demand was closed";
    }
    void refusals() {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        env_->chat().on(kCreate, Reply::error(status, code, message));
        ContextCreator& c = open();
        QVERIFY(searched(1));
        c.chooseResult(1);
        QVERIFY(createdOrFailed());
        QCOMPARE(c.error(), std::optional<QString>(shown));
        QVERIFY(!c.errorBox()->isHidden());
        QCOMPARE(c.errorBox()->text(), shown);
        QVERIFY(created_.isEmpty());
        QCOMPARE(closed_, 0);
        QVERIFY(c.selected().has_value());
        QVERIFY(c.createButton()->isEnabled());
    }

    // The stateful fake refuses a second conversation for a demand that already has messages.
    void existingDemandRefused() {
        env_->business.contextItems = QJsonArray{ctxJson(11, "quote", 5)};
        ContextCreator& c = open();
        QVERIFY(searched(1));
        c.chooseResult(0);
        QVERIFY(createdOrFailed());
        QCOMPARE(c.error(), std::optional<QString>("This demand already has a supplier conversation."));
    }

    // A reply without a conversation opens nothing; the button works again.
    void replyWithoutConversation() {
        env_->chat().on(kCreate, Reply::json(QJsonObject{{"ok", true}}));
        ContextCreator& c = open();
        QVERIFY(searched(1));
        c.chooseResult(0);
        QVERIFY(createdOrFailed());
        QVERIFY(created_.isEmpty());
        QVERIFY(!c.error());
        QVERIFY(c.createButton()->isEnabled());
    }

    // A sector change clears the choice (Create disabled until another is chosen) and searches.
    void sectorChangeClearsChoice() {
        ContextCreator& c = open();
        QVERIFY(searched(1));
        c.chooseResult(0);
        QVERIFY(c.createButton()->isEnabled());
        emit c.sectorChips()->chosen("zr");
        QVERIFY(!c.selected());
        QVERIFY(!c.createButton()->isEnabled());
        QVERIFY(searched(2));
        QCOMPARE(env_->last("context_search").formValue("sector"), QString("zr"));
    }

    // A later successful search clears an earlier search error.
    void successClearsSearchError() {
        env_->chat().once(kSearch, Reply::error(500, "server_error", "Broken"));
        ContextCreator& c = open();
        QVERIFY(searched(1));
        QCOMPARE(c.error(), std::optional<QString>("Could not load supplier conversations."));
        QCOMPARE(c.results().size(), 0);
        c.setQuery("i");
        QVERIFY(searched(2));
        QVERIFY(!c.error());
        QVERIFY(c.errorBox()->isHidden());
        QCOMPARE(c.results().size(), 2);
    }

    // The chosen demand stays chosen and visible across searches: highlighted when a new result
    // names it, on its own "selected" line otherwise; Create uses it; the line clears it.
    void choiceSurvivesSearches() {
        ContextCreator& c = open();
        QVERIFY(searched(1));
        c.chooseResult(2);
        QCOMPARE(c.selectedIndex(), 2);
        QVERIFY(c.resultRows().at(2)->chosen());
        QVERIFY(c.selectedLine()->isHidden());

        c.setQuery("five");
        QVERIFY(searched(2));
        QCOMPARE(c.results().size(), 1);
        QCOMPARE(c.selectedIndex(), -1);
        QVERIFY(!c.resultRows().first()->chosen());
        QVERIFY(!c.selectedLine()->isHidden());
        QVERIFY(c.createButton()->isEnabled());

        c.setQuery("seven");
        QVERIFY(searched(3));
        QCOMPARE(c.selectedIndex(), 0);
        QVERIFY(c.resultRows().first()->chosen());
        QVERIFY(c.selectedLine()->isHidden());

        c.setQuery("five");
        QVERIFY(searched(4));
        QVERIFY(createdOrFailed());
        QCOMPARE(env_->last("context_create").formValue("context_type"), QString("report"));
        QCOMPARE(env_->last("context_create").formValue("context_id"), QString("7"));

        c.clearSelection();
        QVERIFY(c.selectedLine()->isHidden());
        QVERIFY(!c.createButton()->isEnabled());
    }

    // Results that arrive after the sheet closed are dropped.
    void lateResultsDropped() {
        RepliesTaken replies(env_->chat());
        env_->chat().on(kSearch, Reply::json(QJsonObject{{"items", QJsonArray{demand("quote", 5, "Q", "late")}}}).after(200));
        open();
        env_->clock->advance(ContextCreator::kSearchDelayMs);
        QVERIFY(env_->chat().waitForRequests(kSearch, 1, 5000));
        delete creator_;
        creator_ = nullptr;
        QVERIFY(replies.waitAll());
        QCOMPARE(env_->count("context_search"), 1);
    }

    // Cancel and the close button close the sheet.
    void closing() {
        ContextCreator& c = open();
        c.cancelButton()->click();
        c.findChild<IconBtn*>("context-creator-close")->click();
        QCOMPARE(closed_, 2);
    }
};

QUILTA_TEST(ContextCreatorTest)
#include "test_context_creator.moc"
