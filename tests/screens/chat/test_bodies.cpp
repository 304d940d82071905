// The decisions behind message bodies: albums (grouping rule, texts), body choice and card sizes,
// notification cards, voice-note texts, the heard store on a real preference file, the voice-note
// player with a fake audio player, and the list model while a photo joins and leaves an album.
#include "support/scoped_time_zone.h"
#include "support/test_files.h"
#include "support/test_registry.h"

#include "chat_test_util.h"
#include "fake_audio_player.h"

#include "core/text/app_lang.h"
#include "platform/prefs.h"
#include "screens/chat/bodies/album_row.h"
#include "screens/chat/bodies/album_runs.h"
#include "screens/chat/bodies/audio_bubble.h"
#include "screens/chat/bodies/audio_heard.h"
#include "screens/chat/bodies/body_facts.h"
#include "screens/chat/bodies/media_bodies.h"
#include "screens/chat/bodies/system_cards.h"
#include "screens/chat/message_list_model.h"
#include "screens/chat/message_list_view.h"
#include "support/wait_until.h"
#include "widgets/image_cache.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>
#include <QtGui/QPainter>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QtTest>

using namespace quilta;
using namespace quilta::test;

namespace {

const QDateTime kBase(QDate(2025, 3, 1), QTime(10, 0), Qt::UTC);

// One message from a compact description: "<kind>@<seconds>[/<sender>][+flag…]". Kinds: img, vid, aud,
// pdf, txt. Flags: cap (caption), reply, sticker, gif, failed, pending, deleted, notif, note,
// pack (a pack address). "@bad" gives an unreadable time; "@T<iso>" a literal time text.
Message messageFrom(const QString& shape, qint64 id) {
    // The shape is taken apart from the outside in: flags after the first '+', then the kind
    // before '@', then time and sender around '/'. For example "img@5/3+cap" with id 4 gives a
    // picture p4.jpg from sender 3 at 10:00:05 with the body "look". An unknown kind or flag
    // changes nothing, so a typing slip in a row shows up only as a wrong result.
    const QStringList flags = shape.split(QLatin1Char('+'));
    const QString head = flags.first();
    const QString kind = head.section(QLatin1Char('@'), 0, 0);
    QString when = head.section(QLatin1Char('@'), 1).section(QLatin1Char('/'), 0, 0);
    const QString sender = head.section(QLatin1Char('/'), 1);
    // Sender 2 stands for somebody else by default; the mine flag further down switches to sender
    // 1 and sets isMine with it.
    MessageFields f = fieldsOf(id, sender.isEmpty() ? 2 : sender.toLongLong(), QString(), false, QString());
    if (when == QLatin1String("bad")) f.createdAt = QStringLiteral("yesterday");
    else if (when.startsWith(QLatin1Char('T'))) f.createdAt = when.mid(1);
    else f.createdAt = kBase.addMSecs(qint64(when.toDouble() * 1000)).toString(Qt::ISODateWithMs);
    auto file = [&](const QString& name, const QString& mime, const QString& k) {
        f.attachmentUrl = QStringLiteral("https://chat.test/media/") + name;
        f.attachmentName = name;
        f.attachmentMime = mime;
        f.attachmentKind = k;
        f.attachmentSizeBytes = 1000;
    };
    if (kind == QLatin1String("img")) file(QStringLiteral("p%1.jpg").arg(id), QStringLiteral("image/jpeg"), QStringLiteral("image"));
    if (kind == QLatin1String("vid")) file(QStringLiteral("v%1.mp4").arg(id), QStringLiteral("video/mp4"), QStringLiteral("video"));
    if (kind == QLatin1String("aud")) file(QStringLiteral("a%1.m4a").arg(id), QStringLiteral("audio/mp4"), QStringLiteral("audio"));
    // No attachment kind is given here, unlike the other three, so the code under test has only
    // the name and the mime type to recognise a plain file by.
    if (kind == QLatin1String("pdf")) file(QStringLiteral("d%1.pdf").arg(id), QStringLiteral("application/pdf"), QString());
    if (kind == QLatin1String("txt")) f.body = QStringLiteral("hello");
    // Flags are applied after the kind has filled the fields, so they can override it: pack
    // replaces the address set by the img kind, and mine replaces a sender given after '/'.
    for (const QString& flag : flags.mid(1)) {
        if (flag == QLatin1String("cap")) f.body = QStringLiteral("look");
        if (flag == QLatin1String("reply")) f.replyToMessageId = 7;
        if (flag == QLatin1String("sticker")) f.mediaType = QStringLiteral("sticker");
        if (flag == QLatin1String("gif")) f.mediaType = QStringLiteral("gif");
        if (flag == QLatin1String("failed")) f.sendState = QStringLiteral("failed");
        if (flag == QLatin1String("pending")) f.sendState = QStringLiteral("pending");
        if (flag == QLatin1String("deleted")) f.isDeleted = true;
        if (flag == QLatin1String("notif")) f.source = QStringLiteral("notification:crm");
        if (flag == QLatin1String("note")) f.displayKind = QStringLiteral("internal_note");
        if (flag == QLatin1String("pack")) f.attachmentUrl = QStringLiteral("https://chat.test/assets/chat-media/wave.png");
        if (flag == QLatin1String("mine")) {
            f.isMine = true;
            f.senderId = 1;
        }
    }
    return Message(f);
}

QList<Message> messagesFrom(const QString& shapes) {
    QList<Message> out;
    qint64 id = 1;
    // Ids follow the order of the words, starting at 1, and also end up in the file names. Tests
    // that name an id, such as a selection of 1, rely on this.
    for (const QString& s : shapes.split(QLatin1Char(' '), Qt::SkipEmptyParts)) out.append(messageFrom(s, id++));
    return out;
}

// "m2 s d3": an album of two media, a single message, an album of three files.
QString runsText(const QList<AlbumRun>& runs) {
    QStringList out;
    for (const AlbumRun& r : runs) {
        // A run without a mode prints as "s" whatever it holds, so this text alone would not
        // reveal a single run with too many messages; the caller compares the flattened messages
        // as well.
        if (!r.mode) out << QStringLiteral("s");
        else out << (*r.mode == AlbumMode::media ? QStringLiteral("m") : QStringLiteral("d")) + QString::number(r.messages.size());
    }
    return out.join(QLatin1Char(' '));
}

}  // namespace

