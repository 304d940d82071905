// A card's page without pixels, against the fake card server: what a save sends (only the
// changed fields, an emptied one as ""), edits kept after a failure, the busy runner, 403 and 401,
// quiet reloads, the photos (multipart upload, the new version, the working copy removed) and
// sharing into the private folder; the controls and the name block as tables.
#include "api/partners/card_photo_files.h"
#include "screens/partners/partners_test_env.h"
#include "screens/partners/partner_detail_state.h"
#include "support/test_registry.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>

using namespace quilta;
using namespace quilta::test;

// Tests the detail page through its controller, without building widgets. DetailRig starts the
// fake world, can patch one server card, and gives PartnerDetailController hooks that record what
// a page would do and answer its questions from fields the test sets. A test normally calls
// openAndWait(), starts an operation, waits on the state or on the server's requests, and then
// reads state() and the recorded POSTs. The second class turns JSON into a PartnerDetail and runs
// it through the pure rule functions, with no controller involved.
struct DetailRig {
    PartnersTestEnv env;
    // Declared after env, so the controller is destroyed before the fake servers are.
    std::unique_ptr<PartnerDetailController> c;
    QList<qint64> opened;
    QList<ShareContent> shared;
    // Filled by the toast hook below. The list of the same name in env is a separate one that this
    // hook does not touch.
    QStringList toasts;
    int closes = 0;
    // Read when the hook is called, not when it is set up, so a test can change the answer between
    // two operations.
    bool confirmAnswer = true;
    std::optional<QString> pickedFile;

    // The answers come from static coroutines with by-value parameters, which are copied into the
    // coroutine's own frame. A lambda that was a coroutine itself would reach its captures through
    // the lambda object, which may be gone when the coroutine resumes.
    static QCoro::Task<bool> answerWith(bool yes) { co_return yes; }
    static QCoro::Task<std::optional<QString>> fileWith(std::optional<QString> file) { co_return file; }

    explicit DetailRig(qint64 id, const QJsonObject& extra = {}) {
        // The card is patched on the server before the controller exists, so the first load
        // already sees the new values. Keys that the card has are replaced, and an id that matches
        // no card changes nothing.
        if (!extra.isEmpty()) {
            for (QJsonObject& card : env.cards.cards)
                if (card.value("id").toInteger() == id)
                    for (auto it = extra.begin(); it != extra.end(); ++it) card.insert(it.key(), it.value());
        }
        c = std::make_unique<PartnerDetailController>(id);
        PartnerDetailController::Hooks h;
        h.confirmDelete = [this](QString, QString) { return answerWith(confirmAnswer); };
        h.pickPhoto = [this]() { return fileWith(pickedFile); };
        h.openCard = [this](qint64 other) { opened.append(other); };
        h.close = [this] { ++closes; };
        h.toast = [this](const QString& t) { toasts.append(t); };
        h.share = [this](const ShareContent& s) { shared.append(s); };
        c->setHooks(std::move(h));
    }

    // False only on a timeout. A refused load also ends loading and returns true, which
    // aFirstLoadRefusedWith401ShowsNoText relies on.
    bool openAndWait() {
        c->open();
        return waitUntil([&] { return !c->state().loading; }, 5000);
    }
    // Waits for both flags, because an operation can be followed by a reload of the card and the
    // checks want the state after both.
    bool settled() { return waitUntil([&] { return !c->state().busy && !c->state().loading; }, 5000); }
    QList<RecordedRequest> posts(const QString& action) { return env.vesto().requests(PartnersTestEnv::cardsRoute(action, "POST")); }
};

namespace {

// QJsonObject returns its keys sorted, not in the order sent, so this serves to compare sets of
// keys.
QStringList jsonKeys(const RecordedRequest& r) { return r.json.toObject().keys(); }

}  // namespace

