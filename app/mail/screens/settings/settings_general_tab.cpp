/*
 * Builds the general, language and notifications tabs of the mail settings, each a scrolling page
 * filled from top to bottom through generalAdd. The general tab is mostly rows that open further
 * pages, while the other two change a setting in place through a coroutine. Values from Ctl and
 * AppState are read when a tab is built and nothing here listens to Ctl::changed, so a tab shows a
 * newer document once it is built again. Tap handlers and coroutines hold QPointers, because the
 * tab or the Ctl may be gone by the time they run.
 */
#include "mail/screens/settings/settings_general_tab.h"

#include "core/base/fire_and_forget.h"
#include "kits/lang_picker/vareno_lang_list.h"
#include "kits/push/vareno_notification_settings_screen.h"
#include "mail/core/app_state.h"
#include "mail/core/notifications.h"
#include "mail/core/saas.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/settings/settings_agenda_page.h"
#include "mail/screens/settings/settings_ai_page.h"
#include "mail/screens/settings/settings_profile_page.h"
#include "mail/screens/settings/settings_screen.h"
#include "mail/screens/settings/signature_screen.h"
#include "mail/widgets/common.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {
// The cast is unchecked: the page's body must have a QVBoxLayout.
QVBoxLayout* generalColumn(quilta::VarenoSettingsPage* page) { return static_cast<QVBoxLayout*>(page->body()->layout()); }
// Inserts ahead of the column's last item, which therefore stays at the bottom. With one item
// present, the first widget goes to index 0 and the second to index 1, so the order of calls is
// the order on screen.
void generalAdd(quilta::VarenoSettingsPage* page, QWidget* w) {
    QVBoxLayout* col = generalColumn(page);
    w->setParent(page->body());
    col->insertWidget(col->count() - 1, w);
}
QString generalHint(const char* key) { return htmlToText(L::t(QString::fromLatin1(key))); }
}  // namespace

