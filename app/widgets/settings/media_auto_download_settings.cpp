/*
 * Builds the settings widgets that show and edit which media is downloaded without asking; the
 * rules themselves live in the MediaAutoDownload service. A tap starts a coroutine, a dialog may
 * collect the answer, and the service saves it. The widgets redraw when the service emits changed,
 * not when the save returns, and a language change runs the same refresh(). Saves and resets
 * report failure as an optional error text, where an empty optional means success. A coroutine can
 * outlast the widget that started it, so after a wait the code here works from locals and
 * parameters alone.
 */
#include "widgets/settings/media_auto_download_settings.h"

#include "core/base/fire_and_forget.h"
#include "core/media/media_auto_download.h"
#include "core/text/i18n.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/overlay.h"
#include "widgets/rows.h"
#include "widgets/settings/settings_rows.h"
#include "widgets/text_block.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace quilta {

namespace {

QString autoDownloadTitle() {
    return quilta::tr("Download automático de mídia", "メディアの自動ダウンロード", "Media auto-download");
}

// Any key other than "mobile" and "wifi" gets the "public" glyph, so a further network from the
// service still shows an icon.
QString networkIcon(const QString& network) {
    if (network == QLatin1String("mobile")) return QStringLiteral("signal_cellular_alt");
    if (network == QLatin1String("wifi")) return QStringLiteral("wifi");
    return QStringLiteral("public");
}

// Built anew on each call so that its text is looked up again; refresh() relies on this after a
// language change.
PillSpec nowPill() { return PillSpec{quilta::tr("agora", "現在", "now"), QColor(0x04, 0x78, 0x57), QColor(0xEC, 0xFD, 0xF5)}; }

// The dialogs' columns have no side margins, so that their rows can span the full width; the
// holder gives the title its own inset of 24.
QWidget* dialogTitle(const QString& text, const QString& key) {
    auto* title = new TextBlock(text, [] { return uiFont(17, 600); }, Tone::ink, 1.3);
    title->setObjectName(key);
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(24, 22, 24, 10);
    layout->addWidget(title);
    return holder;
}

// Returns the layer still closed: the caller names it, connects its answers and then calls open().
// The minimum width is capped by maxWidth, so a theme minimum of 400 with a maxWidth of 360 gives
// 360 for both instead of a minimum above the maximum.
DialogLayer* openDialog(QWidget* window, QWidget* content, double maxWidth) {
    DialogLayer::DialogOptions o;
    o.radius = uiTheme().dialog.radius;
    o.minWidth = std::min(uiTheme().dialog.minWidth, maxWidth);
    o.maxWidth = maxWidth;
    auto* layer = new DialogLayer(window, content, o);
    return layer;
}

}  // namespace

// "default", an empty string and an unknown mode share the last text, so callers need not check
// the mode first.
QString conversationAutoDownloadLabel(const QString& mode) {
    if (mode == QLatin1String("on")) return quilta::tr("Sim (sempre baixar)", "はい（常にダウンロード）", "Yes (always download)");
    if (mode == QLatin1String("off")) return quilta::tr("Não (nunca baixar)", "いいえ（ダウンロードしない）", "No (never download)");
    return quilta::tr("Padrão (configurações gerais)", "デフォルト（全体の設定）", "Default (general settings)");
}

// ---- MediaAutoDownloadSettings ---------------------------------------------------------------

MediaAutoDownloadSettings::MediaAutoDownloadSettings(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("media-autodl-settings"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new SectionLabel(autoDownloadTitle()));

    QList<QWidget*> rows;
    // Turns null once the page is destroyed, and the tap handlers then start no coroutine.
    QPointer<MediaAutoDownloadSettings> self(this);
    for (const QString& network : MediaAutoDownload::networks()) {
        SettingsRow* row = SettingsRow::nav(networkIcon(network), MediaAutoDownload::networkLabel(network));
        row->setObjectName(QStringLiteral("autodl-") + network);
        row->setSubtitleKey(QStringLiteral("autodl-") + network + QStringLiteral("-summary"));
        connect(row, &SettingsRow::tapped, this, [self, network] {
            if (self) fireAndForget(showMediaKindsDialog(self, network));
        });
        // refresh() pairs these rows with networks() by index, so they must be appended in that
        // order. The reset row goes into rows alone and is left out of the pairing.
        networkRows_.append(row);
        rows.append(row);
    }
    // tr is qualified because inside a QObject class a plain tr would find QObject::tr.
    SettingsRow* reset = SettingsRow::nav(QStringLiteral("restart_alt"), quilta::tr("Redefinir configurações", "設定をリセット", "Reset settings"));
    reset->setObjectName(QStringLiteral("autodl-reset"));
    // nav() has set a chevron; this row acts in place and opens nothing, so the chevron is taken
    // off again.
    reset->setTrailing(SettingsRow::Trailing::None);
    connect(reset, &SettingsRow::tapped, this, [self] {
        if (self) fireAndForget(self->resetDefaults());
    });
    rows.append(reset);
    card_ = new SettingsCard(rows);
    column->addWidget(card_);

    const QString note =
        quilta::tr("Mensagens de voz sempre podem ser ouvidas na hora. O que não baixar sozinho aparece borrado, com o tamanho e o "
           "botão de baixar — toque para baixar. Cada conversa ou grupo pode mudar isto em \"Dados do contato/grupo\".",
           "ボイスメッセージはいつでも再生できます。自動で保存されないメディアはぼかし表示になり、サイズとダウンロードボタンが出ます。"
           "タップするとダウンロードします。会話・グループごとの設定は「連絡先情報／グループ情報」で変更できます。",
           "Voice messages can always be played right away. Media that is not downloaded automatically shows blurred, with "
           "its size and a download button — tap to download. Each chat or group can change this in \"Contact/Group info\".");
    QWidget* noteBox = settingsNote(note, QMargins(16, 10, 16, 4));
    noteBox->setObjectName(QStringLiteral("autodl-note"));
    column->addWidget(noteBox);

    // With this as the receiver, Qt drops both connections when the page is destroyed, so the
    // longer-lived senders do not call a dead page.
    connect(&MediaAutoDownload::I(), &MediaAutoDownload::changed, this, &MediaAutoDownloadSettings::refresh);
    connect(&AppLang::code(), &ObservableBase::changed, this, &MediaAutoDownloadSettings::refresh);
    // The network rows were created with a title alone; this first call gives them their summaries
    // and the pill.
    refresh();
}

