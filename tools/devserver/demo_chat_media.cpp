/*
 * Paints the demo stickers and word GIFs in memory and describes them as JSON catalogue entries.
 * Two constant tables drive it all: addDemoChatMedia walks them to encode and register the
 * pictures, and demoChatMediaItems walks the same tables to build entries whose URLs point at
 * those pictures. The two walks share no list of names, so each has to form a file name the same
 * way. Stickers are drawn again on each call, while GIFs come from a cache shared by the whole
 * process and guarded by a mutex.
 */
#include "demo_chat_media.h"

#include "support/gif_writer.h"

#include <QtCore/QBuffer>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QJsonObject>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace quilta::devserver {

namespace {

struct DemoPackEntry {
    // Doubles as the catalogue id and, with ".png" added, the file name, so it has to be unique in
    // the pack.
    const char* id;
    const char* kind;
    const char* alt;
    const char* category;
    const char* caption;  // the word drawn on the picture
    // Colours are 0xAARRGGBB and are read with their alpha, so the leading FF is needed for an
    // opaque picture.
    QRgb fill;
    QRgb accent;
};

// Enough GIFs for two pages (24 a page) of "All", so "More" has something to fetch.
const DemoPackEntry kDemoPack[] = {
    {"s-thanks", "sticker", "thanks", "thanks", "Thanks!", 0xFFFDE047, 0xFFF97316},
    {"s-ok", "sticker", "ok", "reactions", "OK!", 0xFF86EFAC, 0xFF15803D},
    {"s-wow", "sticker", "wow", "reactions", "Wow", 0xFFC4B5FD, 0xFF6D28D9},
    {"s-cat", "sticker", "cat", "animals", "Meow", 0xFFFBCFE8, 0xFFBE185D},
    {"s-dog", "sticker", "dog", "animals", "Woof", 0xFFFED7AA, 0xFFC2410C},
    {"s-coffee", "sticker", "coffee break", "work", "Coffee?", 0xFFE7E5E4, 0xFF78350F},
    {"s-done", "sticker", "done", "work", "Done ✓", 0xFFBAE6FD, 0xFF0369A1},
    {"s-hello", "sticker", "hello", "greetings", "Hello", 0xFFFECACA, 0xFFB91C1C},
    {"s-otsukare", "sticker", "otsukare good work", "greetings", "お疲れ", 0xFFA7F3D0, 0xFF047857},
    {"s-party", "sticker", "party", "reactions", "Yay!", 0xFFFDE68A, 0xFFB45309},
};

// A word's position is its identity: it gives the id, the file name, the category and the colours.
// Inserting a word in the middle therefore changes all of these for the words after it. The 32
// words make one page of 24 and one of 8. They are read as Latin-1, so keep them to plain ASCII.
const char* const kDemoGifWords[] = {"Hi!",  "Bye",   "Yes",  "No",    "Wow",   "LOL",  "OK",    "Go!",   "Hmm",
                                     "Yay",  "Oops",  "Nice", "Cool",  "Boo",   "Zzz",  "Ahh",   "Huh?",  "Ta-da",
                                     "Whee", "Phew",  "Omg",  "Brb",   "Gg",    "Sure", "Deal",  "Cheers", "Thx",
                                     "Ship", "Lunch", "Meet", "Later", "Hooray"};

// Deals the categories out in turn by index: GIF 5 gives 5 % 4 = 1, "reactions". No GIF lands in
// "animals", which has stickers only.
QString demoGifCategory(int i) {
    static const char* const cats[] = {"greetings", "reactions", "thanks", "work"};
    return QString::fromLatin1(cats[i % 4]);
}

QByteArray demoStickerPng(const DemoPackEntry& e) {
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath blob;
    blob.addRoundedRect(QRectF(18, 30, 220, 196), 70, 70);
    // The pen is centred on the outline, so its 10 pixels reach 5 beyond the shape: x runs from 13
    // to 243, still inside the 256-pixel image.
    p.setPen(QPen(Qt::white, 10));
    p.setBrush(QColor::fromRgba(e.fill));
    p.drawPath(blob);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(e.accent));
    p.drawEllipse(QPointF(92, 100), 12, 14);
    p.drawEllipse(QPointF(164, 100), 12, 14);
    QFont font;
    // The second family supplies glyphs the first one lacks, such as those of the Japanese
    // caption.
    font.setFamilies({QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans CJK JP")});
    font.setPixelSize(40);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor::fromRgba(e.accent));
    p.drawText(QRectF(18, 120, 220, 90), Qt::AlignCenter, QString::fromUtf8(e.caption));
    // Painting has to finish before the image is encoded below.
    p.end();
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

QByteArray drawDemoWordGif(const QString& word, int index) {
    // Steps the hue by 47 degrees per index so neighbouring GIFs differ, wrapping at 360: index 8
    // gives 376 % 360 = 16. The ball takes the opposite hue, here 196, to stand out from the
    // background.
    const QColor back = QColor::fromHsv((index * 47) % 360, 120, 230);
    const QColor ball = QColor::fromHsv((index * 47 + 180) % 360, 200, 250);
    QList<QImage> frames;
    for (int i = 0; i < 8; ++i) {
        QImage image(240, 180, QImage::Format_RGB32);
        image.fill(back);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // Runs from 0 to 0.875, so the ball moves from x = 40 to x = 180 along an arc that peaks
        // at y = 100 in frame 4.
        const double t = i / 8.0;
        p.setPen(Qt::NoPen);
        p.setBrush(ball);
        p.drawEllipse(QPointF(40 + 160 * t, 140 - 40 * std::sin(t * 3.14159265)), 16, 16);
        QFont font;
        font.setFamilies({QStringLiteral("Noto Sans")});
        font.setPixelSize(44);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        // Odd frames sit 4 pixels lower, which makes the word bob.
        p.drawText(QRectF(0, 20 + (i % 2) * 4, 240, 90), Qt::AlignCenter, word);
        p.end();
        frames << image;
    }
    return quilta::test::animatedGif(frames, 10);
}

// Encoded once per process: every demo server (tests start many) serves the same pictures.
QByteArray demoWordGif(const QString& word, int index) {
    static QMutex lock;
    static QHash<QString, QByteArray> made;
    // Held while drawing too, so two threads asking for the same GIF can't both render it; the
    // second waits and finds it in the hash.
    const QMutexLocker locked(&lock);
    // The index is part of the key because it sets the colours, not just the word: "Wow" at index
    // 4 is stored as "Wow/4".
    const QString key = word + QLatin1Char('/') + QString::number(index);
    auto it = made.constFind(key);
    if (it == made.constEnd()) it = made.insert(key, drawDemoWordGif(word, index));
    return *it;
}

QJsonObject demoPackItem(const QString& id, const QString& kind, const QString& alt, const QString& category,
                         const QString& file) {
    const QString url = QStringLiteral("/assets/chat-media/") + file;
    // The preview is the full picture itself, and "animated" follows from the kind, so callers
    // can't set it inconsistently.
    return QJsonObject{{QStringLiteral("id"), id},       {QStringLiteral("kind"), kind},
                       {QStringLiteral("alt"), alt},     {QStringLiteral("category"), category},
                       {QStringLiteral("url"), url},     {QStringLiteral("preview_url"), url},
                       {QStringLiteral("animated"), kind == QLatin1String("gif")}};
}

}  // namespace

void addDemoChatMedia(quilta::test::FakeMediaHost& assets) {
    for (const DemoPackEntry& e : kDemoPack)
        assets.addFile(QString::fromLatin1(e.id) + QStringLiteral(".png"), demoStickerPng(e), "image/png");
    // Counts along with the words; the number has to match the one demoChatMediaItems puts in the
    // URL, or the entry points at the wrong picture.
    int i = 0;
    for (const char* word : kDemoGifWords) {
        assets.addFile(QStringLiteral("g-%1.gif").arg(i), demoWordGif(QString::fromLatin1(word), i), "image/gif");
        ++i;
    }
}

// Matches the kind exactly; any other value, including an empty one, gives an empty array.
QJsonArray demoChatMediaItems(const QString& kind) {
    QJsonArray out;
    if (kind == QLatin1String("sticker")) {
        for (const DemoPackEntry& e : kDemoPack)
            out.append(demoPackItem(QString::fromLatin1(e.id), kind, QString::fromUtf8(e.alt), QString::fromLatin1(e.category),
                                    QString::fromLatin1(e.id) + QStringLiteral(".png")));
        return out;
    }
    if (kind == QLatin1String("gif")) {
        int i = 0;
        for (const char* word : kDemoGifWords) {
            out.append(demoPackItem(QStringLiteral("g-%1").arg(i), kind, QString::fromLatin1(word).toLower(),
                                    demoGifCategory(i), QStringLiteral("g-%1.gif").arg(i)));
            ++i;
        }
    }
    return out;
}

// The ids here have to match the category strings in kDemoPack and demoGifCategory, since those
// are what the items carry.
QJsonArray demoChatMediaCategories() {
    auto cat = [](const char* id, const char* icon, const char* label) {
        return QJsonObject{{QStringLiteral("id"), QString::fromLatin1(id)},
                           {QStringLiteral("icon"), QString::fromUtf8(icon)},
                           {QStringLiteral("label"), QString::fromUtf8(label)}};
    };
    return QJsonArray{cat("greetings", "👋", "Greetings"), cat("thanks", "🙏", "Thanks"), cat("reactions", "😮", "Reactions"),
                      cat("animals", "🐱", "Animals"), cat("work", "💼", "Work")};
}

}  // namespace quilta::devserver
