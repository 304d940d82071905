#pragma once
// The office notification settings: the "push" document loaded from the server, edited in place
// (switch, one check box per event type, quiet hours) and sent back whole ("prefs" with the keys
// this client does not know). Shown as a dialog in wide views and a bottom sheet in narrow ones.
#include "office/view/office_source.h"

#include <QCoro/QCoroTask>

#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace quilta::office {

class OfficePushState : public QObject {
    Q_OBJECT
public:
    OfficePushState(std::shared_ptr<OfficeSource> source, QString lang, std::function<QString(const QString&)> tr,
                    QObject* parent = nullptr);

    std::optional<QJsonObject> data;  // the last answer of "push"
    QString msg;
    bool busy = false;

    QCoro::Task<void> load();
    QCoro::Task<void> save();

    // Reading the document (missing objects count as empty).
    bool blocked() const;
    QJsonObject prefs() const;
    bool enabled() const;
    QStringList types() const;
    bool typeOn(const QString& type) const;
    bool defaultOn(const QString& type) const;
    bool quietOn() const;
    // The hour a drop-down shows for "from" or "to": the whole part of a number, clamped to 0–23;
    // anything else shows 0. The stored value is kept until the user picks an hour.
    int hour(const QString& key) const;
    static QString hourLabel(int hour) { return QString::number(hour) + QStringLiteral(":00"); }

    // Edits of "prefs" in place.
    void setEnabled(bool on);
    void setType(const QString& type, bool on);
    void setQuiet(bool on);
    void setHour(const QString& key, int hour);

    QString copyText(const QString& key) const { return tr_ ? tr_(key) : key; }

signals:
    void changed();

private:
    void editPrefs(const std::function<void(QJsonObject&)>& edit);

    std::shared_ptr<OfficeSource> source_;
    QString lang_;
    std::function<QString(const QString&)> tr_;
};

// The settings content: header, then the rows of the state, rebuilt at every change.
class OfficePushBody : public QWidget {
    Q_OBJECT
public:
    OfficePushBody(std::shared_ptr<OfficeSource> source, QString lang, std::function<QString(const QString&)> tr,
                   std::function<void()> close, QWidget* parent = nullptr);
    OfficePushState* state() const { return state_; }
    void setClose(std::function<void()> close) { close_ = std::move(close); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    OfficePushState* state_;
    std::function<void()> close_;
    QVBoxLayout* rows_ = nullptr;
};

}  // namespace quilta::office
