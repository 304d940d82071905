#pragma once
// One contact of the address book (ContactDetailPage): its full record from GET
// "contacts/resolve", with photo, heading, source badge, the read-only note, the information rows
// and the actions (send, call, edit, delete). It closes with true when something changed (a
// delete, or any saved edit), else false; the back arrow and Esc close it the same way.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <exception>
#include <functional>
#include <optional>

class QStackedWidget;
class QVBoxLayout;

namespace lettra {

class QUILTA_APP_EXPORT ContactDetailPage : public QWidget {
    Q_OBJECT
public:
    explicit ContactDetailPage(QString email, QWidget* parent = nullptr);

    // Opens a "tel:" address; false when the system has no handler. Tests replace it.
    static std::function<bool(const QUrl&)>& dialer();
    static void resetForTest();

    QString email() const { return email_; }
    bool changed() const { return changed_; }
    // "loading", "error" or "loaded".
    QString bodyCase() const { return bodyCase_; }
    const QJsonObject& record() const { return record_; }
    QString heading() const { return heading_; }
    // The information rows as (caption, value), in order.
    QList<std::pair<QString, QString>> rows() const { return rows_; }
    // The object names of the actions shown ("send", "call", "edit", "delete").
    QStringList actions() const { return actions_; }
    bool readOnlyNoteShown() const { return noteShown_; }
    QString badgeText() const { return badge_; }

    QCoro::Task<void> load();
    void call(const QString& phone);
    QCoro::Task<void> remove(QString shown);
    void edit();
    void sendMail();
    // Closes the page with whether something changed.
    void back();

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void showBody();
    QWidget* buildBody(const QJsonObject& record);

    QString email_;
    bool changed_ = false;
    int generation_ = 0;
    QString bodyCase_ = QStringLiteral("loading");
    QJsonObject record_;
    std::exception_ptr error_;
    bool hasRecord_ = false;
    QString heading_;
    QList<std::pair<QString, QString>> rows_;
    QStringList actions_;
    bool noteShown_ = false;
    QString badge_;
    QStackedWidget* pages_ = nullptr;
    QWidget* main_ = nullptr;
    QVBoxLayout* holder_ = nullptr;
};

}  // namespace lettra