void MediaAutoDownloadSettings::refresh() {
    MediaAutoDownload& service = MediaAutoDownload::I();
    const QStringList& networks = MediaAutoDownload::networks();
    // Both sizes bound the loop, so a list that differs in length from the rows leaves the surplus
    // untouched instead of reading past an end.
    for (qsizetype i = 0; i < networkRows_.size() && i < networks.size(); ++i) {
        SettingsRow* row = networkRows_.at(i);
        const QString& network = networks.at(i);
        // The title goes before the subtitle: setSubtitle() places its label from the row's
        // geometry, which depends on the height of the title.
        row->setTitle(MediaAutoDownload::networkLabel(network));
        row->setSubtitle(service.summaryOf(network));
        // The empty value matters as much as the pill: when the current network goes from "wifi"
        // to "mobile", it clears the old mark while the "mobile" row gets the new one.
        row->setPill(network == service.network() ? std::optional<PillSpec>(nowPill()) : std::nullopt);
    }
}

QCoro::Task<void> MediaAutoDownloadSettings::resetDefaults() {
    // Nothing of the page is used after this wait, so the toast still appears if the page has been
    // closed meanwhile. The rows are not redrawn from here; that is left to the changed signal.
    const std::optional<QString> error = co_await MediaAutoDownload::I().resetDefaults();
    toast(error ? *error : quilta::tr("Voltou ao padrão.", "初期設定に戻しました。", "Back to defaults."));
}

// ---- showMediaKindsDialog ---------------------------------------------------------------------

QCoro::Task<void> showMediaKindsDialog(QWidget* context, QString network) {
    // context serves just to find the window and is not touched after the wait. network is taken
    // by value because the coroutine reads it again when saving, long after the caller's string
    // may be gone. Without a window no dialog opens and nothing is saved.
    QWidget* window = hostWindowFor(context);
    if (!window) co_return;
    // The working copy: only the dialog changes it, and only OK hands it on.
    auto working = std::make_shared<QSet<QString>>(MediaAutoDownload::I().globalKinds(network));
    Pending<bool> result;

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("autodl-dialog"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(0);
    layout->addWidget(dialogTitle(MediaAutoDownload::networkLabel(network), QStringLiteral("autodl-dialog-title")));
    for (const QString& kind : MediaAutoDownload::kinds()) {
        auto* row = new SettingsDialogRow(SettingsDialogRow::Glyph::CheckBox, MediaAutoDownload::kindLabel(kind),
                                          working->contains(kind));
        row->setObjectName(QStringLiteral("autodl-kind-") + kind);
        // The handler shares ownership of the set, so the set lives as long as either the row or
        // the coroutine needs it. The row starts from the same set, so ticks and set agree from
        // the beginning.
        QObject::connect(row, &QAbstractButton::toggled, row, [working, kind](bool on) {
            if (on) working->insert(kind);
            else working->remove(kind);
        });
        layout->addWidget(row);
    }
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 12, 16, 0);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto* cancel = new KButton(quilta::tr("Cancelar", "キャンセル", "Cancel"), KButton::Kind::Text);
    cancel->setObjectName(QStringLiteral("autodl-cancel"));
    auto* ok = new KButton(QStringLiteral("OK"), KButton::Kind::Text);
    ok->setObjectName(QStringLiteral("autodl-ok"));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    DialogLayer* layer = openDialog(window, content, 360);
    layer->setObjectName(QStringLiteral("autodl-dialog-layer"));
    // Connected before open(), so the dialog cannot be answered while nobody listens.
    answerOkCancel(layer, ok, cancel, result);
    layer->open();
    const std::optional<bool> answer = co_await result;
    // An empty answer (closed without a button) and false both count as Cancel, and the working
    // copy is then dropped without reaching the service.
    if (!answer.value_or(false)) co_return;
    // The coroutine's own share keeps the set readable even if the dialog and its rows are already
    // gone.
    const std::optional<QString> error = co_await MediaAutoDownload::I().saveNetwork(network, *working);
    if (error) toast(*error);
}

