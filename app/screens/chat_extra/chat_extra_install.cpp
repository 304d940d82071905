/*
 * Registers page factories by route name and fills one hook of the information page, each only
 * where none is set yet, so a second call changes nothing and a builder set earlier wins. The
 * factories run later, when a route is built, and fetch the chat controller at that moment.
 */
#include "screens/chat_extra/chat_extra_install.h"

#include "chat/engine/chat_controller.h"
#include "screens/chat_extra/chat_info_screen.h"
#include "screens/chat_extra/contact_picker_screen.h"
#include "screens/chat_extra/group_editor.h"
#include "shell/routes.h"
#include "widgets/settings/media_auto_download_settings.h"

namespace quilta {

void installChatExtraPages() {
    if (!Routes::hasPageBuilder(QStringLiteral("chat_info"))) {
        Routes::setPageBuilder(QStringLiteral("chat_info"), [](const PageArgs& args) -> QWidget* {
            return new ChatInfoScreen(ChatController::I(), args.id, args.onOpenConversation);
        });
    }
    if (!Routes::hasPageBuilder(QStringLiteral("group_settings"))) {
        Routes::setPageBuilder(QStringLiteral("group_settings"), [](const PageArgs& args) -> QWidget* {
            return new GroupSettingsScreen(ChatController::I(), args.id, args.onOpenConversation);
        });
    }
    if (!Routes::hasPageBuilder(QStringLiteral("create_group"))) {
        // Only the open callback is taken from args; the id plays no part here or in the picker.
        Routes::setPageBuilder(QStringLiteral("create_group"), [](const PageArgs& args) -> QWidget* {
            return new CreateGroupScreen(ChatController::I(), args.onOpenConversation);
        });
    }
    if (!Routes::hasPageBuilder(QStringLiteral("contact_picker"))) {
        Routes::setPageBuilder(QStringLiteral("contact_picker"), [](const PageArgs& args) -> QWidget* {
            return new ContactPickerScreen(ChatController::I(), args.onOpenConversation);
        });
    }
    // The hooks object is shared by all information pages, so this test keeps a factory that was
    // set earlier.
    if (!ChatInfoScreen::hooks().autoDownload) {
        ChatInfoScreen::hooks().autoDownload = [](qint64 conversationId) -> QWidget* {
            return new ConversationAutoDownloadTile(conversationId);
        };
    }
}

}  // namespace quilta
