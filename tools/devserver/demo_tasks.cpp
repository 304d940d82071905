// Demo answers for the sticker/GIF/emoji catalogue and link previews, served by the same stateful
// fake the tests use, seeded with a little demo content. (Supplier conversations live in the demo
// workspace: demo_context.cpp answers their actions first.)
#include "demo_server.h"

#include "demo_chat_media.h"

#include "support/fake_business_tasks.h"

#include <QtCore/QJsonArray>

namespace quilta::devserver {

// Kept between requests, so what one request changes in the fake the next one sees. tasksAction()
// creates and seeds it, and mediaCatalogueItem() reads the same catalogue directly.
struct DemoServer::TasksState {
    quilta::test::FakeBusinessTasks fake;
};

namespace {

// "category" is written even when empty, as for the emoji, while "value" appears only when given.
// Stickers made with this helper therefore have no "value" key and get their addresses added
// afterwards.
QJsonObject demoItem(const QString& id, const QString& kind, const QString& alt, const QString& category,
                     const QString& value = {}) {
    QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("kind"), kind}, {QStringLiteral("alt"), alt},
                  {QStringLiteral("category"), category}};
    if (!value.isEmpty()) o.insert(QStringLiteral("value"), value);
    return o;
}

// Lays down the base catalogue by plain assignment, which replaces whatever a kind held before. It
// has to run ahead of seedStoryStickers(), whose additions to the sticker list would otherwise be
// overwritten.
void seed(quilta::test::FakeBusinessTasks& f) {
    // An emoji needs no picture file: the character itself travels in "value", and "alt" holds the
    // words for it.
    f.catalog[QStringLiteral("emoji")] = QJsonArray{
        demoItem(QStringLiteral("e-smile"), QStringLiteral("emoji"), QStringLiteral("smile"), {}, QStringLiteral("😀")),
        demoItem(QStringLiteral("e-thumbs"), QStringLiteral("emoji"), QStringLiteral("thumbs up"), {}, QStringLiteral("👍"))};
    // The GIF and sticker packs are drawn pictures under "assets/chat-media/" (demo_chat_media.cpp).
    f.catalog[QStringLiteral("sticker")] = demoChatMediaItems(QStringLiteral("sticker"));
    f.catalog[QStringLiteral("gif")] = demoChatMediaItems(QStringLiteral("gif"));
    f.categories = demoChatMediaCategories();
    // Recent entries are bare ids, not whole items, so each one has to match the "id" of an item
    // in the catalogue above.
    f.recent = {QStringLiteral("s-thanks"), QStringLiteral("g-0"), QStringLiteral("g-6")};
}

// Writes all five keys even when a text is empty. A card without media is built by hand in
// seedLinkPreviews(), since it carries "image_url" in place of "media".
QJsonObject linkPreview(const QString& url, const QString& title, const QString& description, const QString& site,
                        const QJsonObject& media) {
    return QJsonObject{{QStringLiteral("url"), url},
                       {QStringLiteral("title"), title},
                       {QStringLiteral("description"), description},
                       {QStringLiteral("site_name"), site},
                       {QStringLiteral("media"), media}};
}

