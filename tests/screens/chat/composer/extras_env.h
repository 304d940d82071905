#pragma once
// A world for the composer's extras: the composer test world plus the chat server's media
// catalogue and translation fakes, a small emoji catalogue of our own, and the composer shown in
// a window of a chosen size.
#include "screens/chat/composer/composer_env.h"
#include "core/compose/emoji_catalog.h"
#include "platform/prefs.h"
#include "screens/chat/composer/composer.h"
#include "screens/chat/composer/composer_field.h"
#include "screens/chat/composer/media_picker_panel.h"
#include "screens/chat/composer/media_popover.h"
#include "support/fake_business_tasks.h"
#include "support/fake_chat_assist.h"
#include "widgets/controls.h"
#include "widgets/ui_style.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

namespace quilta::test {

// Catalogue categories: two under the names of the Unicode groups, one of the tab table and one
// outside it.
inline QByteArray extrasEmojiDoc() {
    const auto e = [](const QString& emoji, const QString& en) { return QJsonArray{emoji, QJsonObject{{"en", en}}}; };
    QJsonArray smileys;
    const QStringList faces{"😀", "😃", "😄", "😁", "😆", "😅", "🤣", "😂", "🙂", "🙃", "😉", "😊", "😇", "🥰", "😍", "🤩"};
    for (const QString& f : faces) smileys.append(e(f, "face " + QString::number(smileys.size())));
    smileys.append(e("😸", "grinning cat|happy"));
    QJsonArray food;
    const QStringList dishes{"🍏", "🍎", "🍐", "🍊", "🍋", "🍌", "🍉", "🍇", "🍓", "🫐", "🍈", "🍒"};
    for (const QString& d : dishes) food.append(e(d, "fruit " + QString::number(food.size())));
    QJsonArray objects{e("📎", "paperclip"), e("✂️", "scissors")};
    QJsonArray custom{e("🛠️", "hammer and wrench")};
    return QJsonDocument(QJsonObject{{"categories", QJsonArray{QJsonObject{{"id", "smileys_and_emotion"}, {"emoji", smileys}},
                                                                QJsonObject{{"id", "food_and_drink"}, {"emoji", food}},
                                                                QJsonObject{{"id", "objects"}, {"emoji", objects}},
                                                                QJsonObject{{"id", "tools"}, {"emoji", custom}}}}})
        .toJson();
}

inline QJsonObject mediaItemJson(const QString& id, const QString& kind, const QString& category, bool favorite = false) {
    return QJsonObject{{"id", id}, {"kind", kind}, {"alt", id}, {"category", category}, {"favorite", favorite}};
}

struct ExtrasEnv {
    ComposerEnv base;
    FakeBusinessTasks media;
    FakeChatAssist assist{base.engine.api.servers.chat()};
    QTemporaryDir emojiDir;
    Composer* composer = nullptr;

    ExtrasEnv() {
        setAnimationsEnabled(false);
        media.installChat(base.engine.api.servers.chat());
        QJsonArray gifs;
        for (int i = 0; i < 30; ++i) gifs.append(mediaItemJson(QString("g%1").arg(i), "gif", i % 2 ? "cats" : "hello"));
        media.catalog.insert("gif", gifs);
        media.catalog.insert("sticker", QJsonArray{mediaItemJson("s1", "sticker", "cats"), mediaItemJson("s2", "sticker", "hello")});
        media.categories = QJsonArray{QJsonObject{{"id", "hello"}, {"icon", "👋"}, {"label", "Hello"}},
                                      QJsonObject{{"id", "cats"}, {"icon", "🐱"}, {"label", "Cats"}}};
        QFile f(emojiDir.filePath("emoji.json"));
        f.open(QIODevice::WriteOnly);
        f.write(extrasEmojiDoc());
        f.close();
        EmojiCatalog::resetForTest(emojiDir.filePath("emoji.json"));
    }
    ~ExtrasEnv() {
        delete composer;
        EmojiCatalog::resetForTest();
    }

    ChatController& e() { return base.e(); }
    FakeHttpServer& chat() { return base.engine.api.servers.chat(); }
    int catalogRequests() { return chat().requestCount(Route::chatAction("media_catalog")); }

    // Starts the engine and shows the composer for conversation 5 at the foot of the window.
    bool open(QSize windowSize = QSize(1280, 800)) {
        if (!base.start()) return false;
        base.window.resize(windowSize);
        auto* layout = new QVBoxLayout(&base.window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addStretch(1);
        composer = new Composer(e(), &base.window);
        layout->addWidget(composer);
        composer->setConversation(kConv);
        base.window.show();
        base.window.activateWindow();
        return QTest::qWaitForWindowExposed(&base.window) && QTest::qWaitForWindowActive(&base.window);
    }
    MediaPickerPanel* panel() { return composer->panel(); }
    // Opens the popover and waits for the emoji catalogue.
    bool openPanel() {
        QTest::mouseClick(composer->emojiButton(), Qt::LeftButton);
        return composer->panelOpen() && waitUntil([] { return EmojiCatalog::I().loaded(); }, 5000);
    }
    // Runs the event loop until the catalogue has answered (moves the clock past the search wait).
    bool settleCatalog() {
        return waitUntil(
            [&] {
                base.clock->advance(MediaCatalogStore::kSearchDelayMs);
                return !e().mediaCatalogStore().catalog.value().loading;
            },
            5000);
    }
};

inline QString shotPath(const QString& name) {
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/composer_extras_shots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

}  // namespace quilta::test
