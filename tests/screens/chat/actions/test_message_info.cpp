// Message info (reading "message_reads", the stamp per language, the error texts, the names worth
// showing), the delete dialog's rules, and the search's matching and stepping.
#include "support/test_registry.h"

#include "actions_test_util.h"
#include "core/net/api_test_env.h"

#include "chat/engine/message_delete.h"
#include "core/base/clock.h"
#include "core/net/api_exception.h"
#include "core/text/app_lang.h"
#include "core/text/format.h"
#include "screens/chat/actions/chat_search.h"
#include "screens/chat/actions/delete_messages.h"
#include "screens/chat/actions/message_info.h"
#include "support/fake_media_host.h"
#include "support/wait_until.h"
#include "widgets/image_cache.h"

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

// One person as the server lists them, used for readers, non-readers and the peer alike. Leaving
// out the time gives an empty "read_at".
QJsonObject reader(qint64 id, const QString& name, const QString& at = {}) {
    return QJsonObject{{"user_id", id}, {"name", name}, {"read_at", at}};
}

// Keeps the order of the list, so comparing the ids also checks how the readers were sorted.
QList<qint64> readerIds(const QList<MessageReader>& rs) {
    QList<qint64> out;
    for (const MessageReader& r : rs) out.append(r.userId);
    return out;
}

}  // namespace

