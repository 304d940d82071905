// The card server client against the fake card server: what each action sends (query order,
// body order, renames, multipart parts), what it reads back leniently, the revision raised only
// after a successful write, the OCR reply behind a notice, the photo bytes, and the working
// copies of picked photos.
#include "api/partners/card_photo_files.h"
#include "api/partners/partners_api.h"
#include "screens/partners/partners_test_env.h"
#include "support/test_registry.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtGui/QImageReader>

using namespace quilta;
using namespace quilta::test;

// Tests that talk to the server build a fresh PartnersTestEnv, run PartnersApi calls to their end
// with runTask, then check the result and the last request the fake server recorded. Tests of pure
// reading rules feed JSON straight to the parsers and need no server. A reply queued with once()
// answers the next call on that route, so it must be queued before that call; later calls get the
// fake server's own answer again. The revision is reached through PartnersApi and not through the
// environment, so tests compare it with a value read at their start, not with a fixed number.
class PartnersApiTest : public QObject {
    Q_OBJECT
private slots:
    void pageQuery_data() {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("q");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("company");
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("values");
        // The three spaces trim to nothing, so q is left out instead of being sent empty. The
        // recommended sort is left out too: the server sees it as the absence of a sort parameter.
        QTest::newRow("recommended, blank search: only the four")
            << int(PartnersFilter::all) << "   " << "" << "" << int(PartnersSort::recommended)
            << QStringList{"action", "page", "per_page", "filter"} << QStringList{"cards", "2", "30", "all"};
        QTest::newRow("newest adds sort new") << int(PartnersFilter::all) << "" << "" << "" << int(PartnersSort::newest)
                                              << QStringList{"action", "page", "per_page", "filter", "sort"}
                                              << QStringList{"cards", "2", "30", "all", "new"};
        QTest::newRow("oldest") << int(PartnersFilter::favorite) << "" << "" << "" << int(PartnersSort::oldest)
                                << QStringList{"action", "page", "per_page", "filter", "sort"}
                                << QStringList{"cards", "2", "30", "favorite", "old"};
        // Only the search text is trimmed: "  Ana  " goes out as "Ana", while "Supplier " and "
        // Acme Corp" keep their outer spaces. Trimming these two as well would make this row fail.
        QTest::newRow("everything, search trimmed, values unchanged")
            << int(PartnersFilter::draft) << "  Ana  " << "Supplier " << " Acme Corp" << int(PartnersSort::company)
            << QStringList{"action", "page", "per_page", "filter", "q", "category", "company", "sort"}
            << QStringList{"cards", "2", "30", "draft", "Ana", "Supplier ", " Acme Corp", "company"};
        QTest::newRow("private filter") << int(PartnersFilter::private_) << "" << "" << "" << int(PartnersSort::favorite)
                                        << QStringList{"action", "page", "per_page", "filter", "sort"}
                                        << QStringList{"cards", "2", "30", "private", "favorite"};
    }
    // The enums travel through the table as int columns and are cast back for the call. Rows must
    // give keys and values lists of equal length, since the loop reads both by the same index.
    void pageQuery() {
        QFETCH(int, filter);
        QFETCH(QString, q);
        QFETCH(QString, category);
        QFETCH(QString, company);
        QFETCH(int, sort);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, values);
        PartnersTestEnv env;
        runTask(PartnersApi::fetchPage(2, PartnersFilter(filter), q, category, company, PartnersSort(sort)));
        const RecordedRequest r = env.vesto().lastRequest();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.path, QString("/api/mobile.php"));
        // Comparing the whole list catches an extra, missing or reordered parameter, which looking
        // up single values would not.
        QCOMPARE(queryKeys(r), keys);
        for (int i = 0; i < keys.size(); ++i) QCOMPARE(r.queryValue(keys.at(i)), values.at(i));
        // The token goes in the request header; the key list checked above leaves no place for it
        // in the query.
        QCOMPARE(r.bearerToken(), QByteArray("card-token"));
    }

    void pageReading() {
        PartnersTestEnv env;
        // Types are loose on purpose here: the total and the id are text, has_more is the number
        // 1, and the second item is a bare 3. The page must still come out with total 7, hasMore
        // true and two rows.
        env.vesto().once(PartnersTestEnv::cardsRoute("cards"),
                         Reply::json(QJsonObject{{"total", "7"}, {"has_more", 1}, {"items", QJsonArray{QJsonObject{{"id", "5"}}, 3}}}));
        const PartnersPage page = runTask(PartnersApi::fetchPage(4, PartnersFilter::all));
        QCOMPARE(page.page, 4);  // no "page": the one asked for
        QCOMPARE(page.total, 7);
        QVERIFY(page.hasMore);
        QCOMPARE(page.items.size(), 2);
        QCOMPARE(page.items.at(0).id, 5);
        QCOMPARE(page.items.at(1).id, 0);  // not a map: read as an empty one
        // A reply with no items key reads as an empty page, not as a failure.
        env.vesto().once(PartnersTestEnv::cardsRoute("cards"), Reply::json(QJsonObject{{"ok", true}}));
        QVERIFY(runTask(PartnersApi::fetchPage(1, PartnersFilter::all)).items.isEmpty());
    }

    void save_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QStringList>("fields");  // key=value pairs
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("visibility");
        QTest::addColumn<QStringList>("keys");
        // Id 0 stands for a new card, so the body has no id key. contact_person goes out as name
        // and observations as note, while the double space in "Ana  Lima" and the outer spaces of
        // the note must survive.
        QTest::newRow("new card: no id, renamed, in order")
            << qint64(0) << QStringList{"contact_person=Ana  Lima", "observations= met at the fair "} << "" << ""
            << QStringList{"action", "name", "note"};
        // Four keys change on the way: company_name to company, job_title to title, phone to tel
        // and area to address. tags and name pass through as they are, and status and visibility
        // come after all the fields.
        QTest::newRow("every rename, then status and visibility")
            << qint64(0)
            << QStringList{"company_name=Acme", "job_title=CTO", "phone=+1 555", "area=Tokyo", "tags=vip", "name=Chiyo"}
            << "draft" << "private"
            << QStringList{"action", "company", "title", "tel", "address", "tags", "name", "status", "visibility"};
        QTest::newRow("existing card: id first, as a number") << qint64(3) << QStringList{"email=c@kumo.example"} << ""
                                                              << "" << QStringList{"action", "id", "email"};
    }
    void save() {
        QFETCH(qint64, id);
        QFETCH(QStringList, fields);
        QFETCH(QString, status);
        QFETCH(QString, visibility);
        QFETCH(QStringList, keys);
        PartnersTestEnv env;
        PartnerFields given;
        // The split is at the first equals sign: section 0 to 0 is the key and section 1 onwards
        // is the rest, so a value may contain "=" itself. "observations= met at the fair " gives
        // the key "observations" and a value that still has both outer spaces.
        for (const QString& f : fields) given.append({f.section('=', 0, 0), f.section('=', 1)});
        // An empty column means that no status is passed at all, so the key must be missing from
        // the body. The table therefore has no way to express sending an empty status; the same
        // goes for visibility below.
        std::optional<QString> st = status.isEmpty() ? std::nullopt : std::optional<QString>(status);
        std::optional<QString> vis = visibility.isEmpty() ? std::nullopt : std::optional<QString>(visibility);
        const qint64 saved = runTask(PartnersApi::save(given, id, st, vis));
        QVERIFY(saved > 0);
        const RecordedRequest r = env.vesto().lastRequest();
        QCOMPARE(r.queryValue("action"), QString("save"));
        // The order is read from the raw body because QJsonObject keeps its keys sorted, so the
        // parsed r.json can no longer tell in which order they were sent.
        QCOMPARE(jsonKeysInOrder(r.body), keys);
        const QJsonObject body = r.json.toObject();
        QCOMPARE(body.value("action").toString(), QString("save"));
        // The id must be a JSON number; the text "3" would fail here even though it reads the
        // same.
        if (id > 0) QVERIFY(body.value("id").isDouble());
        // The lookup goes through serverFieldKey, the client's own rename, so this line checks the
        // values only. The renames themselves are pinned by the literal key lists in the table.
        for (const auto& [k, v] : given) QCOMPARE(body.value(PartnersApi::serverFieldKey(k)).toString(), v);  // unchanged
        if (id > 0) QCOMPARE(saved, id);
    }

    // When the server confirms a save without naming an id, the result falls back to the id passed
    // in, here 4, so a caller that edits an existing card still gets a usable id.
    void saveKeepsTheGivenIdWithoutOne() {
        PartnersTestEnv env;
        env.vesto().once(PartnersTestEnv::cardsRoute("save", "POST"), Reply::json(QJsonObject{{"ok", true}}));
        QCOMPARE(runTask(PartnersApi::save({{"email", "x@y.example"}}, 4)), qint64(4));
    }

    void upload_data() {
        QTest::addColumn<bool>("back");
        QTest::addColumn<QString>("side");
        QTest::newRow("front") << false << "front";
        QTest::newRow("back") << true << "back";
    }
    // The two text parts come before the picture, in the fixed order id, side, image. The back
    // flag only changes the text of the side part.
    void upload() {
        QFETCH(bool, back);
        QFETCH(QString, side);
        PartnersTestEnv env;
        const QString png = env.picture("card.png", QSize(40, 20));
        runTask(PartnersApi::uploadImage(2, png, back));
        const RecordedRequest r = env.vesto().lastRequest();
        QCOMPARE(r.queryValue("action"), QString("image"));
        QVERIFY(r.multipartOk);
        QCOMPARE(r.parts.size(), 3);
        QCOMPARE(r.parts.at(0).name, QString("id"));
        QCOMPARE(r.parts.at(1).name, QString("side"));
        QCOMPARE(r.parts.at(2).name, QString("image"));
        QCOMPARE(r.formValue("id"), QString("2"));
        QCOMPARE(r.formValue("side"), side);
        const RecordedFile* file = r.file("image");
        // file() gives a pointer, and a failed QVERIFY leaves the test here, before the lines
        // below would dereference null.
        QVERIFY(file);
        QCOMPARE(file->fileName, QString("card.jpg"));  // whatever the file is
        QCOMPARE(file->contentType, QByteArray("image/jpeg"));
        // This looks at the fake server's stored card, not at the request, so it also shows that
        // the upload landed on the right side of card 2.
        QVERIFY(env.cards.findCard(2)->value(back ? "has_back" : "has_card").toBool());
    }

    // A scan names no card: there are only two parts, the engine and then the image, and the id in
    // the result belongs to a draft the server made from the photo.
    void scanSendsEngineAndImage() {
        PartnersTestEnv env;
        const QString png = env.picture("scan.png", QSize(40, 20));
        const PartnerOcrResult result = runTask(PartnersApi::scanCard(png, OcrEngine::ovikGpu));
        const RecordedRequest r = env.vesto().lastRequest();
        QCOMPARE(r.queryValue("action"), QString("ocr"));
        QCOMPARE(r.parts.size(), 2);
        QCOMPARE(r.parts.at(0).name, QString("engine"));
        // The name sent differs from the enumerator: ovikGpu travels as "ovik_ocr". Renaming the
        // enumerator must leave this text alone.
        QCOMPARE(r.formValue("engine"), QString("ovik_ocr"));
        QCOMPARE(r.file("image")->fileName, QString("card.jpg"));
        QVERIFY(result.id > 0);
        QCOMPARE(env.cards.findCard(result.id)->value("status").toString(), QString("draft"));
    }

    void ocrRecovery_data() {
        QTest::addColumn<bool>("notice");
        QTest::addColumn<int>("noticeLength");
        QTest::addColumn<bool>("withId");
        QTest::addColumn<bool>("expectId");
        QTest::newRow("plain JSON") << false << 0 << true << true;
        QTest::newRow("notice line before the JSON") << true << 80 << true << true;
        // With the 8 characters of "Notice: " in front, the JSON starts only after 428 characters.
        // A shortened copy of the body would hold nothing but notice text, so the id can be found
        // only in the full body.
        QTest::newRow("notice longer than the kept cut of a body") << true << 420 << true << true;
        QTest::newRow("no id at all") << true << 80 << false << false;
    }
    void ocrRecovery() {
        QFETCH(bool, notice);
        QFETCH(int, noticeLength);
        QFETCH(bool, withId);
        QFETCH(bool, expectId);
        PartnersTestEnv env;
        env.cards.ocrNoticeBeforeJson = notice;
        env.cards.ocrWithoutId = !withId;
        // The column counts just the filler letters, so a row of 80 gives a notice of 88
        // characters.
        if (notice) env.cards.ocrNotice = QStringLiteral("Notice: ") + QString(noticeLength, QLatin1Char('n'));
        const qint64 before = PartnersApi::revision().value();
        const PartnerOcrResult result = runTask(PartnersApi::scanCard(env.picture("s.png", QSize(30, 20)), OcrEngine::cascade));
        QCOMPARE(result.id > 0, expectId);
        // The expected id comes from the first card in the fake server's list, so this relies on a
        // scan putting its new draft at the front.
        if (expectId) QCOMPARE(result.id, env.cards.cards.first().value("id").toInteger());
        // The revision rises by one in the row without an id too: the scan itself succeeded, so
        // lists that watch the revision must reload even when the client can't tell which card is
        // new.
        QCOMPARE(PartnersApi::revision().value(), before + 1);
    }

    // These rows call recoverScanReply directly with the parsed reply and the full body. An
    // expected id of 0 means that nothing was recovered.
    void recoverScanReplyRules_data() {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<qint64>("id");
        // Both places hold an id, 9 in the reply and 41 in the body; the body is not consulted
        // once the reply has its own.
        QTest::newRow("id in the reply wins") << QJsonObject{{"id", 9}, {"_raw", "x"}} << QByteArray("{\"ok\":true,\"id\":41}") << qint64(9);
        QTest::newRow("notice then ok-object") << QJsonObject{{"_raw", "Notice"}} << QByteArray("Notice: x\n{\"ok\":true,\"id\":41}") << qint64(41);
        // Only an object that opens with the ok key counts as the server's answer, so the 41 in
        // this one is ignored and the result is 0.
        QTest::newRow("object not opening with ok") << QJsonObject{{"_raw", "Notice"}} << QByteArray("Notice {\"id\":41}") << qint64(0);
        // The text is cut off after the 4 and doesn't parse. The reply must come back without an
        // id, not with a partial 4.
        QTest::newRow("broken JSON keeps the reply") << QJsonObject{{"_raw", "Notice"}} << QByteArray("Notice {\"ok\":true,\"id\":4") << qint64(0);
        // The _raw key marks a reply that could not be read as JSON. Without it the body is left
        // alone, although it holds a well-formed id 41.
        QTest::newRow("no raw body: nothing to recover") << QJsonObject{{"ok", true}} << QByteArray("{\"ok\":true,\"id\":41}") << qint64(0);
    }
    void recoverScanReplyRules() {
        QFETCH(QJsonObject, reply);
        QFETCH(QByteArray, body);
        QFETCH(qint64, id);
        QCOMPARE(asIntOf(PartnersApi::recoverScanReply(reply, body)), id);
    }

    void revisionOnlyAfterSuccess() {
        PartnersTestEnv env;
        const qint64 start = PartnersApi::revision().value();
        // The spy is attached before the first call, so it counts a signal from the reads as well
        // as from the writes.
        QSignalSpy spy(&PartnersApi::revision(), &ObservableBase::changed);
        runTask(PartnersApi::fetchPage(1, PartnersFilter::all));
        runTask(PartnersApi::fetchBootstrap());
        QCOMPARE(spy.count(), 0);  // reads never raise it
        runTask(PartnersApi::toggleFavorite(1));
        QCOMPARE(PartnersApi::revision().value(), start + 1);
        // The queued error is used up by the one publish call below it, which is why the same
        // publish(4) further down succeeds and counts.
        env.vesto().once(PartnersTestEnv::cardsRoute("publish", "POST"), Reply::error(500, "boom"));
        QCOMPARE(failureOf(PartnersApi::publish(4)).status(), 500);
        env.vesto().once(PartnersTestEnv::cardsRoute("save", "POST"), Reply::error(422, "name_or_company_required"));
        QCOMPARE(failureOf(PartnersApi::save({{"tags", "x"}}, 0)).status(), 422);
        // Still only the favorite counts: the 500 and the 422 both left the revision where it was.
        QCOMPARE(PartnersApi::revision().value(), start + 1);
        runTask(PartnersApi::publish(4));
        runTask(PartnersApi::deleteImage(1, false));
        QCOMPARE(runTask(PartnersApi::copyPrivate(1)) > 0, true);
        runTask(PartnersApi::deleteCard(2));
        // One from the favorite plus four from publish, deleteImage, copyPrivate and deleteCard
        // make five. The spy count next to it shows one signal for each raise, none doubled or
        // merged.
        QCOMPARE(PartnersApi::revision().value(), start + 5);
        QCOMPARE(spy.count(), 5);
    }

    void missingObjects() {
        PartnersTestEnv env;
        // The request itself succeeds, but an empty card object is treated as a card that isn't
        // there: the client raises a 404 whose message names the missing object.
        env.vesto().once(PartnersTestEnv::cardsRoute("card"), Reply::json(QJsonObject{{"card", QJsonObject{}}}));
        ApiException e = failureOf(PartnersApi::fetchDetail(1));
        QCOMPARE(e.status(), 404);
        QCOMPARE(e.message(), QString("card"));
        e = failureOf(PartnersApi::fetchCompany("Nobody Ltd"));
        QCOMPARE(e.status(), 404);
        QCOMPARE(e.message(), QString("company"));
        // Having no card of one's own is not an error. Unlike fetchDetail, fetchMyCard returns a
        // record with id 0, and callers have to ask isUsable() before showing it.
        env.vesto().once(PartnersTestEnv::cardsRoute("my_card"), Reply::json(QJsonObject{{"vcard", "BEGIN:VCARD"}}));
        const MyCard mine = runTask(PartnersApi::fetchMyCard());
        QCOMPARE(mine.id, 0);
        QVERIFY(!mine.isUsable());
        // The queued reply is spent, so this second call reads the fake server's real card.
        const MyCard real = runTask(PartnersApi::fetchMyCard());
        QVERIFY(real.isUsable());
        QCOMPARE(real.jobTitle, QString("CTO"));
    }

    void detailAndCompany() {
        PartnersTestEnv env;
        const PartnerDetail d = runTask(PartnersApi::fetchDetail(2));
        QCOMPARE(d.id, 2);
        QCOMPARE(d.tel, QString("+55 11 5555-0102"));
        QVERIFY(d.webLink.endsWith("index.php?p=card_view&id=2"));
        const QList<PartnerCustomer> customers = runTask(PartnersApi::fetchCustomers("  acme "));
        QCOMPARE(env.vesto().lastRequest().queryValue("q"), QString("acme"));
        QCOMPARE(customers.size(), 1);
        QCOMPARE(customers.first().cardCount, 2);
        QCOMPARE(customers.first().favoriteCount, 1);
        // A blank search leaves q out altogether, as the page query does, so only the action key
        // remains.
        runTask(PartnersApi::fetchCustomers("   "));
        QVERIFY(!env.vesto().lastRequest().query.isEmpty());
        QCOMPARE(queryKeys(env.vesto().lastRequest()), QStringList{"action"});
        const PartnerCompany acme = runTask(PartnersApi::fetchCompany("Acme Corp"));
        QCOMPARE(acme.cardCount, 2);
        QCOMPARE(acme.field("postal"), QString("100-0001"));
        QCOMPARE(acme.cards.size(), 2);
    }

    void records_data() {
        QTest::addColumn<QJsonObject>("card");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("visibility");
        QTest::addColumn<bool>("draft");
        QTest::newRow("blank initial, defaults") << QJsonObject{{"initial", "  "}} << "?" << "published" << "team" << false;
        // A JSON null and the text "null" are both read as no value, so the defaults apply: "?"
        // for the initial and "published" for the status. The missing visibility_state becomes
        // "team".
        QTest::newRow("nulls and the text null") << QJsonObject{{"initial", QJsonValue()}, {"status", "null"}} << "?" << "published"
                                                 << "team" << false;
        QTest::newRow("draft, private, initial trimmed")
            << QJsonObject{{"initial", " A "}, {"status", "draft"}, {"visibility_state", "private"}} << "A" << "draft" << "private" << true;
    }
    void records() {
        QFETCH(QJsonObject, card);
        QFETCH(QString, initial);
        QFETCH(QString, status);
        QFETCH(QString, visibility);
        QFETCH(bool, draft);
        const PartnerRow row = PartnerRow::fromJson(card);
        QCOMPARE(row.initial, initial);
        QCOMPARE(row.status, status);
        QCOMPARE(row.visibilityState, visibility);
        QCOMPARE(row.isDraft(), draft);
    }

    void bootstrapAndLinks() {
        // Lenient reading in numbers: "12" gives 12, "many" gives 0, and 3.7 is cut to 3, not
        // rounded to 4. The blank category is dropped and "Customer " is trimmed, so three entries
        // become two, and the text "1" grants editing.
        const PartnersBootstrap b = PartnersBootstrap::fromJson(
            QJsonObject{{"counts", QJsonObject{{"all", "12"}, {"draft", "many"}, {"customers", 3.7}}},
                        {"categories", QJsonArray{"Supplier", "  ", "Customer "}},
                        {"user", QJsonObject{{"can_edit", "1"}}}});
        QCOMPARE(b.categories, (QStringList{"Supplier", "Customer"}));
        QCOMPARE(b.counts.value("all"), 12);
        QCOMPARE(b.counts.value("draft"), 0);
        QCOMPARE(b.counts.value("customers"), 3);
        QVERIFY(b.canEdit);
        // Four entries leave two groups. The blank label falls back to the key "quotes", the empty
        // object and the bare 7 are skipped, and "Cases" stays although it has no items.
        const QList<DorvexLinkGroup> groups = dorvexLinkGroupsFromJson(QJsonArray{
            QJsonObject{{"label", "  "}, {"key", "quotes"}, {"items", QJsonArray{QJsonObject{{"label", "Q-1"}, {"url", "u"}}}}},
            QJsonObject{}, 7, QJsonObject{{"label", "Cases"}, {"key", "cases"}}});
        QCOMPARE(groups.size(), 2);
        QCOMPARE(groups.at(0).title, QString("quotes"));
        QCOMPARE(groups.at(0).items.size(), 1);
        QCOMPARE(groups.at(1).title, QString("Cases"));
        // An object where the list should be gives no groups instead of an error.
        QVERIFY(dorvexLinkGroupsFromJson(QJsonObject{{"a", 1}}).isEmpty());
    }

    void photoAddressAndPalette() {
        PartnersTestEnv env;
        const QString url = PartnersApi::cardPhotoUrl(12, true, "2025-03-04 09:15:00");
        // The version is encoded as a query value: the space becomes "+" and each colon "%3A".
        // Left raw, a version holding "&" or "+" would change its meaning on the way.
        QVERIFY2(url.endsWith("api/mobile.php?action=media&id=12&side=back&v=2025-03-04+09%3A15%3A00"), qPrintable(url));
        QVERIFY(url.startsWith(env.api.servers.vestoUrl().toString()));
        QVERIFY(PartnersApi::cardPhotoUrl(12).endsWith("?action=media&id=12&side=front"));
        // These pin the color a text maps to, so a change to the mapping shows up here. Empty text
        // gets a color as well.
        QCOMPARE(vestoColorValue("abc"), 0xFF10B981u);
        QCOMPARE(vestoColorValue(""), 0xFF0EA5A4u);
        PartnerRow row = PartnerRow::fromJson(QJsonObject{{"id", 3}, {"has_card", true}, {"updated_at", "v 1"}});
        QVERIFY(row.frontUrl().endsWith("id=3&side=front&v=v+1"));
        // hasCard decides whether there is an address at all: with the flag cleared, the same row
        // gives an empty one, so nothing is requested for a card without a photo.
        row.hasCard = false;
        QVERIFY(row.frontUrl().isEmpty());
    }

    void downloadCardImage() {
        PartnersTestEnv env;
        // The fake server keys its pictures by card id and side. The bytes are no real JPEG, which
        // shows that the download returns them undecoded.
        env.cards.images.insert("1/front", QByteArray("JPEGBYTES"));
        QCOMPARE(runTask(PartnersApi::downloadCardImage(1)), QByteArray("JPEGBYTES"));
        QCOMPARE(env.vesto().lastRequest().bearerToken(), QByteArray("card-token"));
        const ApiException e = failureOf(PartnersApi::downloadCardImage(2));
        QCOMPARE(e.status(), 404);
        QCOMPARE(e.message(), QString("HTTP 404"));
    }

    void photoCopies() {
        PartnersTestEnv env;
        const QString own = env.picture("own-photo.png", QSize(3000, 1000));
        // The copy is optional: a value holds the path of the new file, and no value means the
        // photo could not be read.
        const std::optional<QString> copy = runTask(makeCardPhotoCopy(own));
        QVERIFY(copy);
        QVERIFY(QFileInfo(*copy).absolutePath().startsWith(cardPhotoWorkDir()));
        const QFileDevice::Permissions perms = QFileInfo(cardPhotoWorkDir()).permissions();
        QVERIFY(perms.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // The folder holds people's card photos, so group and others get no rights on it, while
        // the owner keeps all three.
        QVERIFY(!(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                           QFileDevice::WriteOther | QFileDevice::ExeOther)));
        QImageReader reader(*copy);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        // The longer side is capped at 2400 and the ratio kept: 3000 shrinks by 0.8 to 2400, and
        // 1000 by the same factor to 800. The PNG also became a JPEG.
        QCOMPARE(reader.size(), QSize(2400, 800));
        // The user's own file is never deleted; the working copy is.
        deleteQuietly(own);
        // deleteQuietly takes any path but must leave this one alone, so callers can hand it a
        // picked photo without first checking whether it is a copy.
        QVERIFY(QFileInfo::exists(own));
        deleteQuietly(*copy);
        QVERIFY(!QFileInfo::exists(*copy));
        deleteQuietly(*copy);  // gone already: nothing happens
        QVERIFY(!runTask(makeCardPhotoCopy(env.api.dir.filePath("missing.png"))));
        // This file exists but holds no picture, a different case from the missing path above;
        // both end without a copy and without an exception.
        QFile empty(env.api.dir.filePath("empty.png"));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QVERIFY(!runTask(makeCardPhotoCopy(empty.fileName())));
    }

private:
    // A missing id reads as 0, the value the recovery rows use for nothing found.
    static qint64 asIntOf(const QJsonObject& o) { return o.value("id").toInteger(); }
};

QUILTA_TEST(PartnersApiTest)
#include "test_partners_api.moc"
