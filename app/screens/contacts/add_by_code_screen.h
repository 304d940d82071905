#pragma once
// The page a received "quilta://add?c=…" link opens: who is behind the contact code, and one
// button that adds that person to the personal contacts. The code is resolved once when the
// page opens; a failure (the fixed text for a code the server does not know) replaces the whole
// body, and only closing the page leads on.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace quilta {

class KAppBar;

class QUILTA_APP_EXPORT AddByCodeScreen : public QWidget {
    Q_OBJECT
public:
    AddByCodeScreen(QString code, std::function<void(qint64)> onOpenConversation, QWidget* parent = nullptr);

    const QString& code() const { return code_; }
    const std::optional<QJsonObject>& user() const { return user_; }
    bool isSelf() const { return isSelf_; }
    const std::optional<QString>& error() const { return error_; }
    bool busy() const { return busy_; }

    // The add button's work (public so that tests can await it).
    QCoro::Task<void> add();

signals:
    void changed();

private:
    QCoro::Task<void> resolve();
    void render();
    void closeSelf();

    QString code_;
    std::function<void(qint64)> onOpenConversation_;
    std::optional<QJsonObject> user_;
    bool isSelf_ = false;
    std::optional<QString> error_;
    bool busy_ = false;
    KAppBar* bar_;
    QWidget* body_;
    QVBoxLayout* bodyLayout_;
};

}  // namespace quilta