// Covers the functions behind the info sheet without building the sheet: each takes a message, a
// server answer, a time or an exception and returns plain data or text. Most cases are table rows,
// so a new rule usually means a new row.
class MessageInfoTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after each row, also after a failed one, so the fixed clock and the language set by
    // stamp() do not reach the next test.
    void cleanup() {
        FormatClock::reset();
        AppLang::code().set(QStringLiteral("en"));
    }

    void parse_data() {
        QTest::addColumn<QJsonObject>("answer");
        // A QVariant because the hint has three states: true, false, or not given, which is
        // written as an invalid QVariant.
        QTest::addColumn<QVariant>("hint");
        QTest::addColumn<QList<qint64>>("readers");
        QTest::addColumn<bool>("group");
        QTest::addColumn<bool>("nonReadersKnown");
        QTest::addColumn<int>("recipients");
        const QJsonArray two{reader(3, "Bia", "2024-05-01 10:00:00"), reader(4, "Caio", "2024-05-01 11:00:00")};
        // Reader 9 in "reads" is ignored since "read_by" is a list. Caio read at 11:00 and Bia at
        // 10:00, giving {4, 3}. With neither type nor hint, two readers are enough to make it a
        // group, while the single reader of the next row is not.
        QTest::newRow("read_by wins when it is a list; newest first")
            << QJsonObject{{"read_by", two}, {"reads", QJsonArray{reader(9, "X")}}} << QVariant() << QList<qint64>{4, 3} << true
            << false << 0;
        QTest::newRow("read_by not a list: reads")
            << QJsonObject{{"read_by", "none"}, {"reads", QJsonArray{reader(9, "X", "2024-05-01 10:00:00")}}} << QVariant()
            << QList<qint64>{9} << false << false << 0;
        // Dropping sender 3 leaves one reader, and the group guess is made on what is left, so it
        // turns false.
        QTest::newRow("the sender among the readers is dropped")
            << QJsonObject{{"sender", QJsonObject{{"user_id", 3}}}, {"read_by", two}} << QVariant() << QList<qint64>{4} << false
            << false << 0;
        // Reader 5 stays in the list despite the broken time and is sorted behind reader 6.
        QTest::newRow("unreadable time counts as the oldest")
            << QJsonObject{{"read_by", QJsonArray{reader(5, "A", "garbage"), reader(6, "B", "2024-05-01 08:00:00")}}}
            << QVariant() << QList<qint64>{6, 5} << true << false << 0;
        // "direct" outweighs both the hint of true and the two readers, either of which alone
        // would give a group.
        QTest::newRow("conversation_type decides over the hint")
            << QJsonObject{{"conversation_type", "direct"}, {"read_by", two}} << QVariant(true) << QList<qint64>{4, 3} << false
            << false << 0;
        // An "unread" list is what makes the non-readers known; the recipients are then readers
        // plus non-readers, here 0 + 1.
        QTest::newRow("hint without a type")
            << QJsonObject{{"read_by", QJsonArray{}}, {"unread", QJsonArray{reader(8, "D")}}} << QVariant(true)
            << QList<qint64>{} << true << true << 1;
        // The bare 5 is not an object and is skipped, so the count is 2 readers + 1 non-reader =
        // 3.
        QTest::newRow("unread list counts recipients")
            << QJsonObject{{"conversation_type", "group"}, {"read_by", two}, {"unread", QJsonArray{reader(8, "D"), 5}}}
            << QVariant() << QList<qint64>{4, 3} << true << true << 3;
    }
    void parse() {
        QFETCH(QJsonObject, answer);
        QFETCH(QVariant, hint);
        QFETCH(QList<qint64>, readers);
        QFETCH(bool, group);
        QFETCH(bool, nonReadersKnown);
        QFETCH(int, recipients);
        const std::optional<bool> h = hint.isValid() ? std::optional<bool>(hint.toBool()) : std::nullopt;
        // The message's own sender is 7, an id that no row uses for a reader, so a reader is
        // dropped only where the answer names a sender.
        const MessageInfoData d = MessageInfoData::parse(answer, actionMsg(30, true, "x"), h);
        QCOMPARE(readerIds(d.readers), readers);
        QCOMPARE(d.isGroup, group);
        QCOMPARE(d.nonReadersKnown, nonReadersKnown);
        QCOMPARE(d.recipientCount, recipients);
    }

    // Missing fields come from the message; the peer and viewer flag as given.
    void fallbacksFromTheMessage() {
        const Message m = actionMsg(31, true, "x", {{"sender_avatar_url", "/a.png"}});
        // With an empty answer the sender, the time and the viewer flag all come from the message;
        // the flag is true because the message is the user's own.
        MessageInfoData d = MessageInfoData::parse({}, m, std::nullopt);
        QCOMPARE(d.senderId, qint64(7));
        QCOMPARE(d.senderName, QString("Test User"));
        QCOMPARE(d.sentAt, QString("2024-05-01 09:00:00"));
        QVERIFY(d.viewerIsSender);
        QVERIFY(!d.peer);
        // A false given by the server must beat the message's own flag, so false is not treated as
        // a missing value.
        d = MessageInfoData::parse(QJsonObject{{"viewer_is_sender", false}, {"peer", reader(2, "Ana")}}, m, std::nullopt);
        QVERIFY(!d.viewerIsSender);
        QCOMPARE(d.peer->name, QString("Ana"));
    }

    // The rows cover the same four distances (today, yesterday, this year, an earlier year) in
    // several languages. The year is written only when it differs from the clock's, so March 2024
    // goes without it and March 2023 has it.
    void stamp_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("text");
        // now: 2024-05-10 16:00 local
        QTest::newRow("en today") << "en" << "2024-05-10T14:05:00" << "Today · 14:05";
        QTest::newRow("ja today") << "ja" << "2024-05-10T14:05:00" << "今日 14:05";
        QTest::newRow("en yesterday") << "en" << "2024-05-09T14:05:00" << "Yesterday · 14:05";
        QTest::newRow("ja yesterday") << "ja" << "2024-05-09T14:05:00" << "昨日 14:05";
        QTest::newRow("pt yesterday") << "pt" << "2024-05-09T14:05:00" << "Ontem · 14:05";
        QTest::newRow("en this year") << "en" << "2024-03-03T09:30:00" << "Mar 3 · 09:30";
        QTest::newRow("en last year") << "en" << "2023-03-03T09:30:00" << "Mar 3, 2023 · 09:30";
        QTest::newRow("ja this year") << "ja" << "2024-03-03T09:30:00" << "3月3日 09:30";
        QTest::newRow("ja last year") << "ja" << "2023-03-03T09:30:00" << "2023年3月3日 09:30";
        QTest::newRow("pt this year") << "pt" << "2024-03-03T09:30:00" << "3 mar · 09:30";
        QTest::newRow("pt last year") << "pt" << "2023-03-03T09:30:00" << "3 mar 2023 · 09:30";
        QTest::newRow("es this year") << "es" << "2024-03-03T09:30:00" << "3 mar · 09:30";
        QTest::newRow("es last year") << "es" << "2023-03-03T09:30:00" << "3 mar 2023 · 09:30";
        // A time that cannot be read gives an empty stamp, not the raw text.
        QTest::newRow("unreadable") << "en" << "soon" << "";
    }
    void stamp() {
        QFETCH(QString, lang);
        QFETCH(QString, time);
        QFETCH(QString, text);
        AppLang::code().set(lang);
        // "Today" and "this year" depend on the current time, so the clock is held at one moment
        // in the local zone.
        FormatClock::set([] { return QDateTime(QDate(2024, 5, 10), QTime(16, 0), Qt::LocalTime); });
        // the rows give local wall-clock times; the server writes them with their offset
        const QDateTime local = QDateTime::fromString(time, Qt::ISODate);
        // The local time is turned into UTC text, and the stamp has to bring it back to 14:05, so
        // the rows hold in whatever time zone the test runs. Text that is no date is passed on
        // unchanged for the unreadable row.
        const QString sent = local.isValid() ? local.toUTC().toString(Qt::ISODate) : time;
        QCOMPARE(messageInfoStamp(sent), text);
    }

    void errorText_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        // The code decides here, and the server's message "x" is not shown.
        QTest::newRow("forbidden code") << 403 << "forbidden" << "x"
                                        << "You are no longer in this conversation, so read receipts are hidden.";
        QTest::newRow("invalid message") << 422 << "invalid_message" << ""
                                         << "This message has not reached the server yet (sending or failed).";
        QTest::newRow("guest") << 403 << "guest_forbidden" << "" << "Guest accounts cannot see read receipts.";
        // Status 0 stands for a request that got no HTTP answer.
        QTest::newRow("no connection") << 0 << "" << "" << "No connection to the server. Check your internet and try again.";
        QTest::newRow("401") << 401 << "" << "expired" << "Your session expired. Please sign in again.";
        // For a 404 the server's own message is shown, unlike the 401 and 503 rows, where
        // "expired" and "busy" give way to a fixed text.
        QTest::newRow("404 with a message") << 404 << "" << "Message not found" << "Message not found";
        QTest::newRow("503") << 503 << "" << "busy" << "The server failed while loading read receipts (HTTP 503).";
    }
    void errorText() {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, text);
        QJsonObject body;
        // The key is left out when a row has no code, so those rows test the choice by status
        // alone.
        if (!code.isEmpty()) body.insert("error", code);
        QCOMPARE(messageInfoErrorText(std::make_exception_ptr(ApiException(status, message, body))), text);
        // An exception that is not an ApiException shows its own what() text.
        QCOMPARE(messageInfoErrorText(std::make_exception_ptr(std::runtime_error("boom"))), QString("boom"));
    }

    // Two results per attachment: friendly is the file name if a person would recognise it,
    // otherwise empty, and kind is the label for the sort of file.
    void names_data() {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("friendly");
        QTest::addColumn<QString>("kind");
        const QJsonObject url{{"attachment_url", "/f"}};
        // The default type says nothing about the content, so in most rows the kind has to come
        // from the file name's extension.
        auto with = [&](const QString& name, const QString& mime = "application/octet-stream") {
            QJsonObject o = url;
            o.insert("attachment_name", name);
            o.insert("attachment_mime", mime);
            return o;
        };
        // The name is a camera's counter and is hidden, while ".jpg" alone is enough for "Photo"
        // although the type is not an image one.
        QTest::newRow("camera name") << with("IMG_20240101_123456.jpg") << "" << "Photo";
        QTest::newRow("camera name of a file") << with("DSC-0012345.raw") << "" << "File RAW";
        QTest::newRow("uuid") << with("0f8fad5b-d9cb-469f-a165-70867728950e.pdf") << "" << "PDF";
        QTest::newRow("a real name") << with("Quote 2024.pdf") << "Quote 2024.pdf" << "PDF";
        QTest::newRow("pasted picture") << with("print-20240501.txt") << "" << "File TXT";
        QTest::newRow("long digits") << with("1714550400123.docx") << "" << "File DOCX";
        QTest::newRow("hex") << with("a3f9c0d2e4b6a8f0c2d4e6f8.zip") << "" << "File ZIP";
        // The readable name is kept, but "markdown" is too long to serve as a label, so the kind
        // falls back to "Attachment".
        QTest::newRow("long extension") << with("notes.markdown") << "notes.markdown" << "Attachment";
        // Even a meaningful name is dropped for a picture; compare "Quote 2024.pdf" above, which
        // is kept.
        QTest::newRow("image") << with("Holiday.png", "image/png") << "" << "Photo";
        QTest::newRow("location") << QJsonObject{{"media_type", "location"}} << "" << "Location";
        QTest::newRow("no attachment") << QJsonObject{} << "" << "";
    }
    void names() {
        QFETCH(QJsonObject, extra);
        QFETCH(QString, friendly);
        QFETCH(QString, kind);
        AppLang::code().set("en");
        const Message m = actionMsg(32, false, "", extra);
        QCOMPARE(friendlyAttachmentName(m), friendly);
        QCOMPARE(messageKindLabel(m), kind);
    }
};

