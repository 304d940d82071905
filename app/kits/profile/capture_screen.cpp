/*
 * Lets the user pick one photo and hands its path to the coroutine waiting in open(). Whether
 * photo_ is set decides which pair of buttons is shown; pick() fills it and retake() empties it.
 * The page owns the file behind photo_ and deletes it on retake, replacement or closing, until
 * usePhoto() passes it to the waiter. The waiter and the page share a ProfileWait, so the result
 * outlives the page. The closing_ flag stops a second ending and tells a picker that returns late
 * that its photo is no longer wanted.
 */
#include "kits/profile/capture_screen.h"

#include "core/base/fire_and_forget.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/text_block.h"
#include "widgets/ui_style.h"

#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

CapturePreview::CapturePreview(CaptureGuide guide, QColor color, QWidget* parent)
    : QWidget(parent), painter_(guide, color) {
    setObjectName(QStringLiteral("kp_capture_preview"));
    setMinimumHeight(160);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CapturePreview::setImage(const QImage& image) {
    image_ = image;
    update();
}

void CapturePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const QRectF box(rect());
    QPainterPath clip;
    clip.addRoundedRect(box, 16, 16);
    // The clip rounds the ground, the photo and the guide alike. They are painted in that order,
    // so the guide stays visible on top, and without a photo it lies on the dark ground.
    p.setClipPath(clip);
    p.fillRect(box, QColor::fromRgba(0xFF1E2427));
    if (!image_.isNull()) profilePaintImage(p, box, image_, true);
    painter_.paint(p, box.size());
}

QCoro::Task<std::optional<QString>> CaptureScreen::open(QWidget* context, ProfileCtx ctx, CaptureGuide guide, QString title,
                                                        QString hint) {
    auto* page = new CaptureScreen(std::move(ctx), guide, std::move(title), std::move(hint));
    // Taken before the wait, because the page deletes itself when it ends and must not be touched
    // after the co_await.
    std::shared_ptr<ProfileWait> result = page->result();
    ProfilePages::push(context, page);
    const QVariant path = co_await ProfileWait::until(result);
    // A missing path and an empty one both count as no photo.
    if (!path.isValid() || path.toString().isEmpty()) co_return std::nullopt;
    co_return path.toString();
}

CaptureScreen::CaptureScreen(ProfileCtx ctx, CaptureGuide guide, QString title, QString hint, QWidget* parent)
    : QWidget(parent), ctx_(std::move(ctx)), guide_(guide), hint_(std::move(hint)) {
    setObjectName(QStringLiteral("kp_capture"));
    // Covers a close that goes through QWidget instead of this class's own close(): the page is
    // then deleted, and the destructor does the clean-up.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* column = pageColumn(this);
    bar_ = new KAppBar(title, this);
    auto* back = new IconBtn(QStringLiteral("arrow_back"));
    back->setObjectName(QStringLiteral("kp_back"));
    connect(back, &QAbstractButton::clicked, this, [this] { close(); });
    bar_->setLeading(back);
    column->addWidget(bar_);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 16);
    body->setSpacing(12);
    preview_ = new CapturePreview(guide_, uiTheme().scheme.primary, this);
    body->addWidget(preview_, 1);
    auto* hintRow = new QHBoxLayout;
    hintRow->setSpacing(8);
    auto* icon = new QLabel;
    icon->setPixmap(iconPixmap(QStringLiteral("info_outline"), 20, uiTheme().scheme.primary, devicePixelRatioF()));
    icon->setFixedSize(20, 20);
    hintRow->addWidget(icon, 0, Qt::AlignTop);
    auto* hintText = new TextBlock(hint_, [] { return uiFont(13); }, Tone::slate700, 1.4);
    hintText->setObjectName(QStringLiteral("kp_capture_hint"));
    hintRow->addWidget(hintText, 1);
    body->addLayout(hintRow);
    // This container stays for the life of the page; redrawButtons() only swaps what is in its
    // row.
    buttons_ = new QWidget(this);
    buttonRow_ = new QHBoxLayout(buttons_);
    buttonRow_->setContentsMargins(0, 0, 0, 0);
    buttonRow_->setSpacing(12);
    body->addWidget(buttons_);
    column->addLayout(body, 1);
    redrawButtons();
}

