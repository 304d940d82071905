#pragma once
// The workspace refresh in flight: callers that join a running refresh wait for `finished`.
#include <QtCore/QObject>

namespace quilta {

class WorkspaceFlight : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
signals:
    void finished();
};

}  // namespace quilta