// The expectations lean on the fake server's sample cards: card 1 is Ana Souza and a favourite,
// card 2 starts with a phone number and without a photo. Changing those samples changes results
// here.
class PartnerDetailStateTest : public QObject {
    Q_OBJECT
private slots:
    // One edited field: the save carries exactly "action", "id" and that field under the
    // server's name, its text exactly as typed; the page then shows the re-read card.
    void saveSendsOnlyTheChangedField_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("wireKey");
        QTest::newRow("phone") << "phone" << "+81 3-1234-5678" << "tel";
        // The trailing blank has to reach the server: an edit is sent as typed, whereas the
        // new-card form trims its values.
        QTest::newRow("contact renamed") << "contact_person" << "Ana S. Souza " << "name";
        // Emptying a field must send "". Leaving the key out would mean that the field was not
        // changed.
        QTest::newRow("notes emptied") << "observations" << "" << "note";
        QTest::newRow("area") << "area" << "Rua Augusta 1, São Paulo" << "address";
    }
    void saveSendsOnlyTheChangedField() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, wireKey);
        // The note needs a text beforehand. If it were already empty, typing "" would equal the
        // stored value, count as no edit, and fail the check for one edit.
        DetailRig rig(1, {{"note", "Met at the fair"}, {"address", "Old street 1"}});
        QVERIFY(rig.openAndWait());
        rig.c->startEdit();
        rig.c->setFieldText(field, typed);
        QCOMPARE(rig.c->state().edits.size(), 1);
        rig.c->save();
        QVERIFY(rig.env.vesto().waitForRequests(PartnersTestEnv::cardsRoute("save", "POST"), 1));
        // Edit mode ends only after the save was accepted, so this wait comes before the checks on
        // the re-read card.
        QVERIFY(waitUntil([&] { return !rig.c->state().editing; }, 5000));
        const RecordedRequest save = rig.posts("save").last();
        QStringList keys = jsonKeys(save);
        keys.sort();
        QStringList expected{"action", "id", wireKey};
        expected.sort();
        QCOMPARE(keys, expected);
        QCOMPARE(save.json.toObject().value("id").toInteger(), 1);
        QCOMPARE(save.json.toObject().value(wireKey).toString(), typed);
        QVERIFY(!rig.c->state().busy);
        // Read from the card as loaded again, so the text has made the round trip through the
        // server.
        QCOMPARE(partnerFieldValue(*rig.c->state().detail, field), typed);
    }

    void aValueTypedBackIsNoEdit() {
        DetailRig rig(2);
        QVERIFY(rig.openAndWait());
        rig.c->startEdit();
        // One digit more than the stored number makes an edit; typing the stored number again
        // removes the entry instead of keeping an equal value.
        rig.c->setFieldText("phone", "+55 11 5555-01020");
        QVERIFY(rig.c->state().edits.contains("phone"));
        rig.c->setFieldText("phone", "+55 11 5555-0102");
        QVERIFY(rig.c->state().edits.isEmpty());
        // The comparison is exact: a trailing blank is a change.
        rig.c->setFieldText("phone", "+55 11 5555-0102 ");
        QVERIFY(rig.c->state().edits.contains("phone"));
        rig.c->setFieldText("phone", "+55 11 5555-0102");
        rig.c->save();
        // Nothing can be waited for when no request is expected, so the event loop runs for a
        // while to let an unwanted one show up.
        rig.env.settle(8);
        QCOMPARE(rig.posts("save").size(), 0);
    }

    void aFailedSaveKeepsEditModeAndEveryText() {
        DetailRig rig(1);
        QVERIFY(rig.openAndWait());
        rig.c->startEdit();
        rig.c->setFieldText("email", "ana@acme.example");
        rig.c->setFieldText("job_title", "Head of sales");
        // Applies to one save only, so the second attempt below reaches the normal card server and
        // succeeds.
        rig.env.vesto().once(PartnersTestEnv::cardsRoute("save", "POST"), Reply::error(422, "name_or_company_required"));
        rig.c->save();
        QVERIFY(rig.settled());
        QVERIFY(rig.c->state().editing);
        QCOMPARE(rig.c->state().edits.value("email"), QString("ana@acme.example"));
        QCOMPARE(rig.c->state().edits.value("job_title"), QString("Head of sales"));
        QCOMPARE(rig.c->state().error.value_or(QString()), QString("Fill in at least the name or the company. The rest can come later."));
        // Save again sends the same fields.
        rig.c->save();
        // The count includes the refused attempt, hence 2.
        QVERIFY(rig.env.vesto().waitForRequests(PartnersTestEnv::cardsRoute("save", "POST"), 2));
        QVERIFY(waitUntil([&] { return !rig.c->state().editing; }, 5000));
        QCOMPARE(rig.posts("save").last().json.toObject().value("title").toString(), QString("Head of sales"));
    }

    void cancellingDropsTheEdits() {
        DetailRig rig(1);
        QVERIFY(rig.openAndWait());
        rig.c->startEdit();
        rig.c->setFieldText("mobile", "090");
        rig.c->cancelEdit();
        QVERIFY(!rig.c->state().editing);
        QVERIFY(rig.c->state().edits.isEmpty());
    }

    void anOperationWhileAnotherRunsSendsNothing() {
        DetailRig rig(1);
        // The delay keeps the controller busy while the next three operations are called.
        rig.env.cards.delays.insert("favorite", 300);
        QVERIFY(rig.openAndWait());
        rig.c->toggleFavorite();
        rig.c->publish();
        rig.c->copyPrivate();
        // The confirm hook would answer yes here, so a missing delete request is due to the busy
        // state and not to the answer. The calls are dropped, not queued: their counts are still 0
        // after the favourite has finished.
        rig.c->deleteCard();
        QVERIFY(rig.settled());
        rig.env.settle(8);
        QCOMPARE(rig.posts("favorite").size(), 1);
        QCOMPARE(rig.posts("publish").size(), 0);
        QCOMPARE(rig.posts("copy_private").size(), 0);
        QCOMPARE(rig.posts("delete").size(), 0);
        QVERIFY(rig.c->state().detail->row.favorite == false);  // card 1 was a favourite; the reload shows it off
    }

    void forbiddenFromAnOperationIsFinal() {
        DetailRig rig(1);
        QVERIFY(rig.openAndWait());
        rig.env.vesto().once(PartnersTestEnv::cardsRoute("favorite", "POST"), Reply::error(403, "forbidden"));
        rig.c->toggleFavorite();
        QVERIFY(rig.settled());
        QCOMPARE(rig.c->body(), PartnerDetailBody::Forbidden);
        // The 403 was used up by the favourite, so the server would now hand out the card again.
        // The page must stay on Forbidden all the same.
        rig.c->open(true);
        QVERIFY(rig.settled());
        rig.env.settle(8);
        QCOMPARE(rig.c->body(), PartnerDetailBody::Forbidden);
    }

    void aFailedQuietReloadKeepsCardAndBanner() {
        DetailRig rig(1);
        QVERIFY(rig.openAndWait());
        rig.env.vesto().once(PartnersTestEnv::cardsRoute("card"), Reply::error(500, "boom", "Server trouble"));
        rig.c->open(true);
        QVERIFY(waitUntil([&] { return rig.c->state().error.has_value(); }, 5000));
        QCOMPARE(rig.c->body(), PartnerDetailBody::Card);
        QCOMPARE(rig.c->state().detail->row.name, QString("Ana Souza"));
        rig.c->open(true);
        // The three requests are the first load, the failed reload and the good one.
        QVERIFY(rig.env.vesto().waitForRequests(PartnersTestEnv::cardsRoute("card"), 3));
        rig.env.settle(8);
        QVERIFY(rig.c->state().error.has_value());  // a later good reload leaves the banner
    }

    void aFirstLoadRefusedWith401ShowsNoText() {
        DetailRig rig(1);
        rig.env.vesto().once(PartnersTestEnv::cardsRoute("card"), Reply::error(401, "unauthorized"));
        QVERIFY(rig.openAndWait());
        QCOMPARE(rig.c->body(), PartnerDetailBody::Failed);
        QVERIFY(!rig.c->state().error.has_value());
    }

    void aPrivateCopyWithoutIdStaysHere() {
        DetailRig rig(1, {{"can_copy_private", true}});
        QVERIFY(rig.openAndWait());
        // The server reports success but gives id 0, which names no card, so no page may be
        // opened.
        rig.env.vesto().once(PartnersTestEnv::cardsRoute("copy_private", "POST"), Reply::json(QJsonObject{{"ok", true}, {"id", 0}}));
        rig.c->copyPrivate();
        QVERIFY(rig.settled());
        rig.env.settle(4);
        QVERIFY(rig.opened.isEmpty());
        // The second attempt gets the normal answer. Its id is checked to be above 5, so it cannot
        // be card 1 itself.
        rig.c->copyPrivate();
        QVERIFY(waitUntil([&] { return !rig.opened.isEmpty(); }, 5000));
        QVERIFY(rig.opened.first() > 5);
    }

    void deleteAsksAndClosesOnlyOnYes() {
        DetailRig rig(2);
        QVERIFY(rig.openAndWait());
        // A refusal must also release the busy state, otherwise the second deleteCard() below
        // would be dropped.
        rig.confirmAnswer = false;
        rig.c->deleteCard();
        rig.env.settle(8);
        QCOMPARE(rig.posts("delete").size(), 0);
        rig.confirmAnswer = true;
        rig.c->deleteCard();
        QVERIFY(waitUntil([&] { return rig.closes == 1; }, 5000));
        QCOMPARE(rig.posts("delete").size(), 1);
        QVERIFY(rig.c->state().busy);  // stays set while the page closes
    }

    // The upload is one multipart POST; the reload brings a new "v"; the working copy is gone
    // after a success and after a failure alike.
    void uploadSendsThePhotoAndDropsTheWorkingCopy_data() {
        QTest::addColumn<bool>("fail");
        QTest::newRow("success") << false;
        QTest::newRow("failure") << true;
    }
    void uploadSendsThePhotoAndDropsTheWorkingCopy() {
        QFETCH(bool, fail);
        DetailRig rig(2);
        QVERIFY(rig.openAndWait());
        // Card 2 has no photo yet, so this address is empty; the last branch checks that.
        const QString before = rig.c->state().detail->row.frontUrl();
        const std::optional<QString> copy = runTask(makeCardPhotoCopy(rig.env.picture("photo.png", QSize(300, 200))));
        // The copy must exist now, or its absence after the upload would prove nothing.
        QVERIFY(copy && QFileInfo::exists(*copy));
        rig.pickedFile = copy;
        if (fail) rig.env.vesto().once(PartnersTestEnv::cardsRoute("image", "POST"), Reply::error(422, "invalid_image"));
        // False stands for the front, as the "side" value below shows; aUserFileIsNeverDeleted
        // passes true for the back.
        rig.c->replaceImage(false);
        QVERIFY(rig.env.vesto().waitForRequests(PartnersTestEnv::cardsRoute("image", "POST"), 1));
        QVERIFY(rig.settled());
        rig.env.settle(8);
        const RecordedRequest up = rig.posts("image").last();
        QVERIFY(up.multipartOk);
        QCOMPARE(up.formValue("id"), QString("2"));
        QCOMPARE(up.formValue("side"), QString("front"));
        const RecordedFile* file = up.file("image");
        QVERIFY(file);
        // The picture was written as a PNG, yet the upload is named and typed as a JPEG, because
        // the working copy is what gets sent.
        QCOMPARE(file->fileName, QString("card.jpg"));
        QCOMPARE(file->contentType, QByteArray("image/jpeg"));
        QVERIFY(!QFileInfo::exists(*copy));
        if (fail) {
            QCOMPARE(rig.c->state().error.value_or(QString()), QString("Invalid image (JPG/PNG/WebP up to 8 MB)."));
            QVERIFY(!rig.c->state().detail->row.hasCard);
        } else {
            const QString after = rig.c->state().detail->row.frontUrl();
            QVERIFY(rig.c->state().detail->row.hasCard);
            QVERIFY(before.isEmpty());
            QVERIFY(after.contains("&v="));
            // section() cuts out what follows "&v=", so the expected version is built by the same
            // function as the page's address and its escaping need not be repeated here.
            QVERIFY2(after.endsWith(PartnersApi::cardPhotoUrl(2, false, rig.c->state().detail->row.updatedAt).section("&v=", 1)), qPrintable(after));
            // The upload must move the card's time stamp on, since "v" is made from it. With an
            // unchanged address, a cache that goes by address would keep the old photo.
            QVERIFY(rig.c->state().detail->row.updatedAt != "2025-01-01 09:00:02");
        }
    }

    // This file did not come from makeCardPhotoCopy, so it must survive the upload. Together with
    // the previous test it pins the rule that only working copies are removed.
    void aUserFileIsNeverDeleted() {
        DetailRig rig(2);
        QVERIFY(rig.openAndWait());
        const QString own = rig.env.picture("own.jpg", QSize(120, 80), "JPEG");
        rig.pickedFile = own;
        rig.c->replaceImage(true);
        QVERIFY(rig.env.vesto().waitForRequests(PartnersTestEnv::cardsRoute("image", "POST"), 1));
        QVERIFY(rig.settled());
        QVERIFY(QFileInfo::exists(own));
        QVERIFY(partnerHasBack(*rig.c->state().detail));
    }

    void sharingWritesIntoThePrivateFolder() {
        DetailRig rig(1, {{"vcard", "BEGIN:VCARD\nFN:Ana Souza\nEND:VCARD"}, {"has_card", true}});
        // The key joins the card's id and the side, and has_card above tells the page that there
        // is a photo to share.
        rig.env.cards.images.insert("1/front", QByteArray("jpeg-bytes"));
        QVERIFY(rig.openAndWait());
        rig.c->shareVcard();
        rig.c->shareImage();
        // Neither call waits for the other and both must finish, unlike the operations that are
        // dropped while one runs. The checks below expect them in the order of the calls.
        QVERIFY(waitUntil([&] { return rig.shared.size() == 2; }, 5000));
        const QString dir = shareFilesDir();
        QCOMPARE(rig.shared.at(0).file, dir + "/contact_1.vcf");
        QCOMPARE(rig.shared.at(0).mimeType, QString("text/vcard"));
        QCOMPARE(rig.shared.at(0).subject, QString("Ana Souza"));
        QCOMPARE(rig.shared.at(1).file, dir + "/share_1.jpg");
        QCOMPARE(rig.shared.at(1).mimeType, QString("image/jpeg"));
        QFile f(rig.shared.at(1).file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("jpeg-bytes"));
        clearShareFiles();
    }

    void aFailedImageDownloadShowsTheSharingMessage() {
        DetailRig rig(3);
        QVERIFY(rig.openAndWait());
        // The test puts no picture on the server for card 3, so the download fails. The failure is
        // shown as a toast, and nothing is handed to the share hook.
        rig.c->shareImage();
        QVERIFY(waitUntil([&] { return !rig.toasts.isEmpty(); }, 5000));
        QCOMPARE(rig.toasts.first(), QString("Could not prepare sharing."));
        QVERIFY(rig.shared.isEmpty());
    }
};
QUILTA_TEST(PartnerDetailStateTest)