// Previews with playable media for the links of the media library conversation; the media files
// are the demo clips ("signed:" names are signed by the workspace).
void seedLinkPreviews(quilta::test::FakeBusinessTasks& f, const DemoWorkspace& w) {
    // The whole preview goes through resolveSigned(), because "signed:" names occur both at the
    // top level ("image_url") and inside "media" ("play_url", "thumbnail_url"). The key is the
    // link's full text, so it has to be the same string as the preview's own "url".
    const auto add = [&](const QString& url, const QJsonObject& preview) {
        f.previews.insert(url, w.resolveSigned(preview).toObject());
    };
    add(QStringLiteral("https://video.quilta.test/launch-trailer"),
        linkPreview(QStringLiteral("https://video.quilta.test/launch-trailer"), QStringLiteral("Launch trailer"),
                    QStringLiteral("Forty seconds of the new release"), QStringLiteral("Quilta Video"),
                    QJsonObject{{QStringLiteral("kind"), QStringLiteral("video")},
                                {QStringLiteral("provider"), QStringLiteral("Quilta Video")},
                                {QStringLiteral("play_url"), QStringLiteral("signed:demo-clip.webm")},
                                {QStringLiteral("thumbnail_url"), QStringLiteral("signed:trailer-thumb.png")},
                                {QStringLiteral("duration_ms"), 4000}}));
    // This one has "open_url" and no "play_url", so there is a page to open but no media file to
    // play. 1234000 ms is 20 minutes 34 seconds.
    add(QStringLiteral("https://youtube.com/watch?v=quilta-demo"),
        linkPreview(QStringLiteral("https://youtube.com/watch?v=quilta-demo"),
                    QStringLiteral("How small teams run support from one inbox"),
                    QStringLiteral("A talk from the customer support summit"), QStringLiteral("YouTube"),
                    QJsonObject{{QStringLiteral("kind"), QStringLiteral("youtube")},
                                {QStringLiteral("provider"), QStringLiteral("YouTube")},
                                {QStringLiteral("open_url"), QStringLiteral("https://youtube.com/watch?v=quilta-demo")},
                                {QStringLiteral("thumbnail_url"), QStringLiteral("signed:rehearsal-poster.png")},
                                {QStringLiteral("duration_ms"), 1234000}}));
    // The sparse case: description and provider are present but empty, and there is neither a
    // "play_url" nor an "open_url", which leaves the preview's own "url" as the only link.
    add(QStringLiteral("https://shorts.quilta.test/s/42"),
        linkPreview(QStringLiteral("https://shorts.quilta.test/s/42"), QStringLiteral("Behind the scenes"), QString(),
                    QStringLiteral("Shorts"),
                    QJsonObject{{QStringLiteral("kind"), QStringLiteral("short")},
                                {QStringLiteral("provider"), QString()},
                                {QStringLiteral("is_short"), true},
                                {QStringLiteral("thumbnail_url"), QStringLiteral("signed:portrait-poster.png")},
                                {QStringLiteral("duration_ms"), 15000}}));
    // Audio with a playable file but no "thumbnail_url", so a player has to manage without a
    // picture.
    add(QStringLiteral("https://podcast.quilta.test/episode-7"),
        linkPreview(QStringLiteral("https://podcast.quilta.test/episode-7"), QStringLiteral("Episode 7: shipping calmly"),
                    QStringLiteral("Release trains, freezes and the people behind them"), QStringLiteral("Quilta Podcast"),
                    QJsonObject{{QStringLiteral("kind"), QStringLiteral("audio")},
                                {QStringLiteral("provider"), QStringLiteral("Quilta Podcast")},
                                {QStringLiteral("play_url"), QStringLiteral("signed:demo-tone.ogg")},
                                {QStringLiteral("duration_ms"), 3000}}));
    // a plain preview (no media): the card with picture, site, title and description
    QJsonObject offsite{{QStringLiteral("url"), QStringLiteral("https://blog.quilta.test/offsite-2026")},
                        {QStringLiteral("title"), QStringLiteral("What we learned at the 2026 offsite")},
                        {QStringLiteral("description"),
                         QStringLiteral("Three days, forty people and one very long whiteboard: our notes on planning together.")},
                        {QStringLiteral("site_name"), QStringLiteral("Quilta Blog")},
                        {QStringLiteral("image_url"), QStringLiteral("signed:photo-harbour.png")}};
    // Goes through add() like the others, since its "image_url" is a "signed:" name too.
    add(QStringLiteral("https://blog.quilta.test/offsite-2026"), offsite);
}

// Story stickers: two drawings (SVG) and a picture (PNG) of the built-in pack, as public files.
void seedStoryStickers(quilta::test::FakeBusinessTasks& f, const QString& base) {
    // Works on a copy of the list that seed() stored, so the additions count only once the array
    // is written back at the end. If the kind were missing, value() would give an empty array and
    // just the three files would be listed.
    QJsonArray stickers = f.catalog.value(QStringLiteral("sticker"));
    // Ids of their own: the drawn pack above has a "thanks" sticker too.
    const QList<QPair<QString, QString>> files{{QStringLiteral("star-sticker.svg"), QStringLiteral("star")},
                                               {QStringLiteral("thanks-sticker.svg"), QStringLiteral("thanks")},
                                               {QStringLiteral("wave-sticker.png"), QStringLiteral("wave")}};
    // The alt text also makes the id: "star" becomes "s-file-star". Two files with the same alt
    // would therefore share an id, and a lookup by id would find only the first.
    for (const auto& [file, alt] : files) {
        QJsonObject item =
            demoItem(QStringLiteral("s-file-") + alt, QStringLiteral("sticker"), alt, QStringLiteral("greetings"));
        // The path is appended directly, so `base` has to end with a slash.
        const QString address = base + QStringLiteral("assets/chat-media/") + file;
        item.insert(QStringLiteral("url"), address);
        // There is no smaller version of these files, so the preview uses the full picture's
        // address.
        item.insert(QStringLiteral("preview_url"), address);
        stickers.append(item);
    }
    f.catalog[QStringLiteral("sticker")] = stickers;
}

}  // namespace

// The first call creates and seeds the fake, later calls go straight to it. The chat server's base
// URL is read only during that seeding, so it must be known by then, and the sticker addresses
// keep the value it had. The fake's answer, including an empty optional, is passed on unchanged.
std::optional<quilta::test::Reply> DemoServer::tasksAction(const Request& r) {
    if (!tasks_) {
        tasks_ = std::make_shared<TasksState>();
        seed(tasks_->fake);
        seedLinkPreviews(tasks_->fake, workspace_);
        seedStoryStickers(tasks_->fake, servers_.chat().baseUrl().toString());
    }
    return tasks_->fake.answerChat(r);
}

QJsonObject DemoServer::mediaCatalogueItem(const QString& id) {
    // The empty request is sent for its side effect, the seeding; its reply is dropped.
    if (!tasks_) tasksAction(Request());  // the catalogue is made on first use
    // GIFs are searched before stickers and the first match wins. Emoji are not searched, so an id
    // such as "e-smile" is not found here.
    for (const char* kind : {"gif", "sticker"})
        for (const QJsonValue& v : tasks_->fake.catalog.value(QString::fromLatin1(kind)))
            if (v.toObject().value(QStringLiteral("id")).toString() == id) return v.toObject();
    // An unknown id gives an empty object, which the caller has to check for.
    return {};
}

}  // namespace quilta::devserver