// Qt Test runs each private slot as a test, except init and the _data slots. Rows are independent
// of each other, so a failing row does not stop the rest of its table.
class BodiesTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test and again before every data row, so a row that switches to Japanese
    // or Portuguese cannot change the texts expected by the next one.
    void init() { AppLang::code().set(QStringLiteral("en")); }

    // ---- albums ----

    void albumRuns_data() {
        // QFETCH finds columns by name and type, so renaming a column or changing its type here
        // has to be matched in the slot that reads it.
        QTest::addColumn<QString>("shapes");
        QTest::addColumn<QString>("runs");
        QTest::newRow("lone photo") << "img@0" << "s";
        QTest::newRow("two photos 30 s apart") << "img@0 img@30" << "m2";
        // This row and the next pin the limit: the gap is cut to whole seconds and 120 still
        // groups. 120.9 s counts as 120 and joins, while 121 s starts a new run.
        QTest::newRow("120.9 s is 120 whole seconds") << "img@0 img@120.9" << "m2";
        QTest::newRow("121 s apart") << "img@0 img@121" << "s s";
        // The gap is measured from the previous message, not from the start of the album. The last
        // photo is 300 s after the first, yet each step is 100 s, so all four stay together.
        QTest::newRow("chain of 100 s steps") << "img@0 img@100 img@200 img@300" << "m4";
        QTest::newRow("photo and video") << "img@0 vid@10" << "m2";
        QTest::newRow("photo and pdf") << "img@0 pdf@10" << "s s";
        // The two photos are only 10 s apart, but a message that cannot join also cuts the run, so
        // they do not group across it. The interrupting rows below check the same thing for one
        // flag each.
        QTest::newRow("audio never joins") << "img@0 aud@5 img@10" << "s s s";
        QTest::newRow("files") << "pdf@0 pdf@5 pdf@9" << "d3";
        QTest::newRow("caption interrupts") << "img@0 img@5+cap img@10" << "s s s";
        QTest::newRow("reply interrupts") << "img@0 img@5+reply img@10" << "s s s";
        QTest::newRow("sticker interrupts") << "img@0 img@5+sticker img@10" << "s s s";
        QTest::newRow("gif interrupts") << "img@0 img@5+gif img@10" << "s s s";
        QTest::newRow("pack address interrupts") << "img@0 img@5+pack img@10" << "s s s";
        QTest::newRow("failed interrupts") << "img@0 img@5+failed img@10" << "s s s";
        QTest::newRow("pending interrupts") << "img@0 img@5+pending img@10" << "s s s";
        QTest::newRow("deleted interrupts") << "img@0 img@5+deleted img@10" << "s s s";
        QTest::newRow("notification interrupts") << "img@0 img@5+notif img@10" << "s s s";
        QTest::newRow("internal note interrupts") << "img@0 img@5+note img@10" << "s s s";
        QTest::newRow("other sender") << "img@0 img@5/3" << "s s";
        // The mine flag changes both the owner and the sender id, from 2 to 1, so the two photos
        // differ in both respects.
        QTest::newRow("own and other") << "img@0+mine img@5" << "s s";
        // Both messages carry the same unreadable text, and they still stay apart: without a real
        // time there is no gap to measure, and equal texts do not count as a gap of zero.
        QTest::newRow("unreadable times") << "img@bad img@bad" << "s s";
        QTest::newRow("text between") << "img@0 txt@5 img@10 img@12" << "s s m2";
        // Grouping has no upper limit at the four tiles of the grid; the album keeps all seven
        // messages and only the drawing shows fewer.
        QTest::newRow("seven photos") << "img@0 img@1 img@2 img@3 img@4 img@5 img@6" << "m7";
        // All steps are 1 s, so the change from photos to files is the only thing that splits
        // here.
        QTest::newRow("run then file run") << "img@0 img@1 pdf@2 pdf@3" << "m2 d2";
        // A message dated before its predecessor gives a gap of -100 s, which still counts as
        // close enough.
        QTest::newRow("backwards in time") << "img@100 img@0" << "m2";
    }
    void albumRuns() {
        QFETCH(QString, shapes);
        QFETCH(QString, runs);
        const QList<Message> messages = messagesFrom(shapes);
        // The namespace is needed because inside the class the plain name finds this test slot,
        // which takes no arguments and hides the function under test.
        const QList<AlbumRun> out = quilta::albumRuns(messages);
        QCOMPARE(runsText(out), runs);
        // every message exactly once, in order
        QList<Message> flat;
        for (const AlbumRun& r : out) flat += r.messages;
        QCOMPARE(flat, messages);
    }

    void albumsFollowTheLocalDay() {
        // 23:59 and 00:00:30 in Tokyo are one afternoon in zones west of UTC+9: the server's date
        // text differs, the reader's day does not
        const quilta::test::ScopedTimeZone saoPaulo("<-03>3");
        // Makes sure the zone change took hold before anything depends on it. In the POSIX zone
        // text the number counts hours west of UTC as positive, so the 3 means an offset of -10800
        // s.
        QCOMPARE(QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::LocalTime).offsetFromUtc(), -3 * 3600);
        const QList<Message> m = messagesFrom(QStringLiteral("img@T2025-03-01T23:59:00+09:00 img@T2025-03-02T00:00:30+09:00"));
        QCOMPARE(runsText(quilta::albumRuns(m)), QStringLiteral("m2"));
        // and the local midnight splits
        const QDateTime late(QDate(2025, 3, 1), QTime(23, 59, 30), Qt::LocalTime);
        // The local times are turned into fixed-offset times so that the text carries its offset,
        // as in 2025-03-01T23:59:30-03:00; a plain local time would be written without one. The
        // second photo comes 60 s later, at 00:00:30 on 2 March. That is well inside the 120 s
        // limit, so only the change of day can split the pair.
        const QList<Message> split{messageFrom(QStringLiteral("img@T") + late.toOffsetFromUtc(late.offsetFromUtc()).toString(Qt::ISODate), 1),
                                   messageFrom(QStringLiteral("img@T") + late.addSecs(60).toOffsetFromUtc(late.addSecs(60).offsetFromUtc()).toString(Qt::ISODate), 2)};
        QCOMPARE(runsText(quilta::albumRuns(split)), QStringLiteral("s s"));
    }

    void albumTexts_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("shapes");
        QTest::addColumn<QString>("count");
        QTest::newRow("photos en") << "en" << "img@0 img@1 img@2 img@3 img@4 img@5 img@6" << "7 photos";
        QTest::newRow("media en") << "en" << "img@0 vid@1" << "2 media";
        QTest::newRow("files en") << "en" << "pdf@0 pdf@1 pdf@2" << "3 files";
        QTest::newRow("photos pt") << "pt" << "img@0 img@1" << "2 fotos";
        QTest::newRow("media ja") << "ja" << "img@0 vid@1" << "メディア2件";
        QTest::newRow("files ja") << "ja" << "pdf@0 pdf@1 pdf@2" << "ファイル3件";
        QTest::newRow("photos ja") << "ja" << "img@0 img@1" << "写真2枚";
    }
    void albumTexts() {
        QFETCH(QString, lang);
        QFETCH(QString, shapes);
        QFETCH(QString, count);
        AppLang::code().set(lang);
        const QList<Message> m = messagesFrom(shapes);
        // albumKind gives an optional and is read without a check, so each row has to start with a
        // message that can be in an album. The noun depends on the whole list: a photo and a video
        // read as "2 media", two photos as "2 photos".
        QCOMPARE(AlbumText::count(*albumKind(m.first()), m), count);
    }

    void albumViewerTitle_data() {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("title");
        QTest::newRow("en") << "en" << "4 of 7";
        QTest::newRow("pt") << "pt" << "4 de 7";
        QTest::newRow("ja") << "ja" << "4 / 7";
    }
    void albumViewerTitle() {
        QFETCH(QString, lang);
        QFETCH(QString, title);
        AppLang::code().set(lang);
        // The position is printed as given, with nothing added, so callers count from one.
        QCOMPARE(AlbumText::pos(4, 7), title);
    }

    void albumGridAndReactions() {
        // The tiles are 119 px squares with 2 px around and between them: the second starts at 2 +
        // 119 + 2 = 123 and ends at 242. With three pictures the first spans both columns, 119 + 2
        // + 119 = 240.
        QCOMPARE(albumTileRects(2), (QList<QRectF>{QRectF(2, 2, 119, 119), QRectF(123, 2, 119, 119)}));
        const QList<QRectF> three = albumTileRects(3);
        QCOMPARE(three.first(), QRectF(2, 2, 240, 119));
        QCOMPARE(three.size(), 3);
        QCOMPARE(albumTileRects(7).size(), 4);  // only four tiles; the fourth says +3
        MessageFields a = messageFrom(QStringLiteral("img@0"), 1).fields();
        MessageFields b = messageFrom(QStringLiteral("img@1"), 2).fields();
        a.reactions = {Reaction{QStringLiteral("👍"), 2, false, {}}, Reaction{QStringLiteral("🎉"), 1, false, {}}};
        b.reactions = {Reaction{QStringLiteral("🎉"), 3, true, {}}, Reaction{QStringLiteral("👍"), 1, false, {}}};
        // Counts for the same emoji are added up, 2 + 1 = 3 and 1 + 3 = 4, and one own reaction in
        // either message marks the merged one as own. The smaller count comes first, so the order
        // is that of first appearance and not of size.
        const QList<Reaction> merged = albumReactions({Message(a), Message(b)});
        QCOMPARE(merged.size(), 2);
        QCOMPARE(merged[0].emoji, QStringLiteral("👍"));
        QCOMPARE(merged[0].count, 3);
        QVERIFY(!merged[0].mine);
        QCOMPARE(merged[1].count, 4);
        QVERIFY(merged[1].mine);
    }

    // The merged reaction chips under an album only show the counts: nothing under the album
    // answers a click, so a double click there reacts to nothing (the list reacts only on a body).
    void albumReactionChipsTakeNoClicks() {
        // Lays out and paints a two-photo album, then scans the area under its frame, returning
        // how many sampled pixels were painted. The flag is only ever set to true, so one variable
        // can collect the hits of both calls.
        auto belowFrame = [](bool withReactions, bool* sawBodyOrReaction) {
            MessageFields a = messageFrom(QStringLiteral("img@0"), 1).fields();
            MessageFields b = messageFrom(QStringLiteral("img@1"), 2).fields();
            if (withReactions) {
                a.reactions = {Reaction{QStringLiteral("👍"), 2, false, {}}, Reaction{QStringLiteral("🎉"), 1, true, {}}};
                b.reactions = {Reaction{QStringLiteral("❤️"), 4, false, {}}};
            }
            MessageListRow row;
            row.kind = MessageListRow::Kind::Message;
            row.message = Message(a);
            row.album = {Message(a), Message(b)};
            row.albumMode = AlbumMode::media;
            row.key = QStringLiteral("album:1");
            const auto layout = MessageRowLayout::build(row, 600);
            const QRectF frame = layout->bubbleRect();
            QImage img(600, int(std::ceil(layout->height())), QImage::Format_ARGB32_Premultiplied);
            // Starting from full transparency lets a non-zero alpha stand for "something was drawn
            // here".
            img.fill(Qt::transparent);
            {
                // The inner block ends the painter before the pixels are read below.
                QPainter p(&img);
                layout->paint(p);
            }
            int painted = 0;
            // Starts a whole pixel row below the frame, so that a softened lower edge is not
            // counted as content. Every second column is enough, as both calls sample the same
            // grid.
            for (int y = int(std::ceil(frame.bottom())) + 1; y < img.height(); ++y) {
                for (int x = 0; x < img.width(); x += 2) {
                    const RowHit::Kind k = layout->hitTest(QPointF(x, y)).kind;
                    if (k == RowHit::Kind::Body || k == RowHit::Kind::Reaction) *sawBodyOrReaction = true;
                    if (qAlpha(img.pixel(x, y)) > 0) ++painted;
                }
            }
            return painted;
        };
        bool hit = false;
        const int plain = belowFrame(false, &hit);
        const int withChips = belowFrame(true, &hit);
        // The album without reactions is the baseline, because anything else painted below the
        // frame counts in both. Without this check the test for missing hits could pass simply
        // because no chips were there to hit.
        QVERIFY(withChips > plain);  // the chips are drawn there
        QVERIFY(!hit);
    }

    // While messages are being selected, notification cards, internal notes and automatic lines
    // keep their own card beside the check mark; only a deletable one can be toggled.
    void cardRowsWhileSelecting_data() {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<qint64>("id");
        QTest::newRow("notification") << "txt@0+notif" << qint64(5);
        QTest::newRow("internal note") << "txt@0+note" << qint64(6);
        QTest::newRow("notification not on the server yet") << "txt@0+notif" << qint64(0);
    }
    void cardRowsWhileSelecting() {
        QFETCH(QString, shape);
        QFETCH(qint64, id);
        MessageFields f = messageFrom(shape, 1).fields();
        // Only the id is exchanged, after the message has been built as number 1. An id of 0 marks
        // a message the server does not know yet, which cannot be selected.
        f.id = id;
        MessageListRow row;
        row.kind = MessageListRow::Kind::Message;
        row.message = Message(f);
        row.key = QStringLiteral("m");
        const auto plain = MessageRowLayout::build(row, 566);
        row.selecting = true;
        const auto selecting = MessageRowLayout::build(row, 600);
        // the same card as in a list 34 px narrower, moved past the check column
        QCOMPARE(selecting->height(), plain->height());
        QCOMPARE(selecting->bubbleRect(), plain->bubbleRect().translated(34, 0));
        // The check column is 34 px wide, so x = 17 is its middle; the height is that of the
        // card's centre.
        const QPointF dot(17, selecting->bubbleRect().center().y());
        const QPointF card = selecting->bubbleRect().center();
        // With a server id the dot and the card both react, the dot as SelectDot and the card as
        // the whole Row. With id 0 both spots have to be dead, so a click cannot select what
        // cannot be deleted.
        QCOMPARE(selecting->hitTest(dot).kind, id > 0 ? RowHit::Kind::SelectDot : RowHit::Kind::None);
        QCOMPARE(selecting->hitTest(card).kind, id > 0 ? RowHit::Kind::Row : RowHit::Kind::None);
        if (id < 1) return;  // never selected
        // a selected row is tinted behind the card
        row.selected = true;
        const auto chosen = MessageRowLayout::build(row, 600);
        QImage img(600, int(std::ceil(chosen->height())), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            chosen->paint(p);
        }
        // The point lies 10 px from the right edge at half height. The image began transparent, so
        // any alpha there comes from the painting.
        QVERIFY(qAlpha(img.pixel(590, img.height() / 2)) > 0);
    }

    void modelGroupsAndPatchesAlbums() {
        MessageListModel model;
        // The tester follows the model's signals from here on and reports an inconsistent insert,
        // removal or change as a test failure. It has to exist before the first setMessages to see
        // all of them.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<Message> messages = messagesFrom(QStringLiteral("txt@0 img@10 img@20"));
        model.setMessages(messages);
        // Collects the size of each album row and passes over single messages, so an empty list
        // means that no album is left, not that the model is empty.
        auto albumRows = [&] {
            QList<int> sizes;
            for (const MessageListRow& r : model.rows())
                if (!r.album.isEmpty()) sizes.append(int(r.album.size()));
            return sizes;
        };
        QCOMPARE(albumRows(), QList<int>{2});
        // The key comes from the first message of the album. It therefore stays the same while
        // later photos join, which the check after the patch relies on.
        const QString key = albumRowKey(messages[1]);
        QVERIFY(model.indexOfKey(key) >= 0);
        // a third photo joins the album: one row changes, nothing else is assembled
        messages.append(messageFrom(QStringLiteral("img@25"), 4));
        model.setMessages(messages);
        QCOMPARE(model.lastUpdate(), MessageListModel::Update::Patch);
        QCOMPARE(albumRows(), QList<int>{3});
        QCOMPARE(model.rows().last().key, key);
        // it gets a caption (an edit): it leaves the album and stands alone
        MessageFields f = messages.last().fields();
        f.body = QStringLiteral("the best one");
        // The edited fields are put into a new Message that replaces the old one in the list; the
        // model learns of the edit only through the next setMessages.
        messages.last() = Message(f);
        model.setMessages(messages);
        QCOMPARE(albumRows(), QList<int>{2});
        QCOMPARE(model.rows().last().key, messages.last().key());
        // the second photo goes: the album breaks up into singles
        messages.removeAt(2);
        model.setMessages(messages);
        QCOMPARE(albumRows(), QList<int>{});
        // the result equals a fresh assembly
        MessageListModel fresh;
        fresh.setMessages(messages);
        QCOMPARE(model.rows(), fresh.rows());
        // selecting shows every message on its own
        messages = messagesFrom(QStringLiteral("img@0 img@10 img@20"));
        model.setMessages(messages);
        QCOMPARE(albumRows(), QList<int>{3});
        // The selected id belongs to the first photo alone, but the whole album is taken apart, so
        // each of its messages gets a row that can be chosen.
        model.setSelection({1});
        QCOMPARE(albumRows(), QList<int>{});
        model.setSelection({});
        // The selection is cleared first, so that the missing album here can only come from the
        // search being open.
        model.setSearch(true, QStringLiteral("x"), 0);
        QCOMPARE(albumRows(), QList<int>{});
    }

    // ---- body choice and sizes ----

    void bodyKinds_data() {
        QTest::addColumn<QString>("shape");
        // The enum values travel as int, which Qt Test can store in a column and print when they
        // differ.
        QTest::addColumn<int>("kind");
        QTest::newRow("picture") << "img@0" << int(BubbleBody::Picture);
        QTest::newRow("sticker") << "img@0+sticker" << int(BubbleBody::Sticker);
        QTest::newRow("gif is a picture") << "img@0+gif" << int(BubbleBody::Picture);
        QTest::newRow("video") << "vid@0" << int(BubbleBody::Video);
        QTest::newRow("audio") << "aud@0" << int(BubbleBody::Audio);
        QTest::newRow("file") << "pdf@0" << int(BubbleBody::File);
        QTest::newRow("text") << "txt@0" << int(BubbleBody::Text);
        // The message still has its image attachment; being deleted comes before any attachment in
        // the choice.
        QTest::newRow("deleted") << "img@0+deleted" << int(BubbleBody::Deleted);
    }
    void bodyKinds() {
        QFETCH(QString, shape);
        QFETCH(int, kind);
        QCOMPARE(int(bubbleBodyKind(messageFrom(shape, 1))), kind);
    }

    // A GIF or sticker whose picture did not come with it says so; it never leaves an empty bubble.
    void mediaWithoutItsPicture_data() {
        QTest::addColumn<QString>("mediaType");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("localPath");
        QTest::addColumn<QString>("label");
        QTest::newRow("sticker without an address") << "sticker" << "" << "" << "Media unavailable";
        QTest::newRow("gif without an address") << "gif" << "" << "" << "Media unavailable";
        QTest::newRow("sticker with its picture") << "sticker" << "https://chat.test/a/s.png" << "" << "Sticker";
        QTest::newRow("gif being sent") << "gif" << "" << "/tmp/outbox/g.gif" << "GIF";
    }
    void mediaWithoutItsPicture() {
        QFETCH(QString, mediaType);
        QFETCH(QString, url);
        QFETCH(QString, localPath);
        QFETCH(QString, label);
        MessageFields f = fieldsOf(5, 2, QString(), false, QString());
        f.mediaType = mediaType;
        // Every row has a media id, including those expected to be unavailable: an id alone is not
        // a picture. Only an address or a local file counts as a source.
        f.mediaId = QStringLiteral("s-ok");
        f.attachmentKind = QStringLiteral("image");
        f.attachmentUrl = url;
        f.localPath = localPath;
        const Message m(f);
        QCOMPARE(mediaWithoutSource(m), label == QLatin1String("Media unavailable"));
        QCOMPARE(attachmentFallbackLabel(m), label);
        AppLang::code().set(QStringLiteral("ja"));
        // The Japanese wording is left open here; it only must not be empty.
        QVERIFY(!attachmentFallbackLabel(m).isEmpty());
    }

    void cardSizes_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<QSize>("decoded");  // the picture as decoded, when it has been
        QTest::addColumn<double>("videoWidth");
        QTest::addColumn<double>("gateHeight");
        QTest::addColumn<double>("pictureHeight");
        // Picture heights follow a width of 220 px, kept between 80 and 260. 1280x720 gives 220 *
        // 720 / 1280 = 123.75, 720x1280 would give 391 and is held at 260, and 4000x500 would give
        // 27.5 and is raised to 80. Only a video taller than wide gets the narrow 190 px card with
        // the 300 px gate; a square one counts as wide.
        QTest::newRow("portrait 720x1280") << 720 << 1280 << QSize() << 190.0 << 300.0 << 260.0;
        QTest::newRow("landscape 1280x720") << 1280 << 720 << QSize() << 250.0 << 160.0 << 123.75;
        QTest::newRow("no record") << 0 << 0 << QSize() << 250.0 << 160.0 << 180.0;
        QTest::newRow("panorama") << 4000 << 500 << QSize() << 250.0 << 160.0 << 80.0;
        QTest::newRow("square") << 500 << 500 << QSize() << 250.0 << 160.0 << 220.0;
        QTest::newRow("no record, decoded 2:1") << 0 << 0 << QSize(600, 300) << 250.0 << 160.0 << 110.0;
        QTest::newRow("no record, decoded 3:4") << 0 << 0 << QSize(300, 400) << 250.0 << 160.0 << 260.0;
        QTest::newRow("no record, decoded panorama") << 0 << 0 << QSize(4000, 500) << 250.0 << 160.0 << 80.0;
        // The record says square and the decoded picture says 2:1; the result is 220 and not 110,
        // so a measured size is not overruled by decoding.
        QTest::newRow("the record wins") << 500 << 500 << QSize(600, 300) << 250.0 << 160.0 << 220.0;
    }
    void cardSizes() {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(QSize, decoded);
        QFETCH(double, videoWidth);
        QFETCH(double, gateHeight);
        QFETCH(double, pictureHeight);
        MessageFields f = messageFrom(QStringLiteral("vid@0"), 1).fields();
        // A width of 0 leaves the record out altogether, which is a different case from a record
        // holding zeros. The picture below shares this record, so one row checks both kinds.
        if (w > 0) f.attachmentMedia = QJsonObject{{"status", "ready"}, {"width", w}, {"height", h}};
        const Message video(f);
        QCOMPARE(videoCardWidth(video), videoWidth);
        QCOMPARE(videoGateHeight(video), gateHeight);
        MessageFields p = messageFrom(QStringLiteral("img@0"), 1).fields();
        p.attachmentMedia = f.attachmentMedia;
        // A default QSize is invalid, and that is how the rows without a decoded picture reach the
        // function as an empty optional.
        QCOMPARE(pictureMediaHeight(Message(p), decoded.isValid() ? std::optional<QSize>(decoded) : std::nullopt), pictureHeight);
    }

    // A picture the server has not measured (one just sent) takes its own shape once decoded: a
    // 2:1 picture fills the card edge to edge, its red left and blue right stripes both in sight,
    // instead of being cropped to the near-square stand-in height.
    void aWidePictureIsNotCroppedToASquare() {
        QTemporaryDir dir;
        const QImage wide = edgeStripedPicture(600, 300, 60);
        const QString path = dir.filePath(QStringLiteral("wide.png"));
        QVERIFY(wide.save(path));
        MessageFields f = fieldsOf(1, 2, QStringLiteral("2025-03-01T10:00:00Z"), false, QString());
        f.attachmentKind = QStringLiteral("image");
        f.attachmentName = QStringLiteral("wide.png");
        f.attachmentMime = QStringLiteral("image/png");
        f.localPath = path;
        MessageListModel model;
        model.setMessages({Message(f)});
        MessageListView view;
        view.resize(640, 480);
        view.setModel(&model);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The message is looked up as the last row because other rows, such as a day line, may
        // come before it.
        const QString key = model.row(model.rowCount() - 1).key;
        // Decoding happens in the background, so the view is polled for up to 8 s. The row's
        // layout is fetched anew on each try, since one held from before the decoding would keep
        // its old height.
        QVERIFY(waitUntil([&] {
            const std::shared_ptr<const MessageRowLayout> row = view.rowLayout(key);
            return row && !row->hasPictures() && ImageCache::I().decodedSize(path).has_value();
        }, 8000));
        // 220 px wide at 600x300 gives 220 * 300 / 600 = 110.
        QCOMPARE(view.rowLayout(key)->bubbleRect().height(), 110.0);
        view.viewport()->repaint();
        const QImage shot = view.viewport()->grab().toImage();
        // The picture is kept in the temp folder for looking at by eye. No check reads it, and
        // each run overwrites it.
        shot.save(QDir::temp().filePath(QStringLiteral("quilta-wide-picture.png")));
        const auto has = [&shot](const std::function<bool(const QColor&)>& pred) {
            for (int y = 0; y < shot.height(); ++y)
                for (int x = 0; x < shot.width(); ++x)
                    if (pred(shot.pixelColor(x, y))) return true;
            return false;
        };
        // Both stripes have to be found. Filling a 220x180 card would scale the picture to 360x180
        // and cut 70 px from each side in a centred crop, more than the 36 px a stripe then
        // measures, so both would vanish. The loose colour limits leave room for smoothing.
        QVERIFY(has([](const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }));
        QVERIFY(has([](const QColor& c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; }));
        ImageCache::resetForTest();
    }

    void openNames() {
        MessageFields f = messageFrom(QStringLiteral("img@0"), 1).fields();
        // Walks down the order of names by clearing one field at a time: the attachment name, then
        // the description, then a fixed word.
        QCOMPARE(pictureOpenName(Message(f)), f.attachmentName);
        f.attachmentName.clear();
        f.mediaAlt = QStringLiteral("A cat");
        QCOMPARE(pictureOpenName(Message(f)), QStringLiteral("A cat"));
        QCOMPARE(mediaFallbackText(Message(f)), QStringLiteral("A cat"));
        f.mediaAlt.clear();
        // The fixed file name is "imagem" even with the language set to English, while the text
        // shown in place of the picture is the English one.
        QCOMPARE(pictureOpenName(Message(f)), QStringLiteral("imagem"));
        QCOMPARE(mediaFallbackText(Message(f)), QStringLiteral("Media unavailable"));
        // a notification photo opens at its own address, under a picture name
        const NotificationPhotoAccess access(QUrl(QStringLiteral("https://biz.test/chat-media/7")));
        // With access, the photo's address is replaced by the one access gives, and a name without
        // a picture ending gets the fixed name. "shot.PNG" keeps its own, so the ending is matched
        // without regard to case. Without access both values pass through untouched.
        QCOMPARE(notificationPhotoTarget(access, QStringLiteral("https://x/y"), QStringLiteral("scan")),
                 (OpenTarget{QStringLiteral("https://biz.test/chat-media/7"), QStringLiteral("notification-image.jpg")}));
        QCOMPARE(notificationPhotoTarget(access, QStringLiteral("https://x/y"), QStringLiteral("shot.PNG")).name,
                 QStringLiteral("shot.PNG"));
        QCOMPARE(notificationPhotoTarget(std::nullopt, QStringLiteral("https://x/y"), QStringLiteral("scan")),
                 (OpenTarget{QStringLiteral("https://x/y"), QStringLiteral("scan")}));
    }

    void voiceNoteAddresses() {
        MessageFields f = messageFrom(QStringLiteral("aud@0"), 1).fields();
        f.attachmentMedia = QJsonObject{{"status", "ready"}, {"play_url", "https://chat.test/media/a.mp3"}};
        QCOMPARE(audioPlayAddress(Message(f)), QStringLiteral("https://chat.test/media/a.mp3"));
        // The converted address counts only once its status is ready; until then the original
        // attachment is played, and a local file only when there is no address.
        f.attachmentMedia = QJsonObject{{"status", "processing"}, {"play_url", "https://chat.test/media/a.mp3"}};
        QCOMPARE(audioPlayAddress(Message(f)), f.attachmentUrl);
        f.attachmentUrl.clear();
        f.localPath = QStringLiteral("/tmp/note.m4a");
        QCOMPARE(audioPlayAddress(Message(f)), QStringLiteral("/tmp/note.m4a"));
        // a pending own note without a server id is keyed by its client id
        f.id = 0;
        f.sendState = QStringLiteral("pending");
        f.clientMsgId = QStringLiteral("c-1");
        QCOMPARE(audioUploadKey(Message(f)), QStringLiteral("c-1"));
        // The note is still pending and keeps its client id, but with a server id the upload key
        // is empty, so no upload is looked up for it.
        f.id = 5;
        QCOMPARE(audioUploadKey(Message(f)), QString());
    }

    void downloadOffered() {
        QVERIFY(bodyCanDownload(messageFrom(QStringLiteral("img@0"), 1)));
        QVERIFY(!bodyCanDownload(messageFrom(QStringLiteral("img@0+gif"), 1)));
        QVERIFY(!bodyCanDownload(messageFrom(QStringLiteral("img@0+sticker"), 1)));
        QVERIFY(!bodyCanDownload(messageFrom(QStringLiteral("img@0+deleted"), 1)));
    }

    // ---- notification cards and system lines ----

    void notificationContent_data() {
        QTest::addColumn<QJsonObject>("map");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("link");
        // The first non-empty line becomes the title and the rest the text. A line with nothing
        // but an address is left out of the text, and the ')' or '.' after the address is not part
        // of the link.
        QTest::newRow("body lines, address line with ')'")
            << QJsonObject{} << "New order #42\nTwo chairs, one table\nhttps://shop.test/o/42)"
            << "New order #42" << "Two chairs, one table" << "https://shop.test/o/42";
        QTest::newRow("address only line dropped")
            << QJsonObject{} << "  Invoice paid \n\n Thanks!\r\nhttps://pay.test/i/9.  " << "Invoice paid" << "Thanks!"
            << "https://pay.test/i/9";
        // The last address in the body is the link, without its comma. The line itself keeps its
        // wording, comma included, because it holds more than the address.
        QTest::newRow("lowest address wins")
            << QJsonObject{} << "See https://a.test/1\nand https://b.test/2," << "See https://a.test/1" << "and https://b.test/2,"
            << "https://b.test/2";
        QTest::newRow("no address keeps the map url")
            << QJsonObject{{"url", "https://crm.test/x"}} << "Title\nText" << "Title" << "Text" << "https://crm.test/x";
        // A title in the map turns off the reading of title and text from the body, which then
        // only supplies the link. That address is taken as it stands, with its closing bracket.
        QTest::newRow("map title and body")
            << QJsonObject{{"title", "Lead"}, {"body", "Call back"}} << "ignored https://x.test/a)" << "Lead" << "Call back"
            << "https://x.test/a)";
        // A map with a title but no body gives an empty text; the message body is not used to fill
        // it.
        QTest::newRow("map url wins") << QJsonObject{{"title", "Lead"}, {"url", "https://crm.test/l"}} << "https://x.test"
                                      << "Lead" << "" << "https://crm.test/l";
        QTest::newRow("empty") << QJsonObject{} << "" << "" << "" << "";
    }
    void notificationContent() {
        QFETCH(QJsonObject, map);
        QFETCH(QString, body);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, link);
        MessageFields f = fieldsOf(1, 2, kBase.toString(Qt::ISODate), false, body);
        f.source = QStringLiteral("notification:crm");
        f.notification = map;
        const NotificationContent c = quilta::notificationContent(Message(f));
        QCOMPARE(c.title, title);
        QCOMPARE(c.text, text);
        QCOMPARE(c.link, link);
    }

    void tones() {
        QCOMPARE(notificationTone(QStringLiteral("brand")), notificationTone(QStringLiteral("blue")));
        QCOMPARE(notificationTone(QStringLiteral("purple")), notificationTone(QStringLiteral("slate")));
        QCOMPARE(notificationTone(QStringLiteral("red")).mark, QColor(0xEF, 0x44, 0x44));
        QCOMPARE(notificationTone(QStringLiteral("blue")).background, QColor(0xEF, 0xF6, 0xFF));
    }

    void replyChips() {
        // Without a body the attachment name is shown, and with neither three dots are. A line
        // break in the body becomes a space, as the chip has one line.
        QCOMPARE(replyChipText({{"sender_name", "Ana"}, {"attachment_name", "p.jpg"}}).text, QStringLiteral("p.jpg"));
        QCOMPARE(replyChipText({}).text, QStringLiteral("..."));
        QCOMPARE(replyChipText({}).sender, QStringLiteral("Message"));
        QCOMPARE(replyChipText({{"body", "a\nb"}}).text, QStringLiteral("a b"));
        QCOMPARE(noteFirstLine(Message(fieldsOf(1, 2, {}, false, QStringLiteral("  one\r\ntwo\nthree")))), QStringLiteral("one"));
        // An address alone is not enough for a preview card; a title already is.
        QVERIFY(!linkPreviewDrawn(LinkPreview{QStringLiteral("https://a.test"), {}, {}, {}, {}, std::nullopt}));
        QVERIFY(linkPreviewDrawn(LinkPreview{QStringLiteral("https://a.test"), QStringLiteral("T"), {}, {}, {}, std::nullopt}));
        QVERIFY(!linkPreviewDrawn(std::nullopt));
    }

    // ---- voice notes ----

    void audioTexts_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("75 s") << qint64(75000) << "1:15";
        // Minutes run on past 59 instead of turning into hours. Parts of a second are cut off, not
        // rounded, so 999 ms is still 0:00, and negative times are held at zero.
        QTest::newRow("75 min") << qint64(75 * 60000) << "75:00";
        QTest::newRow("zero") << qint64(0) << "0:00";
        QTest::newRow("negative") << qint64(-5) << "0:00";
        QTest::newRow("under a second") << qint64(999) << "0:00";
    }
    void audioTexts() {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(audioTimeText(ms), text);
    }

    void audioSpeedAndUpload() {
        QCOMPARE(audioSpeedText(1.0), QStringLiteral("1×"));
        QCOMPARE(audioSpeedText(1.5), QStringLiteral("1.5×"));
        QCOMPARE(audioSpeedText(2.0), QStringLiteral("2×"));
        double s = 1.0;
        // Three steps go through the whole cycle, 1 to 1.5 to 2 and back to 1. A speed outside it,
        // such as 0.75, leads back to 1.
        for (int i = 0; i < 3; ++i) s = nextAudioSpeed(s);
        QCOMPARE(s, 1.0);
        QCOMPARE(nextAudioSpeed(0.75), 1.0);
        // The percentage is rounded, so 42.6 becomes 43.
        QCOMPARE(audioUploadText(0.426), QStringLiteral("Uploading 43%"));
        AppLang::code().set(QStringLiteral("ja"));
        QCOMPARE(audioUploadText(0), QStringLiteral("送信中 0%"));
    }

    void heardStoreOnARealFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.ini"));
        {
            // The block closes this object before the shared store opens the same path, so the
            // values are really read back from the file. The "x" is there to show that an entry
            // that is no number is skipped.
            Prefs p(path);
            p.setStringList(QString::fromLatin1(AudioHeard::kPrefKey), {QStringLiteral("5"), QStringLiteral("x"), QStringLiteral("9")});
        }
        // The preferences have to point at the new file first, because the heard store reads its
        // list from them.
        Prefs::resetForTest(path);
        AudioHeard::resetForTest();
        // before loading nobody knows; marks during that time are kept
        QVERIFY(!AudioHeard::I().heard(5).has_value());
        AudioHeard::I().markHeard(11);
        AudioHeard::I().markHeard(0);  // ignored
        QVERIFY(AudioHeard::I().loaded());
        // The fallback given to value_or here and in the next line is the opposite of the expected
        // answer, so an unknown state fails the check instead of passing as a match.
        QCOMPARE(AudioHeard::I().heard(5).value_or(false), true);
        QCOMPARE(AudioHeard::I().heard(7).value_or(true), false);
        // The saved list keeps 5 and 9 in their order and adds 11 at the end, although 11 was
        // marked before the file had been read. The 0 and the "x" are gone.
        QCOMPARE(Prefs::I().getStringList(QString::fromLatin1(AudioHeard::kPrefKey)),
                 (QStringList{QStringLiteral("5"), QStringLiteral("9"), QStringLiteral("11")}));
        // after 5001 notes the newest 5000 stay, beginning with the second
        QStringList five;
        // Writes ids 100001 to 105000, which fill the list exactly. Marking 105001 makes it 5001
        // entries, so 100001 is pushed out and the list runs from 100002 to 105001.
        for (qint64 id = 1; id <= 5000; ++id) five.append(QString::number(100000 + id));
        Prefs::I().setStringList(QString::fromLatin1(AudioHeard::kPrefKey), five);
        // Makes the store forget what it read earlier, so that it starts from the long list just
        // written.
        AudioHeard::resetForTest();
        AudioHeard::I().markHeard(105001);
        const QStringList stored = Prefs::I().getStringList(QString::fromLatin1(AudioHeard::kPrefKey));
        QCOMPARE(stored.size(), 5000);
        QCOMPARE(stored.first(), QStringLiteral("100002"));
        QCOMPARE(stored.last(), QStringLiteral("105001"));
        // the process still knows the oldest
        QCOMPARE(AudioHeard::I().heard(100001).value_or(false), true);
        AudioHeard::resetForTest();
        Prefs::resetForTest();
    }

    void oneVoiceNoteAtATime() {
        QTemporaryDir dir;
        Prefs::resetForTest(dir.filePath(QStringLiteral("prefs.ini")));
        AudioHeard::resetForTest();
        // Has to be in place before the first toggle, since that is when a bubble creates its
        // player.
        FakeAudioPlayer::install();
        AudioBubbleInputs a;
        a.url = dir.filePath(QStringLiteral("a.m4a"));
        a.title = QStringLiteral("audio-1.m4a");
        a.durationMs = 4000;
        a.messageId = 31;
        AudioBubbleInputs b = a;
        b.url = dir.filePath(QStringLiteral("b.m4a"));
        b.messageId = 32;
        AudioBubble first(a), second(b);
        QVERIFY(!first.player());

        // seeking before the first play moves only the shown position, and creates no player
        first.seekFraction(0.5);
        QCOMPARE(first.position(), qint64(2000));
        QVERIFY(!first.player());
        QCOMPARE(first.timeText(), QStringLiteral("0:02"));

        first.toggle();
        auto* p1 = qobject_cast<FakeAudioPlayer*>(first.player());
        QVERIFY(p1);
        QVERIFY(first.playing());
        QCOMPARE(p1->startedAt, qint64(2000));  // from the shown position
        QCOMPARE(p1->source_, QUrl::fromLocalFile(a.url));
        QCOMPARE(first.buttonGlyph(), QStringLiteral("pause"));
        // Starting to play is what marks a note as heard; it does not have to reach the end.
        QCOMPARE(AudioHeard::I().heard(31).value_or(false), true);

        // the second pauses the first
        second.toggle();
        QVERIFY(second.playing());
        QVERIFY(!first.playing());
        QCOMPARE(first.buttonGlyph(), QStringLiteral("play_arrow"));
        // The current player is shared by all bubbles. That is how starting one finds and pauses
        // the other, though neither bubble holds a reference to its neighbour.
        QCOMPARE(AudioBubble::current(), second.player());

        // resuming the first continues where it was
        first.toggle();
        QCOMPARE(p1->plays, 1);
        QVERIFY(first.playing());
        QVERIFY(!second.playing());

        // speed cycles and reaches the player; seeking reaches it now
        first.cycleSpeed();
        QCOMPARE(p1->rate, 1.5);
        QCOMPARE(first.timeText(), QStringLiteral("0:02"));
        // A quarter of 4000 ms is 1000 ms. Before the first play a seek only moved the shown
        // position; now that a player exists it is passed on to it.
        first.seekFraction(0.25);
        QCOMPARE(p1->seeks.last(), qint64(1000));
        // Reaching the end puts the position back to 0, so the next play starts from the
        // beginning.
        p1->finish();
        QCOMPARE(first.position(), qint64(0));
        FakeAudioPlayer::uninstall();
        AudioHeard::resetForTest();
        Prefs::resetForTest();
    }

    void voiceNoteThatMayNotLoadYet() {
        QTemporaryDir dir;
        Prefs::resetForTest(dir.filePath(QStringLiteral("prefs.ini")));
        AudioHeard::resetForTest();
        // Loaded up front because an unread store answers "unknown"; with an empty file behind it,
        // note 40 is known to be unheard and can show its dot.
        AudioHeard::I().load();
        FakeAudioPlayer::install();
        AudioBubbleInputs in;
        in.url = dir.filePath(QStringLiteral("n.m4a"));
        in.durationMs = 75000;
        in.autoLoad = false;
        in.sizeBytes = 2048;
        in.messageId = 40;
        int allowed = 0;
        in.onDownload = [&allowed] { ++allowed; };
        AudioBubble note(in);
        QCOMPARE(note.buttonGlyph(), QStringLiteral("download"));
        // 75000 ms is 1:15, and 2048 bytes are 2 KB at 1024 bytes each. The size is added while
        // the note still waits for a download.
        QCOMPARE(note.timeText(), QStringLiteral("1:15 · 2 KB"));
        QVERIFY(!note.canSeek());
        QVERIFY(note.showsUnheardDot());
        // One click does both things: it reports the download once and starts playing without a
        // second click. Playing also marks the note as heard, which removes the dot.
        note.toggle();
        QCOMPARE(allowed, 1);
        QVERIFY(note.playing());
        QVERIFY(!note.showsUnheardDot());
        // own notes and notes without a server id never show the dot
        in.mine = true;
        QVERIFY(!AudioBubble(in).showsUnheardDot());
        in.mine = false;
        in.messageId = 0;
        QVERIFY(!AudioBubble(in).showsUnheardDot());
        // an own note being sent shows its upload
        in.uploadKey = QStringLiteral("c-9");
        AudioBubble sending(in);
        sending.setUploadProgress(0.426);
        QCOMPARE(sending.timeText(), QStringLiteral("Uploading 43%"));
        FakeAudioPlayer::uninstall();
        AudioHeard::resetForTest();
        Prefs::resetForTest();
    }

    void downloadButtonShowsTheReceivedPart_data() {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<bool>("threeOClock");
        QTest::addColumn<bool>("nineOClock");
        // The arc runs clockwise from the top, passing three o'clock at 25% and nine o'clock at
        // 75%. A fifth reaches neither, six tenths only the first, and the full circle both.
        QTest::newRow("a fifth") << 0.2 << false << false;
        QTest::newRow("six tenths") << 0.6 << true << false;
        QTest::newRow("all") << 1.0 << true << true;
    }

    void downloadButtonShowsTheReceivedPart() {
        QFETCH(double, fraction);
        QFETCH(bool, threeOClock);
        QFETCH(bool, nineOClock);
        // white mark on a dark disc: the arc is bright, the track is dim
        QImage img(60, 60, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        {
            QPainter p(&img);
            paintDownloadButton(p, QRectF(0, 0, 60, 60), true, std::optional<double>(fraction));
        }
        // These two lines repeat the ring's geometry from the painting code and have to change
        // with it. For 60 px the inset is 14.4 and the radius 15.6, so the probes fall on y = 14
        // at the top, x = 46 on the right and x = 14 on the left.
        const double inset = 60 * 0.24;
        const double radius = (60 - 2 * inset) / 2;
        const auto bright = [&img](double x, double y) { return qGray(img.pixel(int(std::lround(x)), int(std::lround(y)))) > 180; };
        QVERIFY(bright(30, 30 - radius));  // the arc starts at the top
        QCOMPARE(bright(30 + radius, 30), threeOClock);
        QCOMPARE(bright(30 - radius, 30), nineOClock);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its moc output has to be included in this same
// file, and only after the class is complete.
QUILTA_TEST(BodiesTest)
#include "test_bodies.moc"
