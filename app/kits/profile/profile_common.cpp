/*
 * Provides what the profile pages share: status chips, private pictures, page pushing, a folder
 * for picture files and two dialogs that coroutines can await. ProfileWait turns a dialog's
 * signals into one result, where the first finish wins. The pusher and the date and choice hooks
 * are process-wide and, once set, replace the built-in behaviour. PrivateImage looks in a
 * process-wide byte cache first and asks the client only on a miss. None of this shared state is
 * locked, so it has to stay on one thread.
 */
#include "kits/profile/profile_common.h"

#include "core/base/fire_and_forget.h"
#include "core/base/owner_only.h"
#include "platform/app_paths.h"
#include "widgets/icons.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QCoro/QCoroSignal>
#include <QtCore/QCalendar>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUuid>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QResizeEvent>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// Keeps the bytes as the client returned them, keyed by path and shared by all PrivateImage
// widgets. Nothing is evicted by size or age; an entry stays until forget() or clear().
QHash<QString, QByteArray>& privateImageCache() {
    static QHash<QString, QByteArray> cache;
    return cache;
}

ProfilePages::Pusher& profilePusher() {
    static ProfilePages::Pusher pusher;
    return pusher;
}

ProfileDateHook& profileDateHook() {
    static ProfileDateHook hook;
    return hook;
}

ProfileChoiceHook& profileChoiceHook() {
    static ProfileChoiceHook hook;
    return hook;
}

// Keeps a page over the whole window it was put on.
class ProfilePageFollower : public QObject {
public:
    // The page is the follower's parent, so the event filter ends together with the page. The page
    // must already be a child of the window, because the window's rect is applied as a geometry in
    // the window's own coordinates.
    ProfilePageFollower(QWidget* window, QWidget* page) : QObject(page), window_(window), page_(page) {
        window->installEventFilter(this);
        page->setGeometry(window->rect());
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Resize && page_) page_->setGeometry(window_->rect());
        // The event is only observed; returning true would keep the resize from the window itself.
        return false;
    }

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> page_;
};

}  // namespace

QColor profileErrorColor() { return Tone::danger; }

// The scheme does not affect the result. Incomplete and missing leave the switch and share the
// colour returned at the end.
QColor statusColor(ProfileStatus status, const ColorScheme& scheme) {
    Q_UNUSED(scheme);
    switch (status) {
    case ProfileStatus::approved: return QColor::fromRgba(0xFF2E7D32);
    case ProfileStatus::inReview: return QColor::fromRgba(0xFF1565C0);
    case ProfileStatus::expired:
    case ProfileStatus::rejected: return profileErrorColor();
    case ProfileStatus::incomplete:
    case ProfileStatus::missing: break;
    }
    return QColor::fromRgba(0xFFB26A00);
}

QString profileStatusIcon(ProfileStatus status) {
    switch (status) {
    case ProfileStatus::approved: return QStringLiteral("verified");
    case ProfileStatus::inReview: return QStringLiteral("hourglass_top");
    case ProfileStatus::expired: return QStringLiteral("event_busy");
    case ProfileStatus::rejected: return QStringLiteral("undo");
    case ProfileStatus::incomplete:
    case ProfileStatus::missing: break;
    }
    return QStringLiteral("error_outline");
}

