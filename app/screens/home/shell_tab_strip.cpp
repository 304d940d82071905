/*
 * Decides which home tabs exist, how many unread items each has, and draws them as a row of
 * buttons. The free functions are pure: they turn user flags, conversations, groups and the queue
 * into lists and counts without touching a widget. The strip stores the current tab, counts and
 * dot itself and copies them to its buttons through apply(), so the values survive when the
 * buttons are replaced. A click is only reported by a signal; the highlight moves when the owner
 * calls setCurrent().
 */
#include "screens/home/shell_tab_strip.h"

#include "core/base/json.h"
#include "core/text/i18n.h"
#include "l10n/home_strings.h"
#include "widgets/badges.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtCore/QSet>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>

namespace quilta {

namespace {

// The strip is fixed to this height, and its buttons ask for 8 px less, 48.
constexpr int kStripHeight = 56;
constexpr double kIconPx = 22;

}  // namespace

// The order here is the order on screen. A guest with stories on gets chats, status, groups;
// another user with stories off gets chats, groups, people, context, site.
QList<HomeTab> allowedHomeTabs(bool storiesOn, bool guest) {
    QList<HomeTab> tabs{HomeTab::chats};
    if (storiesOn) tabs << HomeTab::status;
    tabs << HomeTab::groups;
    if (!guest) tabs << HomeTab::people << HomeTab::context << HomeTab::site;
    return tabs;
}

// Keeps the order of the input. With all six tabs allowed, the narrow strip shows five and the
// wide one four: chats, groups, context, site.
QList<HomeTab> stripHomeTabs(const QList<HomeTab>& allowed, bool wide) {
    QList<HomeTab> out;
    for (HomeTab t : allowed) {
        if (t == HomeTab::people) continue;
        if (t == HomeTab::status && wide) continue;
        out << t;
    }
    return out;
}

// The switch has no default case, so a compiler that checks enum switches can point out a tab
// added without a label. The empty return covers a value outside the enum.
QString homeTabLabel(HomeTab tab) {
    switch (tab) {
    case HomeTab::chats: return w(QStringLiteral("tab_chats"));
    case HomeTab::status: return homeText(QStringLiteral("stories"));
    case HomeTab::groups: return w(QStringLiteral("tab_groups"));
    case HomeTab::people: return w(QStringLiteral("tab_people"));
    case HomeTab::context: return w(QStringLiteral("tab_context"));
    case HomeTab::site: return w(QStringLiteral("tab_site"));
    }
    return {};
}

QString homeTabIcon(HomeTab tab) {
    switch (tab) {
    case HomeTab::chats: return QStringLiteral("chat_bubble_outline");
    case HomeTab::status: return QStringLiteral("amp_stories");
    case HomeTab::groups: return QStringLiteral("groups");
    case HomeTab::people: return QStringLiteral("person");
    case HomeTab::context: return QStringLiteral("local_shipping");
    case HomeTab::site: return QStringLiteral("language");
    }
    return {};
}

QHash<HomeTab, qint64> homeTabCounts(const QList<Conversation>& conversations, const QList<GroupItem>& groups,
                                     const std::optional<ExternalQueue>& queue) {
    QHash<HomeTab, qint64> counts;
    // Ignores zero and negative numbers, so a tab gets an entry only once something counts for it.
    const auto add = [&counts](HomeTab t, qint64 n) {
        if (n > 0) counts[t] += n;
    };
    if (queue) {
        for (const ExternalQueueItem& item : queue->items()) {
            // Queue items that the user already takes part in, that are not pending, or that
            // belong to a group are skipped. The remaining ones add 1 each, not their number of
            // messages, and those of another kind than "site" need messages to count at all.
            if (item.isParticipant() || !item.pending() || item.hasGroup()) continue;
            if (item.kind() == QLatin1String("site")) add(HomeTab::site, 1);
            else if (item.hasMessages()) add(HomeTab::context, 1);
        }
    }
    QSet<qint64> groupIds;
    for (const Conversation& c : conversations) {
        const qint64 unread = c.unreadCount();
        const QString& list = c.listTab();
        if (list == QLatin1String("site")) {
            add(HomeTab::site, unread);
        } else if (list == QLatin1String("context")) {
            // A context conversation adds its unread count only if its raw data says that it has
            // messages.
            if (asBool(c.rawObject().value(QLatin1String("has_messages")))) add(HomeTab::context, unread);
        } else if (list == QLatin1String("groups")) {
            add(HomeTab::chats, unread);
            add(HomeTab::groups, unread);
            // The id is noted even when nothing is unread, so the conversation's number wins over
            // the group list's. Say group 7 has 3 unread as a conversation and group 9 has 2 in
            // the group list alone: chats gets 3 and groups gets 5, and the list entry for 7 is
            // passed over.
            groupIds.insert(c.id());
        } else {
            // Any other list tab value, known or not, counts for chats.
            add(HomeTab::chats, unread);
        }
    }
    for (const GroupItem& g : groups) {
        if (!groupIds.contains(g.id())) add(HomeTab::groups, g.unread());
    }
    return counts;
}

ShellTabButton::ShellTabButton(HomeTab tab, QWidget* parent) : QAbstractButton(parent), tab_(tab) {
    setObjectName(QStringLiteral("tab-") + homeTabName(tab));
    setCursor(Qt::PointingHandCursor);
    // The Tab key can reach the button, but a click does not take the focus, so a field being
    // typed in keeps it.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(homeTabLabel(tab));
    setAccessibleName(text());
}

// apply() sends the full state to the buttons on any change, so this setter and the two below
// return early to avoid needless repaints.
void ShellTabButton::setCurrent(bool current) {
    if (current_ == current) return;
    current_ = current;
    update();
}

void ShellTabButton::setCount(qint64 count) {
    if (count_ == count) return;
    count_ = count;
    update();
}

void ShellTabButton::setDot(bool dot) {
    if (dot_ == dot) return;
    dot_ = dot;
    update();
}

QSize ShellTabButton::sizeHint() const { return QSize(72, kStripHeight - 8); }
QSize ShellTabButton::minimumSizeHint() const { return QSize(40, kStripHeight - 8); }

// Draws everything relative to the icon, which is centred in the box. In a 72 px wide button the
// box spans x 2 to 70, the icon 25 to 47 and y 5 to 27, the label starts at y 29, and a badge
// starts at x 41, overlapping the icon's corner.
void ShellTabButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const QRectF box = QRectF(rect()).adjusted(2, 0, -2, 0);
    if (current_) {
        p.setPen(Qt::NoPen);
        p.setBrush(Tone::accentTint);
        p.drawRoundedRect(box, 10, 10);
    }
    const QColor tone = current_ ? Tone::accent : Tone::slate500;
    const QRectF icon(box.center().x() - kIconPx / 2, box.top() + 5, kIconPx, kIconPx);
    paintIcon(p, icon, homeTabIcon(tab_), tone, kIconPx);
    const QFont font = uiFont(11.5, current_ ? 600 : 500);
    p.setFont(font);
    p.setPen(tone);
    const QRectF label(box.left() + 2, icon.bottom() + 2, box.width() - 4, lineHeight(font));
    p.drawText(label, Qt::AlignHCenter | Qt::AlignTop, elide(font, text(), label.width()));
    // The dot takes precedence over the badge, so the two are not drawn over each other.
    if (dot_) {
        const QRectF dot(icon.right() - 4, icon.top() - 3, 9, 9);
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(Tone::accent);
        p.drawEllipse(dot);
    } else if (count_ > 0) {
        const UnreadBadgeSpec badge{count_, true, true};
        const QSizeF size = unreadBadgeSize(badge);
        paintUnreadBadge(p, QRectF(QPointF(icon.right() - 6, icon.top() - 5), size), badge);
    }
}

