/*
 * Builds the general settings page from independent cards, each a view of a store that lives
 * outside it. A control does not keep the new value itself: it writes to the store, and the
 * store's change signal makes the card read everything back and redraw. Saves that need a wait run
 * as detached coroutines that capture no card, so they finish even if the page is closed
 * meanwhile. Most cards rebuild their rows on each change, while the translation card keeps its
 * switch and rebuilds only when the language picker must appear or go. Two pure helpers choose the
 * office texts and the order of the muted list.
 */
#include "screens/settings/settings_general_tab.h"

#include "chat/engine/chat_controller.h"
#include "chat/engine/reply_mode.h"
#include "chat/engine/translation_prefs.h"
#include "core/base/fire_and_forget.h"
#include "core/store/office_preferences.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "desktop/desktop_startup.h"
#include "desktop/desktop_window.h"
#include "kits/lang_picker/vareno_lang_picker.h"
#include "kits/settings/vareno_settings_tabs.h"
#include "screens/settings/settings_screen.h"
#include "widgets/avatar.h"
#include "widgets/controls.h"
#include "widgets/rows.h"
#include "widgets/settings/settings_rows.h"
#include "widgets/text_block.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// ---- Saves ------------------------------------------------------------------------------------

QCoro::Task<void> saveGlobalTranslation(std::optional<bool> autoTranslate, std::optional<QString> target) {
    // An argument left as nullopt means that setting is not part of this save: the switch passes
    // (on, nullopt) and the picker passes (nullopt, code), so neither sends a stale copy of the
    // other's value. The result is empty on success and otherwise holds the text to show.
    const std::optional<QString> error = co_await TranslationPrefs::I().saveGlobal(autoTranslate, target);
    if (error) toast(*error);
}

QCoro::Task<void> saveGlobalReplyMode(ReplyMode mode) {
    const std::optional<QString> error = co_await ReplyModePrefs::I().setGlobal(mode);
    if (error) toast(*error);
}

QWidget* generalGreyLine(const QString& text, const QString& key, const QMargins& margins = QMargins(16, 12, 16, 12)) {
    auto* holder = new QWidget;
    holder->setObjectName(key);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(margins);
    layout->addWidget(new TextBlock(text, [] { return uiFont(13); }, Tone::slate500, 1.35));
    return holder;
}

// ---- Office in the background -----------------------------------------------------------------

class OfficeBackgroundSwitch : public QWidget {
public:
    // Listens to the stored preference and, when the probe offers one, to the observable for menu
    // changes. The second is what lets the switch appear or vanish while the page is open.
    OfficeBackgroundSwitch() {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 8, 0, 0);
        // The texts and the state are placeholders; the refresh() at the end of the constructor
        // fills them in.
        row_ = SettingsRow::toggle(QString(), QString(), true);
        row_->setObjectName(QStringLiteral("settings-office-background"));
        layout->addWidget(row_);
        connect(row_, &SettingsRow::switched, this, [](bool on) { OfficePreferences::setBackground(on); });
        connect(&OfficePreferences::background(), &ObservableBase::changed, this, [this] { refresh(); });
        // Both the function and the observable it returns are optional. Without them the
        // visibility is still worked out at construction and on each change of the preference.
        if (const auto& changes = SettingsScreen::menuProbe().changes) {
            if (ObservableBase* observable = changes()) connect(observable, &ObservableBase::changed, this, [this] { refresh(); });
        }
        refresh();
    }

private:
    void refresh() {
        const auto& probe = SettingsScreen::menuProbe();
        // A probe with no holdsOffice function counts as a menu without the office, so the whole
        // widget hides, including its top margin.
        setVisible(probe.holdsOffice && probe.holdsOffice());
        // These texts come from their own table, keyed by the server's language code, and not from
        // the three-language quilta::tr used by the other cards.
        const OfficeSwitchTexts texts = officeSwitchTexts(AppLang::apiLang());
        row_->setTitle(texts.title);
        row_->setSubtitle(texts.subtitle);
        row_->setOn(OfficePreferences::background().value());
    }

    SettingsRow* row_;
};

// ---- Translation ------------------------------------------------------------------------------

