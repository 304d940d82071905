#pragma once
// The "Last seen" pill under a colleague's name on the person page: the place and time of the
// person's newest connection-location record. It asks once, when created, and takes no space
// until a record has arrived (and never for id 0 or the signed-in user).
#include "app_export.h"
#include "core/location/location_records.h"

#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

namespace quilta {

// "Last seen near Tokyo · 09:05" in the UI language.
QUILTA_APP_EXPORT QString lastSeenText(const LocationLogItem& record);

class QUILTA_APP_EXPORT ProfileLastSeen : public QWidget {
    Q_OBJECT
public:
    explicit ProfileLastSeen(qint64 userId, QWidget* parent = nullptr);

    qint64 userId() const { return userId_; }
    // Whether a request was made (not for id 0 or oneself).
    bool asked() const { return asked_; }
    const std::optional<LocationLogItem>& record() const { return record_; }
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<void> load();

    qint64 userId_;
    bool asked_ = false;
    std::optional<LocationLogItem> record_;
};

}  // namespace quilta
