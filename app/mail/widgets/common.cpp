/*
 * Shared building blocks of the mail screens: page surfaces that follow the theme, the picture
 * cache, and small widgets painted by hand. A photo travels in a loop: painting an avatar calls
 * AuthImageCache::get, a miss starts a fetch and returns at once, arrived() repaints the avatars,
 * and the next paint finds the picture. The cache is one object for the whole module and empties
 * itself when the mailbox or token in AppState changes. Painted widgets read their theme colours
 * inside paintEvent, so a repaint is enough to show a new theme. Scrolling rows take all their
 * state from a hidden scroll bar.
 */
#include "mail/widgets/common.h"

#include "core/base/clock.h"
#include "core/base/fire_and_forget.h"
#include "core/base/scoped_connection.h"
#include "core/net/server_reach.h"
#include "core/text/i18n.h"
#include "mail/core/api_error.h"
#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>

#include <algorithm>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {
const KTokens& commonTokens() { return lettraTheme().tokens; }

// Sizes are rounded to whole pixels, so 12.5 becomes 13. The lower bound of 1 matters because
// QFont rejects a pixel size of zero or less, which a very small avatar box could otherwise
// produce.
QFont commonFont(qreal px, int weight = QFont::Normal) {
    QFont f;
    const LettraTheme& t = lettraTheme();
    if (!t.fontFamily.isEmpty()) f.setFamily(t.fontFamily);
    f.setPixelSize(qMax(1, qRound(px)));
    f.setWeight(QFont::Weight(weight));
    return f;
}
}  // namespace

// The top byte is the alpha: 0xFF1A73E8 is opaque, while 0x001A73E8 would paint nothing.
QColor mailColor(quint32 argb) { return QColor::fromRgba(argb); }

namespace {

// Holds one widget's theme connection; a child of the widget, so it goes with it.
class MailThemeFollower : public QObject {
public:
    using QObject::QObject;
    quilta::ScopedConnection connection;
};

// Paints a page's ground in the theme's surface each time it is painted, before the page's own
// painting. The palette alone does not follow a theme switch: under the module's style sheet a
// widget keeps the palette it was first polished with.
class MailSurfacePainter : public QObject {
public:
    using QObject::QObject;

protected:
    // Runs ahead of the page's own paintEvent. The painter must end with the inner block, because
    // a widget takes only one active painter and the page opens its own next. Returning false lets
    // that painting go on over the fill. The parent check also makes the cast valid: the filter is
    // created as a child of the page it watches.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint && watched == parent()) {
            auto* page = static_cast<QWidget*>(watched);
            QPainter p(page);
            p.fillRect(static_cast<QPaintEvent*>(e)->rect(), mailColor(lettraTheme().tokens.surface));
        }
        return false;
    }
};

}  // namespace

// Does nothing without a widget or a function. The first run comes before the connection because
// `apply` is moved into it. The follower is both the owner of the connection and its receiver, so
// `apply` may hold a raw pointer to `w`: it is not called once the follower has gone with `w`.
void followLettraTheme(QWidget* w, std::function<void()> apply, bool now) {
    if (!w || !apply) return;
    if (now) apply();
    auto* follower = new MailThemeFollower(w);
    follower->connection = QObject::connect(&lettraThemeState(), &quilta::ObservableBase::changed, follower, std::move(apply));
}

void mailSurface(QWidget* page) {
    page->setAutoFillBackground(true);
    // Once per page: the surface colour follows the theme.
    if (page->property("lettraSurface").toBool()) return;
    // Marks the page so that a second call adds neither another paint filter nor another theme
    // connection, both of which would otherwise pile up for the page's lifetime.
    page->setProperty("lettraSurface", true);
    page->installEventFilter(new MailSurfacePainter(page));
    // Also runs at once, so the palette is right before the first theme change. It keeps the
    // automatic background fill and the children that inherit the palette in step with the painted
    // surface.
    followLettraTheme(page, [page] {
        QPalette pal = page->palette();
        pal.setColor(QPalette::Window, mailColor(lettraTheme().tokens.surface));
        page->setPalette(pal);
    });
}