class TranslationCard : public SettingsCard {
public:
    // The toggle is created once and lives as long as the card, since refresh() reuses it in every
    // row list. The picker is created on demand, so it may be null at any time.
    TranslationCard() {
        toggle_ = SettingsRow::toggle(
            quilta::tr("Traduzir automaticamente mensagens em outro idioma", "他の言語のメッセージを自動で翻訳",
               "Automatically translate messages in another language"),
            quilta::tr("A tradução aparece logo abaixo da mensagem original, sem tocar. Dá para mudar em cada conversa (文A no topo "
               "da conversa).",
               "翻訳は原文のすぐ下に自動で表示されます。会話ごとに変更できます（会話上部の文A）。",
               "The translation shows right under the original, no tap needed. Each conversation can override it (文A at "
               "the top of the conversation)."),
            false);
        toggle_->setObjectName(QStringLiteral("global-auto-translate"));
        connect(toggle_, &SettingsRow::switched, this, [](bool on) { fireAndForget(saveGlobalTranslation(on, std::nullopt)); });

        connect(&TranslationPrefs::I(), &TranslationPrefs::changed, this, [this] { refresh(); });
        refresh();
    }

private:
    // Describes the picker from the store's current state. Both the first build and later updates
    // go through here, so the two cannot drift apart.
    static VarenoLangPicker::Input pickerInput() {
        VarenoLangPicker::Input in;
        in.value = TranslationPrefs::I().globalTargetLang();
        in.codes = {QString(), QStringLiteral("ja"), QStringLiteral("pt"), QStringLiteral("en")};
        in.label = quilta::tr("Traduzir para", "翻訳先", "Translate to");
        // The null code is a real choice, not a missing one: it stands for following the app's
        // language and is saved as such.
        in.names = {{QString(), quilta::tr("Meu idioma (o do app)", "自分の言語（アプリの言語）", "My language (the app's)")}};
        in.expand = true;
        in.flagSize = 22;
        return in;
    }

    QWidget* buildPicker() {
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(16, 10, 16, 14);
        picker_ = new VarenoLangPicker(pickerInput());
        picker_->setObjectName(QStringLiteral("global-translate-target"));
        layout->addWidget(picker_);
        connect(picker_, &VarenoLangPicker::changed, this,
                [](const QString& code) { fireAndForget(saveGlobalTranslation(std::nullopt, code)); });
        return holder;
    }

    void refresh() {
        // Handles two kinds of change. If only the target language changed, the existing picker
        // gets new input and the rows stay. If the switch flipped, the rows are rebuilt with or
        // without the picker. For example, going from off to on finds shown_ false and on true, so
        // it falls through to setRows with the toggle and a new picker.
        const bool on = TranslationPrefs::I().globalAuto();
        toggle_->setOn(on);
        if (picker_) picker_->setInput(pickerInput());
        // The language picker only while the switch is on.
        if (on == shown_ && !rows().isEmpty()) return;
        shown_ = on;
        // An open menu is closed before its picker is dropped from the rows, so that it does not
        // stay up without its owner.
        if (picker_) picker_->closeMenu();
        // Cleared before the rows are replaced; buildPicker() sets it again only when the switch
        // is on.
        picker_ = nullptr;
        setRows(on ? QList<QWidget*>{toggle_, buildPicker()} : QList<QWidget*>{toggle_});
    }

    SettingsRow* toggle_;
    QPointer<VarenoLangPicker> picker_;
    // The switch state the present rows were built for. It starts out false, which equals a switch
    // that is off, so refresh() also tests for empty rows; otherwise the first call would return
    // without adding the toggle.
    bool shown_ = false;
};

// ---- Reply mode -------------------------------------------------------------------------------

