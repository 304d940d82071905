#pragma once
// What the profile kit's pages share: the page context (client, language, picker), how a status
// looks (statusColor, StatusChip), how a message or a failure reaches the person (showInfo,
// errorText), PrivateImage (a stored picture fetched through the client, with one process-wide
// cache), the private folder of the pictures taken on the pages, how the kit's pages are shown
// over the host's window, and the waits for a page, a dialog or the date picker.
#include "app_export.h"
#include "core/text/theme.h"
#include "kits/profile/profile_model.h"
#include "kits/profile/profile_strings.h"
#include "kits/profile/vareno_profile_client.h"

#include <QCoro/QCoroTask>
#include <QtCore/QDate>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace quilta {

// Takes or chooses a picture; completes with the file's path, or none when cancelled.
using ProfilePicker = std::function<QCoro::Task<std::optional<QString>>(QWidget* context, bool camera, bool frontCamera)>;

struct QUILTA_APP_EXPORT ProfileCtx {
    std::shared_ptr<VarenoProfileClient> client;
    QString language;
    ProfilePicker picker;
    ProfileStrings s() const { return ProfileStrings::of(language); }
};

// Approved green, in review blue, expired and sent back the error colour, else amber.
QUILTA_APP_EXPORT QColor statusColor(ProfileStatus status, const ColorScheme& scheme = ColorScheme());
QUILTA_APP_EXPORT QColor profileErrorColor();
// The icon name of a status.
QUILTA_APP_EXPORT QString profileStatusIcon(ProfileStatus status);

// A small rounded label: the status icon and text in the status colour on a 12 % tint.
class QUILTA_APP_EXPORT StatusChip : public QWidget {
    Q_OBJECT
public:
    StatusChip(ProfileStatus status, const ProfileStrings& strings, QWidget* parent = nullptr);
    ProfileStatus status() const { return status_; }
    QString text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ProfileStatus status_;
    QString text_;
};

// Shows the text in the message bar (nothing happens without a host window). The texts shown
// are also kept in order for tests.
QUILTA_APP_EXPORT void showInfo(QWidget* context, const QString& text);
QUILTA_APP_EXPORT QStringList& profileShownInfos();

// The kit exception's message (or "error" without one); for other failures "offline" when their
// text mentions a socket, a time-out or a connection, else "error".
QUILTA_APP_EXPORT QString errorText(std::exception_ptr failure, const ProfileStrings& strings);

// The private folder of the pictures taken on the kit's pages (only the user may enter it;
// files are readable by the user only). Pages delete their files after the upload and when they
// close.
class QUILTA_APP_EXPORT ProfileFiles {
public:
    static QString folder();
    // A new file name in the folder (not created).
    static QString newPath(const QString& suffix = QStringLiteral(".jpg"));
    // Only the owner may read and write the file.
    static void protect(const QString& path);
    // Deletes a file of the folder (files elsewhere are never touched).
    static void discard(const QString& path);
    static QStringList files();
    static bool inFolder(const QString& path);
};

// A rounded box filled with one colour (notices, the header card, notes); its children lie on it.
class QUILTA_APP_EXPORT ProfileTintBox : public QWidget {
public:
    ProfileTintBox(QColor tint, double radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor tint_;
    double radius_;
};

// A picture file read upright (its orientation tag applied); null when it cannot be read.
QUILTA_APP_EXPORT QImage profileLoadImage(const QString& path);

// A one-shot result that a coroutine can wait for: finish() sets it once and wakes the waiters.
class QUILTA_APP_EXPORT ProfileWait : public QObject {
    Q_OBJECT
public:
    bool done() const { return done_; }
    const QVariant& value() const { return value_; }
    void finish(const QVariant& value = {});
    // Waits until finished (at once when it is); the caller keeps `wait` alive.
    static QCoro::Task<QVariant> until(std::shared_ptr<ProfileWait> wait);

signals:
    void finished();

private:
    bool done_ = false;
    QVariant value_;
};

// How the kit's inner pages (document, capture) are shown: by default over the whole window of
// the context, following its size; a host may install a pusher of its own.
class QUILTA_APP_EXPORT ProfilePages {
public:
    using Pusher = std::function<void(QWidget* context, QWidget* page)>;
    static void setPusher(Pusher pusher);
    static void push(QWidget* context, QWidget* page);
};

// Date picking (first and last selectable day, the initial day, typed entry). Tests replace the
// dialog with a hook answering at once.
using ProfileDateHook = std::function<std::optional<QDate>(const QDate& initial, const QDate& first, const QDate& last)>;
QUILTA_APP_EXPORT void setProfileDateHook(ProfileDateHook hook);
QUILTA_APP_EXPORT QCoro::Task<std::optional<QDate>> profilePickDate(QWidget* context, QDate initial, QDate first, QDate last);
// One choice from a list of labels (the postal candidates); none when dismissed.
using ProfileChoiceHook = std::function<std::optional<int>(const QString& title, const QStringList& labels)>;
QUILTA_APP_EXPORT void setProfileChoiceHook(ProfileChoiceHook hook);
QUILTA_APP_EXPORT QCoro::Task<std::optional<int>> profileChoose(QWidget* context, QString title, QStringList labels);

// A stored picture at a server path, fetched through the client and covering its box. A
// process-wide cache (path to bytes, in memory only) serves every PrivateImage; the profile page
// empties it after each successful load and the host at sign-out.
class QUILTA_APP_EXPORT PrivateImage : public QWidget {
    Q_OBJECT
public:
    PrivateImage(const ProfileCtx& ctx, const QString& path, QWidget* parent = nullptr);
    void setPath(const QString& path);
    const QString& path() const { return path_; }
    bool failed() const { return failed_; }
    bool hasPicture() const { return !image_.isNull(); }
    // Rounds the picture's corners (0: square).
    void setCornerRadius(double radius) { radius_ = radius; update(); }

    static void clear();
    static bool cached(const QString& path);
    static void forget(const QString& path);
    static int cacheSize();

signals:
    void pictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<void> fetch(QString path, int generation);
    void show(const QByteArray& bytes);

    ProfileCtx ctx_;
    QString path_;
    QImage image_;
    bool failed_ = false;
    int generation_ = 0;
    double radius_ = 0;
};

// `content` centred at most kProfileMaxWidth wide (the pages' column on wide windows).
inline constexpr int kProfileMaxWidth = 760;
QUILTA_APP_EXPORT QWidget* profileCentered(QWidget* content);

// Paints `image` to cover `box` (cut at the edges), or whole inside it when `fit`.
QUILTA_APP_EXPORT void profilePaintImage(QPainter& painter, const QRectF& box, const QImage& image, bool fit = false);

}  // namespace quilta
