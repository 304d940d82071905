/*
 * Turns a choice string from the sheet into a sent location. The buttons only hand over their
 * string; LocationShareChoice::of() later reads it as live or static with a duration.
 * showLocationShareSheet() waits for the sheet and passes the string to shareLocationChoice(),
 * which asks for permission, gets a fix, starts the share on the server and then, for a live
 * share, on this device. Each step depends on the one before, and a refusal or a missing fix ends
 * the flow.
 */
#include "widgets/location/location_share_sheet.h"

#include "chat/engine/chat_controller.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/location/live_shares.h"
#include "core/location/location_api.h"
#include "core/location/location_prompts.h"
#include "core/location/precise_location.h"
#include "core/net/api_exception.h"
#include "core/text/i18n.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <QCoro/QCoroTask>

namespace quilta {

LocationShareChoice LocationShareChoice::of(const QString& choice) {
    LocationShareChoice c;
    c.live = choice.startsWith(QLatin1String("live"));
    if (c.live) {
        bool ok = false;
        // Reads the part after the last dash: "live-480" gives 480. A plain "live", "live-x" or
        // "live-0" has no usable number and falls back to 60.
        const int m = choice.section(QLatin1Char('-'), -1).toInt(&ok);
        c.minutes = ok && m > 0 ? m : 60;
    }
    return c;
}

namespace {

QLabel* shareSheetLabel(const QString& text, const QFont& font, const QColor& colour, bool wrap = true) {
    auto* l = new QLabel(text);
    // Plain text keeps QLabel from guessing at rich text, so markup characters in a label show as
    // they are.
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    l->setWordWrap(wrap);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

}  // namespace

// Returns a widget without a parent, so the caller takes ownership. choose is copied into each
// button's handler and has to stay callable as long as the widget lives.
QWidget* buildLocationShareSheet(const std::function<void(const QString&)>& choose) {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("loc-share-sheet"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(20, 12, 20, 20);
    col->setSpacing(10);
    col->addWidget(shareSheetLabel(quilta::tr("Enviar localização", "位置情報を送信", "Send location"), uiFont(17, 600), QColor(0x0F, 0x17, 0x2A)));

    auto* entry = new QPushButton;
    entry->setObjectName(QStringLiteral("loc-static"));
    entry->setCursor(Qt::PointingHandCursor);
    entry->setFlat(true);
    entry->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #E2E8F0;border-radius:12px;background:white;text-align:left;}"
                                        "QPushButton:hover{background:#F8FAFC;}"));
    // The button has no text of its own; the icon and labels lie in a layout inside it. QLabel
    // leaves mouse presses unhandled, so a click on them still reaches the button.
    auto* er = new QHBoxLayout(entry);
    er->setContentsMargins(12, 10, 12, 10);
    er->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(iconPixmap(QStringLiteral("my_location"), 22, QColor(0x0D, 0x6E, 0xFD)));
    er->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(shareSheetLabel(quilta::tr("Enviar localização atual", "現在地を送信", "Send current location"), uiFont(14, 600), QColor(0x1E, 0x29, 0x3B)));
    texts->addWidget(shareSheetLabel(quilta::tr("Um ponto fixo no mapa, com a precisão de agora.", "今の精度で、地図上に1点を送ります。",
                                        "One fixed point on the map, with the accuracy you have now."),
                                     uiFont(12), QColor(0x64, 0x74, 0x8B)));
    er->addLayout(texts, 1);
    // QPushButton works out its size hint from its own text and icon, not from an inner layout, so
    // without this minimum the row would be too low for two lines of text.
    entry->setMinimumHeight(64);
    QObject::connect(entry, &QPushButton::clicked, entry, [choose] { choose(QStringLiteral("static")); });
    col->addWidget(entry);