// The page must not have a layout yet: Qt refuses to install a second one on the same widget.
QVBoxLayout* mailSurfaceColumn(QWidget* page) {
    mailSurface(page);
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    return col;
}

// A given colour wins only if six hex digits remain after the first "#" is removed; "#1a73e8" and
// "1a73e8" give the same opaque colour. Anything else, such as "#fff" or an empty string, falls
// through to a colour derived from the address.
QColor mailIdentityColor(const QString& address, const QString& colour) {
    QString c = colour;
    const qsizetype hash = c.indexOf(QLatin1Char('#'));
    if (hash >= 0) c.remove(hash, 1);
    static const QRegularExpression six(QStringLiteral("^[0-9a-fA-F]{6}$"));
    if (six.match(c).hasMatch()) return QColor::fromRgb(c.toUInt(nullptr, 16));
    // Trimming and lower-casing make all spellings of an address share one colour. The hash is h *
    // 31 + character, kept to 31 bits: "ab" gives 97, then 97 * 31 + 98 = 3105, and 3105 % 8 = 1
    // picks the second colour. An empty address gives 0, the first. Changing the hash or the
    // palette order recolours existing addresses.
    const QString key = address.trimmed().toLower();
    quint32 h = 0;
    for (const QChar ch : key) h = (h * 31 + ch.unicode()) & 0x7FFFFFFF;
    static const quint32 palette[8] = {0xFF1A73E8, 0xFF188038, 0xFFE37400, 0xFFD93025,
                                       0xFF9334E6, 0xFF12B5CB, 0xFFE52592, 0xFFA8A116};
    return mailColor(palette[h % 8]);
}

// ---- AuthImageCache ----

AuthImageCache& AuthImageCache::I() {
    static AuthImageCache cache;
    return cache;
}

// Entries are inserted with the default cost of 1, so the limit counts pictures, not bytes.
AuthImageCache::AuthImageCache() { cache_.setMaxCost(200); }

QString AuthImageCache::keyFor(const QString& path, const MailQuery& query) {
    QString key = path;
    for (const auto& q : query) key += QLatin1Char('|') + q.first + QLatin1Char('=') + q.second.toString();
    return key;
}

// Fetches already running are not cancelled. Raising the generation makes them drop their result
// when they finish, and emptying the pending set lets the same key be requested again straight
// away.
void AuthImageCache::clear() {
    cache_.clear();
    pending_.clear();
    failedAt_.clear();
    ++generation_;
}

// Called while painting, so it never waits. No value means "not known now" (being fetched, failed
// recently, or no token); a null image means the answer is known and there is no picture.
std::optional<QImage> AuthImageCache::get(const QString& path, const MailQuery& query) {
    // Another mailbox or a signed-out module: nothing of the last one is shown.
    static QString lastScope;
    // Mailbox and token together form the scope, so a change of either empties the cache on the
    // next call. The first call always clears too, since lastScope starts empty and the scope
    // holds at least "#".
    const QString scope = AppState::instance().cacheScope() + QLatin1Char('#') + AppState::instance().token();
    if (scope != lastScope) {
        lastScope = scope;
        clear();
    }
    const QString key = keyFor(path, query);
    // Returns a copy, which shares its pixels, because the cache owns the object and may evict it
    // on a later insert.
    if (QImage* img = cache_.object(key)) return *img;
    if (const auto failed = failedAt_.constFind(key); failed != failedAt_.constEnd()) {
        // A failure at 100000 ms blocks the key up to 129999; at 130000 the entry is dropped and a
        // new fetch may start. No timer does this: the retry waits for the next call, usually a
        // repaint.
        if (quilta::Clock::I().nowMs() - failed.value() < kRetryMs) return std::nullopt;
        failedAt_.erase(failed);
    }
    // The key is marked before the coroutine starts, because the coroutine runs at once up to its
    // first wait and removes the mark itself when done. Repaints in the meantime then start no
    // second request. Without a token nothing is marked, so the first call after sign-in can
    // fetch.
    if (!pending_.contains(key) && !AppState::instance().token().isEmpty()) {
        pending_.insert(key);
        ++fetches_;
        quilta::fireAndForget(fetch(key, path, query));
    }
    return std::nullopt;
}

