/*
 * Builds the settings page for contact synchronisation and runs its server requests. The
 * constructor lays out three blocks, lets follow() match the widgets to the member flags and then
 * starts loadCardDav(), whose outcome picks the form or the browser card. The save, synchronise,
 * import and export handlers are coroutines that set a flag, call follow(), await the request,
 * report by toast and clear the flag again. cdBusy_ is shared by saving and synchronising,
 * transfer_ by import and export, so each pair excludes itself while the two pairs may overlap.
 */
#include "mail/screens/contacts/sync_page.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/app_state.h"
#include "mail/core/config.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/contacts/contact_parts.h"
#include "mail/screens/contacts/contact_rules.h"
#include "mail/screens/contacts/contact_transfer.h"
#include "mail/screens/settings/settings_blocks.h"
#include "mail/screens/settings/settings_screen.h"
#include "mail/widgets/common.h"
#include "widgets/controls.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {

QString syText(const char* key) { return L::t(QString::fromLatin1(key)); }

QLabel* syncHeading(const QString& text, QWidget* parent) {
    return contactText(text, QStringLiteral("font-size: 15px; font-weight: 600; color: %1;").arg(contactColor(lettraTheme().tokens.text).name()), parent);
}

// The selector names the object, so border and background stay on the card and are not taken over
// by the widgets inside it.
QFrame* syncCard(QWidget* parent) {
    const KTokens& t = lettraTheme().tokens;
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("lettra-sync-card"));
    card->setStyleSheet(QStringLiteral("QFrame#lettra-sync-card { border: 1px solid %1; border-radius: 12px; background: %2; }")
                            .arg(contactColor(t.divider).name(), contactColor(t.background).name()));
    return card;
}

// Anything but a JSON number counts as 0, a numeric string included. For lastSync that means no
// date, and the label stays hidden.
qint64 syncInt(const QJsonValue& v) { return v.isDouble() ? qint64(v.toDouble()) : 0; }

// A missing or null count reads as "0", so the toast keeps its full sentence; other values go
// through recordText().
QString syncCount(const QJsonObject& pulled, const char* key) {
    const QJsonValue v = pulled.value(QLatin1String(key));
    return v.isUndefined() || v.isNull() ? QStringLiteral("0") : contacts::recordText(pulled, QLatin1String(key));
}

}  // namespace

QString SyncPage::webmailConfigUrl() { return AppConfig::baseUrl() + QStringLiteral("/#config"); }

// Has to run before the settings ask for the page. The page is made without a parent, so the
// receiver must put it into its own widget tree.
void installSyncPage() {
    SettingsPages::syncPage() = [](Ctl* ctl) -> QWidget* { return new SyncPage(ctl); };
}