GeneralTab::GeneralTab(Ctl* ctl, QWidget* parent) : quilta::VarenoSettingsPage({}, QMargins(0, 0, 0, 28), parent) {
    setObjectName(QStringLiteral("lettra-settings-general"));
    const KTokens& t = lettraTheme().tokens;
    // A copy, or a default Settings while there is no controller or no document yet; the header is
    // then built from the default's fields instead of failing.
    const Settings s = ctl && ctl->settings() ? *ctl->settings() : Settings{};
    const QString shown = s.displayName.isEmpty() ? s.email : s.displayName;

    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("lettra-settings-header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 16, 4);
    row->setSpacing(14);
    KAvatarLook look;
    look.name = shown;
    look.email = s.email;
    look.size = 52;
    look.photo = s.hasAvatar;
    auto* avatar = new KAvatar(look, header);
    avatar->setObjectName(QStringLiteral("lettra-settings-avatar"));
    avatar->setFixedSize(52, 52);
    row->addWidget(avatar);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    auto* name = new QLabel(header);
    name->setObjectName(QStringLiteral("lettra-settings-name"));
    name->setTextFormat(Qt::PlainText);
    name->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600; color: %1;").arg(mailColor(t.text).name()));
    // QLabel does not shorten text by itself, so a long name is cut to 480 px here and the tooltip
    // keeps it whole.
    name->setText(name->fontMetrics().elidedText(shown, Qt::ElideRight, 480));
    name->setToolTip(shown);
    col->addWidget(name);
    auto* mail = mutedLine(s.email, 13, header);
    mail->setWordWrap(false);
    col->addWidget(mail);
    row->addLayout(col, 1);
    generalAdd(this, header);
    generalAdd(this, gap(10));

    // The handlers below run long after this constructor, and the tab does not own the controller,
    // so both pointers are guarded separately.
    QPointer<Ctl> c = ctl;
    QPointer<GeneralTab> self(this);
    generalAdd(this, new NavRow(QStringLiteral("user"), L::t(QStringLiteral("set_tab_conta")), generalHint("set_profile_hint"), [self, c] {
        if (self && c) openPage(self, new ContaPage(c));
    }));
    generalAdd(this, new NavRow(QStringLiteral("edit"), L::t(QStringLiteral("set_tab_assinatura")), generalHint("set_sig_hint"), [self, c] {
        if (!self || !c) return;
        // Read at the time of the tap, not taken from the copy s above, so the editor starts from
        // the document as it is now.
        const Settings doc = c->settings() ? *c->settings() : Settings{};
        // The screen gets a copy of the document and not the Ctl, so the Ctl reads the document
        // again when the page closes, whatever the result was.
        openPage(self, new SignatureScreen(doc), [c](const QVariant&) {
            if (c) quilta::fireAndForget(c->refresh());
        });
    }));
    generalAdd(this, new NavRow(QStringLiteral("sparkles"), L::t(QStringLiteral("set_tab_ia")), generalHint("set_ai_hint"), [self, c] {
        if (self && c) openPage(self, new IaPage(c));
    }));
    generalAdd(this, new NavRow(QStringLiteral("refresh"), L::t(QStringLiteral("set_tab_sync")), generalHint("set_gc_hint"), [self, c] {
        if (self) SettingsPages::open(self, SettingsPages::syncPage(), c);
    }));
    generalAdd(this, new NavRow(QStringLiteral("download"), L::t(QStringLiteral("set_tab_backup")), generalHint("set_backup_hint"), [self, c] {
        if (self) SettingsPages::open(self, SettingsPages::backupPage(), c);
    }));
    generalAdd(this, new NavRow(QStringLiteral("calendar"), L::t(QStringLiteral("set_tab_calendario")), generalHint("set_cal_hint"), [self, c] {
        if (self && c) openPage(self, new AgendaPage(c));
    }));
    // Left out when AppState reports a host. This is decided once, while the tab is built.
    if (!AppState::instance().hasHost())
        generalAdd(this, new NavRow(QStringLiteral("eye"), L::t(QStringLiteral("set_tab_aparencia")), generalHint("set_accent_hint"), [self, c] {
            if (self) SettingsPages::open(self, SettingsPages::appearancePage(), c);
        }));
}

QStringList GeneralTab::rowTitles() const {
    QStringList out;
    for (NavRow* r : body()->findChildren<NavRow*>()) out.append(r->title());
    return out;
}

// Finds a row by its icon, not by its translated title: row("edit") is the signature row. The
// result is null when there is no such row, as for "eye" when a host is present.
NavRow* GeneralTab::row(const QString& icon) const {
    return body()->findChild<NavRow*>(QStringLiteral("lettra-nav-") + icon);
}

// ---- LanguageTab ----

QStringList LanguageTab::choices() {
    return {QStringLiteral("system"), QStringLiteral("ja"), QStringLiteral("pt"), QStringLiteral("en"),
            QStringLiteral("fil"),    QStringLiteral("zh"), QStringLiteral("vi"), QStringLiteral("es")};
}

// The account is given fewer languages than the list offers: "pt" becomes "pt-BR", "ja" and "fil"
// stay as they are, and the rest, such as "zh", "vi" and "es", become "en".
QString LanguageTab::accountCode(const QString& code) {
    if (code == QLatin1String("pt")) return QStringLiteral("pt-BR");
    if (code == QLatin1String("ja") || code == QLatin1String("fil")) return code;
    return QStringLiteral("en");
}

LanguageTab::LanguageTab(Ctl* ctl, QWidget* parent)
    : quilta::VarenoSettingsPage({}, QMargins(8, 12, 8, 28), parent), ctl_(ctl) {
    setObjectName(QStringLiteral("lettra-settings-language"));
    // An unset language in AppState is shown as the entry "system"; pick turns that entry back
    // into nullopt.
    v_ = AppState::instance().language().value_or(QStringLiteral("system"));
    quilta::VarenoLangList::Input in;
    in.value = v_;
    in.codes = choices();
    in.names.insert(QStringLiteral("system"), L::t(QStringLiteral("app_lang_system")));
    for (const auto& [code, label] : L::names()) in.names.insert(code, label);
    in.flagSize = 26;
    in.autofocusSelected = false;
    list_ = new quilta::VarenoLangList(in);
    generalAdd(this, list_);
    QPointer<LanguageTab> self(this);
    connect(list_, &quilta::VarenoLangList::changed, this, [self](const QString& code) {
        if (self) quilta::fireAndForget(self->pick(code));
    });
    auto* hints = new QWidget;
    auto* hc = new QVBoxLayout(hints);
    hc->setContentsMargins(8, 0, 8, 0);
    hc->setSpacing(0);
    hc->addWidget(new Hint(L::t(QStringLiteral("app_lang_auto_hint")), 14));
    // Decides just the wording of the hint. pick reads the flag again when a language is chosen,
    // since the document may have arrived or changed by then.
    const bool canSwitch = ctl && ctl->settings() && ctl->settings()->canSwitchInterfaceLanguage;
    hc->addWidget(new Hint(L::t(canSwitch ? QStringLiteral("app_lang_account_hint") : QStringLiteral("app_lang_device_hint")), 8));
    generalAdd(this, hints);
}

// Switches this device at once, then stores the language in the account if the settings allow it.
// The code is taken by value because it must outlive the signal that delivered it.
QCoro::Task<void> LanguageTab::pick(QString code) {
    if (code == v_) co_return;
    QPointer<LanguageTab> self(this);
    // Updated before the list and AppState are touched, so a repeated report of the same code ends
    // at the check above.
    v_ = code;
    quilta::VarenoLangList::Input in = list_->input();
    in.value = code;
    list_->setInput(in);
    AppState::instance().setLanguage(code == QLatin1String("system") ? std::nullopt : std::optional<QString>(code));
    // Tested right after setLanguage, before ctl_ is read, in case the language change has taken
    // this tab down. "system" belongs to the device alone and is not sent to the account.
    if (!self || code == QLatin1String("system")) co_return;
    QPointer<Ctl> ctl = ctl_;
    if (!ctl || !ctl->settings() || !ctl->settings()->canSwitchInterfaceLanguage) co_return;
    const QString account = accountCode(code);
    // Compares the mapped codes. Going from "zh" to "vi" gives "en" both times, so if the document
    // already says "en" there is nothing to send.
    if (account == ctl->settings()->language) co_return;
    quilta::OrderedJsonObject body{{QStringLiteral("language"), account}};
    const SaveResult outcome = co_await ctl->save(body);
    // A failed save is reported, but the device keeps the new language. When the tab is gone,
    // self.data() is null and isShown returns false.
    if (outcome.error && isShown(QPointer<QWidget>(self.data()))) MailMessageBar::I().toast(errText(outcome.error), true);
}

// ---- Notifications ----

NotifyRow::NotifyRow(QWidget* parent) : QWidget(parent), on_((Notifications::instance().refresh(), Notifications::instance().enabled())) {
    // The comma expression in the initialiser calls refresh() before enabled(), so on_ is read
    // after that call.
    setObjectName(QStringLiteral("lettra-notify-row"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 8, 16, 4);
    redraw();
}

// SwitchRow takes its subtitle in the constructor and has no setter for it, so a change of text
// means a new row. The old one is hidden at once and deleted later, because it may be the very row
// whose tap is still being handled.
void NotifyRow::redraw() {
    QStringList parts{L::t(QStringLiteral("app_push_sub"))};
    if (denied_) parts << L::t(QStringLiteral("app_push_denied"));
    if (!AppState::instance().pushEnabled()) parts << L::t(QStringLiteral("app_push_unavailable"));
    if (row_) {
        row_->hide();
        row_->deleteLater();
    }
    QPointer<NotifyRow> self(this);
    row_ = new SwitchRow(on_, L::t(QStringLiteral("app_push")), parts.join(QLatin1Char(' ')), [self](bool v) {
        if (self && !self->busy_) quilta::fireAndForget(self->set(v));
    }, this);
    layout()->addWidget(row_);
}

// The switch shows what setEnabled reports, not what was asked for. Asking for on and getting off
// gives on_ = false and denied_ = true, which adds the refusal text; turning it off gives denied_
// = false and removes that text again.
QCoro::Task<void> NotifyRow::set(bool want) {
    // A second change while the first is waiting is dropped, so two answers cannot overwrite each
    // other.
    if (busy_) co_return;
    QPointer<NotifyRow> self(this);
    busy_ = true;
    const bool result = co_await Notifications::instance().setEnabled(want);
    if (!self) co_return;
    on_ = result;
    denied_ = want && !result;
    busy_ = false;
    redraw();
}

// saas_ starts from the token already in memory, so the extra row can appear at once; loadToken
// then reads the token and draws the row again.
NotificationsTab::NotificationsTab(QWidget* parent)
    : quilta::VarenoSettingsPage({}, QMargins(0, 4, 0, 28), parent), saas_(SaasApi::instance().token().has_value()) {
    setObjectName(QStringLiteral("lettra-settings-notifications"));
    generalAdd(this, new NotifyRow);
    redraw();
    quilta::fireAndForget(loadToken());
}

// Safe to call repeatedly: the old row is taken away first and a new one is added only while there
// is a token.
void NotificationsTab::redraw() {
    if (saasRow_) {
        saasRow_->hide();
        saasRow_->deleteLater();
        // Cleared before the early return below, where no new row takes its place; the next redraw
        // must not find the deleted one.
        saasRow_ = nullptr;
    }
    if (!saas_) return;
    QPointer<NotificationsTab> self(this);
    saasRow_ = new NavRow(QStringLiteral("info"), L::t(QStringLiteral("app_push_saas")), L::t(QStringLiteral("app_push_saas_sub")), [self] {
        if (!self) return;
        auto* screen = new quilta::VarenoNotificationSettingsScreen(std::make_shared<LettraSaasPushBackend>(), SaasApi::lang());
        openPage(self, screen);
    });
    generalAdd(this, saasRow_);
}

// A failing load is not reported. Whatever token() holds afterwards decides, so the row can
// appear, stay or disappear.
QCoro::Task<void> NotificationsTab::loadToken() {
    QPointer<NotificationsTab> self(this);
    try {
        co_await SaasApi::instance().load();
    } catch (...) {
    }
    if (!self) co_return;
    saas_ = SaasApi::instance().token().has_value();
    redraw();
}

}  // namespace lettra
