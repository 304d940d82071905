#pragma once
// The office's work-queue document ("v3") as the details dialog reads it: hour series of tasks,
// builds and the reception, resolver actions, product tiers, today's sales, games with rosters and
// colleagues present in product rooms with photos; and the same document as a viewer outside the
// full view receives it, without personal data.
#include <QtCore/QJsonObject>

namespace quilta::test {

// The document as sent to a viewer whose "view" is not "full": task titles, short names,
// requesters, engine accounts and action logs, client names, build and emulator job names, sales,
// resolver actions and game rosters are left out. A document whose "view" is "full" is returned
// as it is.
QJsonObject officeV3ForView(QJsonObject doc);

// Adds what the details dialog shows to a work-queue document at epoch second `now`: hour series
// up to the current hour (Japan time), today's finished tasks, resolver actions, products with
// tiers, today's sales, rosters of the games and versions, instances and photos of the present
// colleagues; entries already there are completed, never replaced.
void officeAddDetails(QJsonObject& doc, qint64 now);

// A work-queue document with every section the details dialog shows, at epoch second `now`;
// `view` is "full" or another view ("team").
QJsonObject officeDetailsV3(const QString& view, qint64 now);

}  // namespace quilta::test