class ReplyModeCard : public SettingsCard {
public:
    ReplyModeCard() {
        connect(&ReplyModePrefs::I(), &ReplyModePrefs::changed, this, [this] { refresh(); });
        refresh();
    }

private:
    // The selected radio is read from the store on each redraw, so a tap does not move the
    // selection by itself; it moves when the store reports the change.
    void refresh() {
        ReplyModePrefs& prefs = ReplyModePrefs::I();
        QList<QWidget*> rows;
        rows.append(generalGreyLine(
            quilta::tr("Vale para todas as conversas. Em cada conversa dá para escolher outro modo (seletor ao lado do campo), inclusive "
               "o Agente de IA onde ele é permitido.",
               "すべての会話に適用されます。会話ごとに別のモードを選べます（入力欄の横のボタン）。許可されている会話では AI "
               "エージェントも選べます。",
               "Applies to every conversation. Each conversation can pick another mode (button next to the message field), "
               "including the AI agent where it is allowed."),
            QStringLiteral("reply-mode-global")));
        SettingsRow* manual = SettingsRow::radio(replyModeLabel(ReplyMode::Manual), replyModeDescription(ReplyMode::Manual),
                                                 prefs.globalMode() == ReplyMode::Manual);
        manual->setObjectName(QStringLiteral("reply-mode-manual"));
        connect(manual, &SettingsRow::tapped, this, [] { fireAndForget(saveGlobalReplyMode(ReplyMode::Manual)); });
        rows.append(manual);
        SettingsRow* suggest = nullptr;
        // The suggest row has two forms: a working radio, or a locked row with no tap handler.
        // Since support is read on each redraw, the locked form gives way to the radio once the
        // store signals that the mode is available.
        if (prefs.supported()) {
            suggest = SettingsRow::radio(replyModeLabel(ReplyMode::Suggest), replyModeDescription(ReplyMode::Suggest),
                                         prefs.globalMode() == ReplyMode::Suggest);
            connect(suggest, &SettingsRow::tapped, this, [] { fireAndForget(saveGlobalReplyMode(ReplyMode::Suggest)); });
        } else {
            // Inert until the server has sent a reply-mode summary.
            suggest = new SettingsRow(replyModeLabel(ReplyMode::Suggest),
                                      quilta::tr("Ainda não liberado no servidor", "サーバー側でまだ有効になっていません",
                                         "Not enabled on the server yet"));
            suggest->setTrailing(SettingsRow::Trailing::Lock);
            suggest->setInert(true);
            suggest->setDimmed(true);
        }
        // Set after the branch so that both forms answer to the same key.
        suggest->setObjectName(QStringLiteral("reply-mode-suggest"));
        rows.append(suggest);
        setRows(rows);
    }
};

// ---- Muted conversations ----------------------------------------------------------------------

class MutedCard : public SettingsCard {
public:
    // Needs both signals: the muted ids decide which rows exist, and the conversations supply
    // names and pictures as well as muted flags of their own.
    explicit MutedCard(ChatController& engine) : engine_(&engine) {
        connect(&engine.mutedIds, &ObservableBase::changed, this, [this] { refresh(); });
        connect(&engine.conversations, &ObservableBase::changed, this, [this] { refresh(); });
        refresh();
    }

private:
    QWidget* mutedRow(qint64 id) {
        // A muted id can be absent from the engine's conversations. Its row is still shown, under
        // a numbered name such as "Conversation #42", so that it can be unmuted.
        const std::optional<Conversation> c = engine_->conversation(id);
        const QString name = c ? c->displayName() : quilta::tr("Conversa #", "会話 #", "Conversation #") + QString::number(id);
        AvatarSpec look;
        look.avatarUrl = c ? c->avatarUrl() : QString();
        look.name = name;
        look.size = AvatarSize::sm;
        // The seed is picked from the most specific identity available. Group 42 gives "g:42", a
        // prefix that keeps it apart from a user whose id is 42; a direct chat uses the other
        // user's id when it is positive; anything else falls back to the shown name.
        if (c && c->isGroup()) look.seed = QString(QStringLiteral("g:") + QString::number(id));
        else if (c && c->otherUser() && c->otherUser()->id() > 0) look.seed = c->otherUser()->id();
        else look.seed = name;
        auto* row = new SlimRow(new Avatar(look), name);
        row->setObjectName(QStringLiteral("muted-row-") + QString::number(id));
        auto* unmute = new KButton(quilta::tr("Reativar", "オンにする", "Unmute"), KButton::Kind::Text);
        unmute->setIconName(QStringLiteral("notifications_active"));
        unmute->setObjectName(QStringLiteral("muted-unmute-") + QString::number(id));
        QPointer<ChatController> engine = engine_;
        // Captures a guarded engine and the id, not the row. The row is not removed here: it goes
        // when the engine's change signals trigger a redraw.
        connect(unmute, &QAbstractButton::clicked, this, [engine, id] {
            if (engine) fireAndForget(engine->ops().setMuted(id, false));
        });
        row->setTrailing(unmute);
        return row;
    }

    void refresh() {
        if (!engine_) return;
        // Merges two sources, because a conversation can carry the muted flag without being in the
        // engine's ordered list of muted ids.
        const QList<qint64> ids = mutedCardIds(engine_->conversationList().mutedInOrder(), engine_->conversations.value());
        QList<QWidget*> rows;
        if (ids.isEmpty()) {
            rows.append(generalGreyLine(quilta::tr("Nenhuma conversa silenciada.", "ミュート中の会話はありません。", "No muted conversations."),
                                        QStringLiteral("muted-empty")));
        }
        for (qint64 id : ids) rows.append(mutedRow(id));
        setRows(rows);
    }

