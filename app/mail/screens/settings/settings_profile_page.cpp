/*
 * Builds the mailbox profile form from the controller's stored settings and saves back only the
 * values that differ from them. The text fields and the time zone wait for the save button, while
 * a photo change or removal goes to the server at once and ends in a refresh of the account data.
 * Both photo actions share one busy flag, which swaps the avatar for a spinner and disables both
 * photo buttons until the refresh is over. The network and decoding steps are coroutines, so the
 * page can be closed while one is suspended; guarded pointers are there to notice that.
 */
#include "mail/screens/settings/settings_profile_page.h"

#include "core/base/fire_and_forget.h"
#include "core/net/app_config.h"
#include "mail/core/app_state.h"
#include "mail/core/mail_api.h"
#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"
#include "widgets/controls.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrent>
#include <QtCore/QBuffer>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtGui/QPainter>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {
// A given colour is used for the icon, the text and the border alike, as on the red remove button.
// Without one, the text and icon take the theme's text colour and the border takes the divider
// colour.
QPushButton* profileOutlined(const QString& icon, const QString& text, QWidget* parent, std::optional<QColor> colour = {}) {
    const KTokens& t = lettraTheme().tokens;
    const QColor ink = colour.value_or(mailColor(t.text));
    auto* b = new QPushButton(text, parent);
    if (!icon.isEmpty()) b->setIcon(KIcon::icon(icon, 16, ink));
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(36);
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2; border-radius: 18px;"
                                    " padding: 0 14px; font-size: 13.5px; } QPushButton:disabled { color: %3; }")
                         .arg(ink.name(), colour ? colour->name() : mailColor(t.divider).name(), mailColor(t.muted).name()));
    return b;
}
}  // namespace

const QStringList& ContaPage::zones() {
    static const QStringList z{QStringLiteral("Asia/Tokyo"),        QStringLiteral("Asia/Manila"),     QStringLiteral("America/Sao_Paulo"),
                               QStringLiteral("America/Manaus"),    QStringLiteral("America/Recife"),  QStringLiteral("America/Rio_Branco"),
                               QStringLiteral("America/New_York"),  QStringLiteral("Europe/Lisbon"),   QStringLiteral("Europe/London"),
                               QStringLiteral("UTC")};
    return z;
}

// Only the label loses its underscores; the value stays the zone identifier that gets stored.
// "America/Sao_Paulo" is thus listed as "America/Sao Paulo" but saved with the underscore.
QList<PickOption> ContaPage::zoneOptions(const QString& stored) {
    QList<PickOption> out;
    for (const QString& z : zones()) out.append({z, QString(z).replace(QLatin1Char('_'), QLatin1Char(' '))});
    // A stored "Europe/Paris" becomes an eleventh option here. Without it the picker would hold a
    // current value that matches none of its entries. An empty or already listed zone adds
    // nothing.
    if (!stored.isEmpty() && !zones().contains(stored)) out.append({stored, QString(stored).replace(QLatin1Char('_'), QLatin1Char(' '))});
    return out;
}

// The one static object is handed out by reference, so assigning to the result changes the picker
// for every page in the process until it is assigned again.
PhotoPicker& ContaPage::photoPicker() {
    static PhotoPicker picker;
    return picker;
}