SyncPage::SyncPage(Ctl* ctl, QWidget* parent) : QWidget(parent), ctl_(ctl) {
    setObjectName(QStringLiteral("lettra-settings-sync"));
    const KTokens& t = lettraTheme().tokens;
    // A child widget leaves its background to the parent unless this is set, and the Window colour
    // below would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, contactColor(t.surface));
    setPalette(pal);
    // A copy taken once: without a controller or settings the defaults apply, and the Google card
    // keeps the connection state of this moment until the page is built again.
    const Settings s = ctl && ctl->settings() ? *ctl->settings() : Settings{};
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(pageBar(this, syText("set_tab_sync")));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(16, 8, 16, 28);
    list->setSpacing(0);
    QPointer<SyncPage> self(this);

    // Google contacts.
    list->addWidget(syncHeading(syText("gc_title"), body));
    list->addWidget(new Hint(syText("set_gc_hint")));
    list->addSpacing(10);
    QFrame* google = syncCard(body);
    auto* gcol = new QVBoxLayout(google);
    gcol->setContentsMargins(14, 12, 14, 12);
    gcol->setSpacing(10);
    auto* grow = new QHBoxLayout;
    grow->setSpacing(10);
    auto* users = new KIconButton(QStringLiteral("users"), {}, google, 20, 24);
    // Serves as a picture only; no click is connected, so it is disabled.
    users->setEnabled(false);
    grow->addWidget(users);
    Pill* pill = s.googleConnected ? new Pill(syText("app_connected"), QColor::fromRgba(0xFFE6F4EA), QColor::fromRgba(0xFF188038), QColor::fromRgba(0xFFB7E1C2))
                                   : new Pill(syText("app_not_connected"), QColor(Qt::transparent), contactColor(t.muted), contactColor(t.border));
    pill->setObjectName(QStringLiteral("lettra-sync-google-pill"));
    grow->addWidget(pill);
    if (s.googleConnected && !s.googleEmail.isEmpty()) {
        auto* addr = contactText(s.googleEmail, QStringLiteral("font-size: 13px; color: %1; border: none;").arg(contactColor(t.text).name()), google);
        addr->setMinimumWidth(0);
        // With its width hint ignored, a long address is cut off instead of widening the card; the
        // stretch gives it what the row has left.
        addr->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        grow->addWidget(addr, 1);
    } else {
        grow->addStretch();
    }
    gcol->addLayout(grow);
    auto* ghint = contactText(syText("app_google_web_hint"), QStringLiteral("font-size: 12.5px; color: %1; border: none;").arg(contactColor(t.muted).name()), google);
    ghint->setWordWrap(true);
    gcol->addWidget(ghint);
    google_ = contactOutlinedButton(syText(s.googleConnected ? "app_reconnect" : "app_connect"), QStringLiteral("external"), google);
    google_->setObjectName(QStringLiteral("lettra-sync-google"));
    connect(google_, &QPushButton::clicked, this, [self] {
        if (self) openWeb(self, webmailConfigUrl());
    });
    gcol->addWidget(google_, 0, Qt::AlignLeft);
    list->addWidget(google);
    list->addSpacing(24);

    // Import and export.
    list->addWidget(syncHeading(syText("app_sync_impexp"), body));
    list->addWidget(new Hint(syText("app_sync_impexp_hint")));
    list->addSpacing(10);
    auto* trow = new QHBoxLayout;
    trow->setSpacing(8);
    // An empty format stands for import, the other two rows export in the named format. The same
    // value forms the object names: "vcf" gives lettra-sync-export-vcf.
    const QList<std::tuple<QString, const char*, QString>> buttons{{QStringLiteral("download"), "app_sync_import", QString()},
                                                                   {QStringLiteral("archive"), "app_sync_export_vcf", QStringLiteral("vcf")},
                                                                   {QStringLiteral("archive"), "app_sync_export_csv", QStringLiteral("csv")}};
    for (const auto& [icon, key, format] : buttons) {
        auto* b = contactOutlinedButton(syText(key), icon, body);
        b->setObjectName(format.isEmpty() ? QStringLiteral("lettra-sync-import") : QStringLiteral("lettra-sync-export-") + format);
        // A structured binding cannot be captured by a lambda before C++20, and the handler needs
        // a copy that outlives the loop.
        const QString f = format;
        connect(b, &QPushButton::clicked, this, [this, f] {
            if (f.isEmpty()) quilta::fireAndForget(importContacts());
            else quilta::fireAndForget(exportContacts(f));
        });
        transferButtons_.append(b);
        trow->addWidget(b);
    }
    trow->addStretch();
    list->addLayout(trow);
    transferBar_ = new QProgressBar(body);
    // Minimum and maximum both 0 turn the bar into a busy indicator, as the transfers report no
    // progress to this page.
    transferBar_->setRange(0, 0);
    transferBar_->setTextVisible(false);
    transferBar_->setFixedHeight(3);
    transferBar_->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: transparent; } QProgressBar::chunk { background: %1; }")
                                    .arg(contactColor(t.accent).name()));
    list->addSpacing(8);
    list->addWidget(transferBar_);
    list->addSpacing(20);

    // CardDAV.
    list->addWidget(syncHeading(syText("app_carddav_title"), body));
    list->addWidget(new Hint(syText("set_carddav_hint")));
    list->addSpacing(10);
    // Spinner, browser card and form are pages of one stack, and follow() shows the one that fits
    // cardDav_. All three are built now, so the fields exist before the reply arrives.
    cardDavArea_ = new QStackedWidget(body);
    cdSpinner_ = new QWidget(cardDavArea_);
    auto* sp = new QVBoxLayout(cdSpinner_);
    sp->addWidget(new quilta::Spinner(24, contactColor(t.accent), cdSpinner_), 0, Qt::AlignHCenter);
    cardDavArea_->addWidget(cdSpinner_);
    QFrame* web = syncCard(cardDavArea_);
    cdWeb_ = web;
    auto* wcol = new QVBoxLayout(web);
    wcol->setContentsMargins(14, 12, 14, 12);
    wcol->setSpacing(10);
    auto* wtext = contactText(syText("app_carddav_web"), QStringLiteral("font-size: 13px; color: %1; border: none;").arg(contactColor(t.text).name()), web);
    wtext->setWordWrap(true);
    wcol->addWidget(wtext);
    auto* open = contactOutlinedButton(syText("app_open_in_browser"), QStringLiteral("external"), web);
    open->setObjectName(QStringLiteral("lettra-sync-carddav-web"));
    connect(open, &QPushButton::clicked, this, [self] {
        if (self) openWeb(self, webmailConfigUrl());
    });
    wcol->addWidget(open, 0, Qt::AlignLeft);
    cardDavArea_->addWidget(web);
    cdForm_ = new QWidget(cardDavArea_);
    auto* fcol = new QVBoxLayout(cdForm_);
    fcol->setContentsMargins(0, 0, 0, 0);
    fcol->setSpacing(0);
    TextOptions urlOptions;
    urlOptions.placeholder = QStringLiteral("https://contacts.icloud.com/123456789/carddavhome/card/");
    auto* urlText = new Text(syText("app_carddav_url"), {}, urlOptions);
    url_ = urlText->field();
    url_->setObjectName(QStringLiteral("lettra-sync-carddav-url"));
    url_->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    fcol->addWidget(urlText);
    TextOptions userOptions;
    userOptions.placeholder = syText("set_carddav_user_ph");
    auto* userText = new Text(syText("imap_user"), {}, userOptions);
    user_ = userText->field();
    user_->setObjectName(QStringLiteral("lettra-sync-carddav-user"));
    user_->setInputMethodHints(Qt::ImhNoAutoUppercase);
    fcol->addWidget(userText);
    TextOptions passOptions;
    passOptions.hidden = true;
    passOptions.placeholder = syText("app_carddav_pass_ph");
    auto* passText = new Text(syText("password"), {}, passOptions);
    password_ = passText->field();
    password_->setObjectName(QStringLiteral("lettra-sync-carddav-password"));
    password_->setEchoMode(QLineEdit::Password);
    password_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    fcol->addWidget(passText);
    fcol->addSpacing(12);
    auto* frow = new QHBoxLayout;
    frow->setSpacing(8);
    save_ = contactFilledButton(syText("save"), {}, cdForm_);
    save_->setObjectName(QStringLiteral("lettra-sync-carddav-save"));
    connect(save_, &QPushButton::clicked, this, [this] { quilta::fireAndForget(saveCardDav()); });
    frow->addWidget(save_);
    sync_ = contactOutlinedButton(syText("set_carddav_sync_now"), QStringLiteral("refresh"), cdForm_);
    sync_->setObjectName(QStringLiteral("lettra-sync-carddav-sync"));
    connect(sync_, &QPushButton::clicked, this, [this] { quilta::fireAndForget(syncCardDav()); });
    frow->addWidget(sync_);
    last_ = contactText({}, QStringLiteral("font-size: 12px; color: %1;").arg(contactColor(t.muted).name()), cdForm_);
    last_->setObjectName(QStringLiteral("lettra-sync-carddav-last"));
    frow->addWidget(last_, 1);
    fcol->addLayout(frow);
    cardDavArea_->addWidget(cdForm_);
    list->addWidget(cardDavArea_);
    list->addStretch();
    scroll->setWidget(body);
    col->addWidget(scroll, 1);
    // Must come after the last widget is built, since follow() uses the fields, buttons and bar
    // without null checks. cardDav_ is still loading here, so the spinner shows first.
    follow();
    quilta::fireAndForget(loadCardDav());
}