// The parameters are taken by value: the coroutine outlives the call to get(), and references to
// the caller's strings would dangle after the first co_await.
QCoro::Task<void> AuthImageCache::fetch(QString key, QString path, MailQuery query) {
    const int gen = generation_;
    QImage img;
    bool failed = false;
    try {
        // An empty answer, or bytes that do not decode, leave `img` null without counting as a
        // failure. They are stored as "no picture", just like a 404.
        const QByteArray bytes = co_await AppState::instance().api().bytes(path, query);
        if (!bytes.isEmpty()) img = QImage::fromData(bytes);
    } catch (const ApiError& e) {
        // "Not found" is an answer (no picture); anything else is asked again later.
        failed = e.code() != 404;
    } catch (...) {
        failed = true;
    }
    // After a clear() this result belongs to the previous scope. It has to stop before touching
    // pending_, where the same key may by now stand for a newer request.
    if (gen != generation_) co_return;
    pending_.remove(key);
    if (failed) {
        ++failures_;
        failedAt_.insert(key, quilta::Clock::I().nowMs());
        co_return;
    }
    // The cache takes ownership of the new image. Null images are stored as well, so the server is
    // not asked again on every repaint; they emit nothing, since the initials are already on
    // screen.
    cache_.insert(key, new QImage(img));
    if (!img.isNull()) emit arrived(key);
}

// ---- KAvatar ----

bool KAvatarLook::isDepartment() const {
    // Identities are looked up by trimmed, lower-case address. An unknown address yields an empty
    // object, so its kind is empty and the answer is false, as it is before `me` is loaded.
    const std::optional<Me>& me = AppState::instance().me();
    if (!me) return false;
    const QJsonObject id = me->accountIdentities.value(email.trimmed().toLower());
    return id.value(QStringLiteral("kind")).toString() == QLatin1String("department");
}

// Gives an empty path when photos are switched off, the address is blank or it is a department,
// and paintKAvatar then makes no request. The active account uses "avatar" only if it has one;
// otherwise it is looked up by address like any other sender.
std::pair<QString, MailQuery> KAvatarLook::photoSource() const {
    const QString key = email.trimmed().toLower();
    if (!photo || key.isEmpty() || isDepartment()) return {};
    const std::optional<Me>& me = AppState::instance().me();
    const bool own = me && key == me->activeAccount.toLower() && me->hasAvatar;
    if (own) return {QStringLiteral("avatar"), {}};
    return {QStringLiteral("avatar/by-email"), {{QStringLiteral("email"), key}}};
}

