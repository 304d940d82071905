/*
 * Shows the form for a new partner and sends it to PartnersApi. The field table drives everything:
 * the constructor makes one editor per entry, and valuesToSend walks the same table to pick what
 * is sent. Editors report their text through setFieldText into fields_, and changes of state end
 * in render, which sets the buttons, spinner, banner and mode chips. save checks and locks the
 * form, then saveTask waits for the server and either opens the new partner's detail page or
 * unlocks the form with an error.
 */
#include "screens/partners/partner_create_screen.h"

#include "core/base/fire_and_forget.h"
#include "core/net/api_exception.h"
#include "core/text/i18n.h"
#include "screens/partners/partner_widgets.h"
#include "screens/partners/partners_error.h"
#include "screens/partners/partners_screen.h"
#include "shell/navigator.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/plain_label.h"
#include "widgets/ui_style.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

// Built once and shared, so references to it stay valid. The order is that of the form and of the
// values sent. Each key has to be unique, because it names the editor, indexes editors_ and
// identifies the text in fields_.
const QList<PartnerNewField>& partnerNewFields() {
    static const QList<PartnerNewField> fields{
        {"partners_field_contact", "name", "person", PartnerNewField::Text},
        {"partners_field_company", "company_name", "apartment", PartnerNewField::Text},
        {"partners_field_kana", "name_kana", "translate", PartnerNewField::Text},
        {"partners_field_department", "department", "groups", PartnerNewField::Text},
        {"partners_field_title", "job_title", "work", PartnerNewField::Text},
        {"partners_field_phone", "phone", "call", PartnerNewField::Phone},
        {"partners_field_mobile", "mobile", "smartphone", PartnerNewField::Phone},
        {"partners_field_email", "email", "mail_outline", PartnerNewField::Email},
        {"partners_field_website", "website", "public", PartnerNewField::Web},
        {"partners_field_business", "business", "business_center", PartnerNewField::Text},
        {"vesto_field_category", "category", "category", PartnerNewField::Text},
        {"vesto_field_tags", "tags", "sell", PartnerNewField::Text},
        {"vesto_field_postal", "postal", "markunread_mailbox", PartnerNewField::Text},
        {"partners_field_area", "address", "location_on", PartnerNewField::Text},
        {"partners_field_observations", "observations", "notes", PartnerNewField::Multiline},
    };
    return fields;
}

namespace {

QLabel* createLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    return plainLabel(text, font, color, {}, false, parent);
}

// Grows the notes field from 3 to 8 lines as the text needs.
void fitNotesHeight(QPlainTextEdit* edit) {
    const double line = lineHeight(edit->font());
    // For a plain text edit the document height is counted in lines, not pixels, and includes
    // wrapped ones. At a line height of 20, an empty field is 3 * 20 + 24 = 84 px tall, 5 lines
    // give 124, and 12 lines stop at 184.
    const int lines = std::clamp(int(edit->document()->size().height()), 3, 8);
    // The lines, the document's margins and the field's padding and border.
    edit->setFixedHeight(int(std::ceil(line * lines + 24)));
}

}  // namespace

