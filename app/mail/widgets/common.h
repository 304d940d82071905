#pragma once
// The mail module's small visual vocabulary: the avatar with initials, identity colour and photo,
// the round icon button, the empty and error states, the offline and read-only banners, the chip,
// the count badge, and the image fetched through the module's authorised byte request (with a
// bounded cache keyed by path and query, emptied on sign-out and account switch). Colours come
// from lettraTheme(); icons are KIcon names.
#include "app_export.h"
#include "core/base/scoped_connection.h"
#include "mail/core/api.h"

#include <QtCore/QCache>
#include <QtCore/QHash>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <exception>
#include <functional>

class QHBoxLayout;
class QKeyEvent;
class QPainter;
class QScrollArea;
class QVBoxLayout;

namespace lettra {

// The colour that stands for an address: "#rrggbb" when `colour` holds one, else the palette.
QUILTA_APP_EXPORT QColor mailIdentityColor(const QString& address, const QString& colour = {});
QUILTA_APP_EXPORT QColor mailColor(quint32 argb);
// A page's own background: the theme's surface colour, painted by the widget itself.
QUILTA_APP_EXPORT void mailSurface(QWidget* page);
// Runs `apply` now (unless `now` is false) and again on every change of the module's theme while
// `w` lives, so what it colours follows the theme after `w` was built. The connection is held by
// a child of `w` and ends while `w` is destroyed.
QUILTA_APP_EXPORT void followLettraTheme(QWidget* w, std::function<void()> apply, bool now = true);
// The same, with the page's column: no margins, no spacing.
QUILTA_APP_EXPORT QVBoxLayout* mailSurfaceColumn(QWidget* page);

// Pictures fetched with Api::bytes, at most 200 kept; an empty image stands for "none" (the
// server had none). A fetch that failed (no network, a server error) is not kept: the picture is
// asked again once kRetryMs (on Clock) have passed, so an offline start or one network error
// does not leave initials for the rest of the session.
class QUILTA_APP_EXPORT AuthImageCache : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kRetryMs = 30000;
    static AuthImageCache& I();
    static QString keyFor(const QString& path, const MailQuery& query);
    // The picture when known (possibly empty: none); starts one fetch per key otherwise.
    std::optional<QImage> get(const QString& path, const MailQuery& query);
    void clear();
    int size() const { return cache_.size(); }
    int fetches() const { return fetches_; }
    // Fetches that failed so far (asked again later).
    int failures() const { return failures_; }

signals:
    void arrived(const QString& key);

private:
    AuthImageCache();
    QCoro::Task<void> fetch(QString key, QString path, MailQuery query);
    QCache<QString, QImage> cache_;
    QSet<QString> pending_;
    QHash<QString, qint64> failedAt_;
    int fetches_ = 0;
    int failures_ = 0;
    int generation_ = 0;
};

// Paints the avatar into `box`: the identity circle with initials (or a department's icon), the
// photo over it when one has arrived. Photos: "avatar" for the own mailbox, else "avatar/by-email".
struct QUILTA_APP_EXPORT KAvatarLook {
    QString name;
    QString email;
    int size = 36;
    std::optional<QColor> background;
    std::optional<QColor> foreground;
    bool photo = true;
    bool isDepartment() const;
    // Path and query of the photo, or an empty path when none is asked for.
    std::pair<QString, MailQuery> photoSource() const;
};
QUILTA_APP_EXPORT void paintKAvatar(QPainter& p, const QRect& box, const KAvatarLook& look);