    col->addSpacing(6);
    col->addWidget(shareSheetLabel(quilta::tr("Compartilhar em tempo real", "リアルタイムで共有", "Share live location"), uiFont(14, 600), QColor(0x1E, 0x29, 0x3B)));
    col->addWidget(shareSheetLabel(
        quilta::tr("Todos desta conversa veem você se mover no mapa até o tempo acabar ou você parar — também com o app em segundo plano (com notificação).",
           "時間が終わるか停止するまで、このトークの全員が地図上であなたの動きを見られます（バックグラウンドでも。通知が表示されます）。",
           "Everyone in this chat sees you move on the map until time runs out or you stop — also with the app in the background (with a notification)."),
        uiFont(12), QColor(0x64, 0x74, 0x8B)));
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // The first value is both the choice string and the end of the object name; its number is what
    // of() reads as minutes, so "live-480" means 8 hours.
    const QList<QPair<QString, QString>> lives{{QStringLiteral("live-15"), quilta::tr("15 min", "15分", "15 min")},
                                               {QStringLiteral("live-60"), quilta::tr("1 hora", "1時間", "1 hour")},
                                               {QStringLiteral("live-480"), quilta::tr("8 horas", "8時間", "8 hours")}};
    for (const auto& [choice, label] : lives) {
        auto* b = new KButton(label, KButton::Kind::Outlined);
        b->setObjectName(QStringLiteral("loc-") + choice);
        // Before C++20 a lambda can't capture a structured binding, hence the named copy.
        const QString c = choice;
        QObject::connect(b, &QAbstractButton::clicked, b, [choose, c] { choose(c); });
        // Equal stretch shares the spare width evenly, whatever the length of the translated
        // labels.
        row->addWidget(b, 1);
    }
    col->addLayout(row);
    return box;
}

QCoro::Task<void> showLocationShareSheet(QWidget* context, qint64 conversationId) {
    // The page behind the sheet can be destroyed while the sheet is open; the pointer then turns
    // null and the choice is dropped.
    QPointer<QWidget> ctx(context);
    const SheetBuilder builder = [](const SheetCloser& close) {
        return buildLocationShareSheet([close](const QString& choice) { close(choice); });
    };
    const SheetOptions options;  // named: GCC 12 destroys a braced temporary in a co_await twice
    const std::optional<QVariant> picked = co_await showAdaptiveSheet(context, builder, options);
    // An empty result means the sheet ended without a choice.
    if (!picked || !ctx) co_return;
    const QString choice = picked->toString();
    co_await shareLocationChoice(ctx, conversationId, choice);
}

// The parameters are taken by value because a coroutine keeps copies of them in its frame, while a
// reference could dangle after the first wait.
QCoro::Task<void> shareLocationChoice(QPointer<QWidget> context, qint64 conversationId, QString choice) {
    if (!context) co_return;
    const LocationShareChoice c = LocationShareChoice::of(choice);
    const QPointer<QObject> asker(context.data());
    // A live share asks under its own purpose. The context is used up to here only; later messages
    // go through LocationPrompts, so the flow carries on if the page closes.
    const bool allowed = co_await LocationAccess::ensure(asker, c.live ? LocationPurpose::live : LocationPurpose::share);
    if (!allowed) co_return;
    LocationPrompts::I().toast(quilta::tr("Pegando sua localização…", "現在地を取得しています…", "Getting your location…"));
    const std::optional<PositionFix> fix = co_await LocationAccess::current();
    if (!fix) {
        LocationPrompts::I().toast(quilta::tr("Não foi possível pegar a posição agora (sem sinal de GPS/Wi‑Fi). Tente de novo em instantes.",
                 "今は位置を取得できません（GPS／Wi‑Fi の電波がありません）。少ししてからお試しください。",
                 "Could not get your position right now (no GPS/Wi‑Fi signal). Please try again shortly."));
        co_return;
    }
    try {
        // A static choice also passes its default of 60 minutes, next to live = false.
        const QJsonObject reply = co_await LocationApi::start(conversationId, *fix, c.live, c.minutes);
        const QJsonObject share = asMap(reply.value(QStringLiteral("share")));
        if (!share.isEmpty()) {
            // Applied to the store before the device's run starts, so the share is already known
            // there when live updates begin.
            LocationStore::I().apply(share);
            if (c.live) co_await LiveShareService::I().start(LiveShare(share));
        }
        // Runs even when the reply had no share, and isn't waited for, so the flow ends without
        // the sync's result.
        fireAndForget(ChatController::I().syncConversation(conversationId));
    } catch (const ApiException& e) {
        // The server's own message is preferred; a missing or blank one gives the general text.
        // Only ApiException is caught, so other exceptions reach whoever awaits the flow.
        const QString message = asStr(e.body().value(QStringLiteral("message")));
        LocationPrompts::I().toast(!message.trimmed().isEmpty() ? message
                                           : quilta::tr("Não foi possível enviar a localização.", "位置情報を送信できませんでした。", "Could not send the location."));
    }
}

}  // namespace quilta