// Sets the changing widgets from the member flags alone, so it can be repeated at will. Call it
// after any change to cardDav_, configured_, lastSync_, cdBusy_ or transfer_, or the page keeps
// showing the old state.
void SyncPage::follow() {
    cardDavArea_->setCurrentWidget(cardDav_ == CardDav::loading ? cdSpinner_ : cardDav_ == CardDav::unavailable ? cdWeb_ : cdForm_);
    // A stacked widget asks for room for its largest page; without the fixed height the small
    // spinner would leave a gap as tall as the form.
    cardDavArea_->setFixedHeight(cardDavArea_->currentWidget()->sizeHint().height());
    for (QLineEdit* f : {url_, user_, password_}) f->setEnabled(!cdBusy_);
    // loadCardDav() fills in address and user but no password, so the empty field looks the same
    // with and without a stored account. The placeholder tells the two apart.
    password_->setPlaceholderText(syText(configured_ ? "app_carddav_keep" : "app_carddav_pass_ph"));
    save_->setEnabled(!cdBusy_);
    // Synchronising needs an account the server reports as configured, not just typed text.
    sync_->setEnabled(!cdBusy_ && configured_);
    last_->setVisible(lastSync_ > 0);
    // lastSync_ counts milliseconds since the epoch. At 0 the label is hidden and its text left as
    // it was.
    if (lastSync_ > 0) last_->setText(syText("set_carddav_last") + longDate(QDateTime::fromMSecsSinceEpoch(lastSync_)));
    for (QPushButton* b : std::as_const(transferButtons_)) b->setEnabled(!transfer_);
    transferBar_->setVisible(transfer_);
}