// The page's pure rules as tables.
class PartnerDetailRulesTest : public QObject {
    Q_OBJECT
private:
    static PartnerDetail detailOf(const QJsonObject& o) { return PartnerDetail::fromJson(o, o.value("id").toInteger()); }
    std::unique_ptr<PartnersTestEnv> env_;

private slots:
    // Runs before every test and every table row.
    void init() { env_ = std::make_unique<PartnersTestEnv>(); }
    // Ending the old world here matters: without it, the assignment in init() would build the new
    // one first and then destroy the old one, whose destructor resets the picture cache and routes
    // the new one had just set up.
    void cleanup() { env_.reset(); }

    void controlConditions_data() {
        QTest::addColumn<QJsonObject>("card");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("shown");
        // Starts from a published card that belongs to somebody else, so a row names only what
        // differs.
        const auto base = [](const QJsonObject& extra) { return FakeCardServer::card(9, "Kenji Arai", "Acme", extra); };
        QTest::newRow("published card has a star") << base({}) << "star" << true;
        QTest::newRow("draft has no star") << base({{"status", "draft"}}) << "star" << false;
        QTest::newRow("publish for the owner's draft") << base({{"status", "draft"}, {"is_owner", true}}) << "publish" << true;
        QTest::newRow("no publish for another's draft") << base({{"status", "draft"}}) << "publish" << false;
        QTest::newRow("no publish when published") << base({{"is_owner", true}}) << "publish" << false;
        QTest::newRow("private copy row") << base({{"private_copy_id", 12}}) << "privateCopy" << true;
        // The base card has id 9, so a private copy with id 9 is the card itself and gets no link.
        QTest::newRow("private copy equal to own id") << base({{"private_copy_id", 9}}) << "privateCopy" << false;
        QTest::newRow("company line") << base({}) << "companyLine" << true;
        QTest::newRow("company equal to name") << FakeCardServer::card(9, "Acme", "Acme") << "companyLine" << false;
        QTest::newRow("company count 1: no pill") << base({{"company_count", 1}}) << "companyCountPill" << false;
        QTest::newRow("company count 2: pill") << base({{"company_count", 2}}) << "companyCountPill" << true;
        QTest::newRow("source card") << base({{"source_card_id", 3}}) << "sourceCard" << true;
        QTest::newRow("open in Vesto") << base({}) << "openInVesto" << true;
        QTest::newRow("share image needs a photo") << base({}) << "shareImage" << false;
        // A vCard of blanks counts as none.
        QTest::newRow("share contact needs a vCard") << base({{"vcard", "  "}}) << "shareContact" << false;
        QTest::newRow("public profile needs http") << base({{"public_profile_url", "vareno.example/p"}}) << "publicProfile" << false;
        QTest::newRow("delete needs edit rights") << base({{"can_edit", false}}) << "deleteCard" << false;
        QTest::newRow("delete with edit rights") << base({{"can_edit", true}}) << "deleteCard" << true;
    }
    void controlConditions() {
        QFETCH(QJsonObject, card);
        QFETCH(QString, control);
        QFETCH(bool, shown);
        const PartnerDetailControls c = partnerDetailControls(detailOf(card), false);
        const QHash<QString, bool> flags{{"star", c.star},           {"publish", c.publish},
                                         {"privateCopy", c.privateCopy}, {"companyLine", c.companyLine},
                                         {"companyCountPill", c.companyCountPill}, {"sourceCard", c.sourceCard},
                                         {"openInVesto", c.openInVesto}, {"shareImage", c.shareImage},
                                         {"shareContact", c.shareContact}, {"publicProfile", c.publicProfile},
                                         {"deleteCard", c.deleteCard}};
        // QHash::value() returns false for an unknown key, so without this check a misspelt
        // control would pass in the rows that expect false.
        QVERIFY(flags.contains(control));
        QCOMPARE(flags.value(control), shown);
    }