// The card's thumbnail: which picture it shows, and that it shows it, falling back to the full
// picture when the server's preview cannot be had.
class InfoThumbTest : public QObject {
    Q_OBJECT
private slots:
    void picture_data() {
        QTest::addColumn<QJsonObject>("extra");
        QTest::addColumn<QString>("url");       // suffix of the absolute address; empty: no picture
        QTest::addColumn<QString>("fallback");  // suffix; empty: none
        QTest::addColumn<bool>("contain");
        const QJsonObject img{{"attachment_url", "/m/a.jpg"}, {"attachment_mime", "image/jpeg"}, {"attachment_kind", "image"}};
        // Lays the row's keys over a copy of the plain picture, so each row states only how it
        // differs.
        auto with = [&img](QJsonObject extra) {
            QJsonObject o = img;
            for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
            return o;
        };
        // The preview is tried first and the full picture is kept as the fallback.
        QTest::newRow("picture with a preview") << with({{"attachment_thumbnail_url", "/m/a_p.jpg"}}) << "/m/a_p.jpg" << "/m/a.jpg" << false;
        QTest::newRow("picture alone") << img << "/m/a.jpg" << "" << false;
        // Falling back to the same address would only repeat the failed request, so no fallback is
        // given.
        QTest::newRow("preview is the picture") << with({{"attachment_thumbnail_url", "/m/a.jpg"}}) << "/m/a.jpg" << "" << false;
        QTest::newRow("gif is contained") << with({{"media_type", "gif"}}) << "/m/a.jpg" << "" << true;
        QTest::newRow("sticker is contained") << with({{"media_type", "sticker"}}) << "/m/a.jpg" << "" << true;
        QTest::newRow("video poster")
            << QJsonObject{{"attachment_url", "/m/v.mp4"}, {"attachment_mime", "video/mp4"}, {"attachment_kind", "video"},
                           {"attachment_media", QJsonObject{{"status", "ready"}, {"poster_url", "/m/v.jpg"}}}}
            << "/m/v.jpg" << "" << false;
        // The video's own address is not used as a picture, so without a poster there is nothing
        // to show.
        QTest::newRow("video without poster")
            << QJsonObject{{"attachment_url", "/m/v.mp4"}, {"attachment_mime", "video/mp4"}, {"attachment_kind", "video"}} << ""
            << "" << false;
        QTest::newRow("file") << QJsonObject{{"attachment_url", "/m/q.pdf"}, {"attachment_mime", "application/pdf"}} << "" << ""
                              << false;
        QTest::newRow("picture without address") << QJsonObject{{"attachment_mime", "image/jpeg"}, {"attachment_kind", "image"}}
                                                 << "" << "" << false;
    }
    void picture() {
        QFETCH(QJsonObject, extra);
        QFETCH(QString, url);
        QFETCH(QString, fallback);
        QFETCH(bool, contain);
        const auto pic = infoThumbPicture(actionMsg(40, false, "", extra));
        // An empty address in the row means that no picture is expected at all, and the remaining
        // checks are then skipped.
        QCOMPARE(pic.has_value(), !url.isEmpty());
        if (!pic) return;
        // The rows hold paths while the function returns absolute addresses, so the start is
        // checked for "http" and only the end is compared.
        QVERIFY2(pic->url.startsWith("http") && pic->url.endsWith(url), qPrintable(pic->url));
        QVERIFY2(fallback.isEmpty() ? pic->fallbackUrl.isEmpty() : pic->fallbackUrl.endsWith(fallback), qPrintable(pic->fallbackUrl));
        QCOMPARE(pic->contain, contain);
    }

