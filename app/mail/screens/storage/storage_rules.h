#pragma once
// The small rules behind the mailbox's storage views: the backup archive's file name and its
// estimate figures, and the plan information's name, sizes, levels and colours. Plain functions
// over the server's JSON, so the pages stay thin and the rules are tested as tables.
#include "app_export.h"

#include <QtCore/QDate>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

namespace lettra {

struct QUILTA_APP_EXPORT StorageRules {
    // ---- Backup ----
    // "lettra-backup-<account>-<yyyy-MM-dd>.zip": the account part is the mailbox address (or
    // "lettra" when no settings are loaded) with every character other than A–Z, a–z, 0–9, ".",
    // "_" and "-" written as "_".
    static QString archiveName(const std::optional<QString>& address, const QDate& day);
    // A count of the estimate as a whole number, 0 when missing or unreadable.
    static qint64 count(const QJsonObject& preview, const QString& key);
    // The estimate's size: humanBytes of "bytes" when above 0, else "—".
    static QString sizeText(const QJsonObject& preview);
    // The progress line's figures: the received size, and " / " with the total when announced.
    static QString progressText(qint64 received, qint64 total);

    // ---- Plan information ----
    // Which banner a quota level shows: "warn" and "critical" the amber one, "full" the red one,
    // anything else none.
    enum class Banner { None, Warn, Full };
    static Banner bannerFor(const QString& level);
    // Strip and ink colours of a banner (#FFF3CD on #7A5B00, or #FCE8E6 on #C5221F).
    static QColor bannerStrip(Banner banner);
    static QColor bannerInk(Banner banner);
    // The text of a banner or notice: saas_level_warn_store with the percentage, or
    // saas_level_full_store; empty for none.
    static QString bannerText(Banner banner, const QJsonObject& quota);
    // The plan's name in `lang`, else in "en", else its "label", else empty.
    static QString planName(const QJsonValue& plan, const QString& lang);
    // The page's size figure: GiB with one decimal (".0" dropped) from one GiB, MiB with one
    // decimal under 10 MiB, whole MiB between.
    static QString sizeFigure(const QJsonValue& bytes);
    // A value as the server sent it, written as text ("" when missing).
    static QString asSent(const QJsonValue& value);
    // The quota's "pct" as text, "0" when missing.
    static QString pctText(const QJsonObject& quota);
    // The bar's fill: "pct" ÷ 100 kept between 0 and 1; 0 when missing.
    static double fill(const QJsonObject& quota);
    // The bar's colour: red #D93025 for "full" and "critical", amber #F9AB00 for "warn", else the
    // accent.
    static QColor levelColor(const QString& level, const QColor& accent);
};

}  // namespace lettra
