/*
 * Decides what can be done with one message, shows that as a menu and carries out the export
 * actions. showMessageContextMenu first awaits loadMessageActionState, where the server's answer
 * races a deadline, then builds the entries from the message and that state, and returns the
 * chosen id together with the state. Carrying out the chosen id is left to the caller, which can
 * use exportMessage for saving, sharing and opening. Since these coroutines suspend, widgets and
 * the controller are held in QPointers and tested again after a wait.
 */
#include "screens/chat/actions/message_context_menu.h"

#include "api/conversations/conversation_api.h"
#include "chat/engine/chat_controller.h"
#include "chat/engine/message_delete.h"
#include "core/base/clock.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/media/attachment_files.h"
#include "core/media/attachment_ref.h"
#include "core/net/api.h"
#include "core/net/app_config.h"
#include "core/net/app_messenger.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "widgets/media/attachment_download.h"
#include "widgets/media/share_service.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>

#include <qcoro/qcorosignal.h>

namespace quilta {

Q_LOGGING_CATEGORY(lcMessageMenu, "quilta-message-menu")

// ---- state ----

MessageActionState MessageActionState::fromJson(const QJsonObject& a) {
    MessageActionState s;
    s.canPin = asBool(a.value(QStringLiteral("can_pin")));
    s.canForward = asBool(a.value(QStringLiteral("can_forward")));
    s.pinned = asBool(a.value(QStringLiteral("pinned")));
    s.starred = asBool(a.value(QStringLiteral("starred")));
    // Read more strictly than the other flags: a number 1 or a string "true" is not a JSON boolean
    // and leaves ok false, which hides the star entry.
    const QJsonValue ok = a.value(QStringLiteral("ok"));
    s.ok = ok.isBool() && ok.toBool();
    return s;
}

// Gate for the entries that need a message known to the server. Copy, retry and discard do not use
// it, so they can appear for a message that has no server id yet.
bool isLiveMessage(const Message& m) { return m.id() >= 1 && !m.isDeleted(); }

const QStringList& reactionBarEmoji() {
    // The heart carries U+FE0F, which asks for the emoji form. The string also becomes part of the
    // button's object name and of the "react:" id, so a comparison has to include that selector.
    static const QStringList list{QStringLiteral("👍"), QString::fromUtf8("\u2764\uFE0F"), QStringLiteral("😂"),
                                  QStringLiteral("😮"), QStringLiteral("😢"), QStringLiteral("🎉")};
    return list;
}

// ---- texts ----

QString MessageActionTexts::actionFailed() {
    return quilta::tr("Não foi possível concluir a ação.", "操作を完了できませんでした。", "Could not complete the action.");
}
QString MessageActionTexts::copied() { return quilta::tr("Copiado", "コピーしました", "Copied"); }
QString MessageActionTexts::updated() { return quilta::tr("Atualizado.", "更新しました。", "Updated."); }
QString MessageActionTexts::exportFailed() {
    return quilta::tr("Não foi possível concluir. Confira a conexão e o acesso ao arquivo.",
                      "処理できませんでした。接続とファイルへのアクセスを確認してください。",
                      "Could not complete the action. Check your connection and file access.");
}

// ---- entries ----

QList<MenuEntry> messageContextEntries(const Message& m, const MessageActionState& state, bool canWrite, bool isSelfMemo) {
    // The order of the add calls is the order of the menu. With the default state, as after a
    // timeout, forward, pin and star drop out while entries that depend on the message alone
    // remain.
    QList<MenuEntry> out;
    const bool live = isLiveMessage(m);
    auto add = [&out](const QString& id, const QString& label, const QString& icon, bool danger = false, bool divider = false) {
        MenuEntry e;
        e.id = id;
        e.label = label;
        e.icon = icon;
        e.danger = danger;
        e.divider = divider;
        out.append(e);
    };
    // Independent of the other tests, so a failed message gets these two first and may still get
    // copy after them.
    if (m.sendState() == QLatin1String("failed")) {
        add(QStringLiteral("retry"), quilta::tr("Tentar de novo", "再送信", "Retry"), QStringLiteral("refresh"));
        add(QStringLiteral("discard"), quilta::tr("Descartar mensagem", "メッセージを破棄", "Discard message"),
            QStringLiteral("delete_outline"), true);
    }
    if (live && !isSelfMemo)
        add(QStringLiteral("info"), quilta::tr("Dados da mensagem", "メッセージ情報", "Message info"), QStringLiteral("info_outline"));
    if (live && canWrite) add(QStringLiteral("reply"), s(QStringLiteral("chat_reply")), QStringLiteral("reply"));
    // Tests deletion and not liveness, so the text of a message that is still unsent can be
    // copied.
    if (!m.isDeleted() && !m.body().isEmpty())
        add(QStringLiteral("copy"), s(QStringLiteral("chat_action_copy")), QStringLiteral("content_copy"));
    if (live && state.canForward) add(QStringLiteral("forward"), s(QStringLiteral("chat_action_forward")), QStringLiteral("forward"));
    // Pinning and unpinning share the id "pin"; only the label differs. The caller tells them
    // apart by state.pinned, which is why the menu returns the state with the choice. Star works
    // the same way with state.starred.
    if (live && state.canPin)
        add(QStringLiteral("pin"), s(state.pinned ? QStringLiteral("chat_action_unpin") : QStringLiteral("chat_action_pin")),
            QStringLiteral("push_pin"));
    if (live && state.ok)
        add(QStringLiteral("star"),
            state.starred ? quilta::tr("Remover dos favoritos", "スターを外す", "Unstar")
                          : quilta::tr("Favoritar", "スターを付ける", "Star"),
            state.starred ? QStringLiteral("star") : QStringLiteral("star_outline"));
    // One policy answer drives both select and delete, so the two entries appear together or not
    // at all.
    const bool deletable = MessageDeletePolicy::canDelete(m);
    if (deletable) add(QStringLiteral("select"), quilta::tr("Selecionar", "選択", "Select"), QStringLiteral("check_circle"));
    // Save and open need an attachment that is not a GIF or sticker. Share is wider: a live
    // message with text qualifies without a file, and exportMessageSteps then shares the body.
    const bool exportable = live && !m.attachmentUrl().isEmpty() && m.mediaType() != QLatin1String("gif") &&
                            m.mediaType() != QLatin1String("sticker");
    if (exportable) add(QStringLiteral("save"), quilta::tr("Salvar como…", "名前を付けて保存…", "Save as…"), QStringLiteral("download"));
    if (exportable || (live && !m.body().isEmpty()))
        add(QStringLiteral("share"), quilta::tr("Compartilhar", "共有", "Share"), QStringLiteral("share"));
    if (exportable)
        add(QStringLiteral("openWith"), quilta::tr("Abrir com…", "ほかのアプリで開く…", "Open with…"), QStringLiteral("open_in_new"));
    // Trimmed, unlike the test for copy: a body of three spaces can be copied but offers nothing
    // to translate.
    if (live && !m.body().trimmed().isEmpty() && !m.source().startsWith(QLatin1String("notification")) &&
        m.mediaType() != QLatin1String("location"))
        add(QStringLiteral("translate"), quilta::tr("Traduzir / ver original", "翻訳／原文", "Translate / original"),
            QStringLiteral("translate"));
    if (deletable) add(QStringLiteral("delete"), quilta::tr("Excluir", "削除", "Delete"), QStringLiteral("delete_outline"), true, true);
    // Needs a known sender other than the user. showMessageContextMenu takes this entry out again
    // while no report sheet is set.
    if (live && !m.isMine() && m.senderId() > 0 && !m.source().startsWith(QLatin1String("notification")))
        add(QStringLiteral("report"), quilta::tr("Denunciar mensagem", "メッセージを通報", "Report message"),
            QStringLiteral("warning_amber"), true);
    return out;
}

// ---- services ----

MessageActionServices::ReportSheet& MessageActionServices::reportSheet() {
    // One slot for the whole process, created on first use and returned by reference, so callers
    // set the sheet by assigning to the result.
    static ReportSheet sheet;
    return sheet;
}

void MessageActionServices::resetForTest() { reportSheet() = nullptr; }

// ---- the server's question ----

ActionStateRace::ActionStateRace(QObject* parent) : QObject(parent) {}

void ActionStateRace::finish(const MessageActionState& state) {
    // The first caller wins and later ones return here, so finished() is emitted at most once. The
    // result is stored before the signal because the waiting coroutine may resume inside the emit
    // and read it at once.
    if (result) return;
    result = state;
    emit finished();
}

namespace {

// Holds the race weakly, since the deadline may win and the race be deleted while the request is
// still running. A failure is logged and ends as the default state, which also wakes the waiter
// without waiting for the deadline.
QCoro::Task<void> askActionState(QPointer<ActionStateRace> race, qint64 messageId) {
    MessageActionState state;
    try {
        const int timeoutMs = kActionStateTimeoutMs;
        const QJsonObject answer = co_await ConversationApi::messageActionState(messageId, timeoutMs);
        state = MessageActionState::fromJson(answer);
    } catch (...) {
        qCInfo(lcMessageMenu) << "action state unavailable for message" << messageId;
    }
    if (race) race->finish(state);
}

}  // namespace

QCoro::Task<MessageActionState> loadMessageActionState(Message message) {
    if (!isLiveMessage(message)) co_return MessageActionState{};
    QPointer<ActionStateRace> race(new ActionStateRace());
    // The timer is kept in a local so that it lives in the coroutine frame through the wait below.
    std::unique_ptr<ClockTimer> deadline = Clock::I().startTimer(kActionStateTimeoutMs, [race] {
        if (race) race->finish(MessageActionState{});
    });
    fireAndForget(askActionState(race, message.id()));
    // The request may finish before this line, for example by failing at once. Its signal would
    // then already be gone, and awaiting it would never resume, so the stored result is checked
    // first.
    if (!race->result) co_await qCoro(race.data(), &ActionStateRace::finished);
    const MessageActionState out = race->result.value_or(MessageActionState{});
    // This code may be running inside the race's own finished() signal, so a direct delete would
    // destroy the object under its caller. A late answer finds either a filled result or a null
    // pointer and does nothing.
    race->deleteLater();
    co_return out;
}

// ---- the menu ----

std::pair<QString, QString> messageMenuTitles(const Message& m) {
    const QString title = m.isMine() ? s(QStringLiteral("chat_my_message")) : m.senderName();
    // Text wins over the file: a photo with a caption shows the caption, and one without shows the
    // file name.
    const QString subtitle = m.body().isEmpty() ? m.attachmentName() : m.body();
    return {title, subtitle};
}

QWidget* makeReactionBar(const std::function<void(const QString&)>& choose) {
    auto* bar = new QWidget();
    bar->setObjectName(QStringLiteral("reaction-bar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(0);
    for (const QString& emoji : reactionBarEmoji()) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QStringLiteral("react-") + emoji);
        b->setText(emoji);
        b->setToolTip(emoji);
        b->setAutoRaise(true);
        QFont f = uiFont(22);
        b->setFont(f);
        b->setCursor(Qt::PointingHandCursor);
        // Both values are copied, as the reference parameter and the loop variable are gone by the
        // time of a click. The bar is the connection's context, so the connection ends with it.
        QObject::connect(b, &QToolButton::clicked, bar, [choose, emoji] { choose(QStringLiteral("react:") + emoji); });
        row->addWidget(b, 1);
    }
    return bar;
}

QCoro::Task<std::pair<std::optional<QString>, MessageActionState>> showMessageContextMenu(QWidget* context, Message message,
                                                                                          bool canWrite, ChatController* engine) {
    // Guarded before the first wait, which can last up to kActionStateTimeoutMs; either object may
    // be destroyed meanwhile.
    QPointer<QWidget> ctx(context);
    QPointer<ChatController> cc(engine ? engine : &ChatController::I());
    const MessageActionState state = co_await loadMessageActionState(message);
    if (!ctx) co_return std::make_pair(std::optional<QString>(), state);
    const auto [title, subtitle] = messageMenuTitles(message);
    // Stays false when the controller is gone or does not know the conversation, so the info entry
    // is then offered.
    bool selfMemo = false;
    if (cc) {
        if (const std::optional<Conversation> conv = cc->conversation(message.conversationId())) selfMemo = conv->isSelf();
    }
    QList<MenuEntry> entries = messageContextEntries(message, state, canWrite, selfMemo);
    if (!MessageActionServices::reportSheet())
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const MenuEntry& e) { return e.id == QLatin1String("report"); }),
                      entries.end());
    MenuOptions options;
    options.title = title;
    options.subtitle = subtitle;
    options.at = lastPointerDown();
    // The bar follows the same condition as the reply entry. Its ids reach the caller through the
    // same result as the menu's own, marked by the "react:" prefix.
    if (isLiveMessage(message) && canWrite) options.header = [](const std::function<void(const QString&)>& choose) {
        return makeReactionBar(choose);
    };
    const std::optional<QString> chosen = co_await showAdaptiveMenu(ctx, std::move(entries), std::move(options));
    co_return std::make_pair(chosen, state);
}

