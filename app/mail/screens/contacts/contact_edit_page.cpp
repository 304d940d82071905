/*
 * Lets the user fill in a new contact or change an existing one, and sends it to the server. The
 * constructor fills the fields from c_; after that the line edits hold the text, extra_ the
 * further address fields, and photo_ a change of photo. A picked file is encoded by photoDataUrl()
 * on a worker thread and stored by applyPickedPhoto(). save() collects the values through input(),
 * checks the address and closes the page with it, so the opener knows which contact to load.
 * saving_ keeps a second save from starting meanwhile.
 */
#include "mail/screens/contacts/contact_edit_page.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/api_error.h"
#include "mail/core/app_state.h"
#include "mail/core/mail_api.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/contacts/contact_parts.h"
#include "mail/screens/settings/settings_ctl.h"
#include "mail/widgets/common.h"
#include "mail/widgets/contact_photo.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrent>
#include <QtCore/QBuffer>
#include <QtCore/QJsonArray>
#include <QtCore/QPointer>
#include <QtGui/QImageReader>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {

QString edText(const char* key) { return L::t(QString::fromLatin1(key)); }

// A cancelled dialog returns an empty name; it becomes nullopt, so pickPhoto() has a single test
// for "nothing chosen".
std::function<std::optional<QString>(QWidget*)> editorPickerDefault() {
    return [](QWidget* context) -> std::optional<QString> {
        const QString chosen = QFileDialog::getOpenFileName(context, edText("app_ct_photo"), QString(),
                                                            QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.gif *.bmp *.heic)"));
        if (chosen.isEmpty()) return std::nullopt;
        return chosen;
    };
}

// Starts out holding the real dialog, so pickPhoto() calls it without testing for an empty hook. A
// replacement must be callable too.
std::function<std::optional<QString>(QWidget*)>& editorPicker() {
    static std::function<std::optional<QString>(QWidget*)> hook = editorPickerDefault();
    return hook;
}

QLineEdit* editorField(QWidget* parent, const QString& text, const QString& hint) {
    const KTokens& t = lettraTheme().tokens;
    auto* f = new QLineEdit(text, parent);
    f->setPlaceholderText(hint);
    f->setMinimumHeight(42);
    f->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 10px; padding: 0 12px; background: %2; color: %3;"
                                    " font-size: 14px; }")
                         .arg(contactColor(t.divider).name(), contactColor(t.background).name(), contactColor(t.text).name()));
    return f;
}

QLabel* editorCaption(QWidget* parent, const QString& text) {
    return contactText(text, QStringLiteral("font-size: 12px; font-weight: 600; color: %1;").arg(contactColor(lettraTheme().tokens.muted).name()),
                       parent);
}

// The worker's result: (the data URL, the error text).
std::pair<QString, QString> editorEncode(const QString& path) {
    // Runs on a worker thread, so it must not touch widgets or the page. A failure travels back as
    // text in second, which pickPhoto() tests before it uses first.
    std::pair<QString, QString> out;
    try {
        out.first = ContactEditPage::photoDataUrl(path);
    } catch (const std::exception& e) {
        out.second = errText(e);
    }
    return out;
}

}  // namespace

std::function<std::optional<QString>(QWidget*)>& ContactEditPage::imagePicker() { return editorPicker(); }
void ContactEditPage::resetForTest() { editorPicker() = editorPickerDefault(); }

