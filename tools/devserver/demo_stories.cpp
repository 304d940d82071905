// Stories for the demo: four colleagues' status updates (texts on several backgrounds and fonts,
// generated photos with their thumbnails and a short video), some of them seen, the demo user's
// own stories with viewers, uploads that go "processing" then "ready" a few seconds later, and
// replies delivered as chat messages in the direct conversation with the author.
#include "demo_media.h"
#include "demo_server.h"
#include "support/fake_chat_stories.h"

#include <QtCore/QBuffer>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>

namespace quilta::devserver {

namespace {

// The time is UTC and counted back from now, so the stories look equally fresh at every start: 300
// gives a moment five hours ago.
QString demoStoryIso(qint64 minutesAgo) {
    return QDateTime::currentDateTimeUtc().addSecs(-minutesAgo * 60).toString(Qt::ISODate);
}

// The buffer writes straight into the returned array, so no temporary file is needed.
QByteArray demoStoryJpeg(const QImage& image, int quality) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return out;
}

// A made-up photo: a sky-to-ground gradient, a sun and a caption line, 720 x 1280.
QImage demoStoryPhoto(const QColor& top, const QColor& bottom, const QString& label) {
    // The format has no alpha channel, which JPEG could not store anyway; the half-transparent
    // brushes below are blended into the picture as they are drawn.
    QImage img(720, 1280, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 1280);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(img.rect(), g);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 236, 170, 220));
    p.drawEllipse(QPointF(520, 300), 110, 110);
    // A darker band over the lowest 380 pixels keeps the white caption readable on a light
    // gradient. The caption's box, from 960 to 1160, lies inside it.
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRect(0, 900, 720, 380);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Noto Sans"));
    f.setPixelSize(54);
    f.setBold(true);
    p.setFont(f);
    // Long captions wrap within 640 pixels, leaving 40 on each side. An empty label draws no text,
    // but the band stays.
    p.drawText(QRect(40, 960, 640, 200), Qt::AlignCenter | Qt::TextWordWrap, label);
    return img;
}

// Returns the picture as a data URL, so a client can show it without a further request. A 720 x
// 1280 photo shrinks to 48 pixels wide and about 85 high, which keeps the string short enough to
// travel inside the story's JSON.
QString demoStoryThumb(const QImage& img) {
    const QImage small = img.scaledToWidth(48, Qt::SmoothTransformation);
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(demoStoryJpeg(small, 45).toBase64());
}

// Takes the age in minutes and turns it into the timestamp textStory() is given.
QJsonObject storyText(qint64 id, qint64 uid, const QString& text, const QString& bg, const QString& font, qint64 ago, bool seen) {
    return test::FakeChatStories::textStory(id, uid, text, bg, font, demoStoryIso(ago), seen);
}

}  // namespace

