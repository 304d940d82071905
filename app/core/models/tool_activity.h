#pragma once
// The tool activity of an AI reply: which tools the agent ran while answering.
#include "app_export.h"

#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace quilta {

struct QUILTA_APP_EXPORT ToolActivityItem {
    QString kind = QStringLiteral("tool");
    QString name = QStringLiteral("tool");
    QString label;
    QString status = QStringLiteral("completed");
    QString summary;

    bool operator==(const ToolActivityItem&) const = default;
};

struct QUILTA_APP_EXPORT ToolActivity {
    qint64 count = 0;
    QList<ToolActivityItem> items;

    // None when the value is not a map, is empty, or holds no usable item.
    static std::optional<ToolActivity> fromJson(const QJsonValue& value);

    bool operator==(const ToolActivity&) const = default;
};

}  // namespace quilta