PartnerCreateScreen::PartnerCreateScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("partner-create"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new KAppBar(s(QStringLiteral("partners_add_title")), this);
    check_ = new IconBtn(QStringLiteral("check"), bar_);
    check_->setToolTip(s(QStringLiteral("common_save")));
    connect(check_, &QAbstractButton::clicked, this, &PartnerCreateScreen::save);
    barSpinner_ = new Spinner(20, QColor(), bar_);
    bar_->addAction(barSpinner_);
    bar_->addAction(check_);
    column->addWidget(bar_);
    banner_ = new PartnersErrorBanner(this);
    // Closing the banner drops the stored message as well; otherwise the next render would show it
    // again.
    connect(banner_, &PartnersErrorBanner::closeClicked, this, [this] {
        error_.reset();
        render();
    });
    column->addWidget(banner_);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    body->setAutoFillBackground(true);
    body->setPalette(pal);
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(20, 16, 20, 24);
    form->setSpacing(6);
    auto* hint = createLabel(s(QStringLiteral("partners_add_hint")), uiFont(13), Tone::slate500, body);
    hint->setWordWrap(true);
    form->addWidget(hint);
    mode_ = new FilterChips({{QStringLiteral("published"), s(QStringLiteral("vesto_publish"))},
                             {QStringLiteral("draft"), s(QStringLiteral("vesto_save_draft"))}},
                            QStringLiteral("published"), body);
    connect(mode_, &FilterChips::chosen, this, [this](const QString& v) { setSaveAsDraft(v == QLatin1String("draft")); });
    form->addWidget(mode_);
    form->addSpacing(6);
    QWidget* previous = nullptr;
    for (const PartnerNewField& f : partnerNewFields()) {
        const QString key = QString::fromLatin1(f.key);
        auto* labelRow = new QHBoxLayout();
        labelRow->setSpacing(6);
        auto* icon = new QLabel(body);
        icon->setPixmap(iconPixmap(QString::fromLatin1(f.icon), 16, Tone::slate500, devicePixelRatioF()));
        labelRow->addWidget(icon);
        QString label = s(QString::fromLatin1(f.labelKey));
        auto* text = createLabel(label, uiFont(12.5, 600), Tone::slate700, body);
        labelRow->addWidget(text);
        // Both fields carry the mark although one of them is enough for hasIdentity.
        if (key == QLatin1String("name") || key == QLatin1String("company_name")) {
            labelRow->addWidget(createLabel(QStringLiteral(" *"), uiFont(12.5, 700), Tone::danger, body));
        }
        labelRow->addStretch(1);
        form->addSpacing(6);
        form->addLayout(labelRow);
        QWidget* editor = nullptr;
        if (f.keyboard == PartnerNewField::Multiline) {
            auto* edit = new QPlainTextEdit(body);
            styleInputField(edit);
            // Tab moves on to the next control instead of putting a tab character into the notes.
            edit->setTabChangesFocus(true);
            // Runs after the styling, so the height is measured with the font the field ends up
            // with.
            fitNotesHeight(edit);
            connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, key] {
                fitNotesHeight(edit);
                setFieldText(key, edit->toPlainText());
            });
            editor = edit;
        } else {
            auto* edit = new QLineEdit(body);
            styleInputField(edit);
            edit->setMinimumHeight(36);
            // The hints steer on-screen keyboards and input methods. They do not check what is
            // typed, so setFieldText accepts text of other kinds too.
            if (f.keyboard == PartnerNewField::Phone) edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
            if (f.keyboard == PartnerNewField::Email) edit->setInputMethodHints(Qt::ImhEmailCharactersOnly);
            if (f.keyboard == PartnerNewField::Web) edit->setInputMethodHints(Qt::ImhUrlCharactersOnly);
            connect(edit, &QLineEdit::textChanged, this, [this, key](const QString& t) { setFieldText(key, t); });
            connect(edit, &QLineEdit::returnPressed, this, [this, edit] {
                if (QWidget* next = edit->nextInFocusChain()) next->setFocus(Qt::TabFocusReason);
            });
            editor = edit;
        }
        editor->setObjectName(QStringLiteral("field-") + key);
        editors_.insert(key, editor);
        form->addWidget(editor);
        previous = editor;
    }
    Q_UNUSED(previous);
    form->addSpacing(16);
    wide_ = new KButton(QString(), KButton::Kind::Filled, body);
    wide_->setIconName(QStringLiteral("check"));
    connect(wide_, &QAbstractButton::clicked, this, &PartnerCreateScreen::save);
    form->addWidget(wide_);
    form->addStretch(1);
    scroll->setWidget(body);
    column->addWidget(scroll, 1);
    // Comes last because render touches the bar, banner, chips and wide button, which must all
    // exist by now. It starts the form with saving disabled until a name or company is entered.
    render();
}

// Keeps at most one entry per key and none for blank text: typing "A" appends, "AB" replaces it,
// and clearing the field removes it. The editor is not written back, so a direct call changes what
// is sent but not what is shown.
void PartnerCreateScreen::setFieldText(const QString& key, const QString& text) {
    qsizetype at = -1;
    for (qsizetype i = 0; i < fields_.size(); ++i)
        if (fields_.at(i).first == key) at = i;
    if (text.trimmed().isEmpty()) {
        if (at >= 0) fields_.removeAt(at);
    } else if (at >= 0) {
        fields_[at].second = text;
    } else {
        fields_.append({key, text});
    }
    render();
}

void PartnerCreateScreen::setSaveAsDraft(bool draft) {
    saveAsDraft_ = draft;
    render();
}