// Turns an image file into a PNG data URL that fits a square of kPhotoSide, and throws StateError
// when it cannot be read or written. Smaller images keep their size. It works with QImage rather
// than QPixmap because it runs off the GUI thread.
QString ContactEditPage::photoDataUrl(const QString& path) {
    QImageReader reader(path);
    // The limit is in megabytes. An image that would need more makes read() return a null image,
    // which ends in the "decode" error below.
    reader.setAllocationLimit(128);
    // Applies the orientation stored in the file, so a photo taken sideways comes out upright. The
    // bound is a square, so a quarter turn after scaling still fits.
    reader.setAutoTransform(true);
    // Asks for the size without decoding the pixels, so a large image can be reduced while it is
    // read. With a side of S, 4S x 2S becomes S x S/2.
    const QSize full = reader.size();
    if (full.isValid() && (full.width() > contacts::kPhotoSide || full.height() > contacts::kPhotoSide))
        reader.setScaledSize(full.scaled(contacts::kPhotoSide, contacts::kPhotoSide, Qt::KeepAspectRatio));
    QImage img = reader.read();
    if (img.isNull()) throw StateError(QStringLiteral("decode"));
    // Catches the images whose size was not known before reading and which therefore came in
    // unscaled.
    if (img.width() > contacts::kPhotoSide || img.height() > contacts::kPhotoSide)
        img = img.scaled(contacts::kPhotoSide, contacts::kPhotoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!img.save(&buffer, "PNG") || png.isEmpty()) throw StateError(QStringLiteral("decode"));
    // Base64 makes 4 characters of every 3 bytes and the prefix has 22, so a PNG of 3000 bytes
    // gives 4022 characters. applyPickedPhoto() measures this length.
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// No contact means a new one: c_ is then an empty object, so the fields and oldEmail_ start empty.
// An existing contact's address stays in oldEmail_ however the field is edited, and input() passes
// both on.
ContactEditPage::ContactEditPage(std::optional<QJsonObject> contact, QWidget* parent)
    : QWidget(parent), c_(contact.value_or(QJsonObject{})), isNew_(!contact) {
    setObjectName(QStringLiteral("lettra-contact-editor"));
    const KTokens& t = lettraTheme().tokens;
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, contactColor(t.surface));
    setPalette(pal);
    oldEmail_ = contacts::recordText(c_, QStringLiteral("email"));
    title_ = edText(isNew_ ? "ct_new" : "ct_edit");

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    QHBoxLayout* actions = nullptr;
    // contactBar() hands back the layout for the bar's own buttons through the last argument; the
    // Save button is added to it next. The back arrow closes without a result, which the opener
    // reads as "nothing saved".
    col->addWidget(contactBar(this, title_, [this] { closePage(this); }, &actions));
    auto* barSave = new QPushButton(edText("save"), this);
    barSave->setObjectName(QStringLiteral("lettra-contact-bar-save"));
    barSave->setFlat(true);
    barSave->setCursor(Qt::PointingHandCursor);
    barSave->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; font-size: 14px; border: none; padding: 0 12px; }"
                                          " QPushButton:disabled { color: %2; }")
                               .arg(contactColor(t.dark ? t.accent : t.accentInk).name(), contactColor(t.muted).name()));
    actions->addWidget(barSave);
    saves_.append(barSave);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(20, 18, 20, 40);
    list->setSpacing(0);

    // The photo row.
    auto* photoRow = new QHBoxLayout;
    photoRow->setSpacing(16);
    photoView_ = new KContactPhoto(ContactPhotoLook{oldEmail_, contacts::recordText(c_, QStringLiteral("name")), currentPhoto(), 88}, body);
    photoRow->addWidget(photoView_);
    auto* chips = new QVBoxLayout;
    chips->setSpacing(8);
    chips->addStretch();
    auto* pick = contactActionChip(edText("app_ct_photo"), QStringLiteral("edit"), body);
    pick->setObjectName(QStringLiteral("lettra-contact-pick-photo"));
    connect(pick, &QAbstractButton::clicked, this, [this] { quilta::fireAndForget(pickPhoto()); });
    chips->addWidget(pick, 0, Qt::AlignLeft);
    removePhoto_ = contactActionChip(edText("remove"), QStringLiteral("trash"), body);
    removePhoto_->setObjectName(QStringLiteral("lettra-contact-remove-photo"));
    connect(removePhoto_, &QAbstractButton::clicked, this, &ContactEditPage::removePhoto);
    chips->addWidget(removePhoto_, 0, Qt::AlignLeft);
    chips->addStretch();
    photoRow->addLayout(chips);
    photoRow->addStretch();
    list->addLayout(photoRow);
    list->addSpacing(22);

    const auto field = [&](const char* caption, const QString& value, const char* hint) {
        list->addWidget(editorCaption(body, edText(caption)));
        list->addSpacing(6);
        QLineEdit* f = editorField(body, value, edText(hint));
        list->addWidget(f);
        list->addSpacing(14);
        return f;
    };
    name_ = field("name", contacts::recordText(c_, QStringLiteral("name")), "ct_fullname_ph");
    name_->setObjectName(QStringLiteral("lettra-contact-name"));
    // Connected after the field has its text, so filling it does not call refreshPhoto() while the
    // page is still being built.
    connect(name_, &QLineEdit::textChanged, this, &ContactEditPage::refreshPhoto);
    email_ = field("ct_main_email", oldEmail_, "ct_email_ph");
    email_->setObjectName(QStringLiteral("lettra-contact-email"));
    email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    list->addWidget(editorCaption(body, edText("app_ct_extra_emails")));
    list->addSpacing(6);
    extraBox_ = new QVBoxLayout;
    extraBox_->setSpacing(8);
    list->addLayout(extraBox_);
    list->addSpacing(8);
    // extraBox_ has to be in place before this loop, as addExtra() appends to it. A null entry
    // becomes an empty field, and another value that is not a string appears as its JSON text.
    for (const QJsonValue& v : c_.value(QStringLiteral("emails")).toArray())
        addExtra(v.isString() ? v.toString() : (v.isNull() ? QString() : QString::fromUtf8(quilta::compactJson(v))));
    auto* add = contactActionChip(edText("ct_add_email"), QStringLiteral("plus"), body);
    add->setObjectName(QStringLiteral("lettra-contact-add-email"));
    connect(add, &QAbstractButton::clicked, this, [this] { addExtra(); });
    list->addWidget(add, 0, Qt::AlignLeft);
    list->addSpacing(16);
    phone_ = field("ct_phone", contacts::recordText(c_, QStringLiteral("phone")), "ct_phone_ph");
    phone_->setObjectName(QStringLiteral("lettra-contact-phone"));
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    company_ = field("ct_company", contacts::recordText(c_, QStringLiteral("company")), "ct_company_ph");
    company_->setObjectName(QStringLiteral("lettra-contact-company"));
    // field() already left 14 px below the company field, so these 10 bring the gap above the
    // button to 24.
    list->addSpacing(24 - 14);
    auto* save = contactFilledButton(edText("save"), {}, body);
    save->setObjectName(QStringLiteral("lettra-contact-save"));
    list->addWidget(save);
    saves_.append(save);
    list->addStretch();
    // Both Save buttons, in the bar and at the end of the form, are wired here and share one path.
    // this-> is needed because the local button named save hides the method.
    for (QPushButton* b : std::as_const(saves_)) connect(b, &QPushButton::clicked, this, [this] { quilta::fireAndForget(this->save()); });
    scroll->setWidget(body);
    col->addWidget(scroll, 1);
    refreshPhoto();
}

