/*
 * Turns raw values of the office documents into what the overlay shows: a colour, a yen amount, a
 * clock time, a status line or a picture address. The functions keep no state apart from one
 * constant badge table, and unusable input gives a fallback or an empty result instead of an
 * error. The badge and photo lookups both end in officeAbsUrl, so a server path leaves here joined
 * to the base address. officeSameOrigin can then tell whether such an address lies on the base
 * server.
 */
#include "office/overlay/office_texts.h"

#include "office/live/live_layer.h"
#include "office/sim/office_sim.h"

#include <QtCore/QUrl>

#include <cmath>

namespace quilta::office {

QColor officeHex(const QString& text) {
    const QString h = text.startsWith(u'#') ? text.mid(1) : text;
    bool ok = false;
    // The length is tested first, so a short form such as "#abc" is never parsed: ok stays false
    // and the fallback colour is returned.
    const uint v = h.size() == 6 ? h.toUInt(&ok, 16) : 0;
    if (!ok) return QColor(0x94, 0xa3, 0xb8);
    return QColor::fromRgb(0xFF000000u | v);
}

QString officeYen(double amount) {
    // NaN and the infinities have no digits to group, so they are shown as 0.
    if (!std::isfinite(amount)) amount = 0;
    const double r = std::round(amount);  // halves away from zero
    // The sign is taken after rounding, so -0.4 gives "0 ¥" and not "-0 ¥".
    const bool negative = r < 0;
    const QString digits = QString::number(std::abs(r), 'f', 0);
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A comma goes in where the number of digits still to come is a multiple of three:
        // 1234567.5 rounds to 1234568, n is 7, and commas land at i = 1 and i = 4, giving
        // "1,234,568 ¥".
        if (i > 0 && (n - i) % 3 == 0) out += u',';
        out += digits.at(i);
    }
    return (negative ? QStringLiteral("-") : QString()) + out + QStringLiteral(" ¥");
}

QString officeAbsUrl(const QString& path, const QString& baseUrl) {
    if (path.isEmpty()) return path;
    if (path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
        path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return path;
    // The base is expected without a trailing slash, because one is put in here when the path
    // lacks it: "/a.png" and "a.png" both become the base followed by "/a.png".
    if (path.startsWith(u'/')) return baseUrl + path;
    return baseUrl + u'/' + path;
}

bool officeSameOrigin(const QString& url, const QString& baseUrl) {
    const QUrl a(url), b(baseUrl);
    // A relative path has no host and therefore counts as foreign; make it absolute with
    // officeAbsUrl before asking.
    if (!a.isValid() || !b.isValid() || a.host().isEmpty()) return false;
    const auto port = [](const QUrl& u) { return u.port(u.scheme() == u"https" ? 443 : 80); };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           port(a) == port(b);
}

std::optional<QString> officeLogoOf(const QString& roomKey, const QString& baseUrl) {
    QString id;
    if (roomKey.startsWith(u"saas:")) id = roomKey.mid(5);
    else if (roomKey == u"lobby" || roomKey == u"hub" || roomKey == u"server") id = QStringLiteral("dorvex");
    static const QHash<QString, QString> badges = {
        {QStringLiteral("dorvex"), QStringLiteral("dorvex")}, {QStringLiteral("telmo"), QStringLiteral("telmo")},
        {QStringLiteral("qzx"), QStringLiteral("qzx")},       {QStringLiteral("quilta"), QStringLiteral("quilta")},
        {QStringLiteral("vesto"), QStringLiteral("vesto")},   {QStringLiteral("sarvel"), QStringLiteral("sarvel")},
        {QStringLiteral("lettra"), QStringLiteral("lettra")}, {QStringLiteral("dorvex_home"), QStringLiteral("dorvex-home")}};
    // The table also decides which ids have a badge, so no address is built for an unknown one.
    // Key and file name can differ: "saas:dorvex_home" leads to "dorvex-home.png".
    const auto it = badges.constFind(id);
    if (id.isEmpty() || it == badges.constEnd()) return std::nullopt;
    return officeAbsUrl(QStringLiteral("/assets/vareno-app-badges/icons/") + *it + QStringLiteral(".png"), baseUrl);
}

std::optional<QString> officePhotoOf(const OActor* a, const QJsonObject& worldDoc, const QString& baseUrl, const OLiveLayer* layer) {
    if (!a) return std::nullopt;
    QString text;
    const QJsonValue presence = a->data.value(QLatin1String("presence"));
    // A presence record decides alone: when its photo is missing or not a text, the result is none
    // and "avatars" is not consulted.
    if (presence.isObject()) {
        const QJsonObject pr = presence.toObject();
        if (pr.value(QLatin1String("anonymous")) == QJsonValue(true)) return std::nullopt;
        const QJsonValue ph = pr.value(QLatin1String("photo"));
        text = ph.isString() ? ph.toString() : QString();
    } else {
        const QJsonValue av = worldDoc.value(QLatin1String("avatars"));
        const QJsonObject avatars = av.isObject() ? av.toObject() : QJsonObject();
        QString uid;
        if (a->kind == u"agent" || a->kind == u"person") uid = QString::number(a->id);
        else if (const OLiveFigure* rec = layer ? layer->figureData(*a) : nullptr; rec && rec->kind == u"ratt") {
            const QJsonValue u = rec->data.value(QLatin1String("uid"));
            // The integer cast keeps the key in plain digits; formatted as a double, 1234567 would
            // become "1.23457e+06" and miss its entry.
            if (u.isDouble()) uid = QString::number(qint64(u.toDouble()));
        }
        if (uid.isEmpty()) return std::nullopt;
        const QJsonValue v = avatars.value(uid);
        text = v.isString() ? v.toString() : QString();
    }
    if (text.isEmpty()) return std::nullopt;
    return officeAbsUrl(text, baseUrl);
}

QString officeFeedTime(const QDateTime& instant) {
    // The fixed offset is added to UTC, so the machine's own time zone has no effect: 20:30 UTC
    // reads "05:30".
    return instant.toUTC().addSecs(9 * 3600).toString(QStringLiteral("HH:mm"));
}

QString officeStatusOf(const OActor& a, const OLiveLayer* layer, const std::function<QString(const QString&)>& lookup) {
    const auto t = [&](const char* key) { return lookup ? lookup(QString::fromLatin1(key)) : QString::fromLatin1(key); };
    if (a.data.value(QLatin1String("presence")).isObject()) return t("ov3_p_online");
    // The order of the tests sets the priority: presence wins over everything, then a task's live
    // figure, then the intent. A task without figure data falls through to its intent.
    if (a.kind == u"task" && layer && layer->figureData(a)) return layer->statusLine(a);
    const QString k = a.intent ? a.intent->kind : QString();
    if (k == u"work") {
        const QString w = a.intent->what.value_or(QString());
        return t("st_work") + QStringLiteral(" · ") + t(w == u"report" ? "work_report" : w == u"ocr" ? "work_ocr" : "work_task");
    }
    if (k == u"talk") return t("st_talk");
    if (k == u"recent") return t("st_recent").replace(QLatin1String("{min}"), QStringLiteral("≤15"));
    if (k == u"fab") return t("fab_kpi_inproc");
    return a.kind == u"agent" ? t("st_idle") : QString();
}

}  // namespace quilta::office
