#pragma once
// What the application says about the connection to its servers, in all seven UI languages:
// the server not answering, a request that took too long, being offline, and the words shown in
// place of a transport error's technical text.
#include "app_export.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace quilta {

// The text of `key` in the current UI language, else its English text, else the key itself.
QUILTA_APP_EXPORT QString connectionText(const QString& key);

// Every key of the table, in table order.
QUILTA_APP_EXPORT QStringList connectionTextKeys();

// The words a person reads for a failure whose technical text is `technical` and whose HTTP
// status is `status` (0: no reply arrived; below 0: not known, judged by the text): a failure
// without a reply says there is no connection to the server (or that it took too long to answer)
// and that it is tried again; anything else is returned unchanged.
QUILTA_APP_EXPORT QString friendlyTransportText(int status, const QString& technical);
// Whether a technical text is one of the transport's own (refused, timed out, host not found …).
QUILTA_APP_EXPORT bool isTransportText(const QString& technical);

}  // namespace quilta