// photo_ has three states: unset means untouched and the record's photo applies, an empty string
// means removed, and other text is the newly picked data URL.
QString ContactEditPage::currentPhoto() const { return photo_ ? *photo_ : contacts::recordText(c_, QStringLiteral("photo")); }

// Passes the texts as typed, blank extra fields included. in.photo stays optional, so an untouched
// photo can still be told from a removed one.
contacts::EditorInput ContactEditPage::input() const {
    contacts::EditorInput in;
    in.email = email_->text();
    in.name = name_->text();
    in.oldEmail = oldEmail_;
    in.phone = phone_->text();
    in.company = company_->text();
    for (QLineEdit* f : extra_) in.extra.append(f->text());
    in.photo = photo_;
    return in;
}

void ContactEditPage::refreshPhoto() {
    if (!photoView_) return;
    // The picture follows the name as it is typed but stays tied to the old address, so typing in
    // the address field does not change it.
    photoView_->setLook(ContactPhotoLook{oldEmail_, name_ ? name_->text() : QString(), currentPhoto(), 88});
    if (removePhoto_) removePhoto_->setVisible(!currentPhoto().isEmpty());
}

void ContactEditPage::addExtra(const QString& text) {
    auto* row = new QWidget;
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    QLineEdit* f = editorField(row, text, edText("ct_email_ph"));
    f->setObjectName(QStringLiteral("lettra-contact-extra"));
    f->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    h->addWidget(f, 1);
    auto* x = new KIconButton(QStringLiteral("x"), edText("remove"), row, 18, 36);
    h->addWidget(x);
    // The index is looked up at the click because removals shift it: with three rows, deleting the
    // first moves the last from 2 to 1. A row already taken out but not yet destroyed gives -1 and
    // is ignored.
    connect(x, &QAbstractButton::clicked, this, [this, f] {
        const int at = int(extra_.indexOf(f));
        if (at >= 0) removeExtra(at);
    });
    extra_.append(f);
    extraBox_->addWidget(row);
}