class QUILTA_APP_EXPORT KAvatar : public QWidget {
    Q_OBJECT
public:
    explicit KAvatar(KAvatarLook look, QWidget* parent = nullptr);
    void setLook(KAvatarLook look);
    QSize sizeHint() const override { return {look_.size, look_.size}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    KAvatarLook look_;
};

class QUILTA_APP_EXPORT KIconButton : public QAbstractButton {
    Q_OBJECT
public:
    KIconButton(const QString& icon, const QString& tooltip, QWidget* parent = nullptr, int iconSize = 20, int side = 44);
    void setIconName(const QString& icon);
    QString iconName() const { return icon_; }
    void setColor(std::optional<QColor> colour);
    std::optional<QColor> color() const { return colour_; }
    QSize sizeHint() const override { return {side_, side_}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString icon_;
    int iconSize_;
    int side_;
    std::optional<QColor> colour_;
};

// A row of controls wider than its room: it scrolls sideways with the wheel (up and down turns
// into left and right) and with two small arrows at its ends, shown only while the row overflows
// and each enabled while there is more on its side. Nothing of the row is ever out of reach.
class QUILTA_APP_EXPORT KScrollRow : public QWidget {
    Q_OBJECT
public:
    explicit KScrollRow(QWidget* parent = nullptr);
    // The holder of the row's controls (add them to its layout).
    QWidget* content() const { return content_; }
    QHBoxLayout* row() const { return row_; }
    QScrollArea* area() const { return area_; }
    KIconButton* backArrow() const { return back_; }
    KIconButton* forwardArrow() const { return forward_; }
    // Scrolls so that `w` (a control of the row) is whole in view.
    void reveal(QWidget* w);
    // Scrolls by a step towards the start (negative) or the end.
    void step(int direction);
    bool overflows() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void followArrows();
    QScrollArea* area_;
    QWidget* content_;
    QHBoxLayout* row_;
    KIconButton* back_;
    KIconButton* forward_;
};

class QUILTA_APP_EXPORT KEmpty : public QWidget {
    Q_OBJECT
public:
    KEmpty(const QString& icon, const QString& title, const QString& subtitle = {}, QWidget* action = nullptr,
           QWidget* parent = nullptr);
    QString title() const { return title_; }
    QScrollArea* scrollArea() const { return area_; }

private:
    QString title_;
    QScrollArea* area_ = nullptr;
};

// The failure view: "globe" for no answer (code 0), else "alert"; its text from errText, and a
// Retry button.
class QUILTA_APP_EXPORT KError : public QWidget {
    Q_OBJECT
public:
    KError(std::exception_ptr error, std::function<void()> onRetry, QWidget* parent = nullptr);
    QString text() const { return text_; }
    QString icon() const { return icon_; }

private:
    QString text_;
    QString icon_;
};

// One line of plain text that keeps its whole text (text(), the tool tip) and draws it cut with
// "…" to the width it is given; in a row it may shrink to 40 px (less for a shorter text).
class QUILTA_APP_EXPORT MailElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit MailElidedLabel(const QString& text = {}, QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class QUILTA_APP_EXPORT MailBanner : public QFrame {
    Q_OBJECT
public:
    enum class Kind { offline, readOnly };
    explicit MailBanner(Kind kind, QWidget* parent = nullptr);
    QString text() const;

private:
    QLabel* text_;
    quilta::ScopedConnection langChanged_;
};

class QUILTA_APP_EXPORT KChip : public QAbstractButton {
    Q_OBJECT
public:
    KChip(const QString& label, QWidget* parent = nullptr, const QString& icon = {});
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    // A click never flips the selected look: the screen sets it (setChecked) from its state.
    void nextCheckState() override {}

private:
    QString icon_;
};

// The way back of the page shown in `root`: presses the innermost visible back arrow (a "back"
// icon button, or a kit bar's back control); false when the page shows none. A button that
// shows the "back" icon for something else (an earlier month) carries kNotBack.
inline constexpr const char* kNotBack = "lettraNotBack";
// A page whose way back is not an arrow (the composer's close) marks that button with kIsBack.
inline constexpr const char* kIsBack = "lettraIsBack";
QUILTA_APP_EXPORT bool mailGoBack(QWidget* root);
// Alt+Left, the desktop's Back key.
QUILTA_APP_EXPORT bool isBackKey(const QKeyEvent* e);

// "Delete this message? It will go to Trash." (one message, not a whole conversation).
QUILTA_APP_EXPORT QString deleteMessageQuestion();

// The count badge: 18 high, at least 20 wide, accent tint when highlighted.
QUILTA_APP_EXPORT int paintKCount(QPainter& p, const QPoint& leftCentre, qint64 count, bool highlighted);
QUILTA_APP_EXPORT int kCountWidth(qint64 count);

}  // namespace lettra