    // The sheet's card draws the picture; a preview the server cannot give falls back to the picture.
    void sheetShowsThePicture_data() {
        QTest::addColumn<bool>("previewServed");
        QTest::newRow("preview") << true;
        QTest::newRow("preview missing") << false;
    }
    void sheetShowsThePicture() {
        QFETCH(bool, previewServed);
        ApiTestEnv env;
        // The cache is shared by the process. It is cleared here as well as at the end, because a
        // failed check returns early and would skip the last reset.
        ImageCache::resetForTest();
        ImageCache::I().setCacheDir(env.dir.filePath("images"));
        FakeMediaHost media(env.servers.chat(), "thumbs");
        // A picture of one solid colour, so a single pixel tells which file was drawn: red for the
        // full picture, blue for its preview.
        auto pngOf = [](Qt::GlobalColor color) {
            QImage img(40, 30, QImage::Format_RGB32);
            img.fill(color);
            QByteArray png;
            QBuffer b(&png);
            b.open(QIODevice::WriteOnly);
            img.save(&b, "PNG");
            return png;
        };
        media.addFile("full.png", pngOf(Qt::red), "image/png");
        media.addPreview("full.png", pngOf(Qt::blue), "image/png");
        const qint64 until = QDateTime::currentSecsSinceEpoch() + 600;
        // In the second row the address is signed like the other, but no file called "gone.png"
        // was added, so the request for the preview fails and the sheet has to turn to the red
        // picture.
        const QString preview = previewServed ? media.signedUrl("full.png", until, "preview=1") : media.signedUrl("gone.png", until);
        QJsonObject extra{{"attachment_url", media.signedUrl("full.png", until)}, {"attachment_mime", "image/png"},
                          {"attachment_kind", "image"}, {"attachment_thumbnail_url", preview}};
        MessageInfoSheet sheet(actionMsg(41, false, "", extra), false);
        sheet.resize(420, 400);
        sheet.show();
        // The thumbnail's place is there from the start, before the picture has been loaded.
        QVERIFY(sheet.findChild<QWidget*>("info-thumb"));
        QVERIFY(waitUntil([&] {
            // the card is built again once the receipts are in
            QWidget* thumb = sheet.findChild<QWidget*>("info-thumb");
            if (!thumb) return false;
            // The widget is looked up anew on each try, since a pointer kept from before would not
            // survive the rebuilding of the card.
            const QImage shot = thumb->grab().toImage();
            const QColor mid = shot.pixelColor(shot.width() / 2, shot.height() / 2);
            // Wide limits are used in place of exact colours, so small changes from scaling or
            // drawing do not matter.
            return previewServed ? (mid.blue() > 200 && mid.red() < 60) : (mid.red() > 200 && mid.blue() < 60);
        }, 5000));
        ImageCache::resetForTest();
    }
};