// Paints from back to front: tinted circle, initials or department icon, then the photo if the
// cache has it. The initials therefore show until the photo arrives and remain when there is none.
// With no address the colour comes from the name.
void paintKAvatar(QPainter& p, const QRect& box, const KAvatarLook& look) {
    const KTokens& t = commonTokens();
    const QString key = look.email.trimmed().toLower();
    const std::optional<Me>& me = AppState::instance().me();
    const QJsonObject identity = me ? me->accountIdentities.value(key) : QJsonObject{};
    const QColor colour = mailIdentityColor(key.isEmpty() ? look.name : key, identity.value(QStringLiteral("color")).toString());
    const bool department = identity.value(QStringLiteral("kind")).toString() == QLatin1String("department");
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = colour;
    fill.setAlphaF(t.dark ? 0.28 : 0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(look.background.value_or(fill));
    p.drawEllipse(box);
    // On a dark theme the letters are blended halfway to white to stay readable on the faint tint:
    // a channel of 0.2 becomes 0.6.
    QColor fg = look.foreground.value_or(t.dark ? QColor::fromRgbF((colour.redF() + 1) / 2, (colour.greenF() + 1) / 2,
                                                                    (colour.blueF() + 1) / 2)
                                                : colour);
    if (department) {
        const int s = qRound(box.width() * 0.55);
        const QImage icon = KIcon::image(QStringLiteral("users"), s, colour, p.device() ? p.device()->devicePixelRatioF() : 1.0);
        p.drawImage(QRect(box.center().x() - s / 2, box.center().y() - s / 2, s, s), icon);
    } else {
        p.setPen(fg);
        p.setFont(commonFont(box.width() * 0.39, QFont::DemiBold));
        p.drawText(box, Qt::AlignCenter, initialsOf(look.name));
    }
    const auto [path, query] = look.photoSource();
    if (!path.isEmpty()) {
        const std::optional<QImage> img = AuthImageCache::I().get(path, query);
        if (img && !img->isNull()) {
            QPainterPath clip;
            clip.addEllipse(QRectF(box));
            p.setClipPath(clip);
            // Scaled in device pixels, not logical ones, to stay sharp on dense screens: a 36 px
            // avatar at ratio 2 is drawn from at least 72 pixels a side.
            const QImage scaled = img->scaled(box.size() * p.device()->devicePixelRatioF(), Qt::KeepAspectRatioByExpanding,
                                              Qt::SmoothTransformation);
            p.drawImage(QRectF(box), scaled, QRectF(QPointF(0, 0), QSizeF(scaled.size())));
        }
    }
    p.restore();
}

KAvatar::KAvatar(KAvatarLook look, QWidget* parent) : QWidget(parent), look_(std::move(look)) {
    setFixedSize(look_.size, look_.size);
    // Listens for every key, not just its own. The repaint looks its own picture up again, so an
    // arrival meant for another avatar costs one repaint and changes nothing.
    connect(&AuthImageCache::I(), &AuthImageCache::arrived, this, [this] { update(); });
}

void KAvatar::setLook(KAvatarLook look) {
    look_ = std::move(look);
    // The size is fixed from the look, so it has to be set again in case the new look has another
    // one.
    setFixedSize(look_.size, look_.size);
    update();
}

void KAvatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintKAvatar(p, rect(), look_);
}

// ---- KIconButton ----

KIconButton::KIconButton(const QString& icon, const QString& tooltip, QWidget* parent, int iconSize, int side)
    : QAbstractButton(parent), icon_(icon), iconSize_(iconSize), side_(side) {
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    // The button shows no text, so the tool tip is also its name for screen readers. Callers that
    // pass an empty one leave it unnamed.
    if (!tooltip.isEmpty()) {
        setToolTip(tooltip);
        setAccessibleName(tooltip);
    }
}

void KIconButton::setIconName(const QString& icon) {
    icon_ = icon;
    update();
}

void KIconButton::setColor(std::optional<QColor> colour) {
    colour_ = colour;
    update();
}

// The hover circle is drawn before the opacity is lowered, so only the icon fades when the button
// is disabled.
void KIconButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown()) {
        QColor hover = mailColor(commonTokens().text);
        hover.setAlphaF(isDown() ? 0.12 : 0.06);
        p.setPen(Qt::NoPen);
        p.setBrush(hover);
        p.drawEllipse(rect().adjusted(2, 2, -2, -2));
    }
    // Without a colour of its own the icon takes the theme's muted colour at each paint and
    // follows a theme switch; one given through setColor stays as it is.
    const QColor c = colour_.value_or(mailColor(commonTokens().muted));
    const QImage img = KIcon::image(icon_, iconSize_, c, devicePixelRatioF());
    if (!isEnabled()) p.setOpacity(0.38);
    p.drawImage(QRect((width() - iconSize_) / 2, (height() - iconSize_) / 2, iconSize_, iconSize_), img);
}