// ---- export ----

namespace {

QCoro::Task<void> exportMessageSteps(QPointer<QWidget> ctx, Message message, QString action) {
    // Global rectangle of the context, handed to the share service; a 1 by 1 rectangle stands in
    // when the widget is gone or has no size.
    QRectF origin(0, 0, 1, 1);
    if (ctx && ctx->width() > 0 && ctx->height() > 0) origin = QRectF(ctx->mapToGlobal(QPoint(0, 0)), QSizeF(ctx->size()));
    // Without an attachment the action is not looked at: the body is shared whatever was asked
    // for.
    if (message.attachmentUrl().isEmpty()) {
        const ShareItem text{message.body(), {}, origin};
        co_await ShareService::share(ctx, text);
        co_return;
    }
    AttachmentRef ref;
    ref.url = AppConfig::absChat(message.attachmentUrl());
    ref.fileName = message.attachmentName().isEmpty() ? QString::fromLatin1("attachment") : message.attachmentName();
    ref.mime = message.attachmentMime();
    ref.scan = message.attachmentScan();
    // the scan question comes before anything is fetched
    const std::optional<AttachmentRef> cleared = co_await AttachmentDownload::confirmed(ctx, ref);
    // A declined question ends quietly. Only exceptions lead to the failure toast in
    // exportMessage.
    if (!cleared) co_return;
    if (action == QLatin1String("save")) {
        co_await AttachmentDownload::saveAs(*cleared, ctx);
        co_return;
    }
    const QString path = co_await AttachmentFiles::fetch(cleared->url, cleared->fileName);
    // The fetch may take long; if the context has gone by now, the file is neither shared nor
    // opened.
    if (!ctx) co_return;
    if (action == QLatin1String("share")) {
        const ShareItem file{message.body(), {path}, origin};
        co_await ShareService::share(ctx, file);
        co_return;
    }
    // programs, scripts and launcher entries are only shown in their folder
    if (AttachmentNames::isLaunchable(path)) {
        // Reached by an action other than save and share, which is how "openWith" arrives here.
        const QString mime = cleared->effectiveMime();
        co_await AttachmentDownload::openFile(path, mime);
        co_return;
    }
    const QString channel = QString::fromLatin1("quilta/desktop");
    const QString method = QString::fromLatin1("openWith");
    const QVariant argument(path);
    const bridge::MethodResponse answer = co_await invokeChannel(channel, method, argument);
    // An unsuccessful answer is not an exception by itself, so it is turned into one to reach the
    // toast in exportMessage.
    if (!answer.isSuccess()) throw std::runtime_error("openWith not served");
}

}  // namespace

QCoro::Task<void> exportMessage(QWidget* context, Message message, QString action) {
    QPointer<QWidget> ctx(context);
    // Catches failures from the steps at one place: whichever step threw, the user sees the same
    // text and the log gets the message id.
    try {
        co_await exportMessageSteps(ctx, message, action);
    } catch (...) {
        qCInfo(lcMessageMenu) << "export failed for message" << message.id();
        toast(MessageActionTexts::exportFailed());
    }
}

}  // namespace quilta