// ---- ConversationAutoDownloadTile -------------------------------------------------------------

ConversationAutoDownloadTile::ConversationAutoDownloadTile(qint64 conversationId, QWidget* parent)
    : QWidget(parent), conversationId_(conversationId) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    row_ = SettingsRow::nav(QStringLiteral("download"), autoDownloadTitle());
    row_->setObjectName(QStringLiteral("conv-autodl"));
    row_->setSubtitleKey(QStringLiteral("conv-autodl-value"));
    layout->addWidget(row_);
    layout->addWidget(settingsDivider());
    // Same guard as on the settings page: a tap that arrives without a living tile starts nothing.
    QPointer<ConversationAutoDownloadTile> self(this);
    connect(row_, &SettingsRow::tapped, this, [self] {
        if (self) fireAndForget(self->pick());
    });
    connect(&MediaAutoDownload::I(), &MediaAutoDownload::changed, this, &ConversationAutoDownloadTile::refresh);
    connect(&AppLang::code(), &ObservableBase::changed, this, &ConversationAutoDownloadTile::refresh);
    refresh();
}

// Reads back what refresh() last set, so it is the displayed label in the interface language, not
// the stored mode key.
QString ConversationAutoDownloadTile::valueText() const { return row_->subtitle(); }

void ConversationAutoDownloadTile::refresh() {
    row_->setTitle(autoDownloadTitle());
    row_->setSubtitle(conversationAutoDownloadLabel(MediaAutoDownload::I().conversationMode(conversationId_)));
}

QCoro::Task<void> ConversationAutoDownloadTile::pick() {
    // Copied before the first wait, because the tile may be destroyed while the dialog is open;
    // from there on no member is read.
    const qint64 id = conversationId_;
    const QString current = MediaAutoDownload::I().conversationMode(id);
    const std::optional<QString> mode = co_await askMode(this, current);
    // With "default" current, closing the dialog or choosing "default" again ends here without a
    // request, while choosing "on" goes on to save "on" for this id.
    if (!mode || *mode == current) co_return;
    const std::optional<QString> error = co_await MediaAutoDownload::I().saveConversation(id, *mode);
    if (error) toast(*error);
}

// Static and free of tile state, so it can be awaited without a tile. It builds one radio row per
// mode, then waits until either a row or the closing of the layer completes the result.
QCoro::Task<std::optional<QString>> ConversationAutoDownloadTile::askMode(QWidget* context, QString current) {
    QWidget* window = hostWindowFor(context);
    if (!window) co_return std::nullopt;
    Pending<QString> result;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("conv-autodl-dialog"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 16);
    layout->setSpacing(0);
    layout->addWidget(dialogTitle(autoDownloadTitle(), QStringLiteral("conv-autodl-dialog-title")));
    DialogLayer* layer = nullptr;
    QList<SettingsDialogRow*> choices;
    // A current mode outside these three leaves every row unselected.
    for (const QString& mode : {QStringLiteral("default"), QStringLiteral("on"), QStringLiteral("off")}) {
        auto* row = new SettingsDialogRow(SettingsDialogRow::Glyph::Radio, conversationAutoDownloadLabel(mode), mode == current);
        row->setObjectName(QStringLiteral("conv-autodl-") + mode);
        layout->addWidget(row);
        choices.append(row);
    }
    layout->addWidget(settingsNote(quilta::tr("Vale só para esta conversa, em todos os seus aparelhos.",
                                      "この会話だけに適用されます（すべての端末で同じ）。",
                                      "Applies only to this chat, on all your devices."),
                                   QMargins(24, 8, 24, 0)));
    layer = openDialog(window, content, 400);
    layer->setObjectName(QStringLiteral("conv-autodl-dialog-layer"));
    // Must keep the order of the loop above: choices.at(i) answers with modes.at(i), and a
    // different order would save another mode than the label says.
    const QStringList modes{QStringLiteral("default"), QStringLiteral("on"), QStringLiteral("off")};
    // The rows are connected in a second pass because the handlers copy the layer pointer, which
    // is still null while the rows are being built.
    for (qsizetype i = 0; i < choices.size(); ++i) {
        const QString mode = modes.at(i);
        QObject::connect(choices.at(i), &QAbstractButton::clicked, layer, [result, layer, mode] {
            // The mode is delivered before close(), since closing leads to finished, whose handler
            // answers with no mode; the other way round the choice could be lost. The handler
            // listens to clicked because radio rows are not checkable, so a click on the selected
            // mode answers too.
            result.complete(mode);
            layer->close();
        });
    }
    // Covers closing without a choice; without it the coroutine would wait forever.
    QObject::connect(layer, &Overlay::finished, layer, [result] { result.complete(std::nullopt); });
    layer->open();
    co_return co_await result;
}

}  // namespace quilta