// ---- KScrollRow ----

KScrollRow::KScrollRow(QWidget* parent) : QWidget(parent) {
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    back_ = new KIconButton(QStringLiteral("chevLeft"), QString(), this, 14, 22);
    back_->setObjectName(QStringLiteral("lettra-scrollrow-back"));
    forward_ = new KIconButton(QStringLiteral("chevRight"), QString(), this, 14, 22);
    forward_->setObjectName(QStringLiteral("lettra-scrollrow-forward"));
    // The arrows only scroll: the row's own controls keep the keyboard focus order.
    back_->setFocusPolicy(Qt::NoFocus);
    forward_->setFocusPolicy(Qt::NoFocus);
    area_ = new QScrollArea(this);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar is hidden but still holds the range and position. overflows(), step(), the wheel and
    // the arrows all work through it.
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content is stretched to the viewport when there is room and keeps its minimum width when
    // there is not; that excess is what gives the bar a range.
    area_->setWidgetResizable(true);
    area_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
    content_ = new QWidget(area_);
    row_ = new QHBoxLayout(content_);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(0);
    area_->setWidget(content_);
    lay->addWidget(back_);
    lay->addWidget(area_, 1);
    lay->addWidget(forward_);
    back_->hide();
    forward_->hide();
    connect(back_, &QAbstractButton::clicked, this, [this] { step(-1); });
    connect(forward_, &QAbstractButton::clicked, this, [this] { step(1); });
    QScrollBar* bar = area_->horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &KScrollRow::followArrows);
    connect(bar, &QScrollBar::rangeChanged, this, &KScrollRow::followArrows);
    // The viewport is watched for wheel events, the content for changes of its size or layout.
    area_->viewport()->installEventFilter(this);
    content_->installEventFilter(this);
}

bool KScrollRow::overflows() const { return area_->horizontalScrollBar()->maximum() > 0; }

// Moves two thirds of the visible width, so some controls stay in view as a landmark, but at least
// 44 px: a 300 px viewport moves 200, a 60 px one 44 instead of 40. The bar limits the value to
// its range, so overshooting an end is harmless.
void KScrollRow::step(int direction) {
    QScrollBar* bar = area_->horizontalScrollBar();
    const int page = std::max(44, area_->viewport()->width() * 2 / 3);
    bar->setValue(bar->value() + (direction < 0 ? -page : page));
}

// Ignores null and widgets that are not inside this row.
void KScrollRow::reveal(QWidget* w) {
    if (w && content_->isAncestorOf(w)) area_->ensureWidgetVisible(w, 0, 0);
}

bool KScrollRow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        // Up and down (a plain wheel) and left and right (a touchpad) both move the row sideways.
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint px = wheel->pixelDelta();
        const QPoint deg = wheel->angleDelta();
        // Exact pixel distances are preferred where the device reports them. Otherwise the angle
        // is divided by 3, so a usual wheel notch of 120 moves 40 px. The axis with the larger
        // movement wins, and a tie goes to the vertical one.
        const int dy = px.y() != 0 ? px.y() : deg.y() / 3;
        const int dx = px.x() != 0 ? px.x() : deg.x() / 3;
        const int delta = std::abs(dx) > std::abs(dy) ? dx : dy;
        // A row that fits leaves the wheel event to its normal handling.
        if (delta == 0 || !overflows()) return false;
        QScrollBar* bar = area_->horizontalScrollBar();
        // Subtracted because a positive delta means up or left, which is towards the start of the
        // row.
        bar->setValue(bar->value() - delta);
        return true;
    }
    // The filter sees these events before the content has handled them, so the bar's range is
    // still the old one. The queued call reads it after the layout has settled.
    if (watched == content_ && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        QMetaObject::invokeMethod(this, &KScrollRow::followArrows, Qt::QueuedConnection);
    return false;
}

