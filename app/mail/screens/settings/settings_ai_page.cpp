/*
 * Lets the user choose who serves the mail AI and whether mail is translated automatically, and
 * sends that choice to the server. The constructor copies the stored settings into auto_, prov_
 * and apiProv_; from then on those fields hold the user's unsaved choices. Each switch or radio
 * click changes a field and calls redraw(), which throws the rows away and builds them again from
 * the fields. Saving turns the fields and the typed key into one JSON block through block(), and
 * save() submits it while the page is marked busy.
 */
#include "mail/screens/settings/settings_ai_page.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/app_state.h"
#include "mail/core/theme.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {
Pill* aiGreenPill(const QString& text) { return new Pill(text, QColor::fromRgba(0xFFE6F4EA), QColor::fromRgba(0xFF188038), QColor::fromRgba(0xFFB7E1C2)); }
}  // namespace

// The result is compared with the radio values "dorvex", "apikey" and "off". Any other stored
// value passes through, so no radio is selected, and block() sends it back unchanged until the
// user picks one.
QString IaPage::providerOf(const QString& stored) {
    if (stored == QLatin1String("local") || stored == QLatin1String("cli")) return QStringLiteral("dorvex");
    if (stored.isEmpty()) return QStringLiteral("off");
    return stored;
}

// The first part of each pair is the value that is stored and sent, the second is the text shown
// in the picker.
QList<PickOption> IaPage::outsideProviders() {
    return {{QStringLiteral("anthropic"), QStringLiteral("Anthropic (Claude)")}, {QStringLiteral("openai"), QStringLiteral("OpenAI (GPT)")}};
}

IaPage::IaPage(Ctl* ctl, QWidget* parent) : SubPage(L::t(QStringLiteral("set_tab_ia")), nullptr, parent), ctl_(ctl) {
    setObjectName(QStringLiteral("lettra-settings-ai"));
    const Settings s = ctl && ctl->settings() ? *ctl->settings() : Settings{};
    auto_ = s.aiAutoTranslate;
    prov_ = providerOf(s.aiProvider);
    apiProv_ = s.aiApiProvider.isEmpty() ? QStringLiteral("anthropic") : s.aiApiProvider;
    // The key lives outside the redrawn rows so a redraw keeps what was typed.
    key_ = new QLineEdit(this);
    key_->setObjectName(QStringLiteral("lettra-ai-key"));
    key_->setEchoMode(QLineEdit::Password);
    key_->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhHiddenText);
    key_->setMinimumHeight(44);
    const KTokens& t = lettraTheme().tokens;
    key_->setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: 10px; padding: 0 12px;"
                                       " font-size: 15px; color: %3; }")
                            .arg(mailColor(t.background).name(), mailColor(t.divider).name(), mailColor(t.text).name()));
    // Hidden from the start because the field belongs to the page but sits in no layout until
    // redraw() adds it.
    key_->hide();
    // clearRows() looks for this property and only hides the field instead of deleting it, which
    // keeps key_ valid across redraws.
    key_->setProperty("lettraKeepRow", true);
    QPointer<IaPage> self(this);
    // Drops the click handler installed by SubPage, whose onSave is empty here, so that the button
    // has the one below as its only handler.
    disconnect(saveButton(), nullptr, nullptr, nullptr);
    connect(saveButton(), &QPushButton::clicked, this, [self] {
        if (self && !self->busy()) quilta::fireAndForget(self->save());
    });
    // A settings change refreshes what redraw() reads from the settings, such as the saved key
    // pill, but leaves the unsaved choices alone.
    connect(ctl, &Ctl::changed, this, &IaPage::redraw);
    redraw();
}

IaPage::~IaPage() { key_->clear(); }

QList<RadioRow*> IaPage::radios() const { return body()->findChildren<RadioRow*>(); }

