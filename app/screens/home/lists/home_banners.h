#pragma once
// The thin banners above the home lists: a new desktop version, an update offered by the server,
// a failed workspace refresh, a lost connection and messages waiting in the outbox. Which
// banners show, in which order and with which texts is decided from plain inputs; the widget
// reads those inputs from the engine and the connection watcher and draws the result.
#include "app_export.h"
#include "core/models/engine_records.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace quilta {

class ChatController;

// The update checker's published state as the banner reads it.
struct QUILTA_APP_EXPORT DesktopUpdateState {
    QString state;  // "download", "ready", "installing", "uptodate", ...
    QString title;  // the checker's banner text for the state
    QString notes;
    QString url;
    bool operator==(const DesktopUpdateState&) const = default;
};

struct QUILTA_APP_EXPORT BannerInputs {
    std::optional<DesktopUpdateState> desktopUpdate;
    std::optional<QJsonObject> offer;  // the engine's app update offer
    std::optional<SyncStale> syncStale;
    bool online = true;
    bool serverReachable = true;  // the chat server answers
    qint64 outboxCount = 0;
};

enum class BannerTone { Info, Problem, Warning };
enum class BannerAction { None, OpenUrl, InstallDesktopUpdate, InstallPackage, ForceRefresh, RetryOutbox };

struct QUILTA_APP_EXPORT BannerSpec {
    QString id;  // "desktop_update", "offer", "stale", "server_offline", "offline", "outbox"
    QString icon;
    BannerTone tone = BannerTone::Info;
    QString title;
    QString subtitle;  // empty: none
    BannerAction action = BannerAction::None;
    QString url;       // for OpenUrl
    bool operator==(const BannerSpec&) const = default;
};

// Foreground and background of a tone.
QUILTA_APP_EXPORT QColor bannerForeground(BannerTone tone);
QUILTA_APP_EXPORT QColor bannerBackground(BannerTone tone);

// The banners in their order: desktop update, server offer, stale refresh or the server not
// answering or offline, outbox.
QUILTA_APP_EXPORT QList<BannerSpec> decideBanners(const BannerInputs& inputs);

// One banner band: a 16 px icon, a semi-bold title and an optional subtitle; taps only with an action.
class QUILTA_APP_EXPORT HomeBanner : public QWidget {
    Q_OBJECT
public:
    explicit HomeBanner(BannerSpec banner, QWidget* parent = nullptr);
    const BannerSpec& banner() const { return spec_; }
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    BannerSpec spec_;
};

// The banner stack. It rebuilds whenever one of its inputs changes; with no banner it takes no
// space. The update checker's state is handed in by its owner (setDesktopUpdate).
class QUILTA_APP_EXPORT HomeBanners : public QWidget {
    Q_OBJECT
public:
    explicit HomeBanners(ChatController& engine, QWidget* parent = nullptr);

    void setDesktopUpdate(std::optional<DesktopUpdateState> state);
    // The install step of the update checker for the state "ready".
    void setDesktopInstall(std::function<void()> install) { install_ = std::move(install); }
    // Where addresses open (default: the system browser).
    void setUrlOpener(std::function<void(const QString&)> opener) { openUrl_ = std::move(opener); }

    BannerInputs inputs() const;
    const QList<BannerSpec>& shown() const { return shown_; }
    // Carries out a banner's action as its tap does.
    void activate(const BannerSpec& banner);
    void rebuild();

private:
    void showIfAny();

    QPointer<ChatController> engine_;
    std::optional<DesktopUpdateState> update_;
    std::function<void()> install_;
    std::function<void(const QString&)> openUrl_;
    QList<BannerSpec> shown_;
    QVBoxLayout* layout_;
};

}  // namespace quilta