void KScrollRow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    followArrows();
}

// Both arrows appear and vanish together, and at an end the arrow is only disabled. The viewport
// thus keeps its width while scrolling, and the controls do not jump sideways.
void KScrollRow::followArrows() {
    QScrollBar* bar = area_->horizontalScrollBar();
    const bool over = overflows();
    back_->setVisible(over);
    forward_->setVisible(over);
    back_->setEnabled(bar->value() > bar->minimum());
    forward_->setEnabled(bar->value() < bar->maximum());
}

// ---- KEmpty, KError ----

KEmpty::KEmpty(const QString& icon, const QString& title, const QString& subtitle, QWidget* action, QWidget* parent)
    : QWidget(parent), title_(title) {
    const KTokens& t = commonTokens();
    // Centred where there is room; in a short pane the state scrolls instead of being squeezed
    // or cut.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    area_ = new QScrollArea(this);
    area_->setObjectName(QStringLiteral("lettra-empty-scroll"));
    area_->setFrameShape(QFrame::NoFrame);
    // Makes the inner widget at least as tall as the pane, which gives the two stretches around
    // the column room to centre it. In a pane shorter than the column, the inner widget keeps its
    // minimum height and the area scrolls.
    area_->setWidgetResizable(true);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; } QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* inner = new QWidget(area_);
    area_->setWidget(inner);
    outer->addWidget(area_);
    auto* col = new QVBoxLayout(inner);
    col->setContentsMargins(32, 32, 32, 32);
    col->setSpacing(0);
    col->addStretch();
    auto* pic = new QLabel(inner);
    pic->setPixmap(QPixmap::fromImage(KIcon::image(icon, 42, mailColor(t.border), devicePixelRatioF())));
    pic->setAlignment(Qt::AlignCenter);
    col->addWidget(pic);
    col->addSpacing(14);
    auto* head = new QLabel(title, inner);
    head->setObjectName(QStringLiteral("lettra-empty-title"));
    head->setTextFormat(Qt::PlainText);
    head->setWordWrap(true);
    head->setAlignment(Qt::AlignCenter);
    head->setFont(commonFont(15, QFont::Medium));
    head->setStyleSheet(QStringLiteral("color: %1;").arg(mailColor(t.muted).name()));
    col->addWidget(head);
    if (!subtitle.isEmpty()) {
        col->addSpacing(6);
        auto* sub = new QLabel(subtitle, inner);
        sub->setTextFormat(Qt::PlainText);
        sub->setWordWrap(true);
        sub->setAlignment(Qt::AlignCenter);
        sub->setFont(commonFont(13));
        sub->setStyleSheet(QStringLiteral("color: %1;").arg(mailColor(t.muted).name()));
        col->addWidget(sub);
    }
    // Adding the widget to the layout makes it a child of the inner widget, so the view owns it
    // from here on; KError relies on this for its parentless Retry button.
    if (action) {
        col->addSpacing(18);
        col->addWidget(action, 0, Qt::AlignHCenter);
    }
    col->addStretch();
}

namespace {
// An exception_ptr can only be inspected by throwing it again, and throwing a null one is
// undefined, hence the check. Null and every type other than ApiError end as "alert".
QString kErrorIcon(const std::exception_ptr& e) {
    try {
        if (e) std::rethrow_exception(e);
    } catch (const ApiError& a) {
        return a.code() == 0 ? QStringLiteral("globe") : QStringLiteral("alert");
    } catch (...) {
    }
    return QStringLiteral("alert");
}
}  // namespace

