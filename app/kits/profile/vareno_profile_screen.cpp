/*
 * Shows a profile as a scrolling page of text fields, photo tiles and document cards, and sends
 * the person's changes to the server. load() and save() fill data_ from a reply, scheduleRedraw()
 * requests a rebuild, and redraw() makes a new widget tree from data_. The line editors are the
 * exception: they are kept in editors_, one per key, and moved into the new tree. The actions are
 * coroutines that may outlast the page, so they hold a QPointer to it and test that after a wait
 * before touching members. busy_ marks a running save or photo upload.
 */
#include "kits/profile/vareno_profile_screen.h"

#include "core/base/fire_and_forget.h"
#include "kits/profile/capture_screen.h"
#include "kits/profile/document_screen.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/refresh_area.h"
#include "widgets/surfaces.h"
#include "widgets/text_block.h"
#include "widgets/ui_style.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedLayout>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// The refresh callback is a plain function that must hand back a Task; this one finishes at once
// and is returned when the page is already gone.
QCoro::Task<void> profileNothing() { co_return; }

QLabel* profileIcon(const QString& icon, double size, const QColor& color) {
    auto* label = new QLabel;
    label->setPixmap(iconPixmap(icon, size, color, label->devicePixelRatioF()));
    label->setFixedSize(int(size), int(size));
    return label;
}

// Opens the birth-date picker when the field is clicked.
class ProfileClickFilter : public QObject {
public:
    ProfileClickFilter(QObject* parent, std::function<void()> onClick) : QObject(parent), onClick_(std::move(onClick)) {}
    // Returning true keeps the release from the line edit; other events pass through. The calendar
    // icon inside the field is a child button of its own, so its clicks do not arrive here and
    // personal() connects it separately.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            onClick_();
            return true;
        }
        return false;
    }

private:
    std::function<void()> onClick_;
};

// One photo tile: the picture box (0.8 for the face, 0.6 otherwise) and its label under it.
class ProfilePhotoTile : public QWidget {
public:
    ProfilePhotoTile(const ProfileCtx& ctx, const PhotoRecord& photo, const QImage& local, bool readOnly,
                     std::function<void()> onTap)
        : photo_(photo), local_(local), readOnly_(readOnly), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("kp_photo_") + photo.kind);
        const ProfileStrings s = ctx.s();
        label_ = s.photo(photo.kind) + (photo.required ? QStringLiteral(" *") : QString());
        placeholder_ = s.t(readOnly ? QStringLiteral("no_photo") : QStringLiteral("tap_to_add"));
        // A local picture takes precedence over the stored one. The child widget for the url is
        // created only without it, so a photo just uploaded is painted from memory.
        if (local_.isNull() && photo.url) {
            image_ = new PrivateImage(ctx, *photo.url, this);
            image_->setCornerRadius(11);
        }
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The height follows from the width, so layouts have to ask heightForWidth() instead of
        // using a fixed size.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        if (!readOnly) setCursor(Qt::PointingHandCursor);
    }
    double ratio() const { return photo_.kind == QLatin1String("face") ? 0.8 : 0.6; }
    bool hasHeightForWidth() const override { return true; }
    // The extra 26 pixels hold the label. A face tile 200 wide needs 200 / 0.8 = 250, plus 26, so
    // 276; another kind needs 200 / 0.6, rounded up to 334, plus 26, so 360.
    int heightForWidth(int w) const override { return int(std::ceil(w / ratio())) + 26; }
    QSize sizeHint() const override { return QSize(200, heightForWidth(200)); }
    // The half-pixel inset puts the centre of the one-pixel border on a pixel centre, which keeps
    // the line sharp.
    QRectF box() const { return QRectF(0.5, 0.5, width() - 1.0, std::ceil(width() / ratio()) - 1.0); }
    PrivateImage* image() const { return image_; }

