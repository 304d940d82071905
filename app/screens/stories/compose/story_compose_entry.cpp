/*
 * Runs the compose flow as one coroutine that suspends at the menu, at the media picker and at the
 * pushed page. After the menu and the picker it checks its QPointer guards again, because widgets
 * may be destroyed meanwhile. Cancelling a step ends the flow without a message. The install
 * function puts a lambda into the hook, which starts the flow detached.
 */
#include "screens/stories/compose/story_compose_entry.h"

#include "core/base/fire_and_forget.h"
#include "core/text/i18n.h"
#include "shell/navigator.h"
#include "screens/stories/compose/story_editor.h"
#include "screens/stories/compose/story_pick.h"
#include "screens/stories/compose/story_text_composer.h"
#include "screens/stories/status_tab.h"
#include "widgets/adaptive_menu.h"

#include <QtCore/QPointer>

namespace quilta {

using namespace Qt::Literals::StringLiterals;

QCoro::Task<void> startStoryCompose(QWidget* context, QWidget* anchor) {
    QPointer<QWidget> guard(context);
    QList<MenuEntry> entries;
    MenuEntry media;
    media.id = u"media"_s;
    media.label = quilta::tr("Fotos e vídeos", "写真と動画", "Photos & videos");
    media.icon = u"photo_library"_s;
    MenuEntry text;
    text.id = u"text"_s;
    text.label = quilta::tr("Texto", "テキスト", "Text");
    text.icon = u"text_fields"_s;
    entries << media << text;
    MenuOptions options;
    options.title = quilta::tr("Novo status", "新しいストーリー", "New status");
    options.anchor = anchor;
    const std::optional<QString> chosen = co_await showAdaptiveMenu(context, entries, options);
    // guard is null both when no context was given and when the context has died. Testing context
    // as well tells them apart: only a lost context stops the flow, while a null one goes on to
    // the root navigator.
    if (!chosen || (context && !guard)) co_return;
    Navigator* nav = guard ? Navigator::of(guard.data()) : nullptr;
    if (!nav) nav = Navigator::root();
    if (!nav) co_return;
    QPointer<Navigator> navGuard(nav);
    if (*chosen == QLatin1String("text")) {
        auto* page = new StoryTextComposerScreen;
        Pending<QVariant> closed = nav->push(page, u"story_text"_s);
        co_await closed;
        co_return;
    }
    if (*chosen != QLatin1String("media")) co_return;
    QWidget* parent = guard.data();
    const QList<StoryPick> picks = co_await pickStoryMedia(parent);
    if (picks.isEmpty() || (context && !guard) || !navGuard) co_return;
    auto* page = new StoryEditorScreen(picks);
    Pending<QVariant> closed = navGuard->push(page, u"story_editor"_s);
    co_await closed;
}

void installStoryCompose() {
    startStoryComposeHook() = [](QWidget* anchor) {
        // Without an anchor the root navigator serves as context; with neither, the context is
        // null.
        QWidget* context = anchor ? anchor : (Navigator::root() ? static_cast<QWidget*>(Navigator::root()) : nullptr);
        fireAndForget(startStoryCompose(context, anchor));
    };
}

}  // namespace quilta