// Builds the whole set in local lists and hands it over at the end, then hooks up uploads and
// replies. The workspace must already hold its contacts, because the authors are picked from them.
void DemoServer::installStories() {
    auto stories = std::make_shared<test::FakeChatStories>();
    stories_ = stories;
    stories->install(servers_.chat());
    stories->forRequest = [this](const Request& r) { return accountStories(r); };  // a signed-up account's own
    const qint64 me = workspace_.meId();
    stories->myUserId = me;
    stories->myName = workspace_.me().value(QStringLiteral("name")).toString();

    QList<QJsonObject> colleagues;
    for (const QJsonValue& v : workspace_.contactsJson()) {
        const QJsonObject u = v.toObject();
        const qint64 id = u.value(QStringLiteral("id")).toInteger();
        // The demo user gets an entry of their own further down, and agents do not post stories.
        if (id > 0 && id != me && !workspace_.isAgent(id)) colleagues.append(u);
        // With fewer than four suitable contacts the list is simply shorter, and everything below
        // goes by its size.
        if (colleagues.size() == 4) break;
    }
    const auto photo = [stories](qint64 id, qint64 uid, const QImage& img, const QString& caption, qint64 ago, bool seen) {
        const QString name = QStringLiteral("demo-story-%1.jpg").arg(id);
        stories->addMedia(name, demoStoryJpeg(img, 85));
        // A photo story starts as a text story with the caption as its text and no background or
        // font; the inserts then change its kind and add the picture. The media is registered
        // under a name made from the story id, so two photos never share one.
        QJsonObject s = test::FakeChatStories::textStory(id, uid, caption, QString(), QString(), demoStoryIso(ago), seen);
        s.insert(QStringLiteral("kind"), QStringLiteral("image"));
        s.insert(QStringLiteral("media_url"), stories->mediaUrl(name));
        s.insert(QStringLiteral("thumb"), demoStoryThumb(img));
        return s;
    };
    QList<QJsonObject> authors;
    for (int i = 0; i < colleagues.size(); ++i) {
        const qint64 uid = colleagues.at(i).value(QStringLiteral("id")).toInteger();
        QList<QJsonObject> list;
        // Each colleague gets a block of ten ids: 100, 110, 120 and 130. They stay unique as long
        // as nobody has more than ten stories, and clear of the demo user's own story, 90.
        const qint64 base = 100 + i * 10;
        switch (i) {
        case 0:
            // Within each author the stories run from oldest to newest, here 300 and then 120
            // minutes ago.
            list << storyText(base, uid, QStringLiteral("Release 4.2 ships today 🚀"), QStringLiteral("sunset"), QStringLiteral("bold"), 300, false)
                 << photo(base + 1, uid, demoStoryPhoto(QColor(0x0E, 0xA5, 0xE9), QColor(0x1E, 0x40, 0xAF), QStringLiteral("Morning at the Tokyo office")),
                          QStringLiteral("Our new meeting room"), 120, false);
            break;
        case 1: {
            list << storyText(base, uid, QStringLiteral("Team lunch at 12:30 — who's in?"), QStringLiteral("forest"), QStringLiteral("serif"), 500, true);
            QFile clip(QDir(demoClipsDir()).filePath(QStringLiteral("demo-clip.webm")));
            // If the clip cannot be opened, this colleague just has the text story; nothing else
            // depends on the video.
            if (clip.open(QIODevice::ReadOnly)) {
                stories->addMedia(QStringLiteral("demo-story-video.webm"), clip.readAll());
                QJsonObject v = test::FakeChatStories::textStory(base + 1, uid, QStringLiteral("Test pattern from the lab"), QString(),
                                                                 QString(), demoStoryIso(60), false);
                v.insert(QStringLiteral("kind"), QStringLiteral("video"));
                v.insert(QStringLiteral("media_url"), stories->mediaUrl(QStringLiteral("demo-story-video.webm")));
                v.insert(QStringLiteral("duration_ms"), 3000);
                v.insert(QStringLiteral("thumb"), demoStoryThumb(demoStoryPhoto(QColor(0x47, 0x55, 0x69), Qt::black, QString())));
                // The server's still, shown until the player has its first frame.
                stories->addMedia(QStringLiteral("demo-story-video-poster.jpg"),
                                  demoStoryJpeg(demoStoryPhoto(QColor(0x47, 0x55, 0x69), Qt::black, QStringLiteral("Lab test pattern")), 80));
                v.insert(QStringLiteral("poster_url"), stories->mediaUrl(QStringLiteral("demo-story-video-poster.jpg")));
                list << v;
            }
            break;
        }
        case 2:
            list << photo(base, uid, demoStoryPhoto(QColor(0xF9, 0xA8, 0xD4), QColor(0x7C, 0x3A, 0xED), QStringLiteral("Client visit in Osaka")),
                          QString(), 700, true)
                 << storyText(base + 1, uid, QStringLiteral("Typing up the minutes…"), QStringLiteral("night"), QStringLiteral("mono"), 650, true);
            break;
        default:
            list << storyText(base, uid, QStringLiteral("Friday quiz: the answer was 42."), QStringLiteral("grape"), QStringLiteral("script"), 200, false);
            break;
        }
        QJsonObject a = test::FakeChatStories::author(uid, colleagues.at(i).value(QStringLiteral("name")).toString(), list);
        // The avatar is not among author()'s arguments, so it is added to the finished object.
        a.insert(QStringLiteral("avatar_url"), colleagues.at(i).value(QStringLiteral("avatar_url")));
        authors.append(a);
    }
    // The demo user's own stories, one of them with viewers.
    QJsonObject mineText = storyText(90, me, QStringLiteral("Working from the Nagoya branch this week"), QStringLiteral("ocean"),
                                    QStringLiteral("sans"), 240, true);
    mineText.insert(QStringLiteral("mine"), true);
    // The count has to agree with the viewers listed below, so both stop at three or at the number
    // of colleagues: with two colleagues it says 2 and two viewers follow.
    mineText.insert(QStringLiteral("views"), int(qMin<qsizetype>(colleagues.size(), 3)));
    // The story was posted 240 minutes ago, so 20 more hours give it a life of 24 hours in all.
    mineText.insert(QStringLiteral("expires_at"), QDateTime::currentDateTimeUtc().addSecs(20 * 3600).toString(Qt::ISODate));
    QList<QJsonObject> seenBy;
    // The viewing times are 200, 160 and 120 minutes ago, all later than the posting at 240.
    for (int i = 0; i < colleagues.size() && i < 3; ++i)
        seenBy.append(QJsonObject{{QStringLiteral("user_id"), colleagues.at(i).value(QStringLiteral("id"))},
                                  {QStringLiteral("name"), colleagues.at(i).value(QStringLiteral("name"))},
                                  {QStringLiteral("avatar_url"), colleagues.at(i).value(QStringLiteral("avatar_url"))},
                                  {QStringLiteral("viewed_at"), demoStoryIso(200 - i * 40)}});
    // The key is the id given to the demo user's story above; the two must stay the same.
    stories->viewers.insert(90, seenBy);
    // The demo user's entry goes before the colleagues'.
    authors.prepend(test::FakeChatStories::author(me, stories->myName, {mineText}, true));
    stories->authors = authors;

    // New uploads are ready a few seconds after they arrive.
    QPointer<DemoServer> self(this);
    stories->onCreated = [self, stories](qint64 id) {
        // The server is the timer's context object, so the call is dropped if the server is
        // destroyed within the four seconds. A story caught in that wait by a stop is made ready
        // by restoreStores() at the next start.
        QTimer::singleShot(4000, self, [stories, id] { stories->setStatus(id, QStringLiteral("ready")); });
    };
    // A reply arrives in the author's direct conversation as a message of the demo user.
    stories->onReply = [self, stories](qint64 storyId, const QString& text) {
        // The pointer turns null when the server is destroyed, and everything below needs its
        // workspace.
        if (!self) return;
        // The story holds no link to the conversation, so its author is looked up first, through
        // all the authors; 0 remains if no story has this id.
        qint64 author = 0;
        for (const QJsonObject& a : stories->authors)
            for (const QJsonValue& s : a.value(QStringLiteral("stories")).toArray())
                if (s.toObject().value(QStringLiteral("id")).toInteger() == storyId) author = a.value(QStringLiteral("user_id")).toInteger();
        if (author <= 0) return;
        const qint64 conversation = self->workspace_.directWith(author);
        if (conversation <= 0) return;
        const DemoMessage m = self->workspace_.append(conversation, self->workspace_.meId(), QStringLiteral("↪ Status reply: ") + text);
        // An id of 0 means no message was added, so there is nothing to announce.
        if (m.id == 0) return;
        // The event carries only ids, not the text of the reply.
        self->announce(QJsonObject{{QStringLiteral("type"), QStringLiteral("message_created")},
                                   {QStringLiteral("conversation_id"), conversation},
                                   {QStringLiteral("message_id"), m.id},
                                   {QStringLiteral("sender_id"), self->workspace_.meId()}});
    };
}

}  // namespace quilta::devserver
