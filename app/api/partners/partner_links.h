#pragma once
// The addresses that a card's or a company's values open: a phone number, an e-mail address, a
// postal address (a web map search), a business-server path, or a web address.
#include "app_export.h"

#include <QtCore/QString>

namespace quilta {

// The map search service's base address (ends in "/"): the environment's QUILTA_MAP_SEARCH_URL,
// else the build's QUILTA_MAP_SEARCH_BASE_URL. Read at every call.
QUILTA_APP_EXPORT QString partnerMapSearchBase();

// The address to open for a link kind ("tel", "mail", "map", "dorvex", anything else: web) and
// a value; "" for a blank value.
//   tel:    "tel:" + the value's digits, "+", "#" and "*" only
//   mail:   "mailto:" + the value
//   map:    <map base>maps/search/?api=1&query=<value percent-encoded>
//   dorvex: the value when it starts with "http", else that path on the business server
//   web:    the value when it starts with "http", else "https://" + the value
QUILTA_APP_EXPORT QString partnerLinkAddress(const QString& kind, const QString& value);

}  // namespace quilta