KError::KError(std::exception_ptr error, std::function<void()> onRetry, QWidget* parent)
    : QWidget(parent), text_(errText(error)), icon_(kErrorIcon(error)) {
    auto* retry = new QPushButton(L::t(QStringLiteral("app_retry")));
    retry->setObjectName(QStringLiteral("lettra-retry"));
    // Holds its own copy of the handler and accepts an empty one; in that case nothing is
    // registered with ServerReach below either.
    connect(retry, &QPushButton::clicked, this, [onRetry] {
        if (onRetry) onRetry();
    });
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(new KEmpty(icon_, text_, {}, retry, this));
    // The failure view asks once more by itself when the servers answer again.
    if (onRetry) quilta::ServerReach::I().whenBack(this, onRetry);
}

// ---- Banners ----

MailBanner::MailBanner(Kind kind, QWidget* parent) : QFrame(parent) {
    const bool offline = kind == Kind::offline;
    // The name must be set before the style sheet, which uses it as its selector. Selecting by
    // name keeps the background and bottom border on the banner itself.
    setObjectName(offline ? QStringLiteral("lettra-offline-banner") : QStringLiteral("lettra-readonly-banner"));
    // The ink is fixed because the background is fixed too; taken from the theme, it could turn
    // light on a light ground.
    const QColor ink = mailColor(0xFF9A3412);
    setStyleSheet(QStringLiteral("#%1 { background: #fff7ed; border: none; border-bottom: 1px solid %2; }")
                      .arg(objectName(), offline ? mailColor(commonTokens().divider).name() : QStringLiteral("#fed7aa")));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, offline ? 8 : 10, 14, offline ? 8 : 10);
    row->setSpacing(8);
    auto* pic = new QLabel(this);
    pic->setPixmap(QPixmap::fromImage(KIcon::image(offline ? QStringLiteral("globe") : QStringLiteral("lock"), 16, ink, devicePixelRatioF())));
    row->addWidget(pic);
    const QString key = offline ? QStringLiteral("app_offline_banner") : QStringLiteral("app_readonly_hint");
    text_ = new QLabel(L::t(key), this);
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    text_->setFont(commonFont(12.5));
    text_->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(ink.name()));
    row->addWidget(text_, 1);
    // Captures the key, not the text, so the banner can be translated again when the language
    // changes. The connection is scoped and ends with the banner.
    langChanged_ = connect(&L::changes(), &quilta::ObservableBase::changed, this, [this, key] { text_->setText(L::t(key)); });
}

QString MailBanner::text() const { return text_->text(); }

// ---- KChip ----

