#pragma once
// The website-visitor workflow's one way of telling the user: a toast.
#include "app_export.h"

#include <QtCore/QObject>
#include <QtCore/QString>

namespace quilta {

// Every notice of the workflow is a toast; the notices are also published here so that tests
// and the demo can follow them.
class QUILTA_APP_EXPORT SiteFlowNotices : public QObject {
    Q_OBJECT
public:
    static SiteFlowNotices& I();
signals:
    void said(const QString& text);
};
QUILTA_APP_EXPORT void siteSay(const QString& text);

}  // namespace quilta