// Reads the server's CardDAV settings into the fields and flags. A failed request ends in
// unavailable and is not passed on, so callers can await this without handling it. The address and
// user fields take the server's values, whatever was typed there.
QCoro::Task<void> SyncPage::loadCardDav() {
    QPointer<SyncPage> self(this);
    const QString path = QStringLiteral("carddav");
    try {
        const QJsonObject r = co_await AppState::instance().api().get(path);
        // The page can be destroyed while the request is out, so this test goes before the first
        // access to a member; self is what notices the deletion.
        if (!isShown(QPointer<QWidget>(self.data()))) co_return;
        cardDav_ = CardDav::available;
        url_->setText(contacts::recordText(r, QStringLiteral("url")));
        user_->setText(contacts::recordText(r, QStringLiteral("user")));
        // Only a JSON true counts: a missing key, 1 or "true" leaves the synchronise button off.
        configured_ = r.value(QStringLiteral("configured")) == QJsonValue(true);
        lastSync_ = syncInt(r.value(QStringLiteral("lastSync")));
    } catch (...) {
        if (!isShown(QPointer<QWidget>(self.data()))) co_return;
        cardDav_ = CardDav::unavailable;
    }
    // Reached after success and failure alike, to swap the spinner for the form or the browser
    // card.
    follow();
}

QCoro::Task<void> SyncPage::saveCardDav() {
    if (cdBusy_) co_return;
    QPointer<SyncPage> self(this);
    // Set before the first suspension, so a second click during the request returns at the top.
    cdBusy_ = true;
    follow();
    quilta::OrderedJsonObject body;
    body.insert(QStringLiteral("url"), url_->text().trimmed());
    body.insert(QStringLiteral("user"), user_->text().trimmed());
    // Not trimmed, unlike the two above, since blanks may belong to a password. An empty field
    // goes out as an empty string.
    body.insert(QStringLiteral("password"), password_->text());
    PostOptions o;
    o.json = body;
    const QString path = QStringLiteral("carddav/save");
    try {
        co_await AppState::instance().api().post(path, o);
        if (self) password_->clear();
        // cdBusy_ is still set, so the follow() inside loadCardDav() keeps the controls off until
        // the end. A failed reload is dealt with in there and does not reach the catch below, so
        // the saved toast still appears.
        if (self) co_await loadCardDav();
        if (isShown(QPointer<QWidget>(self.data()))) MailMessageBar::I().toast(syText("set_carddav_saved"));
    } catch (...) {
        if (isShown(QPointer<QWidget>(self.data()))) MailMessageBar::I().toast(errText(std::current_exception()), true);
    }
    if (!isShown(QPointer<QWidget>(self.data()))) co_return;
    cdBusy_ = false;
    follow();
}