// Checks which buttons and texts the delete dialog offers, then the dialog and the selection
// header themselves. The clock is fixed and the policy set anew for each test, since both decide
// whether a message can still be deleted for everyone.
class DeleteDialogPlanTest : public QObject {
    Q_OBJECT
    static constexpr qint64 kNow = 1'700'000'000;
    // Clock keeps a plain pointer to this object, so cleanup() detaches it before the next init()
    // replaces it.
    std::unique_ptr<ManualClock> clock_;

    // until is the second at which deleting for everyone ends: kNow + 60 leaves a minute, kNow -
    // 60 is a minute too late.
    Message own(qint64 id, qint64 until, QJsonObject extra = {}) {
        extra.insert("delete_all_until", until);
        return actionMsg(id, true, "mine", extra);
    }

private slots:
    void init() {
        AppLang::code().set("en");
        // The manual clock counts milliseconds while the deadlines are in seconds, hence the
        // factor of 1000.
        clock_ = std::make_unique<ManualClock>(kNow * 1000);
        Clock::setForTest(clock_.get());
        MessageDeletePolicy::resetForTest();
        // These 15 minutes are the ones that appear in the dialog's "less than 15 min ago".
        MessageDeletePolicy::apply(QJsonObject{{"for_everyone", true}, {"for_everyone_minutes", 15}});
    }
    void cleanup() {
        Clock::setForTest(nullptr);
        MessageDeletePolicy::resetForTest();
    }