CaptureScreen::~CaptureScreen() {
    // A page destroyed from outside, for example with its parent, must still wake the waiter, or
    // open() would never complete. The test also protects an accepted photo: usePhoto() leaves
    // photo_ set, but by then the file belongs to the caller and must not be deleted.
    if (!result_->done()) {
        if (photo_) ProfileFiles::discard(*photo_);
        result_->finish();
    }
}

void CaptureScreen::redrawButtons() {
    // takeAt() hands over the layout item, which has to be deleted here. The button itself goes
    // through deleteLater(), because retake() gets here from the click handler of one of these
    // very buttons.
    while (QLayoutItem* item = buttonRow_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    const ProfileStrings s = ctx_.s();
    KButton* left;
    KButton* right;
    if (!photo_) {
        left = new KButton(s.t(QStringLiteral("from_gallery")), KButton::Kind::Outlined);
        left->setIconName(QStringLiteral("photo_library"));
        left->setObjectName(QStringLiteral("kp_gallery"));
        right = new KButton(s.t(QStringLiteral("take_photo")), KButton::Kind::Filled);
        right->setIconName(QStringLiteral("photo_camera"));
        right->setObjectName(QStringLiteral("kp_camera"));
        connect(left, &QAbstractButton::clicked, this, [this] { fireAndForget(pick(false)); });
        connect(right, &QAbstractButton::clicked, this, [this] { fireAndForget(pick(true)); });
    } else {
        left = new KButton(s.t(QStringLiteral("retake")), KButton::Kind::Outlined);
        left->setIconName(QStringLiteral("refresh"));
        left->setObjectName(QStringLiteral("kp_retake"));
        right = new KButton(s.t(QStringLiteral("use_photo")), KButton::Kind::Filled);
        right->setIconName(QStringLiteral("check"));
        right->setObjectName(QStringLiteral("kp_use_photo"));
        connect(left, &QAbstractButton::clicked, this, [this] { retake(); });
        connect(right, &QAbstractButton::clicked, this, [this] { usePhoto(); });
    }
    for (KButton* b : {left, right}) {
        b->setMinimumHeight(44);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttonRow_->addWidget(b, 1);
    }
}

QCoro::Task<void> CaptureScreen::pick(bool camera) {
    // The picker may stay open longer than the page lives. After the co_await, members are reached
    // only through this guarded pointer, and only once it has been tested.
    QPointer<CaptureScreen> self(this);
    // A copy, so that the function object exists until the picker returns, even if the page and
    // its context are gone.
    const ProfilePicker picker = ctx_.picker;
    if (!picker) co_return;
    const bool front = guide_ == CaptureGuide::face;
    const std::optional<QString> path = co_await picker(this, camera, front);
    // Cancelling the picker leaves an earlier photo and the buttons as they were.
    if (!path) co_return;
    // A closing page still exists until the event loop deletes it, so a valid pointer is not
    // enough. Nobody else knows of the new file at this point, so it is deleted here.
    if (!self || self->closing_) {
        ProfileFiles::discard(*path);
        co_return;
    }
    // The earlier photo is replaced and its file deleted, unless the picker returned the same path
    // again; deleting then would remove the new photo.
    if (self->photo_ && *self->photo_ != *path) ProfileFiles::discard(*self->photo_);
    self->photo_ = *path;
    self->preview_->setImage(profileLoadImage(*path));
    self->redrawButtons();
}

void CaptureScreen::retake() {
    if (photo_) ProfileFiles::discard(*photo_);
    photo_.reset();
    preview_->setImage(QImage());
    redrawButtons();
}

void CaptureScreen::usePhoto() {
    if (!photo_ || closing_) return;
    // Set before finish(), so anything that runs in response finds the page already closing.
    closing_ = true;
    // From here on the receiver owns the file. photo_ is left set, and the destructor leaves the
    // file alone because the wait is done.
    result_->finish(*photo_);
    hide();
    deleteLater();
}

void CaptureScreen::close() {
    if (closing_) return;
    closing_ = true;
    if (photo_) ProfileFiles::discard(*photo_);
    photo_.reset();
    // Finishes without a path, which open() turns into no photo. The file has been deleted by
    // then, so nothing is left behind.
    result_->finish();
    hide();
    deleteLater();
}

}  // namespace quilta
