#pragma once
// The strip above the composer while translate-before-send works: the language the text goes in,
// the translation or its progress, "Send original", and "Retry" after a failure.
#include "app_export.h"

#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

#include <functional>

class QVBoxLayout;

namespace quilta {

class AutoSendController;

class QUILTA_APP_EXPORT AutoSendStrip : public QFrame {
    Q_OBJECT
public:
    AutoSendStrip(AutoSendController* controller, QString targetLang, std::function<void()> onSendOriginal,
                  std::function<void()> onRetry, QWidget* parent = nullptr);
    void setTargetLang(const QString& lang);
    // Follows the controller's state.
    void render();

private:
    QPointer<AutoSendController> controller_;
    QString targetLang_;
    std::function<void()> onSendOriginal_;
    std::function<void()> onRetry_;
    QVBoxLayout* layout_ = nullptr;
    QWidget* body_ = nullptr;
};

}  // namespace quilta