// The label is looked up once here, so an existing chip keeps its text if the strings change
// later.
StatusChip::StatusChip(ProfileStatus status, const ProfileStrings& strings, QWidget* parent)
    : QWidget(parent), status_(status), text_(strings.status(profileStatusWire(status))) {
    setObjectName(QStringLiteral("kp_status_chip"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize StatusChip::sizeHint() const {
    const QFont font = uiFont(12, 600);
    // The width is padding, icon, gap, text, padding, plus 1 to make up for the cut to int: a text
    // 40.6 wide gives 79.6, stored as 79. paintEvent starts the text at 28 (10 + 14 + 4) and gives
    // it width - 36, here 43, so it still fits. Both places must change together.
    return QSize(int(10 + 14 + 4 + textWidth(font, text_) + 10 + 1), int(std::max(14.0, lineHeight(font)) + 8));
}

void StatusChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const QColor color = statusColor(status_);
    QColor tint = color;
    tint.setAlphaF(0.12);
    const QRectF box = QRectF(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(tint);
    p.drawRoundedRect(box, std::min(20.0, box.height() / 2), std::min(20.0, box.height() / 2));
    paintIcon(p, QRectF(10, (box.height() - 14) / 2, 14, 14), profileStatusIcon(status_), color, 14);
    p.setFont(uiFont(12, 600));
    p.setPen(color);
    p.drawText(QRectF(28, 0, box.width() - 36, box.height()), Qt::AlignVCenter | Qt::AlignLeft, text_);
}

QStringList& profileShownInfos() {
    static QStringList shown;
    return shown;
}

// Each text is also appended to profileShownInfos(), which is not trimmed here. The context plays
// no part in where the toast appears.
void showInfo(QWidget* context, const QString& text) {
    Q_UNUSED(context);
    profileShownInfos().append(text);
    toast(text);
}

// A non-empty message in a VarenoProfileException is shown as it is. Other standard exceptions are
// sorted by words in what(): "Connection refused" contains "connection" and gives the offline
// text. A null failure or an unknown exception type leaves the text empty and ends in the general
// error.
QString errorText(std::exception_ptr failure, const ProfileStrings& strings) {
    QString text;
    try {
        if (failure) std::rethrow_exception(failure);
    } catch (const VarenoProfileException& e) {
        if (e.message() && !e.message()->isEmpty()) return *e.message();
        return strings.t(QStringLiteral("error"));
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text.clear();
    }
    const QString lower = text.toLower();
    if (lower.contains(QLatin1String("socket")) || lower.contains(QLatin1String("timeout")) ||
        lower.contains(QLatin1String("connection")))
        return strings.t(QStringLiteral("offline"));
    return strings.t(QStringLiteral("error"));
}

QString ProfileFiles::folder() {
    const QString path = AppPaths::cacheDir() + QStringLiteral("/vareno_profile");
    OwnerOnly::ensureFolder(path);
    return path;
}

// Only makes up a name; no file is created. The suffix is appended unchanged, so it must bring its
// own dot, as in ".jpg".
QString ProfileFiles::newPath(const QString& suffix) {
    return folder() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces) + suffix;
}

void ProfileFiles::protect(const QString& path) {
    OwnerOnly::narrow(path);
}

// Compares canonical folders, so links and ".." are resolved before the test. Only direct children
// count: a file in a subfolder gives false.
bool ProfileFiles::inFolder(const QString& path) {
    if (path.isEmpty()) return false;
    return QFileInfo(path).absoluteDir().canonicalPath() == QDir(folder()).canonicalPath();
}

// Paths outside the folder are ignored silently, so callers may pass any picture path without
// risking a file that lives elsewhere.
void ProfileFiles::discard(const QString& path) {
    if (inFolder(path)) QFile::remove(path);
}

// Returns bare names, not paths. Join them with folder() before calling discard(), or they are
// resolved against the working directory.
QStringList ProfileFiles::files() { return QDir(folder()).entryList(QDir::Files | QDir::Hidden); }

// The flag and the value are set before the signal, because a coroutine resumed by it reads
// value() straight away. Later calls change nothing, which lets several dialog signals report to
// the same wait.
void ProfileWait::finish(const QVariant& value) {
    if (done_) return;
    done_ = true;
    value_ = value;
    emit finished();
}

// done() is tested first because a signal emitted before the await would be missed and the caller
// would hang. Taking the shared_ptr by value keeps the wait alive while the coroutine is
// suspended.
QCoro::Task<QVariant> ProfileWait::until(std::shared_ptr<ProfileWait> wait) {
    if (!wait->done()) co_await qCoro(wait.get(), &ProfileWait::finished);
    co_return wait->value();
}

void ProfilePages::setPusher(Pusher pusher) { profilePusher() = std::move(pusher); }

// A pusher, if set, takes over completely. Otherwise the page becomes an overlay owned by the
// context's window, or a top-level window of its own when there is no context.
void ProfilePages::push(QWidget* context, QWidget* page) {
    if (profilePusher()) {
        profilePusher()(context, page);
        return;
    }
    QWidget* window = context ? context->window() : nullptr;
    if (!window) {
        page->resize(800, 600);
        page->show();
        return;
    }
    // setParent comes first because it hides the widget and fixes the coordinates the follower
    // uses; show() and raise() then put the page above its siblings.
    page->setParent(window);
    new ProfilePageFollower(window, page);
    page->show();
    page->raise();
    page->setFocus();
}

void setProfileDateHook(ProfileDateHook hook) { profileDateHook() = std::move(hook); }

// Gives the picked date, or nullopt when the dialog is cancelled or destroyed. With a hook set, no
// dialog is built and the hook's answer is returned directly.
QCoro::Task<std::optional<QDate>> profilePickDate(QWidget* context, QDate initial, QDate first, QDate last) {
    if (profileDateHook()) co_return profileDateHook()(initial, first, last);
    auto wait = std::make_shared<ProfileWait>();
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("kp_date_picker"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    auto* edit = new QDateEdit(initial, dialog);
    edit->setObjectName(QStringLiteral("kp_date_edit"));
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // An initial date outside the range is moved to the nearest bound, in the editor as in the
    // calendar.
    edit->setDateRange(first, last);
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    // The two widgets update each other. This does not loop, since neither signals when it is
    // given the date it already has.
    QObject::connect(edit, &QDateEdit::dateChanged, calendar, &QCalendarWidget::setSelectedDate);
    QObject::connect(calendar, &QCalendarWidget::selectionChanged, edit, [edit, calendar] { edit->setDate(calendar->selectedDate()); });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    column->addWidget(edit);
    column->addWidget(calendar);
    column->addWidget(buttons);
    // The handlers hold the wait weakly, so the dialog does not keep it alive once the waiting
    // coroutine has gone.
    std::weak_ptr<ProfileWait> weak = wait;
    QObject::connect(dialog, &QDialog::finished, dialog, [weak, edit](int result) {
        // The date is read here, while the editor still exists; the dialog deletes itself after
        // closing.
        if (auto w = weak.lock()) w->finish(result == QDialog::Accepted ? QVariant(edit->date()) : QVariant());
    });
    // Covers a dialog destroyed without finishing, for instance along with its parent window.
    // Without it the coroutine would never resume.
    QObject::connect(dialog, &QObject::destroyed, wait.get(), [weak] {
        if (auto w = weak.lock()) w->finish();
    });
    edit->setFocus();
    dialog->open();
    const QVariant picked = co_await ProfileWait::until(wait);
    if (!picked.isValid()) co_return std::nullopt;
    co_return picked.toDate();
}

void setProfileChoiceHook(ProfileChoiceHook hook) { profileChoiceHook() = std::move(hook); }

// Gives the row of the chosen label, counted from 0, or nullopt when nothing was chosen.
QCoro::Task<std::optional<int>> profileChoose(QWidget* context, QString title, QStringList labels) {
    if (profileChoiceHook()) co_return profileChoiceHook()(title, labels);
    auto wait = std::make_shared<ProfileWait>();
    auto* dialog = new QDialog(context ? context->window() : nullptr);
    dialog->setObjectName(QStringLiteral("kp_postal_pick"));
    dialog->setWindowTitle(title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* column = new QVBoxLayout(dialog);
    auto* list = new QListWidget(dialog);
    list->addItems(labels);
    column->addWidget(list);
    std::weak_ptr<ProfileWait> weak = wait;
    // The row must be stored before accept(), because accept() emits finished and that handler
    // would otherwise record an empty result. One click can raise both itemActivated and
    // itemClicked; the second finish() is ignored.
    QObject::connect(list, &QListWidget::itemActivated, dialog, [weak, list, dialog](QListWidgetItem* item) {
        if (auto w = weak.lock()) w->finish(list->row(item));
        dialog->accept();
    });
    QObject::connect(list, &QListWidget::itemClicked, dialog, [weak, list, dialog](QListWidgetItem* item) {
        if (auto w = weak.lock()) w->finish(list->row(item));
        dialog->accept();
    });
    QObject::connect(dialog, &QDialog::finished, dialog, [weak] {
        if (auto w = weak.lock()) w->finish();
    });
    QObject::connect(dialog, &QObject::destroyed, wait.get(), [weak] {
        if (auto w = weak.lock()) w->finish();
    });
    dialog->open();
    const QVariant chosen = co_await ProfileWait::until(wait);
    // Row 0 is a valid QVariant, so the first entry is not mistaken for a cancelled dialog.
    if (!chosen.isValid()) co_return std::nullopt;
    co_return chosen.toInt();
}

PrivateImage::PrivateImage(const ProfileCtx& ctx, const QString& path, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setObjectName(QStringLiteral("kp_private_image"));
    setPath(path);
}

// Setting the current path again starts no second request once a load has begun. A cached path is
// shown at once, without going through the client.
void PrivateImage::setPath(const QString& path) {
    if (path == path_ && (!image_.isNull() || generation_ > 0)) return;
    path_ = path;
    failed_ = false;
    // Raised even on a cache hit, so that a reply still on its way for an earlier path is
    // recognised as outdated.
    const int generation = ++generation_;
    const auto hit = privateImageCache().constFind(path);
    if (hit != privateImageCache().constEnd()) {
        show(*hit);
        return;
    }
    fireAndForget(fetch(path, generation));
}

// The widget may be deleted during the download, so after the await its members are reached only
// through self. The client is copied into the frame beforehand to keep it alive.
QCoro::Task<void> PrivateImage::fetch(QString path, int generation) {
    QPointer<PrivateImage> self(this);
    std::shared_ptr<VarenoProfileClient> client = ctx_.client;
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await client->file(path);
    } catch (...) {
        bytes.reset();
    }
    // Stored before the checks below, so a download whose widget has gone or moved on still serves
    // the next request.
    if (bytes) privateImageCache().insert(path, *bytes);
    // If path A started as generation 1 and path B as 2, a late reply for A finds 1 != 2 and
    // leaves the widget alone.
    if (!self || generation != self->generation_) co_return;
    if (bytes) {
        self->show(*bytes);
    } else {
        self->failed_ = true;
        self->update();
        emit self->pictureChanged();
    }
}

void PrivateImage::show(const QByteArray& bytes) {
    QImage decoded = QImage::fromData(bytes);
    if (!decoded.isNull()) image_ = decoded;
    else failed_ = true;
    update();
    emit pictureChanged();
}

void PrivateImage::clear() { privateImageCache().clear(); }
bool PrivateImage::cached(const QString& path) { return privateImageCache().contains(path); }
void PrivateImage::forget(const QString& path) { privateImageCache().remove(path); }
int PrivateImage::cacheSize() { return int(privateImageCache().size()); }

// The content alone has a stretch factor, so it takes the width up to its maximum; beyond that the
// two stretches share the rest equally. The content becomes a child of the returned widget, which
// has no parent until the caller gives it one.
QWidget* profileCentered(QWidget* content) {
    auto* outer = new QWidget;
    auto* row = new QHBoxLayout(outer);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(0);
    content->setMaximumWidth(kProfileMaxWidth);
    row->addWidget(content, 1);
    row->addStretch(0);
    return outer;
}

void profilePaintImage(QPainter& painter, const QRectF& box, const QImage& image, bool fit) {
    if (image.isNull() || box.isEmpty()) return;
    const QSizeF size = image.size();
    // A 400 by 200 image in a 100 by 100 box is drawn 100 by 50 with fit (scale 0.25). Without fit
    // it is drawn 200 by 100 (scale 0.5), and 50 is cut off on the left and right.
    const double scale = fit ? std::min(box.width() / size.width(), box.height() / size.height())
                             : std::max(box.width() / size.width(), box.height() / size.height());
    const QSizeF drawn = size * scale;
    const QRectF target(box.center().x() - drawn.width() / 2, box.center().y() - drawn.height() / 2, drawn.width(), drawn.height());
    painter.save();
    // Intersecting keeps a clip the caller has already set, such as the rounded corners in
    // PrivateImage::paintEvent.
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}

void PrivateImage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const QRectF box(rect());
    if (!image_.isNull()) {
        if (radius_ > 0) {
            QPainterPath clip;
            clip.addRoundedRect(box, radius_, radius_);
            p.setClipPath(clip);
        }
        profilePaintImage(p, box, image_);
        return;
    }
    if (failed_) {
        paintIcon(p, box, QStringLiteral("broken_image"), Tone::slate400, 28);
        return;
    }
    // A small ring while the picture is on its way.
    const QRectF ring(box.center().x() - 11, box.center().y() - 11, 22, 22);
    p.setPen(QPen(Tone::slate300, 2.5));
    // Angles are in sixteenths of a degree: the arc starts at twelve o'clock and runs clockwise
    // for three quarters of the circle.
    p.drawArc(ring.adjusted(2, 2, -2, -2), 90 * 16, -270 * 16);
}

ProfileTintBox::ProfileTintBox(QColor tint, double radius, QWidget* parent) : QWidget(parent), tint_(tint), radius_(radius) {}

void ProfileTintBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(tint_);
    p.drawRoundedRect(QRectF(rect()), radius_, radius_);
}

QImage profileLoadImage(const QString& path) {
    QImageReader reader(path);
    // Applies the orientation stored in the file, without which photos taken with a turned camera
    // would lie on their side. A file that cannot be read gives a null image.
    reader.setAutoTransform(true);
    return reader.read();
}

}  // namespace quilta