    QPointer<ChatController> engine_;
};

// ---- Window -----------------------------------------------------------------------------------

class WindowCard : public SettingsCard {
public:
    // Redraws from two sources, the close-to-tray value and the startup object, whose one signal
    // covers everything read from it here.
    WindowCard() {
        connect(&DesktopWindow::I().closeToTray(), &ObservableBase::changed, this, [this] { refresh(); });
        connect(&DesktopStartup::I(), &DesktopStartup::changed, this, [this] { refresh(); });
        refresh();
    }

private:
    void refresh() {
        DesktopStartup& startup = DesktopStartup::I();
        QList<QWidget*> rows;
        SettingsRow* atLogin = SettingsRow::toggle(quilta::tr("Iniciar com o sistema", "ログイン時に起動", "Start at login"), QString(),
                                                   startup.enabled());
        atLogin->setObjectName(QStringLiteral("desktop-startup"));
        // Inert while an earlier change is still being applied, so that a second request cannot be
        // started from this row in the meantime.
        atLogin->setInert(startup.busy());
        connect(atLogin, &SettingsRow::switched, this, [](bool on) { fireAndForget(DesktopStartup::I().setEnabled(on)); });
        rows.append(atLogin);

        SettingsRow* minimized = SettingsRow::toggle(
            quilta::tr("Iniciar minimizado na bandeja", "ログイン時はウィンドウを隠して起動", "Start minimized in the tray"),
            quilta::tr("Ao iniciar com o sistema. Abrir pelo ícone mostra a janela.", "ログイン時に適用。アイコンから開くとウィンドウを表示します。",
               "Applies at login. Opening the app icon shows the window."),
            startup.startMinimized());
        minimized->setObjectName(QStringLiteral("desktop-start-minimized"));
        connect(minimized, &SettingsRow::switched, this, [](bool on) { DesktopStartup::I().setMinimized(on); });
        rows.append(minimized);

        // The error line exists only while the startup object holds an error. The wording is
        // fixed, and the stored error text itself is not shown.
        if (!startup.error().isEmpty()) {
            rows.append(generalGreyLine(
                quilta::tr("Não foi possível aplicar. Confira a inicialização automática nas configurações do seu ambiente de trabalho.",
                   "適用できませんでした。デスクトップの自動起動の設定を確認してください。",
                   "Could not apply. Check the autostart settings of your desktop."),
                QStringLiteral("desktop-startup-error")));
        }

        // Read once and used for both the subtitle and the switch, so the sentence describing what
        // closing does always agrees with the switch beside it. The subtitle depends on the value,
        // which is why a change needs a redraw.
        const bool toTray = DesktopWindow::I().closeToTray().value();
        SettingsRow* keep = SettingsRow::toggle(
            quilta::tr("Manter o QUILTA aberto ao fechar a janela", "ウィンドウを閉じてもQUILTAを起動したままにする",
               "Keep QUILTA running when the window is closed"),
            toTray ? quilta::tr("Fechar esconde a janela; o QUILTA segue na bandeja e avisa de mensagens novas. Sair: Ctrl+Q.",
                        "閉じるとウィンドウを隠し、トレイで動作を続けて新着を通知します。終了はCtrl+Q。",
                        "Closing hides the window; QUILTA stays in the tray and notifies you. Quit: Ctrl+Q.")
                   : quilta::tr("Fechar a janela encerra o QUILTA (sem avisos de mensagens até abrir de novo).",
                        "ウィンドウを閉じるとQUILTAを終了します（再起動まで通知は届きません）。",
                        "Closing the window quits QUILTA (no message alerts until you open it again)."),
            toTray);
        keep->setObjectName(QStringLiteral("desktop-close-to-tray"));
        connect(keep, &SettingsRow::switched, this, [](bool on) { DesktopWindow::I().setCloseToTray(on); });
        rows.append(keep);

        SettingsRow* minimize = SettingsRow::nav(QStringLiteral("minimize"), quilta::tr("Minimizar", "最小化", "Minimize"),
                                                 quilta::tr("Também pelo botão – da barra de título", "タイトルバーの – ボタンでも可能",
                                                    "Also with the – button on the title bar"));
        minimize->setObjectName(QStringLiteral("window-minimize"));
        connect(minimize, &SettingsRow::tapped, this, [] { DesktopWindow::I().minimize(); });
        rows.append(minimize);

        SettingsRow* maximize = SettingsRow::nav(
            QStringLiteral("open_in_full"), quilta::tr("Maximizar / restaurar", "最大化 / 元に戻す", "Maximize / restore"),
            quilta::tr("Também com duplo clique na barra de título. Tamanho e posição ficam salvos.",
               "タイトルバーのダブルクリックでも可能。サイズと位置は保存されます。",
               "Also by double-clicking the title bar. Size and position are remembered."));
        maximize->setObjectName(QStringLiteral("window-maximize"));
        connect(maximize, &SettingsRow::tapped, this, [] { DesktopWindow::I().toggleMaximize(); });
        rows.append(maximize);
        setRows(rows);
    }
};

}  // namespace

