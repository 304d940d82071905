/*
 * Reads media kinds, mids and payload types out of SDP text by scanning its lines. An "m=" line
 * opens a section, and the attribute lines after it belong to that section until the next one.
 * Each call parses the text afresh and keeps no state.
 */
#include "calls/media/sdp_info.h"

#include <QtCore/QStringList>

namespace quilta {

namespace {

// Accepts both CRLF and LF endings. A final line break leaves one empty last line, which matches
// no prefix.
QStringList sdpLinesOf(const QString& sdp) {
    QStringList lines = sdp.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    }
    return lines;
}

}  // namespace

QList<SdpMediaSection> sdpMediaSections(const QString& sdp) {
    QList<SdpMediaSection> out;
    for (const QString& line : sdpLinesOf(sdp)) {
        if (line.startsWith(QLatin1String("m="))) {
            SdpMediaSection s;
            s.kind = line.mid(2).section(QLatin1Char(' '), 0, 0);
            out << s;
        } else if (line.startsWith(QLatin1String("a=mid:")) && !out.isEmpty() && out.last().mid.isEmpty()) {
            // Only the first non-empty mid of a section counts, and one before any "m=" line is
            // ignored.
            out.last().mid = line.mid(6).trimmed();
        }
    }
    return out;
}

QString sdpMidAt(const QString& sdp, int index) {
    const QList<SdpMediaSection> sections = sdpMediaSections(sdp);
    // An index out of range gives the same empty text as a section without a mid.
    return index >= 0 && index < sections.size() ? sections.at(index).mid : QString();
}

int sdpIndexOfMid(const QString& sdp, const QString& mid) {
    // An empty mid would otherwise match the first section that has none.
    if (mid.isEmpty()) return -1;
    const QList<SdpMediaSection> sections = sdpMediaSections(sdp);
    for (int i = 0; i < sections.size(); ++i) {
        if (sections.at(i).mid == mid) return i;
    }
    return -1;
}

// For "a=rtpmap:111 opus/48000/2" and encoding "OPUS", the text before the space gives 111 and the
// name up to the slash matches regardless of case. An empty `kind` searches all sections.
int sdpPayloadType(const QString& sdp, const QString& encoding, const QString& kind) {
    QString section;
    for (const QString& line : sdpLinesOf(sdp)) {
        if (line.startsWith(QLatin1String("m="))) {
            section = line.mid(2).section(QLatin1Char(' '), 0, 0);
            continue;
        }
        if (!line.startsWith(QLatin1String("a=rtpmap:"))) continue;
        if (!kind.isEmpty() && section != kind) continue;
        const QString rest = line.mid(9);
        const qsizetype space = rest.indexOf(QLatin1Char(' '));
        if (space <= 0) continue;
        const QString name = rest.mid(space + 1).section(QLatin1Char('/'), 0, 0).trimmed();
        if (name.compare(encoding, Qt::CaseInsensitive) != 0) continue;
        bool ok = false;
        const int pt = rest.left(space).toInt(&ok);
        // RTP payload types have seven bits; a number outside 0 to 127 is passed over and the
        // search goes on.
        if (ok && pt >= 0 && pt <= 127) return pt;
    }
    return -1;
}

}  // namespace quilta