    // Qt calls this before init(), so the rows are built from the constant kNow and not from the
    // clock.
    void plan_data() {
        QTest::addColumn<QList<Message>>("messages");
        QTest::addColumn<bool>("policyOn");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("explanation");
        const QString replaces = "\"Delete for everyone\" replaces the message with \"This message was deleted\" for everyone in "
                                 "the chat. Attachments are deleted.";
        const QString window = "Delete for everyone only works for your own messages sent less than 15 min ago.";
        const QString onlyYou = "It disappears only for you. Others still see it.";
        QTest::newRow("one own inside the window")
            << QList<Message>{own(1, kNow + 60)} << true << QStringList{"all", "me", "cancel"} << "Delete message?" << replaces;
        // One message past its deadline removes "all" for the whole selection, and the text names
        // the time limit as the reason.
        QTest::newRow("one inside, one outside")
            << QList<Message>{own(1, kNow + 60), own(2, kNow - 60)} << true << QStringList{"me", "cancel"}
            << "Delete 2 messages?" << window;
        QTest::newRow("already deleted for everyone")
            << QList<Message>{own(3, kNow + 60, {{"deleted", true}})} << true << QStringList{"me", "cancel"} << "Delete message?"
            << "";
        // Here the reason is that one message belongs to someone else, so the text explains what
        // deleting for oneself does.
        QTest::newRow("own and others inside the window")
            << QList<Message>{own(1, kNow + 60), actionMsg(4, false, "theirs")} << true << QStringList{"me", "cancel"}
            << "Delete 2 messages?" << onlyYou;
        QTest::newRow("switched off by the server")
            << QList<Message>{own(1, kNow + 60)} << false << QStringList{"me", "cancel"} << "Delete message?" << "";
        // The message with id 0 and the call log do not count, so one of three remains: the title
        // is in the singular and "all" is still offered.
        QTest::newRow("call logs and pending ones are left out")
            << QList<Message>{own(1, kNow + 60), actionMsg(0, true, "pending"), actionMsg(5, false, "", {{"source", "call_log"}})}
            << true << QStringList{"all", "me", "cancel"} << "Delete message?" << replaces;
    }
    void plan() {
        QFETCH(QList<Message>, messages);
        QFETCH(bool, policyOn);
        QFETCH(QStringList, buttons);
        QFETCH(QString, title);
        QFETCH(QString, explanation);
        // Replaces the policy set in init(), so the message is inside its window and only the
        // switch is off.
        if (!policyOn) MessageDeletePolicy::apply(QJsonObject{{"for_everyone", false}});
        const DeleteDialogPlan p = DeleteDialogPlan::forMessages(messages);
        QCOMPARE(p.buttons, buttons);
        QCOMPARE(p.title, title);
        QCOMPARE(p.explanation, explanation);
    }

