/*
 * Works out everything a location card shows in one pass over a message. The share is settled
 * first, because the point, the flags, the texts and the pin all read it, and each has a fallback
 * to the message itself when there is no share. The live, active and mine flags come next and
 * decide the title, the parts of the detail line and the buttons. The result is a plain value, so
 * a later change in the store or in the running shares needs a new call.
 */
#include "widgets/location/location_card_content.h"

#include "core/location/live_shares.h"
#include "core/text/i18n.h"
#include "core/text/short_times.h"
#include "widgets/location/location_texts.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>

#include <cmath>

namespace quilta {

// Finds the first match anywhere in the body, so text around it does no harm: "query=35.6,139.7"
// gives 35.6 and 139.7. A comma must follow the latitude directly, and a leading plus sign does
// not match. The values are not checked against the range of latitudes and longitudes.
std::optional<LatLng> locationPointFromBody(const QString& body) {
    static const QRegularExpression re(QStringLiteral(R"(query=(-?\d+(?:\.\d+)?),(-?\d+(?:\.\d+)?))"));
    const QRegularExpressionMatch m = re.match(body);
    if (!m.hasMatch()) return std::nullopt;
    bool okLat = false, okLng = false;
    const double lat = m.captured(1).toDouble(&okLat);
    const double lng = m.captured(2).toDouble(&okLng);
    if (!okLat || !okLng || !std::isfinite(lat) || !std::isfinite(lng)) return std::nullopt;
    return LatLng{lat, lng};
}

// The fallback joins all ASCII digits of the media id, wherever they stand: "live-42" gives 42 and
// "a1b2" gives 12. Digits too large for 64 bits give 0, the value for no share.
qint64 locationCardShareId(const Message& m) {
    const qint64 fromMap = LiveShare(m.location()).id();
    if (fromMap > 0) return fromMap;
    QString digits;
    for (const QChar c : m.mediaId())
        if (c.isDigit() && c.unicode() < 128) digits += c;
    if (digits.isEmpty()) return 0;
    bool ok = false;
    const qint64 id = digits.toLongLong(&ok);
    return ok ? id : 0;
}

LocationCardContent locationCardContent(const Message& m) {
    LocationCardContent c;
    c.shareId = locationCardShareId(m);
    // The store's record is preferred, and the copy carried in the message is used only when the
    // store has none.
    if (c.shareId > 0) c.share = LocationStore::I().byId(c.shareId);
    if (!c.share && !m.location().isEmpty()) c.share = LiveShare(m.location());
    c.point = locationPointFromBody(m.body());
    // A share's own position replaces the point read from the body, so this must come after it.
    if (c.share && c.share->hasPosition()) c.point = LatLng{*c.share->lat(), *c.share->lng()};
    static const QRegularExpression liveAlt(QStringLiteral("tempo real|リアルタイム|live"), QRegularExpression::CaseInsensitiveOption);
    // Without a share the media's alternative text is the only sign of a live location. Such a
    // card has active false, so it gets the "Sharing ended" title.
    c.live = c.share ? c.share->kind() == QLatin1String("live") : liveAlt.match(m.mediaAlt()).hasMatch();
    c.active = c.share ? c.share->active() : false;
    c.mine = m.isMine() || (c.share && c.share->isMine());
    if (c.mine) c.who = quilta::tr("Você", "あなた", "You");
    else if (c.share && !c.share->userName().isEmpty()) c.who = c.share->userName();
    else c.who = m.senderName();

    if (c.live && c.active) c.title = quilta::tr("Localização em tempo real", "リアルタイム位置情報", "Live location");
    else if (c.live) c.title = quilta::tr("Compartilhamento encerrado", "共有は終了しました", "Sharing ended");
    else c.title = quilta::tr("Localização", "位置情報", "Location");

    // The parts follow a fixed order: who, then expiry and last update for a running live share,
    // or the last position for an ended one, then accuracy. Times that are absent leave their part
    // out, so no empty separators appear.
    QStringList parts{c.who};
    if (c.share) {
        const std::optional<QDateTime> expiry = c.share->expiresAt();
        const std::optional<QDateTime> at = c.share->positionAt();
        if (c.live && c.active && expiry) {
            const QString hm = hmText(expiry);
            parts << quilta::tr(QStringLiteral("até ") + hm, hm + QStringLiteral("まで"), QStringLiteral("until ") + hm);
        }
        if (c.live && c.active && at) {
            const QString ago = agoText(at);
            parts << quilta::tr(QStringLiteral("atualizado ") + ago, ago + QStringLiteral("に更新"), QStringLiteral("updated ") + ago);
        }
        if (c.live && !c.active && at) {
            const QString hm = hmText(at);
            parts << quilta::tr(QStringLiteral("última posição ") + hm, QStringLiteral("最後の位置 ") + hm, QStringLiteral("last position ") + hm);
        }
        // The accuracy is left out for an ended live share; a fixed location shows it whether
        // active or not. A value of 12 reads "±12 m" in English.
        if (const std::optional<qint64> acc = c.share->accuracyM(); acc && (c.active || !c.live)) {
            const QString a = QString::number(*acc);
            parts << quilta::tr(QStringLiteral("±") + a + QStringLiteral(" m"), QStringLiteral("精度 ±") + a + QStringLiteral("m"),
                        QStringLiteral("±") + a + QStringLiteral(" m"));
        }
    }
    c.detail = parts.join(QStringLiteral(" · "));
    // runningHere tells this device's own live share from one that the same user runs elsewhere,
    // which decides the device line below.
    c.runningHere = c.share && LiveShareService::I().isRunning(c.share->id());
    if (c.live && c.active && c.mine)
        c.deviceLine = c.runningHere ? quilta::tr("Você está compartilhando deste aparelho", "この端末から共有中", "You are sharing from this device")
                                     : quilta::tr("Compartilhando de outro aparelho", "別の端末から共有中", "Sharing from another device");
    c.showDirections = c.point.has_value() && !c.mine;
    c.showStop = c.live && c.active && c.mine;
    if (c.point) {
        MapPin pin;
        pin.id = c.shareId;
        pin.point = *c.point;
        if (c.share) pin.accuracyM = c.share->accuracyM();
        // the person's own colour, as their avatar everywhere else
        const qint64 person = c.share && c.share->userId() > 0 ? c.share->userId() : m.senderId();
        // Without a positive id from share or message, pin.userId keeps its default.
        if (person > 0) pin.userId = person;
        pin.name = c.share ? c.share->userName() : m.senderName();
        pin.avatarUrl = c.share ? c.share->userAvatarUrl() : m.senderAvatarUrl();
        // A fixed location has no running state, so its pin counts as active; only a live share
        // that has ended gives an inactive pin.
        pin.active = c.live ? c.active : true;
        pin.mine = c.mine;
        c.pin = pin;
    }
    return c;
}

}  // namespace quilta
