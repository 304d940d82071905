#pragma once
// The base of the tests that drive message bodies and media on real rows: one conversation of
// the local demo server opened in a room screen on the demo engine, the list's view and model,
// and a way to let posted events and deferred deletes run before looking.
#include "support/demo_engine_env.h"
#include "support/wait_until.h"

#include "screens/chat/chat_room_screen.h"
#include "screens/chat/message_list_model.h"
#include "screens/chat/message_list_view.h"

#include <QtCore/QDir>
#include <QtTest/QtTest>

#include <memory>

namespace quilta::test {

class DemoRoomTest : public QObject {
protected:
    std::unique_ptr<DemoEngineEnv> env_;
    std::unique_ptr<ChatRoomScreen> room_;

    ChatController& e() { return *env_->engine; }
    MessageListView* view() { return room_->listView(); }
    MessageListModel* model() { return room_->listModel(); }

    void settle() {
        for (int i = 0; i < 8; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    // Opens conversation `id` at w x h; true once it shows at least two rows.
    bool openRoom(qint64 id, int w, int h) {
        room_ = std::make_unique<ChatRoomScreen>(id, false, nullptr, &e());
        room_->resize(w, h);
        room_->show();
        if (!QTest::qWaitForWindowExposed(room_.get())) return false;
        return waitUntil([&] { return !room_->opening() && model()->rowCount() >= 2; }, 8000);
    }
    // Where the renders go: QUILTA_RENDER_DIR, else "quilta-render" in the temporary folder.
    static QString renderDir() {
        const QString dir = qEnvironmentVariable("QUILTA_RENDER_DIR", QDir::tempPath() + QStringLiteral("/quilta-render"));
        QDir().mkpath(dir);
        return dir;
    }
};

}  // namespace quilta::test