    void editingHidesTheViewControls() {
        // The card gets edit and image rights, a photo and a source card, so those controls are
        // hidden by edit mode and not for lack of data. Only the photo chips stay beside save.
        const PartnerDetail d = detailOf(FakeCardServer::card(
            9, "Kenji", "Acme", {{"can_edit", true}, {"has_card", true}, {"can_manage_image", true}, {"source_card_id", 2}}));
        const PartnerDetailControls c = partnerDetailControls(d, true);
        QVERIFY(!c.star && !c.edit && c.save && !c.openInVesto && !c.shareImage && !c.sourceCard && !c.deleteCard);
        QVERIFY(c.photoChips);
    }

    void chipsSplitTagsAndKeepRepeats() {
        // Tags are split at the comma and at the Japanese "、", then trimmed. The text gives cloud,
        // export, cloud and a blank piece after the last comma; the blank and the empty department
        // are dropped, but the second cloud stays.
        const PartnerDetail d = detailOf(
            FakeCardServer::card(9, "Kenji", "Acme", {{"title", "CTO"}, {"department", "  "}, {"tags", "cloud, export、cloud ,"}}));
        QCOMPARE(partnerChips(d), (QStringList{"CTO", "cloud", "export", "cloud"}));
    }

    void metaLine_data() {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("line");
        QTest::newRow("owner and team") << QJsonObject{{"owner_name", "Ana"}} << "Ana · Team";
        // When the owner's name equals the visibility text, it is shown once instead of "Team ·
        // Team".
        QTest::newRow("owner equal to the text") << QJsonObject{{"owner_name", "Team"}} << "Team";
        QTest::newRow("until a date")
            << QJsonObject{{"owner_name", ""}, {"visibility_state", "team_until"}, {"visibility_until", "2025-07-01"}}
            << "Team until a date · 2025-07-01 JST";
        // A state without a text of its own is printed as it came, so a new server value stays
        // visible.
        QTest::newRow("unknown state unchanged") << QJsonObject{{"owner_name", "Ana"}, {"visibility_state", "archived"}}
                                                 << "Ana · archived";
    }
    void metaLine() {
        QFETCH(QJsonObject, extra);
        QFETCH(QString, line);
        // The expected lines are English, so the language is fixed before the line is built.
        AppLang::code().set(QStringLiteral("en"));
        QCOMPARE(partnerMetaLine(detailOf(FakeCardServer::card(9, "Kenji", "Acme", extra))), line);
    }

