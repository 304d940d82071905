#pragma once
// The page shown for a navigation target whose screen this build does not have yet: the target's
// title and a short note, keyed (object name "unavailable-" + target) like any other page.
#include "app_export.h"

#include <QtWidgets/QWidget>

class QLabel;

namespace quilta {

class QUILTA_APP_EXPORT UnavailablePage : public QWidget {
    Q_OBJECT
public:
    UnavailablePage(const QString& target, const QString& title, QWidget* parent = nullptr);
    const QString& target() const { return target_; }
    QString title() const;
    QString note() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString target_;
    QLabel* title_;
    QLabel* note_;
};

}  // namespace quilta