// Takes the field out of extra_ at once, so input() no longer sees it. The row is destroyed later
// because the click comes from a button inside it, which must outlive its own signal.
void ContactEditPage::removeExtra(int index) {
    if (index < 0 || index >= extra_.size()) return;
    QLineEdit* f = extra_.takeAt(index);
    QWidget* row = f->parentWidget();
    extraBox_->removeWidget(row);
    row->deleteLater();
}

void ContactEditPage::removePhoto() {
    // An empty string, not nullopt: nullopt would bring the record's photo back.
    photo_ = QString();
    refreshPhoto();
}

QCoro::Task<void> ContactEditPage::pickPhoto() {
    QPointer<ContactEditPage> self(this);
    // The file dialog runs its own event loop, so the page may be destroyed before it returns;
    // self is tested before anything else is used.
    const std::optional<QString> path = imagePicker()(this);
    if (!path || !self) co_return;
    const QString file = *path;
    QFuture<std::pair<QString, QString>> work = QtConcurrent::run(editorEncode, file);
    // Waits without blocking the interface. If the page is no longer shown afterwards, the result
    // is dropped without a message.
    const std::pair<QString, QString> encoded = co_await work;
    if (!isShown(QPointer<QWidget>(self.data()))) co_return;
    if (!encoded.second.isEmpty()) {
        MailMessageBar::I().toast(edText("ct_img_fail") + encoded.second, true);
        co_return;
    }
    applyPickedPhoto(encoded.first);
}

void ContactEditPage::applyPickedPhoto(const QString& dataUrl) {
    // The limit counts characters of the data URL, not bytes of the image, and a length equal to
    // it is refused as well. A refusal leaves photo_ as it was.
    if (dataUrl.size() >= contacts::kPhotoLimitChars) {
        MailMessageBar::I().toast(edText("ct_img_fail") + humanBytes(dataUrl.size()), true);
        return;
    }
    photo_ = dataUrl;
    refreshPhoto();
}

void ContactEditPage::followSaving() {
    for (QPushButton* b : std::as_const(saves_)) b->setEnabled(!saving_);
}

// Reads the fields once, before the request, so typing during the upload does not alter what is
// sent. The address that is checked is also the one handed to the opener.
QCoro::Task<void> ContactEditPage::save() {
    if (saving_) co_return;
    QPointer<ContactEditPage> self(this);
    const contacts::EditorInput in = input();
    const QString address = contacts::editorAddress(in);
    if (!looksLikeEmail(address)) {
        MailMessageBar::I().toast(edText("ct_invalid_email"), true);
        co_return;
    }
    // Set after the address check, so a refused address leaves the buttons enabled.
    saving_ = true;
    followSaving();
    const quilta::OrderedJsonObject body = contacts::editorBody(in);
    try {
        MailApi api(AppState::instance());
        co_await api.saveContact(body);
        // Comes before the page test, so the rest of the app learns of the saved contact even when
        // this page was closed during the request.
        AppState::instance().bump();
        if (!isShown(QPointer<QWidget>(self.data()))) co_return;
        MailMessageBar::I().toast(edText("app_ct_saved"));
        // saving_ stays true here, so a further click while the page closes does not save again.
        closePage(self, address);
    } catch (...) {
        if (!isShown(QPointer<QWidget>(self.data()))) co_return;
        // Reached only with the page still shown. Clearing the flag enables both buttons for
        // another try, with the typed values still in place.
        saving_ = false;
        followSaving();
        MailMessageBar::I().toast(edText("fail_prefix") + errText(std::current_exception()), true);
    }
}

}  // namespace lettra
