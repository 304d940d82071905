#pragma once
// The row of social sign-in chips under a sign-in form, and the forgot-password link. The host
// supplies availability, the busy flag and what each chip does; the row holds no state of its own.
#include "app_export.h"
#include "login_providers.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>

class QHBoxLayout;
class QVBoxLayout;

namespace quilta {

// One provider chip: available (white, tappable) or soon (grey with a badge, never tappable).
class QUILTA_APP_EXPORT VarenoLoginChip : public QAbstractButton {
    Q_OBJECT
public:
    VarenoLoginChip(VarenoLoginProvider provider, bool soon, QWidget* parent = nullptr);
    VarenoLoginProvider provider() const { return provider_; }
    bool isSoon() const { return soon_; }
    // Whether a tap runs an action.
    bool hasAction() const { return hasAction_; }
    void setHasAction(bool on);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VarenoLoginProvider provider_;
    bool soon_;
    bool hasAction_ = false;
};

// Paints a provider's icon into `box` (22 high area); `grey` turns it into the soon chip's grey.
QUILTA_APP_EXPORT void paintProviderIcon(QPainter& painter, const QRectF& box, VarenoLoginProvider provider,
                                         const QColor& ink, bool grey);

class QUILTA_APP_EXPORT VarenoSocialRow : public QWidget {
    Q_OBJECT
public:
    using Tap = std::function<void()>;
    explicit VarenoSocialRow(QWidget* parent = nullptr);

    void setProviders(const VarenoLoginProviders& providers);
    void setBusy(bool busy);
    // An empty callback leaves the provider without an available chip.
    void setOnTap(VarenoLoginProvider provider, Tap tap);
    void setOnDorvex(Tap tap) { setOnTap(VarenoLoginProvider::dorvex, std::move(tap)); }
    void setOnGoogle(Tap tap) { setOnTap(VarenoLoginProvider::google, std::move(tap)); }
    void setOnApple(Tap tap) { setOnTap(VarenoLoginProvider::apple, std::move(tap)); }
    void setOnFacebook(Tap tap) { setOnTap(VarenoLoginProvider::facebook, std::move(tap)); }

    const VarenoLoginProviders& providers() const { return providers_; }
    bool busy() const { return busy_; }
    // The chips shown now, in order.
    QList<VarenoLoginChip*> chips() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void rebuild();

    VarenoLoginProviders providers_;
    bool busy_ = false;
    QMap<VarenoLoginProvider, Tap> taps_;
    QWidget* divider_ = nullptr;
    QWidget* chipBox_ = nullptr;
    QHBoxLayout* chipLayout_ = nullptr;
};

class QUILTA_APP_EXPORT VarenoForgotPasswordLink : public QAbstractButton {
    Q_OBJECT
public:
    explicit VarenoForgotPasswordLink(QWidget* parent = nullptr);
    void setOnTap(std::function<void()> tap) { onTap_ = std::move(tap); }
    void setForeground(const QColor& color);
    void setAlignment(Qt::Alignment alignment);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> onTap_;
    QColor color_{0x0A, 0x58, 0xCA};
    Qt::Alignment alignment_ = Qt::AlignHCenter;
};

}  // namespace quilta
