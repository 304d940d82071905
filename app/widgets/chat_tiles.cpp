/*
 * Draws the rows of a chat list: one for a conversation, one for a person. Each row passes through
 * three stages: a model function decides what is shown, a geometry function turns the model and a
 * width into rects, and a paint function draws into them. These are free functions, so a row can
 * be measured and painted without a widget. The widgets add input, hover, repaint timing and child
 * widgets. ConversationTile paints itself through these functions, while PersonTile takes its
 * model from here and is put together as a SlimRow.
 */
#include "widgets/chat_tiles.h"

#include "widgets/stories/story_ring.h"

#include "core/text/app_lang.h"
#include "core/text/format.h"
#include "core/text/i18n.h"
#include "widgets/badges.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

#include <cmath>

namespace quilta {

// ---- ConversationTile: decisions --------------------------------------------------------------

AvatarSpec conversationAvatar(const Conversation& c, int size) {
    AvatarSpec look;
    // A site conversation gets no picture address, even if it has one.
    look.avatarUrl = c.isSite() ? QString() : c.avatarUrl();
    look.name = c.avatarName();
    look.seed = QVariant::fromValue<qint64>(c.avatarSeed());
    look.size = AvatarSize::lg;
    // 44 is the size the tile itself uses; px is set only for other sizes, which a custom avatar
    // builder may ask for.
    if (size != 44) look.px = size;
    const std::optional<ChatUser>& other = c.otherUser();
    // Presence is shown only in a one-to-one chat whose other user is known and is not a bot.
    const bool person = !c.isSelf() && !c.isGroup() && !c.isSite() && other && !other->isBot();
    if (person) look.presence = other->presenceState();
    return look;
}

// One activity is named by its phase, such as one person typing; with three, the text is
// typing_many with n = 3.
QString activityLabel(const QList<Activity>& activity) {
    if (activity.isEmpty()) return {};
    if (activity.size() == 1) return phaseLabel(activity.first().phase);
    return w(QStringLiteral("typing_many"), {{QStringLiteral("n"), QVariant::fromValue<qint64>(activity.size())}});
}

// The first match wins: own memo, then portal, then site. An ordinary chat has no pill, and a
// portal of an unknown kind still gets the plain "Portal" text.
std::optional<PillSpec> conversationKindPill(const Conversation& c) {
    if (c.isSelf()) return PillSpec{selfMemoBadge(), Tone::accentStrong, Tone::accentTint, false, {}};
    if (c.isPortal()) {
        const QString& kind = c.externalKind();
        QString text;
        if (kind == QLatin1String("supplier_portal")) {
            text = tr(QStringLiteral("Portal do fornecedor"), QStringLiteral("サプライヤーポータル"), QStringLiteral("Supplier portal"));
        } else if (kind == QLatin1String("client_portal")) {
            text = tr(QStringLiteral("Portal do cliente"), QStringLiteral("顧客ポータル"), QStringLiteral("Client portal"));
        } else if (kind == QLatin1String("zr_client")) {
            text = tr(QStringLiteral("Cliente ZR"), QStringLiteral("ZRクライアント"), QStringLiteral("ZR client"));
        } else {
            text = tr(QStringLiteral("Portal"), QStringLiteral("ポータル"), QStringLiteral("Portal"));
        }
        return PillSpec{text, QColor(0xB4, 0x53, 0x09), QColor(0xFE, 0xF3, 0xC7), false, {}};
    }
    if (c.isSite()) {
        return PillSpec{tr(QStringLiteral("site"), QStringLiteral("サイト"), QStringLiteral("site")), QColor(0x04, 0x78, 0x57),
                        QColor(0xEC, 0xFD, 0xF5), true, {}};
    }
    return std::nullopt;
}

ConversationTileModel conversationTileModel(const ConversationTileData& data) {
    const Conversation& c = data.conversation;
    ConversationTileModel m;
    m.avatar = data.avatar ? *data.avatar : conversationAvatar(c);
    m.isSelf = c.isSelf();
    m.title = c.displayName();
    m.kindPill = conversationKindPill(c);
    m.pinned = data.pinned;
    m.muted = data.muted;
    // Without a last message the time stays empty, and the geometry then gives its space to the
    // title.
    if (!c.lastMessageAt().isEmpty()) m.time = relTime(QJsonValue(c.lastMessageAt()));
    m.unreadCount = c.unreadCount();
    m.unread = m.unreadCount >= 1;
    m.activityLabel = activityLabel(data.activity);
    // With several activities the dots follow the phase of the first, while the label counts them
    // all.
    if (!data.activity.isEmpty()) m.activityPhase = data.activity.first().phase;
    m.preview = data.preview.isEmpty() ? QStringLiteral(" ") : data.preview;
    if (conversationTileHasThirdLine(c)) {
        m.thirdLine = true;
        m.sitePill = siteStatusPill(c.siteStatus());
        // The third line can be there for its status alone, so a missing assignee is spelled out.
        m.assignee = c.assignedUserName().isEmpty() ? s(QStringLiteral("site_no_responsible")) : c.assignedUserName();
    }
    m.selected = data.selected;
    // Only one-to-one chats name a story user; the painter looks for a ring only when the id is
    // above 0.
    if (!c.isGroup() && !c.isSelf() && !c.isSite() && c.otherUser()) m.storyUserId = c.otherUser()->id();
    return m;
}

// ---- ConversationTile: geometry and painting --------------------------------------------------

namespace {

constexpr double kPadX = 10;
constexpr double kPadY = 8;
constexpr double kAvatar = 44;
constexpr double kAvatarGap = 12;
constexpr double kTileRadius = 8;
constexpr double kSmallIcon = 12;

QFont chatTilesTitleFont() { return uiFont(14, 600); }
QFont timeFont(bool unread) { return uiFont(11, unread ? 600 : 400); }
QFont previewFont(bool unread) { return uiFont(13, unread ? 500 : 400); }
QFont activityFont() { return uiFont(13, 500); }
QFont thirdFont() { return uiFont(11); }

struct TileLines {
    double first;
    double second;
    double third;
};

// Measured with the heavier unread fonts and a sample pill, not with the row's own content, so
// that rows with the same number of lines are equally high.
TileLines tileLines() {
    const double pill = pillSize(PillSpec{QStringLiteral("X"), {}, {}, false, {}}).height();
    return {std::max({lineHeight(chatTilesTitleFont()), pill, lineHeight(timeFont(true))}),
            std::max({lineHeight(previewFont(true)), lineHeight(activityFont()), 18.0, 20.0}),
            std::max(pill, lineHeight(thirdFont()))};
}

}  // namespace

// A site conversation with neither an assignee nor a status keeps two lines.
bool conversationTileHasThirdLine(const Conversation& c) {
    return c.isSite() && (!c.assignedUserName().isEmpty() || !c.siteStatus().isEmpty());
}

// Gives the row height without a model. With lines of 20 and 20 the column is 42, less than the
// avatar's 44, so the row is 44 + 16 = 60; a third line of 18 makes the column 63 and the row 79.
// conversationTileGeometry repeats this sum, so a changed gap or padding must be changed in both.
double conversationTileHeight(bool thirdLine) {
    const TileLines lines = tileLines();
    const double colH = lines.first + 2 + lines.second + (thirdLine ? 3 + lines.third : 0.0);
    return std::ceil(std::max(kAvatar, colH) + kPadY * 2);
}

// All rects are relative to the tile's top left corner. Parts the model lacks keep an empty rect,
// which the painter tests for pin, mute and time. The width affects only the horizontal layout,
// never the height.
ConversationTileGeometry conversationTileGeometry(const ConversationTileModel& m, double width) {
    ConversationTileGeometry g;
    const QFont tf = chatTilesTitleFont();
    const QFont timef = timeFont(m.unread);
    const bool active = !m.activityLabel.isEmpty();
    const QFont pf = active ? activityFont() : previewFont(m.unread);
    const QSizeF pill = m.kindPill ? pillSize(*m.kindPill) : QSizeF();
    const QSizeF badge = m.unread ? unreadBadgeSize({m.unreadCount, false, false}) : QSizeF();
    const QSizeF dots = active ? typingDotsSize(m.activityPhase) : QSizeF();
    const QSizeF site = m.thirdLine ? pillSize(m.sitePill) : QSizeF();

    // Line heights leave room for a pill, a badge and the dots whether or not a row has them, so
    // a row keeps its height when someone starts typing or a message arrives.
    const TileLines lines = tileLines();
    const double line1 = lines.first;
    const double line2 = lines.second;
    const double line3 = m.thirdLine ? lines.third : 0.0;
    const double colH = line1 + 2 + line2 + (m.thirdLine ? 3 + line3 : 0.0);
    g.height = std::ceil(std::max(kAvatar, colH) + kPadY * 2);

    g.avatar = QRectF(kPadX, (g.height - kAvatar) / 2, kAvatar, kAvatar);
    const double colX = kPadX + kAvatar + kAvatarGap;
    const double right = width - kPadX;
    // The text column is centred as a block, so two short lines sit level with the middle of the
    // avatar.
    const double top = (g.height - colH) / 2;

    // First line: title, kind pill, pin, mute … time at the right end.
    double lineRight = right;
    if (!m.time.isEmpty()) {
        const double tw = textWidth(timef, m.time);
        g.time = QRectF(right - tw, top + (line1 - lineHeight(timef)) / 2, tw, lineHeight(timef));
        lineRight = g.time.left() - 8;
    }
    // The space for pill and icons is set aside before the title gets its width. At width 360 the
    // column starts at 66; a time 30 wide leaves the line ending at 312, so there is room for 246.
    // A pill of 50 and a pin take 56 + 16 = 72, a long title is cut to 174, and the pin ends
    // exactly at 312.
    double extras = 0;
    if (m.kindPill) extras += 6 + pill.width();
    if (m.pinned) extras += 4 + kSmallIcon;
    if (m.muted) extras += 4 + kSmallIcon;
    const double room = std::max(0.0, lineRight - colX);
    // A short title takes only its own width, so the pill and icons follow right after the text
    // and not at the end of the line.
    const double titleW = std::clamp(room - extras, 0.0, textWidth(tf, m.title));
    g.title = QRectF(colX, top + (line1 - lineHeight(tf)) / 2, titleW, lineHeight(tf));
    double x = g.title.right();
    if (m.kindPill) {
        // When even a title of width 0 leaves too little room, the pill is narrowed as well.
        const double pw = std::min(pill.width(), std::max(0.0, lineRight - x - 6));
        g.kindPill = QRectF(x + 6, top + (line1 - pill.height()) / 2, pw, pill.height());
        x = g.kindPill.right();
    }
    if (m.pinned) {
        g.pin = QRectF(x + 4, top + (line1 - kSmallIcon) / 2, kSmallIcon, kSmallIcon);
        x = g.pin.right();
    }
    if (m.muted) {
        g.mute = QRectF(x + 4, top + (line1 - kSmallIcon) / 2, kSmallIcon, kSmallIcon);
        x = g.mute.right();
    }

    // Second line: preview, or dots and activity label; the unread badge at the right end.
    const double top2 = top + line1 + 2;
    double right2 = right;
    if (m.unread) {
        g.badge = QRectF(right - badge.width(), top2 + (line2 - badge.height()) / 2, badge.width(), badge.height());
        // The text stops 8 before the badge; without a badge it runs to the right padding.
        right2 = g.badge.left() - 8;
    }
    double x2 = colX;
    if (active) {
        g.dots = QRectF(colX, top2 + (line2 - dots.height()) / 2, dots.width(), dots.height());
        x2 = g.dots.right() + 6;
    }
    // This rect serves the preview or the activity label, whichever is shown; pf was chosen above
    // to match.
    g.preview = QRectF(x2, top2 + (line2 - lineHeight(pf)) / 2, std::max(0.0, right2 - x2), lineHeight(pf));

    // Third line: the website-chat status and the assignee.
    if (m.thirdLine) {
        const double top3 = top2 + line2 + 3;
        // The status pill may take the whole line; the assignee gets what is left, down to
        // nothing.
        const double pw = std::min(site.width(), std::max(0.0, right - colX));
        g.sitePill = QRectF(colX, top3 + (line3 - site.height()) / 2, pw, site.height());
        const double ax = g.sitePill.right() + 6;
        g.assignee = QRectF(ax, top3 + (line3 - lineHeight(thirdFont())) / 2, std::max(0.0, right - ax),
                            lineHeight(thirdFont()));
    }
    return g;
}

void paintConversationTile(QPainter& p, const QRectF& rect, const ConversationTileModel& m,
                           const ImageCache::Result& photo, double typingT, bool hovered, bool drawAvatar) {
    // Saved and restored so that the caller's painter keeps its own origin, font and pen when many
    // rows are drawn in turn.
    p.save();
    smooth(p);
    p.translate(rect.topLeft());
    const ConversationTileGeometry g = conversationTileGeometry(m, rect.width());
    // Selection wins over hover, so a selected row does not change colour under the pointer.
    if (m.selected || hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(m.selected ? Tone::accentTint : rowHoverColor());
        p.drawRoundedRect(QRectF(0, 0, rect.width(), rect.height()), kTileRadius, kTileRadius);
    }
    // Off when a child widget shows the avatar; the memo badge is then left out too.
    if (drawAvatar) {
        const QRectF inner = m.storyUserId > 0 ? paintStoryAvatarRing(p, g.avatar, m.storyUserId) : g.avatar;
        // An unchanged rect means the avatar is painted at its normal size. Otherwise it is drawn
        // at the inner width, and its presence mark is dropped.
        if (inner == g.avatar) {
            paintAvatar(p, g.avatar.topLeft(), m.avatar, photo);
        } else {
            AvatarSpec ringed = m.avatar;
            ringed.px = inner.width();
            ringed.presence.reset();
            paintAvatar(p, inner.topLeft(), ringed, photo);
        }
        if (m.isSelf) paintSelfMemoBadge(p, selfMemoBadgeRect(g.avatar.size(), false).translated(g.avatar.topLeft()), false);
    }

    const QFont tf = chatTilesTitleFont();
    p.setFont(tf);
    p.setPen(Tone::ink);
    // The title rect is exactly as wide as the text, so one extra pixel keeps rounding from
    // cutting a title that fits.
    p.drawText(g.title.adjusted(0, 0, 1, 0), Qt::AlignLeft | Qt::AlignVCenter, elide(tf, m.title, g.title.width() + 1));
    if (m.kindPill) paintPill(p, g.kindPill, *m.kindPill);
    if (!g.pin.isEmpty()) paintIcon(p, g.pin, QStringLiteral("push_pin"), Tone::slate400, kSmallIcon);
    if (!g.mute.isEmpty()) paintIcon(p, g.mute, QStringLiteral("notifications_off"), Tone::slate400, kSmallIcon);
    if (!g.time.isEmpty()) {
        p.setFont(timeFont(m.unread));
        p.setPen(m.unread ? Tone::accentStrong : Tone::slate400);
        p.drawText(g.time.adjusted(0, 0, 1, 0), Qt::AlignRight | Qt::AlignVCenter, m.time);
    }

    // While someone is active, the dots and label take the place of the preview, but the unread
    // badge stays.
    if (!m.activityLabel.isEmpty()) {
        paintTypingDots(p, g.dots.topLeft(), m.activityPhase, typingT);
        const QFont af = activityFont();
        p.setFont(af);
        p.setPen(Tone::accentStrong);
        p.drawText(g.preview, Qt::AlignLeft | Qt::AlignVCenter, elide(af, m.activityLabel, g.preview.width()));
    } else {
        const QFont pf = previewFont(m.unread);
        p.setFont(pf);
        p.setPen(m.unread ? Tone::slate700 : Tone::slate500);
        // A preview is one line: line breaks of the message show as spaces.
        QString oneLine = m.preview;
        oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
        p.drawText(g.preview, Qt::AlignLeft | Qt::AlignVCenter, elide(pf, oneLine, g.preview.width()));
    }
    if (m.unread) paintUnreadBadge(p, g.badge, {m.unreadCount, false, false});

    if (m.thirdLine) {
        paintPill(p, g.sitePill, m.sitePill);
        const QFont f3 = thirdFont();
        p.setFont(f3);
        p.setPen(Tone::slate500);
        p.drawText(g.assignee, Qt::AlignLeft | Qt::AlignVCenter, elide(f3, m.assignee, g.assignee.width()));
    }
    p.restore();
}

// ---- ConversationTile: widget -----------------------------------------------------------------

ConversationTile::ConversationTile(ConversationTileData data, QWidget* parent)
    : QWidget(parent), data_(std::move(data)), taps_(new TapTracker(this)) {
    // The tap tracker turns raw mouse events into taps and long presses; a secondary tap is passed
    // on as a long press, so both reach the same handler.
    setObjectName(QStringLiteral("conversation-tile"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
    connect(taps_, &TapTracker::tapped, this, &ConversationTile::tapped);
    connect(taps_, &TapTracker::longPressed, this, &ConversationTile::longPressed);
    connect(taps_, &TapTracker::secondaryTapped, this, &ConversationTile::longPressed);
    // The cache reports every picture that changes, so the key is compared first. The model is
    // read at that moment because setData may have changed the address since.
    connect(&ImageCache::I(), &ImageCache::updated, this, [this](const QString& key) {
        if (key == ImageCache::keyFor(model().avatar.avatarUrl)) update();
    });
    // About 30 repaints a second. The timer keeps no animation state: each paint reads
    // typingClock() for the current position of the dots.
    tick_.setInterval(33);
    connect(&tick_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    followTextScale(this);
}

void ConversationTile::setData(const ConversationTileData& data) {
    data_ = data;
    // Must follow the assignment above, since the builder is given the avatar of the new
    // conversation.
    rebuildAvatar();
    // A hidden tile does not start the timer here; showEvent does that once it appears.
    if (isVisible() && !data_.activity.isEmpty() && animationsEnabled()) {
        tick_.start();
    } else {
        tick_.stop();
    }
    // The new conversation may gain or lose the third line, so the layout has to ask for the
    // height again.
    updateGeometry();
    update();
}

void ConversationTile::setAvatarBuilder(AvatarBuilder builder) {
    builder_ = std::move(builder);
    rebuildAvatar();
}

// Replaces the custom avatar with a fresh one. Without a builder, or when the builder returns
// null, customAvatar_ stays null and paintEvent draws the avatar itself.
void ConversationTile::rebuildAvatar() {
    delete customAvatar_;
    customAvatar_ = nullptr;
    if (!builder_) return;
    // The function handed to the builder holds its own copy of the conversation, so it stays
    // usable after a later setData.
    const Conversation conversation = data_.conversation;
    std::function<QWidget*(int)> own = [conversation](int size) -> QWidget* {
        return new Avatar(conversationAvatar(conversation, size));
    };
    customAvatar_ = builder_(int(kAvatar), own);
    if (customAvatar_) {
        // The tile becomes the parent and so the owner. Changing the parent hides a widget, hence
        // the show() after it.
        customAvatar_->setParent(this);
        customAvatar_->show();
        // Called directly to place the new child, as no resize is due; the handler ignores its
        // event, so null will do.
        resizeEvent(nullptr);
    }
    update();
}

// The height depends on the third line and the text sizes, so each width gives the same result.
int ConversationTile::heightForWidth(int width) const { return int(conversationTileGeometry(model(), width).height); }

QSize ConversationTile::sizeHint() const {
    // A tile that is still narrow asks for 360, while a wider one keeps its width.
    const int w = std::max(width(), 360);
    return QSize(w, heightForWidth(w));
}

void ConversationTile::resizeEvent(QResizeEvent*) {
    if (!customAvatar_) return;
    const ConversationTileGeometry g = conversationTileGeometry(model(), width());
    // The custom widget keeps its own preferred size, which may exceed 44, for example with a
    // ring. It starts at the avatar's left edge and is centred on its middle, so a height of 50
    // reaches 3 above and below.
    const QSize s = customAvatar_->sizeHint();
    customAvatar_->setGeometry(int(g.avatar.left()), int(g.avatar.center().y() - s.height() / 2.0), s.width(), s.height());
}

void ConversationTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const ConversationTileModel m = model();
    // With a custom avatar no photo is looked up and the painter skips the avatar, so nothing is
    // drawn beneath the child.
    paintConversationTile(p, QRectF(rect()), m, customAvatar_ ? ImageCache::Result{} : avatarPhoto(m.avatar, devicePixelRatioF()),
                          typingClock(), hovered_, customAvatar_ == nullptr);
}

void ConversationTile::mousePressEvent(QMouseEvent* e) {
    // The tracker sees each mouse event first; what it does not take goes on to QWidget.
    if (!taps_->press(e)) QWidget::mousePressEvent(e);
}

void ConversationTile::mouseMoveEvent(QMouseEvent* e) {
    if (!taps_->move(e)) QWidget::mouseMoveEvent(e);
}

void ConversationTile::mouseReleaseEvent(QMouseEvent* e) {
    if (!taps_->release(e)) QWidget::mouseReleaseEvent(e);
}

void ConversationTile::enterEvent(QEnterEvent* e) {
    hovered_ = true;
    update();
    QWidget::enterEvent(e);
}

void ConversationTile::leaveEvent(QEvent* e) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(e);
}

void ConversationTile::showEvent(QShowEvent* e) {
    // Covers activity that was set while the tile was hidden.
    if (!data_.activity.isEmpty() && animationsEnabled()) tick_.start();
    QWidget::showEvent(e);
}

void ConversationTile::hideEvent(QHideEvent* e) {
    // Stops the repaints of a tile nobody can see; showEvent starts them again if there is still
    // activity.
    tick_.stop();
    QWidget::hideEvent(e);
}

// ---- PersonTile -------------------------------------------------------------------------------

PersonTileModel personTileModel(const ChatUser& user, const QString& lang) {
    PersonTileModel m;
    m.avatar.avatarUrl = user.avatarUrl();
    m.avatar.name = user.name();
    m.avatar.seed = QVariant::fromValue<qint64>(user.id());
    m.avatar.size = AvatarSize::lg;
    // Bots have no presence mark.
    if (!user.isBot()) m.avatar.presence = user.presenceState();
    m.title = user.name();
    // The bot pill comes before the personal one, so a bot marked personal shows only the first.
    // The subtitle is decided separately below and would still be the personal one.
    if (user.isBot()) {
        m.pill = PillSpec{w(QStringLiteral("agent_badge")), QColor(0x7C, 0x3A, 0xED), QColor(0xF5, 0xF3, 0xFF), false, {}};
    } else if (user.isPersonal()) {
        m.pill = PillSpec{tr(QStringLiteral("Pessoal"), QStringLiteral("個人"), QStringLiteral("Personal")), QColor(0x04, 0x78, 0x57),
                          QColor(0xEC, 0xFD, 0xF5), false, {}};
    }
    if (user.isPersonal()) {
        // Joining a list puts the dot only between parts that exist: "Company · @handle", or
        // either one alone. With neither, the subtitle is empty.
        QStringList parts;
        if (!user.companyName().isEmpty()) parts << user.companyName();
        if (!user.contactHandle().isEmpty()) parts << QStringLiteral("@") + user.contactHandle();
        m.subtitle = parts.join(QStringLiteral(" · "));
    } else {
        m.subtitle = user.roleLabel(lang);
        // The email stands in when the user has no role label.
        if (m.subtitle.isEmpty()) m.subtitle = user.email();
    }
    return m;
}

QFont personSubtitleFont() { return uiFont(11); }

SlimRowGeometry personTileGeometry(const PersonTileModel& m, double width) {
    const double dim = std::ceil(m.avatar.dim()) + 1;  // as the Avatar widget of a PersonTile
    // A subtitle height is passed even when the text is empty, so such a row is measured like the
    // others.
    const std::optional<QSizeF> sub = QSizeF(width, lineHeight(personSubtitleFont()));
    return slimRowGeometry(width, QSizeF(dim, dim), m.title, m.pill, sub, std::nullopt);
}

void paintPersonTile(QPainter& p, const QRectF& rect, const PersonTileModel& m, const ImageCache::Result& photo,
                     bool hovered) {
    // Draws the row without a widget, in the same order as the conversation tile: hover
    // background, avatar, title, pill, subtitle.
    p.save();
    smooth(p);
    p.translate(rect.topLeft());
    const SlimRowGeometry g = personTileGeometry(m, rect.width());
    if (hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(rowHoverColor());
        p.drawRoundedRect(QRectF(0, 0, rect.width(), rect.height()), 8, 8);
    }
    paintAvatar(p, g.leading.topLeft(), m.avatar, photo);
    const QFont tf = slimRowTitleFont();
    p.setFont(tf);
    p.setPen(Tone::ink);
    p.drawText(g.title.adjusted(0, 0, 1, 0), Qt::AlignLeft | Qt::AlignVCenter, elide(tf, m.title, g.title.width() + 1));
    if (m.pill) paintPill(p, g.pill, *m.pill);
    const QFont sf = personSubtitleFont();
    p.setFont(sf);
    p.setPen(Tone::slate500);
    p.drawText(g.subtitle, Qt::AlignLeft | Qt::AlignVCenter, elide(sf, m.subtitle, g.subtitle.width()));
    p.restore();
}

namespace {

// One line of grey text cut with an ellipsis (the PersonTile subtitle).
class ElidedText : public QWidget {
public:
    ElidedText(const QString& text, QWidget* parent = nullptr) : QWidget(parent), text_(text) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Clicks pass through the text to the row beneath, so the subtitle is no dead spot for
        // taps.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QSize sizeHint() const override {
        const QFont f = personSubtitleFont();
        // Asks for the full text width; when the row gives less, paintEvent cuts the text to the
        // width it has.
        return QSize(int(textWidth(f, text_)), int(lineHeight(f)));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        const QFont f = personSubtitleFont();
        p.setFont(f);
        p.setPen(Tone::slate500);
        // Cut again at each paint, so the ellipsis follows a resize without any stored state.
        p.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, elide(f, text_, width()));
    }

private:
    QString text_;
};

}  // namespace

// The avatar is needed for the base class, before user_ is set, so the model is first built
// straight from the argument; model() is used only in the body.
PersonTile::PersonTile(const ChatUser& user, QWidget* trailing, QWidget* parent)
    : SlimRow(new Avatar(personTileModel(user, AppLang::current()).avatar), user.name(), parent), user_(user) {
    setObjectName(QStringLiteral("person-tile"));
    const PersonTileModel m = model();
    setPill(m.pill);
    setSubtitle(new ElidedText(m.subtitle));
    if (trailing) setTrailing(trailing);
    // Signal to signal: a right click on the row comes out as a long press, as on
    // ConversationTile.
    connect(this, &SlimRow::secondaryTapped, this, &SlimRow::longPressed);
}

}  // namespace quilta