    // Nothing deletable: no dialog and no answer.
    void nothingDeletableShowsNothing() {
        const QList<Message> none{actionMsg(0, true, "pending"), actionMsg(6, false, "", {{"source", "call_missed"}})};
        QVERIFY(DeleteDialogPlan::forMessages(none).deletable.isEmpty());
        QWidget host;
        // The call finishes by itself with no answer; a dialog that opened would leave runTask
        // waiting.
        QCOMPARE(runTask(showDeleteMessagesDialog(&host, none)), std::optional<QString>());
    }

    // The question opens with the keyboard on Cancel: Return answers "keep", never "delete".
    void returnDoesNotDelete() {
        QWidget host;
        host.resize(800, 600);
        host.show();
        bool done = false;
        // Starts with a value the dialog does not give, so the empty answer at the end is known to
        // have been written.
        std::optional<QString> answer = QStringLiteral("unset");
        // The lambda captures nothing and takes all it needs as parameters, because a coroutine
        // keeps its parameters while it is suspended but not the captures of a lambda that has
        // gone.
        auto ask = [](QWidget* h, QList<Message> messages, bool* d, std::optional<QString>* out) -> QCoro::Task<void> {
            *out = co_await showDeleteMessagesDialog(h, std::move(messages));
            *d = true;
        };
        // Not awaited: the call returns as soon as the dialog waits for an answer, which lets the
        // lines below look at it and send the key.
        ask(&host, {own(1, kNow + 60)}, &done, &answer);
        QWidget* layer = host.findChild<QWidget*>(QStringLiteral("delete-dialog-layer"));
        QVERIFY(layer);
        // focusWidget() names the child that was given the focus even if the window is not the
        // active one, so the test does not depend on the desktop activating it.
        QWidget* focused = host.focusWidget();
        QVERIFY(focused);
        QCOMPARE(focused->objectName(), QStringLiteral("delete-cancel"));
        QTest::keyClick(focused, Qt::Key_Return);
        QVERIFY(quilta::test::waitUntil([&] { return done; }, 3000));
        QCOMPARE(answer, std::optional<QString>());
    }

    void selectionCount() {
        QCOMPARE(selectionCountText(1), QString("1 selected"));
        QCOMPARE(selectionCountText(5), QString("5 selected"));
        SelectionHeader header;
        header.setState(0, false);
        QVERIFY(!header.findChild<QWidget*>("selection-delete")->isEnabled());
        // isHidden() is used because the header is never shown: isVisible() would be false for
        // every child, hidden on purpose or not.
        QVERIFY(header.findChild<QWidget*>("selection-copy")->isHidden());
        header.setState(2, true);
        QVERIFY(header.findChild<QWidget*>("selection-delete")->isEnabled());
    }
};

class ChatSearchTest : public QObject {
    Q_OBJECT
    static QList<Message> conversation() {
        // Mixes the cases a search must tell apart: upper and lower case, a deleted message (3),
        // and one still being sent, which has id 0 and is known by its client_msg_id.
        return {actionMsg(1, false, "Order 12 shipped"), actionMsg(2, true, "which order?"), actionMsg(3, false, "ORDER 13", {{"deleted", true}}),
                actionMsg(0, true, "the order is late", {{"client_msg_id", "c9"}}), actionMsg(4, false, "An order again")};
    }

private slots:
    void init() { AppLang::code().set("en"); }