ShellTabStrip::ShellTabStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("home-tab-strip"));
    setFixedHeight(kStripHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 5);
    row->setSpacing(2);
    followTextScale(this);
}

void ShellTabStrip::setTabs(const QList<HomeTab>& tabs) {
    // An unchanged list keeps its buttons, along with their focus and pressed state. Callers can
    // therefore call this on each sync.
    if (tabs == this->tabs()) return;
    for (ShellTabButton* b : std::as_const(buttons_)) {
        layout()->removeWidget(b);
        // Deletion is deferred because this can run inside the clicked signal of one of these
        // buttons. Leaving the layout first keeps the old button from taking up space until then.
        b->deleteLater();
    }
    buttons_.clear();
    for (HomeTab t : tabs) {
        auto* b = new ShellTabButton(t, this);
        connect(b, &QAbstractButton::clicked, this, [this, t] { emit tabClicked(t); });
        layout()->addWidget(b);
        buttons_ << b;
    }
    // New buttons start with default values, so the stored current tab, counts and dot are applied
    // to them at once.
    apply();
}

QList<HomeTab> ShellTabStrip::tabs() const {
    QList<HomeTab> out;
    for (ShellTabButton* b : buttons_) out << b->tab();
    return out;
}

// A tab without a button, such as people, is accepted and leaves no entry highlighted.
void ShellTabStrip::setCurrent(HomeTab tab) {
    current_ = tab;
    apply();
}

void ShellTabStrip::setCounts(const QHash<HomeTab, qint64>& counts) {
    counts_ = counts;
    apply();
}

void ShellTabStrip::setStatusDot(bool on) {
    statusDot_ = on;
    apply();
}

// Returns null when the tab is not in the strip. The pointer is valid only until setTabs()
// replaces the buttons.
ShellTabButton* ShellTabStrip::button(HomeTab tab) const {
    for (ShellTabButton* b : buttons_)
        if (b->tab() == tab) return b;
    return nullptr;
}

// Labels are looked up again on each pass. The status entry gets a count of 0 even if counts_
// holds one for it, since it shows the dot instead.
void ShellTabStrip::apply() {
    for (ShellTabButton* b : std::as_const(buttons_)) {
        b->setText(homeTabLabel(b->tab()));
        b->setCurrent(b->tab() == current_);
        const bool status = b->tab() == HomeTab::status;
        b->setDot(status && statusDot_);
        b->setCount(status ? 0 : counts_.value(b->tab(), 0));
    }
}

void ShellTabStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Tone::slate200);
    // The line takes the last pixel row, and the layout's bottom margin of 5 px keeps the buttons
    // above it.
    p.drawLine(0, height() - 1, width(), height() - 1);
}

}  // namespace quilta
