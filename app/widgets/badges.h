#pragma once
// Marks drawn by list rows and conversation headers: the unread count badge, the self-memo badge
// over an avatar, the website-chat status pill, and the live typing / AI-activity dots.
#include "app_export.h"
#include "widgets/pill.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <optional>

class QPainter;

namespace quilta {

// The text shown after a name while an activity lasts ("is thinking…", "is typing…", ...).
QUILTA_APP_EXPORT QString phaseLabel(const QString& phase);

// ---- UnreadBadge ----
// The badge's text: empty below 1, the count up to 99, "99+" from 100.
QUILTA_APP_EXPORT QString unreadBadgeLabel(qint64 count);
struct QUILTA_APP_EXPORT UnreadBadgeSpec {
    qint64 count = 0;
    bool small = false;
    bool white = false;  // white ring
};
// Empty below 1; else 18 px high (16 small) and at least as wide, with 4 px side insets.
QUILTA_APP_EXPORT QSizeF unreadBadgeSize(const UnreadBadgeSpec& look);
QUILTA_APP_EXPORT void paintUnreadBadge(QPainter& painter, const QRectF& rect, const UnreadBadgeSpec& look);

class QUILTA_APP_EXPORT UnreadBadge : public QWidget {
    Q_OBJECT
public:
    explicit UnreadBadge(UnreadBadgeSpec look = {}, QWidget* parent = nullptr);
    void setSpec(const UnreadBadgeSpec& look);
    const UnreadBadgeSpec& look() const { return spec_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    UnreadBadgeSpec spec_;
};

// ---- SelfMemoAvatarBadge ----
// The badge's rectangle over a child of `child` size: 20 px (16 small) across, overhanging the
// bottom-right corner by 2 px.
QUILTA_APP_EXPORT QRectF selfMemoBadgeRect(const QSizeF& child, bool small);
QUILTA_APP_EXPORT void paintSelfMemoBadge(QPainter& painter, const QRectF& rect, bool small);

// Wraps an avatar; when `isSelf`, lays the blue note badge (key "self-memo-badge") over it.
class QUILTA_APP_EXPORT SelfMemoAvatarBadge : public QWidget {
    Q_OBJECT
public:
    SelfMemoAvatarBadge(QWidget* child, bool isSelf, bool small = false, QWidget* parent = nullptr);
    QWidget* child() const { return child_; }
    QWidget* badge() const { return badge_; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize childSize() const;
    QPointer<QWidget> child_;
    QWidget* badge_ = nullptr;
    bool small_;
};

// ---- SiteStatusPill ----
// "site · <state>" upper-cased, coloured by state; an empty status counts as "open".
QUILTA_APP_EXPORT PillSpec siteStatusPill(const QString& status);

class QUILTA_APP_EXPORT SiteStatusPill : public Pill {
    Q_OBJECT
public:
    explicit SiteStatusPill(const QString& status, QWidget* parent = nullptr);
};

// ---- typing dots ----
// The lists and the activity bubble paint the dots with these; each drives its own repaints
// while an activity is on screen.
struct TypingDot {
    double diameter;
    double opacity;
    double dy;  // vertical offset, down positive
};
// Dot i (0, 1, 2) at clock value t in [0, 1).
QUILTA_APP_EXPORT TypingDot typingDot(int i, double t);
// 20 px high, at least 30 wide: 5 px insets, for "recording" a microphone of 11 px and a 3 px
// gap, then three 7 px dot slots 3 px apart.
QUILTA_APP_EXPORT QSizeF typingDotsSize(const QString& phase);
QUILTA_APP_EXPORT void paintTypingDots(QPainter& painter, const QPointF& topLeft, const QString& phase, double t);
// The shared clock of every typing animation: runs from 0 to 1 every 1,050 ms. Tests fix it.
QUILTA_APP_EXPORT double typingClock();
QUILTA_APP_EXPORT void setTypingClockOverride(std::optional<double> t);

}  // namespace quilta