KChip::KChip(const QString& label, QWidget* parent, const QString& icon) : QAbstractButton(parent), icon_(icon) {
    setText(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFont(commonFont(13.5, QFont::Medium));
    setFixedHeight(40);
}

// 28 is the padding of 14 on either side, and 23 is a 16 px icon with a gap of 7. A 60 px label
// needs 88, or 111 with an icon. paintEvent uses the same numbers, so change both together.
QSize KChip::sizeHint() const {
    const int w = fontMetrics().horizontalAdvance(text()) + 28 + (icon_.isEmpty() ? 0 : 23);
    return {w, 40};
}

void KChip::paintEvent(QPaintEvent*) {
    const KTokens& t = commonTokens();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool on = isChecked();
    const QColor ink = mailColor(on ? t.accentInk : t.muted);
    // The pill is 31 px high inside the 40 px widget, which leaves a taller area to click. The
    // half pixels put the 1 px border on whole pixels so that it looks crisp.
    const QRectF r = QRectF(rect()).adjusted(0.5, 4.5, -0.5, -4.5);
    p.setPen(on ? QPen(Qt::transparent) : QPen(mailColor(t.border), 1));
    p.setBrush(mailColor(on ? t.accentWeak : t.surface));
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    int x = 14;
    if (!icon_.isEmpty()) {
        p.drawImage(QRect(x, (height() - 16) / 2, 16, 16), KIcon::image(icon_, 16, ink, devicePixelRatioF()));
        x += 23;
    }
    p.setPen(ink);
    p.setFont(font());
    p.drawText(QRect(x, 0, width() - x - 14, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- KCount ----

int kCountWidth(qint64 count) {
    // Must use the same font as paintKCount, or the number would not fit its badge. Text 7 px wide
    // gives 19 and is raised to 20; text 20 px wide gives 32.
    QFont f = commonFont(11, QFont::Bold);
    return qMax(20, QFontMetrics(f).horizontalAdvance(QString::number(count)) + 12);
}

// The point is the middle of the badge's left edge: with y = 30 it covers 21 to 39. The painter's
// state is restored, and the width is returned so that the caller can place what comes next.
int paintKCount(QPainter& p, const QPoint& leftCentre, qint64 count, bool highlighted) {
    const KTokens& t = commonTokens();
    const int w = kCountWidth(count);
    const QRect r(leftCentre.x(), leftCentre.y() - 9, w, 18);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(mailColor(highlighted ? t.accentWeak : t.border));
    p.drawRoundedRect(r, 9, 9);
    p.setPen(mailColor(highlighted ? t.accentInk : t.muted));
    p.setFont(commonFont(11, QFont::Bold));
    p.drawText(r, Qt::AlignCenter, QString::number(count));
    p.restore();
    return w;
}

MailElidedLabel::MailElidedLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    // Set before the text, so that a subject or name containing markup is shown literally.
    setTextFormat(Qt::PlainText);
    setText(text);
}

// A plain QLabel asks for the width of its whole text and would force the row wider. Here a 200 px
// text may shrink to 40, while a 25 px one keeps its 25 and is never cut needlessly.
QSize MailElidedLabel::minimumSizeHint() const {
    const int whole = fontMetrics().horizontalAdvance(text()) + contentsMargins().left() + contentsMargins().right() + 2;
    return {std::min(40, whole), QLabel::minimumSizeHint().height()};
}

// Elides at paint time from the current width, so text() stays whole and a wider label shows more
// without being set again.
void MailElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    const QRect r = contentsRect();
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
}

// Tests the modifiers one by one instead of comparing for equality, because arrow keys may also
// carry the keypad modifier, which should not matter.
bool isBackKey(const QKeyEvent* e) {
    return e && e->key() == Qt::Key_Left && (e->modifiers() & Qt::AltModifier) &&
           !(e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier));
}

bool mailGoBack(QWidget* root) {
    if (!root || !root->isVisible()) return false;
    QAbstractButton* best = nullptr;
    int bestDepth = -1;
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
        // isVisible() is false when any ancestor is hidden, so arrows on pages that are not
        // showing do not count.
        if (!b->isVisible() || !b->isEnabled() || b->property(kNotBack).toBool()) continue;
        const auto* icon = qobject_cast<KIconButton*>(b);
        const bool back = (icon && icon->iconName() == QLatin1String("back")) || b->objectName() == QLatin1String("app-bar-leading") ||
                          b->property(kIsBack).toBool();
        if (!back) continue;
        int depth = 0;
        // Counts the parents between the button and `root`: 0 for a direct child, 2 for a button
        // inside a bar inside a panel. The deepest one wins, so a nested page closes before the
        // page around it; on a tie the first found stays.
        for (QWidget* p = b->parentWidget(); p && p != root; p = p->parentWidget()) ++depth;
        if (depth > bestDepth) {
            best = b;
            bestDepth = depth;
        }
    }
    if (!best) return false;
    // Comes last because the click runs its handlers at once and may close the page, after which
    // `best` must not be used.
    best->click();
    return true;
}

QString deleteMessageQuestion() {
    // The same question in Portuguese, Japanese and English; a change of meaning has to be made in
    // all three.
    return quilta::tr("Excluir esta mensagem? Ela irá para a Lixeira.", "このメールを削除しますか？ゴミ箱に移動します。",
                      "Delete this message? It will go to Trash.");
}

}  // namespace lettra