// Looks for an exact match on the language code and falls back to the English row. "jp" returns
// the Japanese texts, whereas "ja" matches no row and gets the English ones.
OfficeSwitchTexts officeSwitchTexts(const QString& apiLang) {
    struct Row {
        const char* code;
        const char* title;
        const char* subtitle;
    };
    static const Row rows[] = {
        {"pt", "Office em segundo plano", "Mantém o Office pronto ao mudar de aba."},
        {"jp", "オフィスをバックグラウンドで維持", "タブを切り替えてもオフィスを維持します。"},
        {"en", "Office in the background", "Keeps Office ready when switching tabs."},
        {"tl", "Office sa background", "Pinananatiling handa ang Office kapag lumilipat ng tab."},
        {"zh", "在后台保持Office", "切换标签时保持Office就绪。"},
        {"vi", "Giữ Office chạy nền", "Giữ Office sẵn sàng khi chuyển thẻ."},
        {"es", "Office en segundo plano", "Mantiene Office listo al cambiar de pestaña."},
    };
    // Remembered during the same pass that looks for the match. The table must keep its "en" row,
    // because the fallback after the loop dereferences this pointer without a test.
    const Row* english = nullptr;
    for (const Row& r : rows) {
        // The texts are UTF-8 literals and need fromUtf8; the codes are plain ASCII, so a Latin-1
        // comparison is enough.
        if (apiLang == QLatin1String(r.code)) return {QString::fromUtf8(r.title), QString::fromUtf8(r.subtitle)};
        if (QLatin1String(r.code) == QLatin1String("en")) english = &r;
    }
    return {QString::fromUtf8(english->title), QString::fromUtf8(english->subtitle)};
}

// Keeps the first occurrence of each id, so the card never gets two rows for one conversation.
// With muted ids 7, 3, 7 and a list in which 3 and 9 are flagged muted, the loops give 7, 3 and
// then 9. Each contains() call scans the result so far, so the cost grows with the square of the
// number of muted conversations.
QList<qint64> mutedCardIds(const QList<qint64>& mutedInOrder, const QList<Conversation>& conversations) {
    QList<qint64> ids;
    for (qint64 id : mutedInOrder)
        if (!ids.contains(id)) ids.append(id);
    for (const Conversation& c : conversations)
        if (c.muted() && !ids.contains(c.id())) ids.append(c.id());
    return ids;
}

// Only the muted card takes something from the screen, its engine; the other cards reach their
// stores through shared instances. The office switch comes first and has no section label, so
// hiding it leaves no orphaned heading.
QWidget* buildGeneralTab(SettingsScreen& screen) {
    QList<QWidget*> children;
    children.append(new OfficeBackgroundSwitch);
    children.append(new SectionLabel(quilta::tr("Tradução", "翻訳", "Translation")));
    children.append(new TranslationCard);
    children.append(new SectionLabel(quilta::tr("Modo de resposta", "返信モード", "Reply mode")));
    children.append(new ReplyModeCard);
    children.append(new SectionLabel(quilta::tr("Conversas silenciadas", "ミュート中の会話", "Muted conversations")));
    children.append(new MutedCard(screen.engine()));
    children.append(new SectionLabel(quilta::tr("Janela", "ウィンドウ", "Window")));
    children.append(new WindowCard);
    auto* page = new VarenoSettingsPage(children);
    page->setObjectName(QStringLiteral("settings-general"));
    return page;
}

}  // namespace quilta