protected:
    void resizeEvent(QResizeEvent*) override {
        // The picture lies one pixel inside the border. Its corner radius of 11 is the border's 12
        // less that pixel, so the two curves run parallel.
        if (image_) image_->setGeometry(box().adjusted(1, 1, -1, -1).toRect());
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        const QRectF b = box();
        QPainterPath shape;
        shape.addRoundedRect(b, 12, 12);
        p.fillPath(shape, Tone::slate50);
        if (!local_.isNull()) {
            p.save();
            p.setClipPath(shape);
            profilePaintImage(p, b, local_);
            p.restore();
        } else if (!image_) {
            // Reached when there is neither a local picture nor a stored one. With image_ set, the
            // child widget fills the box and no placeholder is drawn.
            const QString icon = photo_.kind == QLatin1String("face") ? QStringLiteral("face") : QStringLiteral("accessibility_new");
            paintIcon(p, QRectF(b.left(), b.center().y() - 30, b.width(), 36), icon, Tone::slate400, 36);
            p.setFont(uiFont(12));
            p.setPen(Tone::slate500);
            p.drawText(QRectF(b.left() + 4, b.center().y() + 12, b.width() - 8, 20), Qt::AlignHCenter | Qt::AlignTop,
                       elide(p.font(), placeholder_, b.width() - 8));
        }
        p.setPen(QPen(Tone::slate200, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
        p.setFont(uiFont(13, 600));
        p.setPen(Tone::ink);
        // The label uses the strip reserved by heightForWidth(). For a face tile 200 wide the box
        // ends at 249.5, so the text area runs from 255.5 to 275.5 within a height of 276.
        p.drawText(QRectF(0, b.bottom() + 6, width(), 20), Qt::AlignHCenter | Qt::AlignTop, elide(p.font(), label_, width()));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The tap counts on release and only inside the tile, so a person can cancel it by
        // dragging out before letting go.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    }

private:
    PhotoRecord photo_;
    QImage local_;
    bool readOnly_;
    std::function<void()> onTap_;
    QString label_;
    QString placeholder_;
    PrivateImage* image_ = nullptr;
};

// The photo tiles side by side, equal widths, 12 px apart, at most 420 px wide and centred.
class ProfilePhotoRow : public QWidget {
public:
    // The tiles become children of the row, which thereby owns and deletes them. They are in no
    // layout; resizeEvent() places them.
    explicit ProfilePhotoRow(QList<ProfilePhotoTile*> tiles) : tiles_(std::move(tiles)) {
        for (ProfilePhotoTile* t : tiles_) t->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override {
        int h = 0;
        // The width is cut to whole pixels exactly as in resizeEvent(), so the height requested
        // here is enough for the tallest tile as it is later placed.
        for (ProfilePhotoTile* t : tiles_) h = std::max(h, t->heightForWidth(int(tileWidth(w))));
        return h;
    }
    QSize sizeHint() const override { return QSize(420, heightForWidth(420)); }

protected:
    void resizeEvent(QResizeEvent*) override {
        const double rowW = std::min(420.0, double(width()));
        const double left = (width() - rowW) / 2;
        // Takes the full width, because tileWidth() applies the 420 limit itself. With two tiles
        // in a row 600 wide, left is 90 and each tile is (420 - 12) / 2 = 204 wide, so they start
        // at 90 and 306 and end at 510.
        const double w = tileWidth(width());
        for (int i = 0; i < tiles_.size(); ++i)
            tiles_[i]->setGeometry(int(left + i * (w + 12)), 0, int(w), tiles_[i]->heightForWidth(int(w)));
    }

private:
    double tileWidth(int width) const {
        // Counting at least one tile avoids a division by zero in an empty row.
        const int n = std::max<int>(1, int(tiles_.size()));
        return (std::min(420.0, double(width)) - 12 * (n - 1)) / n;
    }
    QList<ProfilePhotoTile*> tiles_;
};

// A clickable card.
class ProfileTapCard : public QWidget {
public:
    explicit ProfileTapCard(std::function<void()> onTap) : onTap_(std::move(onTap)) { setCursor(Qt::PointingHandCursor); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        p.setPen(QPen(Tone::slate200, 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
};

}  // namespace

VarenoProfileScreen::VarenoProfileScreen(std::shared_ptr<VarenoProfileClient> client, QString language, ProfilePicker picker,
                                         QString title, QWidget* parent)
    : QWidget(parent), title_(std::move(title)) {
    // The context is filled before anything else because the retry button's text is read through
    // it and load(), started at the end, takes the client from it.
    ctx_.client = std::move(client);
    ctx_.language = std::move(language);
    ctx_.picker = std::move(picker);
    setObjectName(QStringLiteral("kp_profile"));
    auto* column = pageColumn(this);
    bar_ = new KAppBar(title_, this);
    column->addWidget(bar_);
    auto* holder = new QWidget(this);
    // The three views are created once and stay in the stack; redraw() chooses which one is
    // visible and replaces only the content of the list.
    stack_ = new QStackedLayout(holder);
    column->addWidget(holder, 1);

    loadingView_ = new QWidget;
    auto* loadingBox = new QVBoxLayout(loadingView_);
    loadingBox->addStretch();
    loadingBox->addWidget(new Spinner(28, uiTheme().scheme.primary), 0, Qt::AlignHCenter);
    loadingBox->addStretch();
    stack_->addWidget(loadingView_);

    errorView_ = new QWidget;
    auto* errorBox = new QVBoxLayout(errorView_);
    errorBox->setContentsMargins(24, 24, 24, 24);
    errorBox->addStretch();
    errorLabel_ = new QLabel;
    errorLabel_->setObjectName(QStringLiteral("kp_error"));
    errorLabel_->setAlignment(Qt::AlignCenter);
    errorLabel_->setWordWrap(true);
    errorLabel_->setFont(uiFont(14));
    errorBox->addWidget(errorLabel_);
    errorBox->addSpacing(12);
    auto* retry = new KButton(ctx_.s().t(QStringLiteral("retry")), KButton::Kind::Outlined);
    retry->setObjectName(QStringLiteral("kp_retry"));
    QPointer<VarenoProfileScreen> self(this);
    connect(retry, &QAbstractButton::clicked, this, [self] {
        if (self) fireAndForget(self->load());
    });
    errorBox->addWidget(retry, 0, Qt::AlignHCenter);
    errorBox->addStretch();
    stack_->addWidget(errorView_);

    area_ = new RefreshArea;
    area_->setObjectName(QStringLiteral("kp_list"));
    // The lambda is not a coroutine itself. It returns the task of load(), so its captures need
    // not survive the wait.
    area_->setOnRefresh([self]() -> QCoro::Task<void> {
        if (!self) return profileNothing();
        return self->load();
    });
    stack_->addWidget(area_);
    // With neither data nor an error yet, this selects the progress indicator before the first
    // request starts.
    redraw();
    fireAndForget(load());
}

VarenoProfileScreen::~VarenoProfileScreen() {
    // Whatever the page took and did not send is not kept.
    for (const QString& file : ProfileFiles::files()) ProfileFiles::discard(ProfileFiles::folder() + QLatin1Char('/') + file);
}

QString VarenoProfileScreen::errorMessage() const { return error_ ? errorText(error_, ctx_.s()) : QString(); }

// Fetches the profile and replaces the page's state with it. Failures are kept in error_ and not
// thrown, so callers such as takePhoto() continue after waiting. If data is already on hand, a
// failed reload leaves the list on screen, since redraw() shows the error view only without data.
QCoro::Task<void> VarenoProfileScreen::load() {
    QPointer<VarenoProfileScreen> self(this);
    // A copy of the pointer keeps the client alive until its request ends, even if the page is
    // closed during the wait.
    std::shared_ptr<VarenoProfileClient> client = ctx_.client;
    error_ = nullptr;
    if (!data_) scheduleRedraw();  // the error view gives way to the progress indicator
    std::optional<ProfileData> loaded;
    std::exception_ptr failure;
    try {
        loaded = co_await client->load();
    } catch (...) {
        failure = std::current_exception();
    }
    // The page may have been destroyed during the wait. From here on members are used, so this
    // test has to come first.
    if (!self) co_return;
    if (loaded) {
        PrivateImage::clear();
        data_ = *loaded;
        // The consent tick follows the server again, so a tick that was set but not yet saved is
        // reset by a reload.
        consented_ = data_->consented;
        for (const PersonalField& field : data_->schema)
            editorFor(field.key)->setText(profileMapValue(data_->personal, field.key));
    } else {
        error_ = failure;
    }
    scheduleRedraw();
}

// Returns the one editor of a key, creating it on first use. Because it is kept between rebuilds,
// typed text survives a redraw; load() and save() are what overwrite it.
QLineEdit* VarenoProfileScreen::editorFor(const QString& key) {
    QLineEdit* e = editors_.value(key);
    if (e) return e;
    e = new QLineEdit(this);
    // A new editor is a direct child of the page and in no layout yet, so it stays hidden until
    // personal() places and shows it.
    e->hide();
    e->setObjectName(QStringLiteral("kp_f_") + key);
    e->setMinimumHeight(40);
    if (key == QLatin1String("phone") || key == QLatin1String("emergency_phone"))
        e->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    else if (key == QLatin1String("postal_code"))
        e->setInputMethodHints(Qt::ImhDigitsOnly);
    if (key == QLatin1String("birth_date")) {
        QPointer<VarenoProfileScreen> self(this);
        e->installEventFilter(new ProfileClickFilter(e, [self] {
            // The lock is tested at click time, since the schema can change after the filter is
            // installed. fieldLocked() finds the field by its key, so the flags given here matter
            // only if the schema has no such field.
            if (self && !self->fieldLocked(PersonalField{QStringLiteral("birth_date"), false, true})) fireAndForget(self->pickBirth());
        }));
    }
    editors_.insert(key, e);
    return e;
}

void VarenoProfileScreen::setConsent(bool on) {
    // Consent that the server has already recorded cannot be withdrawn here. Otherwise no redraw
    // is needed, because the checkbox already shows its new state and save() reads consented_ when
    // it runs.
    if (data_ && data_->consented) return;
    consented_ = on;
    emit stateChanged();
}

// One missing item has its own wording without a number, three give the "missing_count" text with
// "{n}" replaced by 3, and none gives "complete". It is empty until data has arrived.
QString VarenoProfileScreen::headerLine() const {
    if (!data_) return {};
    const ProfileStrings s = ctx_.s();
    const qsizetype n = data_->missing.size();
    if (n == 1) return s.t(QStringLiteral("missing_one"));
    if (n > 1) return s.t(QStringLiteral("missing_count"), {{QStringLiteral("n"), QString::number(n)}});
    return s.t(QStringLiteral("complete"));
}

// Gives a note for this one source only; an empty result makes buildList() leave out the box. In
// read-only mode the server's purpose text is preferred to the built-in one.
QString VarenoProfileScreen::noteText() const {
    if (!data_ || data_->source != QLatin1String("dorvex")) return {};
    const ProfileStrings s = ctx_.s();
    if (data_->readOnly) return data_->purpose.value_or(s.t(QStringLiteral("read_only")));
    return s.t(QStringLiteral("source_dorvex"));
}

// A read-only page locks every field. Otherwise the current schema decides by key, and the flag of
// the passed field is used only when the schema does not list it.
bool VarenoProfileScreen::fieldLocked(const PersonalField& field) const {
    if (readOnly()) return true;
    if (data_)
        for (const PersonalField& f : data_->schema)
            if (f.key == field.key) return !f.editable;
    return !field.editable;
}

// The star asks the person to fill something in, so a required field that is locked goes without
// it.
QString VarenoProfileScreen::fieldLabel(const PersonalField& field) const {
    return ctx_.s().field(field.key) + (field.required && !fieldLocked(field) ? QStringLiteral(" *") : QString());
}

// Picks one line per document, and the order is the priority. The limit includes both ends: 0 and
// 30 days left show the expiry text, while 31 or a negative number goes on to the next case. A
// rejected document with 12 days left therefore shows the expiry, not its review note.
QString VarenoProfileScreen::docLine(const DocRecord& doc) const {
    const ProfileStrings s = ctx_.s();
    if (doc.status == ProfileStatus::expired && doc.expiresOn)
        return s.t(QStringLiteral("expired_on"), {{QStringLiteral("d"), *doc.expiresOn}});
    if (doc.daysToExpire && *doc.daysToExpire >= 0 && *doc.daysToExpire <= 30)
        return s.t(QStringLiteral("expiring"), {{QStringLiteral("n"), QString::number(*doc.daysToExpire)}});
    if (doc.status == ProfileStatus::rejected && doc.reviewNote && !doc.reviewNote->isEmpty())
        return s.t(QStringLiteral("review_note")) + QStringLiteral(": ") + *doc.reviewNote;
    return s.t(doc.required ? QStringLiteral("required") : QStringLiteral("optional"));
}

// Listeners get the signal at once, before the widgets have been rebuilt, so they should read the
// page's state and not its widgets.
void VarenoProfileScreen::scheduleRedraw() {
    emit stateChanged();
    redraws_.schedule();
}

void VarenoProfileScreen::redraw() {
    if (!data_) {
        if (error_) {
            errorLabel_->setText(errorText(error_, ctx_.s()));
            stack_->setCurrentWidget(errorView_);
        } else {
            stack_->setCurrentWidget(loadingView_);
        }
        return;
    }
    // buildList() runs before setContent(), so the kept editors have already moved into the new
    // tree when the old content is replaced.
    area_->setContent(profileCentered(buildList()), true);
    stack_->setCurrentWidget(area_);
}

QLabel* VarenoProfileScreen::sectionTitle(const QString& text) {
    auto* label = new QLabel(text);
    label->setFont(uiFont(15, 700));
    label->setStyleSheet(QStringLiteral("color: #1E293B; margin-top: 8px;"));
    return label;
}

QWidget* VarenoProfileScreen::buildList() {
    const ProfileStrings s = ctx_.s();
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(16, 16, 16, 32);
    column->setSpacing(12);
    column->addWidget(header());
    const QString note = noteText();
    if (!note.isEmpty()) {
        auto* box = new ProfileTintBox(QColor(0x15, 0x65, 0xC0, 18), 12);
        box->setObjectName(QStringLiteral("kp_note"));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
        row->addWidget(profileIcon(QStringLiteral("info_outline"), 18, QColor::fromRgba(0xFF1565C0)), 0, Qt::AlignTop);
        auto* text = new QLabel(note);
        text->setWordWrap(true);
        text->setFont(uiFont(12));
        row->addWidget(text, 1);
        column->addWidget(box);
    }
    if (!data_->schema.isEmpty()) {
        column->addWidget(sectionTitle(s.t(QStringLiteral("sec_personal"))));
        column->addWidget(personal());
        // The save button is part of the consent card, so a read-only profile or one without
        // fields offers no way to save.
        if (!readOnly()) column->addWidget(consentCard());
    }
    if (!data_->photos.isEmpty()) {
        column->addWidget(sectionTitle(s.t(QStringLiteral("sec_photos"))));
        column->addWidget(photos());
    }
    if (!data_->documents.isEmpty()) {
        column->addWidget(sectionTitle(s.t(QStringLiteral("sec_docs"))));
        for (const DocRecord& doc : data_->documents) column->addWidget(docTile(doc));
    }
    column->addStretch();
    return list;
}

QWidget* VarenoProfileScreen::header() {
    const ProfileStrings s = ctx_.s();
    const QColor color = statusColor(data_->status);
    QColor tint = color;
    tint.setAlphaF(0.08);
    auto* card = new ProfileTintBox(tint, 12);
    card->setObjectName(QStringLiteral("kp_header"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    row->addWidget(profileIcon(profileStatusIcon(data_->status), 30, color), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* status = new QLabel(s.status(profileStatusWire(data_->status)));
    status->setFont(uiFont(16, 700));
    status->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    texts->addWidget(status);
    auto* line = new QLabel(headerLine());
    line->setFont(uiFont(13));
    line->setStyleSheet(QStringLiteral("color: #475569;"));
    texts->addWidget(line);
    row->addLayout(texts, 1);
    return card;
}

QWidget* VarenoProfileScreen::personal() {
    const ProfileStrings s = ctx_.s();
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    QPointer<VarenoProfileScreen> self(this);
    for (const PersonalField& field : data_->schema) {
        const bool locked = fieldLocked(field);
        QLineEdit* e = editorFor(field.key);
        // The editor is reused from the previous build and still carries that build's icon;
        // without this step each redraw would add another one.
        for (QAction* a : e->actions()) e->removeAction(a);
        // A birth date cannot be typed even when it is editable. It comes from the picker, which
        // keeps the text in one format.
        e->setReadOnly(locked || field.key == QLatin1String("birth_date"));
        e->setEnabled(true);
        if (locked) {
            e->addAction(makeIcon(QStringLiteral("lock"), 18, Tone::slate500), QLineEdit::TrailingPosition);
        } else if (field.key == QLatin1String("birth_date")) {
            QAction* pick = e->addAction(makeIcon(QStringLiteral("calendar_today"), 18, Tone::slate600), QLineEdit::TrailingPosition);
            connect(pick, &QAction::triggered, this, [self] {
                if (self) fireAndForget(self->pickBirth());
            });
        }
        auto* fieldBox = new QWidget;
        auto* fieldColumn = new QVBoxLayout(fieldBox);
        fieldColumn->setContentsMargins(0, 0, 0, 0);
        fieldColumn->setSpacing(4);
        auto* label = new QLabel(fieldLabel(field));
        label->setObjectName(QStringLiteral("kp_label_") + field.key);
        label->setFont(uiFont(12, 600));
        label->setStyleSheet(QStringLiteral("color: #334155;"));
        fieldColumn->addWidget(label);
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(e, 1);
        // editorFor() hid the editor explicitly, and Qt does not show such a widget along with its
        // parent, so it needs its own show().
        e->show();
        if (field.key == QLatin1String("postal_code") && !locked) {
            auto* search = new IconBtn(QStringLiteral("search"));
            search->setObjectName(QStringLiteral("kp_postal"));
            search->setToolTip(s.t(QStringLiteral("postal_search")));
            connect(search, &QAbstractButton::clicked, this, [self] {
                if (self) fireAndForget(self->postal());
            });
            row->addWidget(search);
        }
        fieldColumn->addLayout(row);
        if (field.key == QLatin1String("postal_code") && !locked) {
            auto* hint = new QLabel(s.t(QStringLiteral("postal_hint")));
            hint->setFont(uiFont(11));
            hint->setStyleSheet(QStringLiteral("color: #64748B;"));
            hint->setWordWrap(true);
            fieldColumn->addWidget(hint);
        }
        column->addWidget(fieldBox);
    }
    return box;
}

QWidget* VarenoProfileScreen::consentCard() {
    const ProfileStrings s = ctx_.s();
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* purpose = new QLabel(data_->purpose.value_or(s.t(QStringLiteral("purpose_default"))));
    purpose->setObjectName(QStringLiteral("kp_purpose"));
    purpose->setWordWrap(true);
    purpose->setFont(uiFont(13));
    purpose->setStyleSheet(QStringLiteral("color: #334155;"));
    column->addWidget(purpose);
    auto* box = new QCheckBox(s.t(QStringLiteral("consent")));
    box->setObjectName(QStringLiteral("kp_consent"));
    box->setFont(uiFont(13, 600));
    // Set before the signal is connected, so that building the card does not call setConsent().
    box->setChecked(consented_);
    box->setEnabled(!data_->consented);
    QPointer<VarenoProfileScreen> self(this);
    connect(box, &QCheckBox::toggled, this, [self](bool on) {
        if (self) self->setConsent(on);
    });
    column->addWidget(box);
    auto* save = new KButton(s.t(QStringLiteral("save")), KButton::Kind::Filled);
    save->setObjectName(QStringLiteral("kp_save"));
    save->setIconName(busy_ ? QString() : QStringLiteral("save"));
    save->setEnabled(!busy_);
    save->setMinimumHeight(44);
    if (busy_) {
        auto* spin = new Spinner(16, Qt::white, save);
        // Centres the 16-pixel spinner in a button of the minimum height: (44 - 16) / 2 = 14 from
        // the top. It takes the place of the icon left out above.
        spin->move(14, 14);
    }
    connect(save, &QAbstractButton::clicked, this, [self] {
        // busy_ is read again at click time, because the button may have been built before the
        // work began.
        if (self && !self->busy_) fireAndForget(self->save());
    });
    column->addWidget(save);
    auto* card = new KCard(inner, QMargins(16, 14, 16, 14));
    card->setObjectName(QStringLiteral("kp_consent_card"));
    return card;
}

QWidget* VarenoProfileScreen::photos() {
    QList<ProfilePhotoTile*> tiles;
    QPointer<VarenoProfileScreen> self(this);
    for (const PhotoRecord& photo : data_->photos) {
        // The kind is copied for the callback, since the record belongs to data_, which the next
        // load or save replaces. The image lookup below gives a null image if nothing was uploaded
        // from this page, and the tile then uses the stored url.
        const QString kind = photo.kind;
        tiles.append(new ProfilePhotoTile(ctx_, photo, localPhotoImages_.value(kind), readOnly(), [self, kind] {
            if (self && !self->readOnly() && !self->busy_) fireAndForget(self->takePhoto(kind));
        }));
    }
    return new ProfilePhotoRow(tiles);
}

QWidget* VarenoProfileScreen::docTile(const DocRecord& doc) {
    const ProfileStrings s = ctx_.s();
    QPointer<VarenoProfileScreen> self(this);
    // The callback keeps the type and not the record; openDoc() looks the record up again in the
    // data current at that time.
    const QString type = doc.type;
    auto* card = new ProfileTapCard([self, type] {
        if (self) fireAndForget(self->openDoc(type));
    });
    card->setObjectName(QStringLiteral("kp_doc_") + type);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    row->addWidget(profileIcon(profileStatusIcon(doc.status), 24, statusColor(doc.status)), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new QLabel(s.doc(type));
    title->setFont(uiFont(14, 600));
    texts->addWidget(title);
    auto* line = new QLabel(docLine(doc));
    line->setObjectName(QStringLiteral("kp_doc_line"));
    line->setWordWrap(true);
    // Leaves room for two lines of the 12-point text plus two pixels, so a long review note cannot
    // stretch the card.
    line->setMaximumHeight(int(2 * lineHeight(uiFont(12)) + 2));
    line->setFont(uiFont(12));
    line->setStyleSheet(QStringLiteral("color: #64748B;"));
    texts->addWidget(line);
    row->addLayout(texts, 1);
    row->addWidget(new StatusChip(doc.status, s), 0, Qt::AlignVCenter);
    return card;
}

// Sends the editable fields and takes over the profile in the reply. busy_ is set before the first
// wait and cleared on success and failure alike, otherwise the save button would stay disabled.
// After a failure the typed text is left in place for another try.
QCoro::Task<void> VarenoProfileScreen::save() {
    QPointer<VarenoProfileScreen> self(this);
    const ProfileStrings s = ctx_.s();
    if (!data_ || busy_) co_return;
    // Nothing may be sent without the tick, because the client puts "consent": true into each save
    // request.
    if (!consented_) {
        showInfo(this, s.t(QStringLiteral("consent_needed")));
        co_return;
    }
    busy_ = true;
    scheduleRedraw();
    ProfileTextMap personal;
    for (const PersonalField& field : data_->schema) {
        // Locked fields are left out of the request altogether, even though their editors hold
        // text.
        if (!field.editable) continue;
        const QLineEdit* e = editors_.value(field.key);
        personal.append({field.key, e ? e->text().trimmed() : QString()});
    }
    std::shared_ptr<VarenoProfileClient> client = ctx_.client;
    std::optional<ProfileData> saved;
    std::exception_ptr failure;
    try {
        saved = co_await client->save(personal);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (saved) {
        self->data_ = *saved;
        // The editors take the values from the reply, so what the server stored replaces what was
        // typed, including any change it made.
        for (auto it = self->editors_.begin(); it != self->editors_.end(); ++it)
            it.value()->setText(profileMapValue(saved->personal, it.key()));
        self->consented_ = true;
        showInfo(self, s.t(QStringLiteral("saved")));
    } else {
        showInfo(self, errorText(failure, s));
    }
    self->busy_ = false;
    self->scheduleRedraw();
}

// Fills the address from the postal code. One candidate is used directly, several are offered in a
// list, and cancelling that list leaves the address as it was.
QCoro::Task<void> VarenoProfileScreen::postal() {
    QPointer<VarenoProfileScreen> self(this);
    const ProfileStrings s = ctx_.s();
    const QLineEdit* zipEditor = editors_.value(QStringLiteral("postal_code"));
    // Checked here although the client checks too: the client would answer a malformed code with
    // an empty list, and the person would read "nothing found" in place of the hint about the
    // format.
    const std::optional<QString> code = normalizePostal(zipEditor ? zipEditor->text() : QString());
    if (!code) {
        showInfo(this, s.t(QStringLiteral("postal_hint")));
        co_return;
    }
    std::shared_ptr<VarenoProfileClient> client = ctx_.client;
    std::exception_ptr failure;
    try {
        const QList<ProfileTextMap> candidates = co_await client->postal(*code);
        if (!self) co_return;
        if (candidates.isEmpty()) {
            showInfo(self, s.t(QStringLiteral("postal_none")));
            co_return;
        }
        QStringList labels;
        for (const ProfileTextMap& c : candidates) labels.append(profileAddressLabel(c));
        QString label = labels.first();
        if (labels.size() > 1) {
            const QString title = s.t(QStringLiteral("postal_pick"));
            const std::optional<int> chosen = co_await profileChoose(self, title, labels);
            // Tests the page again after the second wait, and lets only an index inside the list
            // reach labels.at().
            if (!self || !chosen || *chosen < 0 || *chosen >= labels.size()) co_return;
            label = labels.at(*chosen);
        }
        QLineEdit* address = self->editors_.value(QStringLiteral("address"));
        // Caught by the handler just below, so a schema without an address field ends in a message
        // like any other failure.
        if (!address) throw std::runtime_error("no address field");
        // An address that already begins with the found text is kept, so a house number added by
        // hand is not lost: with the label "A", the text "A 1-2-3" stays, while "B 4" becomes "A".
        if (!address->text().startsWith(label)) address->setText(label);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && self) showInfo(self, errorText(failure, s));
}

// Both the click on the field and its calendar icon lead here. The choice is limited to the time
// from 1 January 1920 to today.
QCoro::Task<void> VarenoProfileScreen::pickBirth() {
    QPointer<VarenoProfileScreen> self(this);
    QLineEdit* e = editors_.value(QStringLiteral("birth_date"));
    if (!e) co_return;
    QDate initial = QDate::fromString(e->text().trimmed(), Qt::ISODate);
    // An empty or unreadable text opens the picker at this date.
    if (!initial.isValid()) initial = QDate(1990, 1, 1);
    const QDate first(1920, 1, 1);
    const QDate last = QDate::currentDate();
    const std::optional<QDate> picked = co_await profilePickDate(this, initial, first, last);
    if (!self || !picked) co_return;
    // The editor is looked up again after the wait instead of using the earlier pointer. The
    // format written is the one Qt::ISODate reads back the next time.
    QLineEdit* field = self->editors_.value(QStringLiteral("birth_date"));
    if (field) field->setText(picked->toString(QStringLiteral("yyyy-MM-dd")));
}

// Takes one picture, uploads it and reloads the profile. The file returned by the capture screen
// belongs to this method from then on, so each path after it has to discard the file.
QCoro::Task<void> VarenoProfileScreen::takePhoto(QString kind) {
    QPointer<VarenoProfileScreen> self(this);
    if (readOnly() || busy_) co_return;
    const ProfileStrings s = ctx_.s();
    const bool face = kind == QLatin1String("face");
    const QString title = s.photo(kind);
    const QString hint = s.t(face ? QStringLiteral("guide_face") : QStringLiteral("guide_body"));
    const std::optional<QString> path =
        co_await CaptureScreen::open(this, ctx_, face ? CaptureGuide::face : CaptureGuide::body, title, hint);
    if (!path) co_return;
    // The picture was taken but the page closed meanwhile, so the file is removed without being
    // uploaded.
    if (!self) {
        ProfileFiles::discard(*path);
        co_return;
    }
    self->busy_ = true;
    self->scheduleRedraw();
    std::shared_ptr<VarenoProfileClient> client = ctx_.client;
    std::exception_ptr failure;
    try {
        co_await client->uploadPhoto(kind, *path);
    } catch (...) {
        failure = std::current_exception();
    }
    // The picture has to be read into memory before the file is discarded on the next line; the
    // tile is later painted from this image.
    const QImage shown = failure ? QImage() : profileLoadImage(*path);
    // Runs after success and failure, and before the page is tested, so closing the page during
    // the upload does not leave the file behind.
    ProfileFiles::discard(*path);
    if (!self) co_return;
    if (!failure) {
        self->localPhotoPaths_.insert(kind, *path);
        self->localPhotoImages_.insert(kind, shown);
        // The reload brings the new status and the list of missing items. It is another wait, so
        // the page is tested once more before busy_ is cleared.
        co_await self->load();
    } else {
        showInfo(self, errorText(failure, s));
    }
    if (!self) co_return;
    self->busy_ = false;
    self->scheduleRedraw();
}

// Opens the document's own screen, also in read-only mode, where the flag is passed on. The
// profile is fetched again only if that screen reports a change.
QCoro::Task<void> VarenoProfileScreen::openDoc(QString type) {
    QPointer<VarenoProfileScreen> self(this);
    if (!data_) co_return;
    // A copy, because data_ can be replaced while the document screen is open.
    std::optional<DocRecord> record;
    for (const DocRecord& d : data_->documents)
        if (d.type == type) record = d;
    if (!record) co_return;
    const bool changed = co_await DocumentScreen::open(this, ctx_, *record, readOnly());
    if (!self || !changed) co_return;
    co_await self->load();
}

}  // namespace quilta