void IaPage::setAutoTranslate(bool on) {
    auto_ = on;
    redraw();
}
void IaPage::setProvider(const QString& p) {
    prov_ = p;
    redraw();
}
void IaPage::redraw() {
    const Settings s = ctl_ && ctl_->settings() ? *ctl_->settings() : Settings{};
    clearRows();
    QPointer<IaPage> self(this);
    addRow(new Hint(L::t(QStringLiteral("set_ai_hint"))));
    addRow(gap(14));
    // Falls back to the bare language code when the language has no display name.
    QString lang = L::name(L::code());
    if (lang.isEmpty()) lang = L::code();
    auto* sw = new SwitchRow(auto_, L::t(QStringLiteral("ai_auto_translate")) + QStringLiteral(" · ") + lang,
                             L::t(QStringLiteral("ai_auto_hint")), [self](bool v) {
                                 if (self) self->setAutoTranslate(v);
                             });
    sw->setObjectName(QStringLiteral("lettra-ai-auto"));
    addRow(sw);
    addRow(new Label(L::t(QStringLiteral("set_ai_provider")), 18));
    const std::optional<Me>& me = AppState::instance().me();
    const QString assistant = me && !me->assistantName.isEmpty() ? me->assistantName : QStringLiteral("Ulma");
    // title is ready to show, while desc is still a translation key that the loop looks up.
    const struct {
        const char* value;
        QString title;
        const char* desc;
    } choices[] = {{"dorvex", assistant + QStringLiteral(" · DORVEX"), "set_ai_ovik_d"},
                   {"apikey", L::t(QStringLiteral("set_ai_own_t")), "set_ai_own_d"},
                   {"off", L::t(QStringLiteral("set_ai_off_t")), "set_ai_off_d"}};
    for (const auto& c : choices) {
        const QString value = QString::fromLatin1(c.value);
        Pill* pill = value == QLatin1String("dorvex") ? aiGreenPill(L::t(QStringLiteral("set_ai_included"))) : nullptr;
        auto* r = new RadioRow(prov_ == value, c.title, L::t(QString::fromLatin1(c.desc)), [self, value] {
            if (self) self->setProvider(value);
        }, pill);
        r->setObjectName(QStringLiteral("lettra-ai-") + value);
        addRow(r);
    }
    // The provider picker and the key field are only built for the user's own key, so the other
    // two choices end here.
    if (prov_ != QLatin1String("apikey")) return;
    // Picking a provider only stores it; no redraw is needed because the picker updates its own
    // text.
    auto* picker = new PickerField(L::t(QStringLiteral("set_ai_provider")), apiProv_, outsideProviders(), [self](const QString& v) {
        if (self) self->apiProv_ = v;
    }, 8);
    picker->setObjectName(QStringLiteral("lettra-ai-api-provider"));
    addRow(picker);
    auto* keyHead = new QWidget;
    auto* kh = new QHBoxLayout(keyHead);
    kh->setContentsMargins(0, 0, 0, 0);
    kh->addWidget(new Label(L::t(QStringLiteral("set_ai_key")), 18));
    if (s.aiHasKey) {
        Pill* saved = aiGreenPill(L::t(QStringLiteral("set_ai_key_saved")));
        saved->setObjectName(QStringLiteral("lettra-ai-key-saved"));
        kh->addWidget(saved, 0, Qt::AlignBottom);
    }
    kh->addStretch();
    addRow(keyHead);
    key_->setPlaceholderText(s.aiHasKey ? L::t(QStringLiteral("set_ai_key_keep")) : QStringLiteral("sk-..."));
    addRow(key_);
    // clearRows() hid the field explicitly, and adding it to a layout again does not undo that.
    key_->show();
    // The hint to turn AI on only while it is off for this mailbox.
    if (!(AppState::instance().me() && AppState::instance().me()->aiEnabled)) {
        auto* note = mutedLine(L::t(QStringLiteral("ai_setup_hint")), 12);
        note->setObjectName(QStringLiteral("lettra-ai-setup-hint"));
        note->setContentsMargins(0, 6, 0, 0);
        addRow(note);
    }
}

// With "off" and translation on, the block is provider "off" and autoTranslate true, nothing more.
// The outside provider and key are added only for "apikey", and a key field that is blank after
// trimming is left out rather than sent as an empty string.
quilta::OrderedJsonObject IaPage::block() const {
    quilta::OrderedJsonObject ai{{QStringLiteral("provider"), prov_}, {QStringLiteral("autoTranslate"), auto_}};
    if (prov_ == QLatin1String("apikey")) {
        ai.insert(QStringLiteral("apiProvider"), apiProv_);
        const QString key = key_->text().trimmed();
        if (!key.isEmpty()) ai.insert(QStringLiteral("apiKey"), key);
    }
    return ai;
}

QCoro::Task<void> IaPage::save() {
    QPointer<IaPage> self(this);
    // The body is built before the first suspension, so edits made while the request runs are not
    // part of it.
    const quilta::OrderedJsonObject body{{QStringLiteral("ai"), block().toJsonObject()}};
    setBusy(true);
    const QPointer<QWidget> context(this);
    const QPointer<Ctl> ctl = ctl_;
    const bool ok = co_await submit(context, ctl, body, true);
    // The page may have been closed while submit() was waiting, so no member is touched until this
    // check passes.
    if (!isShown(QPointer<QWidget>(self.data()))) co_return;
    // After a failed save the typed key stays in the field, ready for another try.
    if (ok) key_->clear();
    setBusy(false);
}

}  // namespace lettra