// Uses no widget and no member of the page, which is what lets pickAvatar() run it on a worker
// thread.
QByteArray ContaPage::encodePhoto(const QString& path) {
    // This limit is a static Qt setting in megabytes: it applies to every QImageReader in the
    // process, not just this one. An image that would need more memory fails in read() and ends as
    // an empty result.
    QImageReader::setAllocationLimit(kReaderLimitMb);
    QImageReader reader(path);
    // The orientation stored in the file must be applied to the pixels now, because the JPEG
    // written below carries no orientation tag that a viewer could use.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Asking the reader for the smaller size lets formats that support it avoid a full-size
    // decode: 4000 × 3000 is read as 512 × 384. Very thin pictures round down to zero on one side
    // (10000 × 5 gives 512 × 0), so each side is raised to at least 1. The limit is square, so a
    // later rotation by 90 degrees cannot break it.
    if (size.isValid() && (size.width() > kPhotoSide || size.height() > kPhotoSide))
        reader.setScaledSize(size.scaled(kPhotoSide, kPhotoSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull()) return {};
    // Catches formats whose size is not known before decoding, since those skipped the scaled read
    // above.
    if (image.width() > kPhotoSide || image.height() > kPhotoSide)
        image = image.scaled(kPhotoSide, kPhotoSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // JPEG has no alpha: lay the picture on white.
    QImage flat(image.size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the fill is also what gives transparent areas a
    // defined colour. The fresh image takes over none of the source's text entries, which keeps
    // them out of the JPEG.
    flat.fill(Qt::white);
    {
        // The inner block ends the painter before the writer reads the image.
        QPainter p(&flat);
        p.drawImage(0, 0, image);
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(kPhotoQuality);
    if (!writer.write(flat)) return {};
    return out;
}

ContaPage::ContaPage(Ctl* ctl, QWidget* parent)
    : SubPage(L::t(QStringLiteral("set_tab_conta")), nullptr, parent), ctl_(ctl) {
    setObjectName(QStringLiteral("lettra-settings-profile"));
    const KTokens& t = lettraTheme().tokens;
    QPointer<ContaPage> self(this);
    // Drops every connection already made on the save button, so that a click runs this page's
    // save() and nothing else.
    disconnect(saveButton(), nullptr, nullptr, nullptr);
    connect(saveButton(), &QPushButton::clicked, this, [self] {
        // A click that arrives while a save is still running is ignored.
        if (self && !self->busy()) quilta::fireAndForget(self->save());
    });
    // While no settings are loaded, a default Settings stands in and the fields start from its
    // values.
    const Settings s = ctl && ctl->settings() ? *ctl->settings() : Settings{};
    tz_ = s.timezone.isEmpty() ? fallbackZone() : s.timezone;

    addRow(new Hint(L::t(QStringLiteral("set_profile_hint"))));

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("lettra-google-card"));
    // The selector names the card itself. QLabel derives from QFrame, so a plain QFrame rule would
    // draw the border around the labels inside as well.
    card->setStyleSheet(QStringLiteral("QFrame#lettra-google-card { border: 1px solid %1; border-radius: 12px; background: %2; }")
                            .arg(mailColor(t.divider).name(), mailColor(t.background).name()));
    auto* cc = new QVBoxLayout(card);
    cc->setContentsMargins(14, 12, 14, 12);
    cc->setSpacing(6);
    auto* head = new QHBoxLayout;
    auto* title = new QLabel(L::t(QStringLiteral("set_google_title")), card);
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("font-size: 14.5px; font-weight: 600; color: %1; border: none;").arg(mailColor(t.text).name()));
    head->addWidget(title);
    head->addWidget(new Pill(L::t(QStringLiteral("set_google_managed"))));
    head->addStretch();
    cc->addLayout(head);
    auto* hint = mutedLine(htmlToText(L::t(QStringLiteral("set_google_hint"))), 12.5, card);
    hint->setStyleSheet(hint->styleSheet() + QStringLiteral(" border: none;"));
    cc->addWidget(hint);
    auto* buttons = new QHBoxLayout;
    googleLink_ = profileOutlined(QStringLiteral("external"), L::t(QStringLiteral("set_google_action")), card);
    googleLink_->setObjectName(QStringLiteral("lettra-google-link"));
    googleManage_ = profileOutlined(QStringLiteral("lock"), L::t(QStringLiteral("set_google_manage")), card);
    googleManage_->setObjectName(QStringLiteral("lettra-google-manage"));
    connect(googleLink_, &QPushButton::clicked, this, [self] {
        if (self) openWeb(self, quilta::AppConfig::dorvex(QStringLiteral("/auth/google/start.php?flow=link_user&return_to=mail")));
    });
    connect(googleManage_, &QPushButton::clicked, this, [self] {
        if (self) openWeb(self, quilta::AppConfig::dorvex(QStringLiteral("/modules/profile/index.php?tab=credentials")));
    });
    buttons->addWidget(googleLink_);
    buttons->addWidget(googleManage_);
    buttons->addStretch();
    cc->addLayout(buttons);
    addRow(gap(14));
    addRow(card);

    auto* photo = new QWidget;
    auto* pr = new QHBoxLayout(photo);
    pr->setContentsMargins(0, 18, 0, 0);
    pr->setSpacing(14);
    // The fixed size keeps the buttons beside it in place when redrawPhoto() swaps the avatar for
    // the smaller spinner.
    photoSlot_ = new QWidget(photo);
    photoSlot_->setFixedSize(64, 64);
    // Constructing the layout with the slot as its parent installs it there; redrawPhoto() relies
    // on that and does not test for a missing layout.
    new QVBoxLayout(photoSlot_);
    photoSlot_->layout()->setContentsMargins(0, 0, 0, 0);
    pr->addWidget(photoSlot_);
    change_ = profileOutlined(QStringLiteral("edit"), L::t(QStringLiteral("set_change_photo")), photo);
    change_->setObjectName(QStringLiteral("lettra-photo-change"));
    remove_ = profileOutlined(QStringLiteral("trash"), L::t(QStringLiteral("remove")), photo, mailColor(MailColors::kError));
    remove_->setObjectName(QStringLiteral("lettra-photo-remove"));
    connect(change_, &QPushButton::clicked, this, [self] {
        if (self) quilta::fireAndForget(self->pickAvatar());
    });
    connect(remove_, &QPushButton::clicked, this, [self] {
        if (self) quilta::fireAndForget(self->removeAvatar());
    });
    pr->addWidget(change_);
    pr->addWidget(remove_);
    pr->addStretch();
    addRow(photo);

    name_ = new Text(L::t(QStringLiteral("pf_display_name")), s.displayName, {.placeholder = L::t(QStringLiteral("pf_name_ph")), .top = 18});
    phone_ = new Text(L::t(QStringLiteral("set_phone")), s.phone, {.placeholder = L::t(QStringLiteral("ct_phone_ph")), .phone = true, .top = 18});
    initials_ = new Text(L::t(QStringLiteral("set_initials")), s.initials,
                         {.placeholder = L::t(QStringLiteral("set_initials_ph")), .maxLength = 4, .validator = new Upper, .top = 18});
    job_ = new Text(L::t(QStringLiteral("set_jobtitle")), s.jobTitle, {.placeholder = L::t(QStringLiteral("set_jobtitle_ph")), .top = 18});
    company_ = new Text(L::t(QStringLiteral("set_company")), s.company, {.placeholder = L::t(QStringLiteral("ct_company_ph")), .top = 18});
    // These names are the lookup keys of field() and match the keys that changes() writes, so a
    // rename has to be made in all three places.
    name_->setObjectName(QStringLiteral("displayName"));
    phone_->setObjectName(QStringLiteral("phone"));
    initials_->setObjectName(QStringLiteral("initials"));
    job_->setObjectName(QStringLiteral("jobTitle"));
    company_->setObjectName(QStringLiteral("company"));
    for (Text* f : {name_, phone_, initials_, job_, company_}) addRow(f);
    // The options get the raw stored zone while the selection gets tz_. When nothing is stored,
    // tz_ is the fallback "Asia/Tokyo", which is in the fixed list, so the selection has an entry
    // either way.
    zone_ = new PickerField(L::t(QStringLiteral("set_timezone")), tz_, zoneOptions(s.timezone), [self](const QString& v) {
        if (self) self->tz_ = v;
    }, 18);
    zone_->setObjectName(QStringLiteral("lettra-zone"));
    addRow(zone_);
    addRow(new Hint(L::t(QStringLiteral("set_lang_hint")), 8));

    // The first drawing happens here because the signal below only reports later changes. That
    // signal redraws just the photo, so a controller refresh does not overwrite text the user is
    // still typing.
    redrawPhoto();
    connect(ctl, &Ctl::changed, this, &ContaPage::redrawPhoto);
}

// Finds a field by its object name; an unknown key gives null.
Text* ContaPage::field(const QString& key) const {
    for (Text* f : {name_, phone_, initials_, job_, company_})
        if (f->objectName() == key) return f;
    return nullptr;
}

void ContaPage::redrawPhoto() {
    const Settings s = ctl_ && ctl_->settings() ? *ctl_->settings() : Settings{};
    QLayout* l = photoSlot_->layout();
    // takeAt() passes ownership of the layout item but not of its widget, so both are disposed of
    // separately. The widget is hidden first because deleteLater() leaves it alive until control
    // returns to the event loop.
    while (QLayoutItem* item = l->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (photoBusy_) {
        auto* ring = new quilta::Spinner(28, mailColor(lettraTheme().tokens.accent), photoSlot_);
        l->addWidget(ring);
        l->setAlignment(ring, Qt::AlignCenter);
    } else {
        KAvatarLook look;
        look.name = s.displayName.isEmpty() ? s.email : s.displayName;
        look.email = s.email;
        look.size = 64;
        look.photo = s.hasAvatar;
        auto* avatar = new KAvatar(look, photoSlot_);
        // The name combines the revision and the photo state, for example "av2true", so it differs
        // after each successful photo change.
        avatar->setObjectName(QStringLiteral("av%1%2").arg(photoRev_).arg(s.hasAvatar ? QStringLiteral("true") : QStringLiteral("false")));
        l->addWidget(avatar);
    }
    change_->setEnabled(!photoBusy_);
    remove_->setEnabled(!photoBusy_);
    remove_->setVisible(s.hasAvatar);
}

// Compares the cleaned field values with the settings as they are now, not as they were when the
// page opened. A stored "Ana" against a typed " Ana " gives no entry, while clearing the field
// gives the key with an empty string.
quilta::OrderedJsonObject ContaPage::changes() const {
    const Settings s = ctl_ && ctl_->settings() ? *ctl_->settings() : Settings{};
    quilta::OrderedJsonObject out;
    const auto put = [&out](const char* key, const QString& now, const QString& stored) {
        if (now != stored) out.insert(QString::fromLatin1(key), now);
    };
    put("displayName", name_->value().trimmed(), s.displayName);
    put("initials", initials_->value().trimmed().toUpper(), s.initials);
    put("phone", phone_->value().trimmed(), s.phone);
    put("jobTitle", job_->value().trimmed(), s.jobTitle);
    put("company", company_->value().trimmed(), s.company);
    // The stored side needs the same fallback as the constructor. Otherwise an account without a
    // zone would report "Asia/Tokyo" as a change although nobody touched the picker.
    put("timezone", tz_, s.timezone.isEmpty() ? fallbackZone() : s.timezone);
    return out;
}

QCoro::Task<void> ContaPage::save() {
    QPointer<ContaPage> self(this);
    // The changes are collected before the first suspension, so edits made during the request are
    // not part of it.
    const quilta::OrderedJsonObject body = changes();
    setBusy(true);
    const QPointer<QWidget> context(this);
    const QPointer<Ctl> ctl = ctl_;
    co_await submit(context, ctl, body, true);
    // The page may have been destroyed during the wait, so it is reached through the guarded
    // pointer and not through this.
    if (isShown(QPointer<QWidget>(self.data()))) self->setBusy(false);
}

QCoro::Task<void> ContaPage::pickAvatar() {
    if (photoBusy_) co_return;
    QPointer<ContaPage> self(this);
    std::optional<QString> path;
    if (photoPicker()) {
        path = photoPicker()(this);
    } else {
        const QString chosen = QFileDialog::getOpenFileName(this, L::t(QStringLiteral("set_change_photo")), QString(),
                                                            QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.bmp *.gif *.heic *.heif)"));
        if (!chosen.isEmpty()) path = chosen;
    }
    // The file dialog runs its own event loop, so the page can disappear while it is open. The
    // busy flag is set only after this point, which means a cancelled choice has nothing to undo.
    if (!path || !isShown(QPointer<QWidget>(self.data()))) co_return;
    photoBusy_ = true;
    redrawPhoto();
    const QString file = *path;
    // The task captures a copy of the path and not the page, so it can finish even if the page is
    // gone by then.
    QFuture<QByteArray> job = QtConcurrent::run([file] { return ContaPage::encodePhoto(file); });
    const QByteArray jpeg = co_await job;
    if (!isShown(QPointer<QWidget>(self.data()))) co_return;
    // An empty result covers unreadable files as well as failed encoding; nothing is uploaded in
    // that case.
    if (jpeg.isEmpty()) {
        MailMessageBar::I().toast(L::t(QStringLiteral("pf_invalid_img")), true);
        photoBusy_ = false;
        redrawPhoto();
        co_return;
    }
    MailApi api(AppState::instance());
    // C++ does not allow co_await inside a catch handler, so the exception is kept here and dealt
    // with after the block.
    std::exception_ptr failure;
    try {
        co_await api.uploadAvatar(jpeg);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        const QString doneKey = QString::fromLatin1("pf_photo_updated");
        co_await afterPhoto(doneKey);
        co_return;
    }
    if (!isShown(QPointer<QWidget>(self.data()))) co_return;
    MailMessageBar::I().toast(errText(failure), true);
    photoBusy_ = false;
    redrawPhoto();
}

// Follows the same busy and error steps as pickAvatar(), without the file choice and the encoding.
QCoro::Task<void> ContaPage::removeAvatar() {
    if (photoBusy_) co_return;
    QPointer<ContaPage> self(this);
    photoBusy_ = true;
    redrawPhoto();
    MailApi api(AppState::instance());
    std::exception_ptr failure;
    try {
        co_await api.removeAvatar();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        const QString doneKey = QString::fromLatin1("pf_photo_removed");
        co_await afterPhoto(doneKey);
        co_return;
    }
    if (!isShown(QPointer<QWidget>(self.data()))) co_return;
    MailMessageBar::I().toast(errText(failure), true);
    photoBusy_ = false;
    redrawPhoto();
}

// Entered with photoBusy_ still set. A redraw triggered by the refresh therefore keeps showing the
// spinner, and the avatar returns only at the end, drawn from the new settings.
QCoro::Task<void> ContaPage::afterPhoto(QString doneKey) {
    QPointer<ContaPage> self(this);
    // A local copy, because the page and its ctl_ member may be gone after the first wait.
    QPointer<Ctl> ctl = ctl_;
    std::exception_ptr failure;
    try {
        co_await AppState::instance().refreshMe();
        if (ctl) co_await ctl->refresh();
    } catch (...) {
        failure = std::current_exception();
    }
    // Comes before the check for the page and also runs after a failed refresh: the photo on the
    // server has changed by now, so cached images are out of date in either case.
    AuthImageCache::I().clear();
    if (!isShown(QPointer<QWidget>(self.data()))) co_return;
    if (failure) {
        MailMessageBar::I().toast(errText(failure), true);
    } else {
        // Counts only changes whose refresh succeeded as well; a failed refresh shows its error
        // instead of the success message.
        ++photoRev_;
        MailMessageBar::I().toast(L::t(doneKey));
    }
    photoBusy_ = false;
    redrawPhoto();
}

}  // namespace lettra
