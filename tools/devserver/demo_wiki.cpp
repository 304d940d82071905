// The demo server's help wiki (business server, "api/wiki/v1.php"): a dozen topics over the four
// topic tabs with screens, roles and platforms to filter by, two releases for "What's new", every
// kind of block, and pictures drawn here (served under "wiki-img/"). English, Japanese and
// Portuguese requests get the same English content; other languages are marked as falling back.
#include "demo_server.h"

#include "support/fake_wiki_server.h"

#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <memory>

namespace quilta::devserver {

using quilta::test::FakeWiki;

namespace {

// Draws a mock screen, with a coloured title band and four list rows, and returns it as PNG bytes.
// The rows sit at fixed heights, the last ending at 80 + 3 * 72 + 56 = 352, so a picture much
// lower than the default 400 would cut them off. The width should stay well above 200, as the bars
// take their length from what is left beyond that.
QByteArray demoWikiPicture(const QColor& band, const QString& caption, int width = 640, int height = 400) {
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage has undefined contents, so the background has to be filled before anything is
    // drawn.
    image.fill(QColor(0xF8, 0xFA, 0xFC));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(0, 0, width, 56, band);
    p.setBrush(Qt::white);
    p.setPen(QColor(0xE2, 0xE8, 0xF0));
    for (int i = 0; i < 4; ++i) p.drawRoundedRect(QRectF(24, 80 + i * 72, width - 48, 56), 10, 10);
    p.setBrush(band.lighter(150));
    p.setPen(Qt::NoPen);
    // A 40 pixel circle in each 56 pixel row, which leaves 8 pixels above and below.
    for (int i = 0; i < 4; ++i) p.drawEllipse(QRectF(36, 88 + i * 72, 40, 40));
    // Lines in place of text (the server has no fonts to draw with).
    p.setBrush(QColor(0xCB, 0xD5, 0xE1));
    // The upper bar grows by a tenth per row so that the rows look like different texts: at width
    // 640 it runs from 220 to 352 pixels. The lower one stays at 154.
    for (int i = 0; i < 4; ++i) {
        p.drawRoundedRect(QRectF(92, 94 + i * 72, (width - 200) * (0.5 + 0.1 * i), 10), 5, 5);
        p.drawRoundedRect(QRectF(92, 112 + i * 72, (width - 200) * 0.35, 8), 4, 4);
    }
    p.setBrush(QColor(255, 255, 255, 200));
    // The caption's letters are not drawn; only its length counts, as the width of a pale bar on
    // the band. "QUILTA" gives 20 + 6 * 14 = 104 pixels.
    p.drawRoundedRect(QRectF(20, 18, 20 + caption.size() * 14, 20), 10, 10);
    // Ends painting before the image is read for saving.
    p.end();
    QByteArray bytes;
    // The buffer writes straight into `bytes`, which is declared first so that it outlives the
    // buffer.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The common base of the block helpers below: "t" names the kind, and "text" is left out when
// empty, as for pictures.
QJsonObject block(const char* t, const QString& text = {}) {
    QJsonObject b{{QStringLiteral("t"), QString::fromLatin1(t)}};
    if (!text.isEmpty()) b.insert(QStringLiteral("text"), text);
    return b;
}

// A positive `n` numbers the step. 0 leaves the key out and makes a plain list line, as under
// "Good to know".
QJsonObject wikiItem(int n, const QString& text) {
    QJsonObject b = block("li", text);
    if (n > 0) b.insert(QStringLiteral("n"), n);
    return b;
}

QJsonObject image(const QString& src) {
    QJsonObject b = block("img");
    b.insert(QStringLiteral("src"), src);
    return b;
}

// The level is written even when it is the default 2.
QJsonObject heading(const QString& text, int level = 2) {
    QJsonObject b = block("h", text);
    b.insert(QStringLiteral("l"), level);
    return b;
}

// One row of the topic table, from which both the card in the list and the full topic are made.
// Slug, tab and topic are read as Latin-1 and should be plain ASCII; title and summary are read as
// UTF-8 and may hold characters such as "›". An empty role or platform list still reaches the
// card, as an empty array.
struct DemoWikiEntry {
    const char* slug;
    const char* tab;
    const char* topic;
    const char* title;
    const char* summary;
    QStringList roles;
    QStringList platforms;
    const char* picture;  // name of a picture, or nullptr
};

}  // namespace

// Fills a FakeWiki in steps: the pictures, then a card and a topic per table row, then the index
// that lists the cards, and last the installation on the business server.
void DemoServer::installWiki() {
    auto wiki = std::make_shared<FakeWiki>();
    auto& dorvex = servers_.dorvex();
    const QList<QPair<QString, QColor>> pictures{
        {QStringLiteral("chats.png"), QColor(0x0D, 0x6E, 0xFD)},    {QStringLiteral("room.png"), QColor(0x10, 0xB9, 0x81)},
        {QStringLiteral("calls.png"), QColor(0x7C, 0x3A, 0xED)},    {QStringLiteral("settings.png"), QColor(0x47, 0x55, 0x69)},
        {QStringLiteral("site.png"), QColor(0xF5, 0x9E, 0x0B)},     {QStringLiteral("signin.png"), QColor(0x0A, 0x58, 0xCA)},
        {QStringLiteral("news-search.png"), QColor(0x1E, 0x7E, 0x34)}};
    // The file name is the key, and url() below builds addresses from the same names, so a picture
    // named in the table or the news has to be in this list. The caption is the same for all of
    // them; only the band's colour differs.
    for (const auto& pic : pictures) wiki->images.insert(pic.first, demoWikiPicture(pic.second, QStringLiteral("QUILTA")));
    const auto url = [&dorvex](const char* name) { return FakeWiki::imageUrl(dorvex, QString::fromLatin1(name)); };

    // Each topic id used here also appears among the "screens" of the index below, and likewise
    // the roles and platforms. Those lists are written by hand, so a new id has to be added there
    // too or there is no filter entry for it.
    const QList<DemoWikiEntry> entries{
        {"first-steps", "start", "login", "First steps in QUILTA", "Sign in, find your team and send your first message.", {}, {}, "signin.png"},
        {"install-linux", "start", "settings", "Install QUILTA on Linux", "Install the package and keep it up to date.", {}, {"desktop"}, nullptr},
        {"chat-list", "screens", "chats", "The chat list", "Pinned, unread and muted conversations at a glance.", {}, {}, "chats.png"},
        {"chat-room", "screens", "chat_room", "Inside a conversation", "Replies, reactions, files and voice messages.", {}, {}, "room.png"},
        {"video-calls", "screens", "calls", "Voice and video calls", "Start a call from a conversation and share your screen.", {}, {}, "calls.png"},
        {"website-chat", "screens", "site", "Website chat", "Answer visitors who write from your website.", {"operator", "manager"}, {}, "site.png"},
        {"settings-tour", "screens", "settings", "Settings at a glance", "Language, notifications, storage and your account.", {}, {}, "settings.png"},
        {"faq-notifications", "faq", "settings", "Why don't I get notifications?", "Desktop notifications show while QUILTA runs.", {}, {"desktop", "web"}, nullptr},
        {"faq-delete", "faq", "settings", "How do I delete my account?", "Settings › Account & privacy › Delete account.", {}, {}, nullptr},
        {"faq-roles", "faq", "people", "What can a manager do?", "Managers see the team's locations and reports.", {"manager", "admin"}, {}, nullptr},
        {"problem-offline", "problems", "chats", "Messages stay in the outbox", "What to do when messages are not sent.", {}, {}, nullptr},
        {"problem-video", "problems", "calls", "The camera does not start", "Check the camera permission and other apps using it.", {}, {"desktop"}, nullptr},
    };
    QJsonArray cards;
    for (const DemoWikiEntry& e : entries) {
        QJsonObject card = FakeWiki::card(QString::fromLatin1(e.slug), QString::fromUtf8(e.title), QString::fromLatin1(e.tab),
                                          QString::fromLatin1(e.topic), QString::fromUtf8(e.summary));
        // A readable form of the topic id: "chat_room" becomes "chat room". The id in the filter
        // list keeps its underscore.
        card.insert(QStringLiteral("screen"), QString::fromLatin1(e.topic).replace(QLatin1Char('_'), QLatin1Char(' ')));
        card.insert(QStringLiteral("roles"), QJsonArray::fromStringList(e.roles));
        card.insert(QStringLiteral("platforms"), QJsonArray::fromStringList(e.platforms));
        card.insert(QStringLiteral("updated_at"), QStringLiteral("2026-11-20T09:30:00"));
        // Rows without a picture get no "thumb" key, and further down no picture block either.
        if (e.picture) card.insert(QStringLiteral("thumb"), url(e.picture));
        cards.append(card);

        // Copied once the card is complete, so the topic has all of the card's fields. Because it
        // is a copy, the blocks added below stay out of the card in the index.
        QJsonObject topic = card;
        // The step numbers are passed by hand, so inserting a step means renumbering those after
        // it. The summary serves twice, on the card and as the opening paragraph.
        QJsonArray blocks{block("p", QString::fromUtf8(e.summary)), heading(QStringLiteral("How it works")),
                          wikiItem(1, QStringLiteral("Open QUILTA and go to the screen named above.")),
                          wikiItem(2, QStringLiteral("Follow the steps on the screen; every change is saved at once.")),
                          wikiItem(3, QStringLiteral("Come back here whenever you need a reminder."))};
        if (e.picture) blocks.append(image(url(e.picture)));
        // Level 3 puts this below the "How it works" heading, which uses the default 2.
        blocks.append(heading(QStringLiteral("Good to know"), 3));
        blocks.append(wikiItem(0, QStringLiteral("Works the same on every device you sign in to.")));
        blocks.append(wikiItem(0, QStringLiteral("Your administrator may turn some options off.")));
        blocks.append(block("note", QStringLiteral("Tip: press Ctrl+K anywhere to search your conversations.")));
        blocks.append(block("p", QStringLiteral("Still stuck? Ask your administrator or write to the QUILTA team from Settings › About.")));
        topic.insert(QStringLiteral("blocks"), blocks);
        // Stored by slug, so slugs have to be unique: a second row with the same one would replace
        // this topic while both cards stayed in the list.
        wiki->topics.insert(QString::fromLatin1(e.slug), topic);
    }
    // Makes one news line and adds "image" only when a picture address is given. The text is read
    // as UTF-8 because one of the lines contains "›".
    const auto news = [](const char* type, const char* text, const QString& picture = {}) {
        QJsonObject i{{QStringLiteral("type"), QString::fromLatin1(type)}, {QStringLiteral("text"), QString::fromUtf8(text)}};
        if (!picture.isEmpty()) i.insert(QStringLiteral("image"), picture);
        return i;
    };
    // Takes the cards as they are now, so this has to come after the loop; later additions to
    // `cards` would not reach the index.
    wiki->index = QJsonObject{
        {QStringLiteral("product"), QStringLiteral("quilta")},
        {QStringLiteral("label"), QStringLiteral("QUILTA")},
        {QStringLiteral("version"), QStringLiteral("2026.12")},
        {QStringLiteral("topics"), cards},
        {QStringLiteral("facets"),
         QJsonObject{{QStringLiteral("screens"),
                      QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("chats")}},
                                 QJsonObject{{QStringLiteral("id"), QStringLiteral("chat_room")}},
                                 QJsonObject{{QStringLiteral("id"), QStringLiteral("calls")}},
                                 QJsonObject{{QStringLiteral("id"), QStringLiteral("site")}},
                                 QJsonObject{{QStringLiteral("id"), QStringLiteral("settings")}},
                                 QJsonObject{{QStringLiteral("id"), QStringLiteral("people")}},
                                 QJsonObject{{QStringLiteral("id"), QStringLiteral("login")}}}},
                     {QStringLiteral("roles"), QJsonArray{QStringLiteral("operator"), QStringLiteral("manager"), QStringLiteral("admin")}},
                     {QStringLiteral("platforms"), QJsonArray{QStringLiteral("desktop"), QStringLiteral("web")}}}},
        {QStringLiteral("news"),
         QJsonArray{QJsonObject{{QStringLiteral("version"), QStringLiteral("0.2.0")},
                                {QStringLiteral("date"), QStringLiteral("2026-12-01")},
                                {QStringLiteral("items"),
                                 QJsonArray{news("new", "Help wiki inside Settings › About, readable offline.", url("news-search.png")),
                                            news("improved", "Notification settings show every kind of notice."),
                                            news("fixed", "Signing out always returns to the sign-in screen.")}}},
                    QJsonObject{{QStringLiteral("version"), QStringLiteral("0.1.0")},
                                {QStringLiteral("date"), QStringLiteral("2026-10-15")},
                                {QStringLiteral("items"),
                                 QJsonArray{news("new", "First release of QUILTA for Linux."),
                                            news("new", "Voice and video calls between colleagues.")}}}}}};
    // Comes last, when pictures, topics and index are all in place.
    wiki->install(dorvex);
    // Shares ownership with the member, so the wiki outlives the local pointer.
    wiki_ = wiki;
}

}  // namespace quilta::devserver
