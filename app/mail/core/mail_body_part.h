#pragma once
// One inline picture of a mail, as the body view serves it for the mail's "cid:" sources.
#include "app_export.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace lettra {

struct QUILTA_APP_EXPORT MailBodyPart {
    QString contentId;  // without "<" and ">"
    QByteArray mimeType;
    QByteArray bytes;
    bool operator==(const MailBodyPart&) const = default;
};

}  // namespace lettra
