#pragma once
// The inline pictures of a mail: the image parts its HTML names by "cid:" sources, fetched from
// the mail's own attachments ("inline" view). Only parts that really are pictures (PNG, JPEG, GIF,
// WebP, BMP) and no larger than the limit are kept; the rest stay unresolved.
//
//   if (InlinePictures::named(m)) { const InlineFetch f = co_await InlinePictures::fetch(state, m, folder, wanted); }
#include "app_export.h"
#include "mail/core/mail_body_part.h"
#include "mail/core/models.h"

#include <QCoro/QCoroTask>
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

namespace lettra {

class AppState;

// What a fetch found and how many parts it asked the server for.
struct QUILTA_APP_EXPORT InlineFetch {
    QList<MailBodyPart> parts;
    int requests = 0;
    bool stopped = false;  // `wanted` said no: the parts are incomplete
};

class QUILTA_APP_EXPORT InlinePictures {
public:
    static constexpr qint64 kMaxBytes = 64 * 1000 * 1000;

    InlinePictures() = delete;

    // Whether the mail's HTML has "cid:" sources and it has a part with a content id.
    static bool named(const MailMessage& m);
    // Fetches, one after the other, each part whose content id the HTML names (as a whole source:
    // followed by a quote, blank, ">" or ")") and whose announced size is within the limit. A part
    // that fails or is no picture is left out. `wanted` is asked after every request: false ends
    // the fetch at once without touching `state` again.
    static QCoro::Task<InlineFetch> fetch(AppState& state, MailMessage m, QString folder, std::function<bool()> wanted);
    // "image/png", "image/jpeg", "image/gif", "image/webp" or "image/bmp" for bytes that are such a
    // picture, else empty.
    static QString imageType(const QByteArray& bytes);
};

}  // namespace lettra