    void fieldTableReadsUntrimmedValues() {
        // Values are returned with their blanks because edits are compared exactly: trimming here
        // would make an untouched " Kenji " differ from the stored text.
        const PartnerDetail d = detailOf(FakeCardServer::card(9, " Kenji ", "Acme", {{"note", "  "}, {"address", "Rua 1"}}));
        QCOMPARE(partnerFieldValue(d, "contact_person"), QString(" Kenji "));
        QCOMPARE(partnerFieldValue(d, "observations"), QString("  "));
        QCOMPARE(partnerFieldValue(d, "area"), QString("Rua 1"));
        QCOMPARE(partnerFieldValue(d, "unknown"), QString());
        // A field added to the table or taken out of it has to change this number too.
        QCOMPARE(partnerFieldTable().size(), 20);
    }

    void backAddressCarriesTheDetailVersion() {
        PartnerDetail d = detailOf(FakeCardServer::card(9, "Kenji", "Acme", {{"has_back", true}, {"updated_at", "2025-06-01 10:00:00"}}));
        QVERIFY(partnerBackUrl(d).contains("side=back"));
        // The version is the card's updated_at, encoded as in a form: the blank becomes "+" and
        // each colon "%3A", so "2025-06-01 10:00:00" ends the address as shown.
        QVERIFY2(partnerBackUrl(d).endsWith(QStringLiteral("&v=2025-06-01+10%3A00%3A00")), qPrintable(partnerBackUrl(d)));
    }
};
QUILTA_TEST(PartnerDetailRulesTest)

#include "test_partner_detail.moc"
