#pragma once
// The demo's location history and team: a month of connection-location records for the demo
// user and colleagues (Tokyo, Osaka, São Paulo and an IP-only day; six platforms; three apps),
// and a team whose live devices move, with one stale person and one in the older format.
#include "support/fake_chat_location.h"

#include <functional>

namespace quilta::devserver {

struct DemoTeamPosition {
    double lat = 0;
    double lng = 0;
};

// Fills `location.history` for `demoId` and the colleagues 2 to 6, ending at `nowMs`, and sets
// `location.teamItems`; `aikoNow` gives Aiko's current position on her ride.
void seedDemoLocationTeam(quilta::test::FakeChatLocation& location, qint64 demoId, qint64 nowMs,
                          std::function<DemoTeamPosition()> aikoNow);

// Names the place of a history record from its "lat"/"lng": the nearest demo place within 30 km
// ("place", "place_key", "country_code", "country_name", with "place_en", "place_ja" and
// "country_name_ja"), else its rounded coordinates.
void describeDemoPlace(QJsonObject& record);

}  // namespace quilta::devserver