// Shares cdBusy_ with saveCardDav(), so it cannot start while changed settings are still being
// stored.
QCoro::Task<void> SyncPage::syncCardDav() {
    if (cdBusy_ || !configured_) co_return;
    QPointer<SyncPage> self(this);
    cdBusy_ = true;
    follow();
    quilta::OrderedJsonObject body;
    body.insert(QStringLiteral("push"), false);
    PostOptions o;
    o.json = body;
    const QString path = QStringLiteral("carddav/sync");
    try {
        const QJsonObject r = co_await AppState::instance().api().post(path, o);
        // toObject() gives an empty object when "pulled" is missing, and both counts then read
        // "0".
        const QJsonObject pulled = r.value(QStringLiteral("pulled")).toObject();
        // Reloaded before the toast, so the date of the last synchronisation is already up to date
        // when the message appears.
        if (self) co_await loadCardDav();
        if (isShown(QPointer<QWidget>(self.data()))) {
            // With added 3 and no updated, the text is joined from "CardDAV: ", 3, gc_result_b, 0
            // and gc_result_c.
            MailMessageBar::I().toast(QStringLiteral("CardDAV: ") + syncCount(pulled, "added") + syText("gc_result_b") +
                                      syncCount(pulled, "updated") + syText("gc_result_c"));
            AppState::instance().bump();
        }
    } catch (...) {
        if (isShown(QPointer<QWidget>(self.data()))) MailMessageBar::I().toast(errText(std::current_exception()), true);
    }
    if (!isShown(QPointer<QWidget>(self.data()))) co_return;
    cdBusy_ = false;
    follow();
}

// format is taken by value because the coroutine keeps its own copy; a reference could outlive the
// caller's string once this is suspended.
QCoro::Task<void> SyncPage::exportContacts(QString format) {
    if (transfer_) co_return;
    QPointer<SyncPage> self(this);
    transfer_ = true;
    follow();
    try {
        const QString name = contacts::syncExportName(format);
        const std::optional<QString> saved = co_await ContactTransfer::exportTo(this, format, name);
        // Without a value the export ends quietly, with neither a success nor an error toast.
        if (saved && isShown(QPointer<QWidget>(self.data()))) MailMessageBar::I().toast(syText("app_sync_exported"));
    } catch (...) {
        if (isShown(QPointer<QWidget>(self.data()))) MailMessageBar::I().toast(errText(std::current_exception()), true);
    }
    if (!isShown(QPointer<QWidget>(self.data()))) co_return;
    transfer_ = false;
    follow();
}

QCoro::Task<void> SyncPage::importContacts() {
    if (transfer_) co_return;
    QPointer<SyncPage> self(this);
    // The dialog answers directly, before transfer_ is set, so a cancelled choice returns with
    // nothing to undo. The page is tested again because it may have gone while the dialog was
    // open.
    const std::optional<QString> picked = ContactTransfer::openDialog()(this, ContactTransfer::anyFileFilter());
    if (!picked || !isShown(QPointer<QWidget>(self.data()))) co_return;
    transfer_ = true;
    follow();
    try {
        // Inside the try, so an exception while reading the file ends in the same error toast as a
        // failed request.
        const QString content = ContactTransfer::readImportFile(*picked);
        const QJsonObject reply = co_await ContactTransfer::importText(content);
        // Comes before the test of the page, so a finished import is announced to the app even if
        // the user has left this page.
        AppState::instance().bump();
        if (isShown(QPointer<QWidget>(self.data()))) MailMessageBar::I().toast(contacts::importToast(reply));
    } catch (...) {
        if (isShown(QPointer<QWidget>(self.data()))) MailMessageBar::I().toast(errText(std::current_exception()), true);
    }
    if (!isShown(QPointer<QWidget>(self.data()))) co_return;
    transfer_ = false;
    follow();
}

}  // namespace lettra
