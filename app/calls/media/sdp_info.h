#pragma once
// What the engine reads from session descriptions as text: the media sections in order (kind and
// "a=mid"), and the payload type the other side gave a codec. webrtcbin names candidates only by
// the index of their media section, and a browser's mids ("0", "1") differ from webrtcbin's own
// ("audio0", "video1"), so both directions go through these maps.
#include <QtCore/QList>
#include <QtCore/QString>

namespace quilta {

struct SdpMediaSection {
    QString kind;  // "audio", "video", "application", …
    QString mid;   // empty when the section has none
    bool operator==(const SdpMediaSection&) const = default;
};

// The media sections ("m=" lines) in order.
QList<SdpMediaSection> sdpMediaSections(const QString& sdp);
// The mid of the section at `index`; empty when there is no such section or it has no mid.
QString sdpMidAt(const QString& sdp, int index);
// The index of the section whose mid is `mid`; -1 when none has it.
int sdpIndexOfMid(const QString& sdp, const QString& mid);
// The payload type of the first "a=rtpmap:<pt> <encoding>/…" line whose encoding name matches
// (any case), optionally only in sections of `kind`; -1 when none does.
int sdpPayloadType(const QString& sdp, const QString& encoding, const QString& kind = {});

}  // namespace quilta