    void matchesNewestFirst() {
        // The query is trimmed and case is ignored. Message 3 is left out because it is deleted.
        // The pending 0 comes second because the result follows the list backwards and is not
        // sorted by id.
        QCOMPARE(chatSearchMatches(conversation(), "  ORDER "), (QList<qint64>{4, 0, 2, 1}));
        // A query of spaces matches nothing, although the bodies contain spaces.
        QCOMPARE(chatSearchMatches(conversation(), "   "), QList<qint64>{});
    }

    // Three matches: older steps 2, 3, 1; newer from the newest goes to the oldest.
    void stepping() {
        // The state stores a position, not the matches, so the list or its size is passed in with
        // each call. Stepping uses the size to wrap round at both ends.
        const QList<qint64> m{30, 20, 10};
        ChatSearchState s;
        s.open();
        s.setQuery("x");
        QCOMPARE(s.counterText(m), QString("1/3"));
        s.stepOlder(3);
        QCOMPARE(s.counterText(m), QString("2/3"));
        s.stepOlder(3);
        QCOMPARE(s.counterText(m), QString("3/3"));
        s.stepOlder(3);
        QCOMPARE(s.counterText(m), QString("1/3"));
        // From the newest match there is nothing newer, so the position wraps to the last one,
        // which is id 10.
        s.stepNewer(3);
        QCOMPARE(s.counterText(m), QString("3/3"));
        QCOMPARE(s.currentMatchId(m), qint64(10));
        // fewer matches than the index: the last one is current and counted
        QCOMPARE(s.counterText({30, 20}), QString("2/2"));
        // The position is still the third, but with two matches it is held at the second, id 20.
        QCOMPARE(s.currentMatchId({30, 20}), qint64(20));
        // A query without matches says so, while an empty query shows no counter at all.
        QCOMPARE(s.counterText({}), QString("no results"));
        s.setQuery("");
        QCOMPARE(s.counterText({}), QString());
    }

    // A pending match is counted but never current.
    void pendingNeverCurrent() {
        ChatSearchState s;
        s.setQuery("order");
        // The first match is the pending message, and the result stays 0 instead of moving on to
        // id 2; 0 names no sent message, so none is marked.
        QCOMPARE(s.currentMatchId({0, 2}), qint64(0));
    }

    void copyText() {
        const QList<Message> sel{actionMsg(1, false, "  first line\n"), actionMsg(2, false, "gone", {{"deleted", true}}),
                                 actionMsg(3, true, "\tsecond  ")};
        // Each body is trimmed, the deleted message is left out, and the rest are joined with a
        // blank line.
        QCOMPARE(selectionCopyText(sel), QString("first line\n\nsecond"));
        QVERIFY(selectionCanCopy(sel));
        // A deleted message and one made of spaces leave no text, so copying is not offered.
        QVERIFY(!selectionCanCopy({actionMsg(2, false, "gone", {{"deleted", true}}), actionMsg(4, false, "  ")}));
    }

    void pinned() {
        QList<Message> ms{actionMsg(1, false, "old pin", {{"is_pinned", true}}), actionMsg(2, false, "line\nbreak", {{"is_pinned", true}}),
                          actionMsg(3, false, "plain")};
        // With two pinned messages the later one wins; once it is removed from the list, the older
        // pin takes its place.
        QCOMPARE(newestPinned(ms)->id(), qint64(2));
        // The banner has a single line, so the line break in the body becomes a space behind the
        // sender's name.
        QCOMPARE(pinnedBannerLine(*newestPinned(ms)), QString("Ana Lima: line break"));
        ms.removeAt(1);
        QCOMPARE(newestPinned(ms)->id(), qint64(1));
        QVERIFY(!newestPinned({actionMsg(3, false, "plain")}));
    }
};

QUILTA_TEST(MessageInfoTest)
QUILTA_TEST(InfoThumbTest)
QUILTA_TEST(DeleteDialogPlanTest)
QUILTA_TEST(ChatSearchTest)
#include "test_message_info.moc"