bool PartnerCreateScreen::hasIdentity() const {
    // Either the contact name or the company name is enough to save; the other fields are
    // optional.
    for (const auto& [key, text] : fields_)
        if ((key == QLatin1String("name") || key == QLatin1String("company_name")) && !text.trimmed().isEmpty()) return true;
    return false;
}

PartnerFields PartnerCreateScreen::valuesToSend() const {
    PartnerFields values;
    // Walks the table rather than fields_, so the values go out in form order, not in typing
    // order, and a key without a table entry is left out. Outer spaces are removed here, while
    // fields_ keeps the text as typed.
    for (const PartnerNewField& f : partnerNewFields()) {
        const QString key = QString::fromLatin1(f.key);
        for (const auto& [k, text] : fields_)
            if (k == key && !text.trimmed().isEmpty()) values.append({key, text.trimmed()});
    }
    return values;
}

QWidget* PartnerCreateScreen::editorFor(const QString& key) const { return editors_.value(key); }

void PartnerCreateScreen::save() {
    // Both the check icon and the wide button lead here. The saving_ test stops a second request
    // while one is running.
    if (!hasIdentity() || saving_) return;
    PartnerFields values = valuesToSend();
    if (values.isEmpty()) return;
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    // Set and rendered before the task starts, so the form is already locked when control returns
    // to the event loop.
    saving_ = true;
    error_.reset();
    render();
    // The values and the status are fixed at this moment; edits made while the request runs do not
    // reach it.
    fireAndForget(saveTask(std::move(values), saveAsDraft_ ? QStringLiteral("draft") : QStringLiteral("published")));
}

// The parameters are taken by value because the coroutine outlives the call in save; references
// would dangle after the first suspension.
QCoro::Task<void> PartnerCreateScreen::saveTask(PartnerFields values, QString status) {
    QPointer<PartnerCreateScreen> self(this);
    std::optional<QString> statusArg = status;
    std::optional<QString> visibility = QStringLiteral("private");
    try {
        const qint64 id = co_await PartnersApi::save(std::move(values), 0, statusArg, visibility);
        // The screen may have been closed during the wait. Past this point members are touched
        // only after this check, here and in the catch block.
        if (!self) co_return;
        QPointer<Navigator> nav = Navigator::of(self);
        // Without a usable id there is no detail page to open, so the form just closes.
        if (id <= 0) {
            if (nav) nav->maybePop();
            co_return;
        }
        // The detail page takes the form's place, on the same navigator (the one of a desktop
        // page keeps the rail beside it; the navigator's own parent would be the window's).
        if (nav && nav->canPop() && nav->top() == self) {
            nav->pop();
            // Read after the pop, this is the page that was under the form. It serves as the
            // starting point for the detail page, since the form is on its way out.
            QWidget* below = nav->top();
            openPartnerDetail(below ? below : static_cast<QWidget*>(self), id);
        } else {
            openPartnerDetail(self, id);
        }
    } catch (...) {
        if (!self) co_return;
        // Unlocks the form with its texts still in place, so the user can try again.
        saving_ = false;
        bool expired = false;
        try {
            // Rethrowing inside the handler is how the type is examined: a 401 is picked out, and
            // other exceptions fall through to the empty catch.
            std::rethrow_exception(std::current_exception());
        } catch (const ApiException& e) {
            expired = e.status() == 401;
        } catch (...) {
        }
        // After the inner handlers have ended, the current exception is the original one again. A
        // 401 leaves error_ empty, so the form is unlocked without a banner.
        if (!expired) error_ = partnersError(std::current_exception());
        render();
    }
}

// Derives the look of the controls from saving_, error_, saveAsDraft_ and fields_, so a method
// that changes one of these calls it afterwards. It runs on every keystroke and leaves the editors
// alone, which keeps the cursor in place.
void PartnerCreateScreen::render() {
    const bool can = hasIdentity() && !saving_;
    // The spinner takes the place of the check icon during a save, while the wide button stays
    // visible and is only disabled.
    check_->setVisible(!saving_);
    check_->setEnabled(hasIdentity());
    check_->setActive(hasIdentity());
    barSpinner_->setVisible(saving_);
    banner_->setVisible(error_.has_value());
    banner_->setMessage(error_.value_or(QString()));
    mode_->setSelected(saveAsDraft_ ? QStringLiteral("draft") : QStringLiteral("published"));
    wide_->setText(saveAsDraft_ ? s(QStringLiteral("vesto_save_draft")) : s(QStringLiteral("common_save")));
    wide_->setEnabled(can);
}

}  // namespace quilta
