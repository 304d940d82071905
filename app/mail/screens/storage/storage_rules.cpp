/*
 * Turns the server's JSON and raw byte counts into the texts, colours and fractions that the
 * storage views show. The functions keep no state. Two helpers carry the loose typing:
 * storageNumber() reads a number sent as a number or as text, for sizes and the bar, and asSent()
 * writes a value back as text, for plan names and percentages.
 */
#include "mail/screens/storage/storage_rules.h"

#include "core/base/json.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"

#include <algorithm>
#include <cmath>

namespace lettra {

namespace {

// A JSON number, or a text holding one; none otherwise.
std::optional<double> storageNumber(const QJsonValue& v) {
    if (v.isDouble()) return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (ok && std::isfinite(d)) return d;
    }
    return std::nullopt;
}

}  // namespace

QString StorageRules::archiveName(const std::optional<QString>& address, const QDate& day) {
    const QString account = address ? *address : QStringLiteral("lettra");
    QString safe;
    safe.reserve(account.size());
    for (const QChar c : account) {
        const ushort u = c.unicode();
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' || u == '_' || u == '-';
        safe += keep ? c : QLatin1Char('_');
    }
    return QStringLiteral("lettra-backup-") + safe + QLatin1Char('-') + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".zip");
}

qint64 StorageRules::count(const QJsonObject& preview, const QString& key) { return quilta::asInt(preview.value(key), 0); }

QString StorageRules::sizeText(const QJsonObject& preview) {
    const qint64 bytes = quilta::asInt(preview.value(QStringLiteral("bytes")), 0);
    return bytes > 0 ? humanBytes(bytes) : QStringLiteral("—");
}

QString StorageRules::progressText(qint64 received, qint64 total) {
    QString text = humanBytes(received);
    if (total >= 1) text += QStringLiteral(" / ") + humanBytes(total);
    return text;
}

StorageRules::Banner StorageRules::bannerFor(const QString& level) {
    if (level == QLatin1String("warn") || level == QLatin1String("critical")) return Banner::Warn;
    if (level == QLatin1String("full")) return Banner::Full;
    return Banner::None;
}

// None gets the amber pair as well, so a caller must test for None before it paints.
QColor StorageRules::bannerStrip(Banner banner) {
    return QColor::fromRgba(banner == Banner::Full ? 0xFFFCE8E6 : 0xFFFFF3CD);
}

QColor StorageRules::bannerInk(Banner banner) {
    return QColor::fromRgba(banner == Banner::Full ? 0xFFC5221F : 0xFF7A5B00);
}

QString StorageRules::bannerText(Banner banner, const QJsonObject& quota) {
    switch (banner) {
    case Banner::Warn: return L::t(QStringLiteral("saas_level_warn_store"), {{QStringLiteral("pct"), pctText(quota)}});
    case Banner::Full: return L::t(QStringLiteral("saas_level_full_store"));
    case Banner::None: break;
    }
    return {};
}

QString StorageRules::planName(const QJsonValue& plan, const QString& lang) {
    if (!plan.isObject()) return {};
    const QJsonObject p = plan.toObject();
    const QJsonObject names = quilta::asMap(p.value(QStringLiteral("name")));
    // A JSON null counts as missing and lets the next candidate try, but an empty string counts as
    // present and ends the search.
    for (const QJsonValue& v : {names.value(lang), names.value(QStringLiteral("en")), p.value(QStringLiteral("label"))})
        if (!v.isNull() && !v.isUndefined()) return asSent(v);
    return {};
}

// 2147483648 bytes give "2 GB" and 1610612736 give "1.5 GB". Only the GB branch drops ".0": 5 MiB
// reads "5.0 MB", and a missing value "0.0 MB".
QString StorageRules::sizeFigure(const QJsonValue& bytes) {
    constexpr double kGiB = 1073741824.0;
    constexpr double kMiB = 1048576.0;
    const double n = storageNumber(bytes).value_or(0);
    if (n >= kGiB) {
        QString text = QString::number(n / kGiB, 'f', 1);
        if (text.endsWith(QLatin1String(".0"))) text.chop(2);
        return text + QStringLiteral(" GB");
    }
    if (n < 10 * kMiB) return QString::number(n / kMiB, 'f', 1) + QStringLiteral(" MB");
    return QString::number(n / kMiB, 'f', 0) + QStringLiteral(" MB");
}

QString StorageRules::asSent(const QJsonValue& value) {
    if (value.isString()) return value.toString();
    if (value.isBool()) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Under 9.0e15 a double holds whole numbers exactly, so the cast is lossless; without it
        // 'g' with 15 digits would write 1e15 as "1e+15".
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.0e15) return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    return {};
}

QString StorageRules::pctText(const QJsonObject& quota) {
    const QJsonValue pct = quota.value(QStringLiteral("pct"));
    if (pct.isNull() || pct.isUndefined()) return QStringLiteral("0");
    return asSent(pct);
}

double StorageRules::fill(const QJsonObject& quota) {
    const double pct = storageNumber(quota.value(QStringLiteral("pct"))).value_or(0);
    // 87.5 gives 0.875, and 120 is held at 1.0 so that the bar cannot overrun.
    return std::clamp(pct / 100.0, 0.0, 1.0);
}

// "critical" is red here, although bannerFor() gives it the amber strip.
QColor StorageRules::levelColor(const QString& level, const QColor& accent) {
    if (level == QLatin1String("full") || level == QLatin1String("critical")) return QColor::fromRgba(0xFFD93025);
    if (level == QLatin1String("warn")) return QColor::fromRgba(0xFFF9AB00);
    return accent;
}

}  // namespace lettra
