#pragma once
// Whether a host name stands for this machine, for the rules that let plain http through to a
// local server (a development feed, a local mail server).
#include "app_export.h"

#include <QtCore/QString>

namespace quilta {

// "localhost" in any case, an IPv4 address in 127.0.0.0/8 (in any form an address may be written
// in: "127.1", "0x7f.0.0.1"), the IPv6 loopback "::1" (with or without a scope) or an IPv4-mapped
// loopback ("::ffff:127.0.0.1"). Surrounding white space is ignored for addresses. Nothing is
// looked up: "localhost." and other names are not loopback.
QUILTA_APP_EXPORT bool isLoopbackHost(const QString& host);

}  // namespace quilta
