/*
 * Turns a call record into the words, icon names and colours shared by the calls list, the picker
 * and the detail. The functions keep no state of their own: each result comes from its arguments
 * plus the current language, theme or server configuration. A change of language or theme
 * therefore shows only when the caller asks again.
 */
#include "calls/screens/call_history_look.h"

#include "core/base/json.h"
#include "core/net/app_config.h"
#include "core/text/app_lang.h"
#include "l10n/call_history_strings.h"
#include "widgets/ui_style.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>

#include <algorithm>

namespace quilta {

QString callDispositionLabel(const CallRecord& record) {
    const QString d = record.disposition();
    static const QStringList known{QStringLiteral("incoming"), QStringLiteral("outgoing"), QStringLiteral("missed"),
                                   QStringLiteral("declined")};
    return known.contains(d) ? ch(d) : d;
}

QString callModeLabel(const CallRecord& record) {
    return ch(record.isVideo() ? QStringLiteral("video") : QStringLiteral("audio"));
}

QString callSubtitle(const CallRecord& record, bool withPhone) {
    QString text = callDispositionLabel(record) + QStringLiteral(" · ") + callModeLabel(record);
    if (withPhone && record.isPhone()) text += QStringLiteral(" · ") + ch(QStringLiteral("phone"));
    return text;
}

// A space at position 10 becomes the ISO "T", so "2024-05-01 09:30:00" is parsed as
// "2024-05-01T09:30:00". A text without an offset counts as local time and keeps its hour; one
// ending in "Z" is shifted to the local zone.
QString callDateText(const QString& started) {
    QString text = started.trimmed();
    if (text.size() > 10 && text.at(10) == QLatin1Char(' ')) text[10] = QLatin1Char('T');
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!at.isValid()) at = QDateTime::fromString(text, Qt::ISODate);
    if (!at.isValid()) return started;
    return QLocale(AppLang::intlLocale()).toString(at.toLocalTime(), QStringLiteral("dd/MM/yyyy HH:mm"));
}

// 125 seconds give 2:05 and 3725 give 62:05; a negative length is shown as 0:00.
QString callDurationLine(qint64 seconds) {
    const qint64 s = std::max<qint64>(0, seconds);
    return ch(QStringLiteral("duration")) + QStringLiteral(": ") + QString::number(s / 60) + QLatin1Char(':') +
           QStringLiteral("%1").arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString callDirectionIcon(const CallRecord& record) {
    // The arrow follows "direction" (a declined call of ours still went out); records without it
    // tell their direction by their disposition.
    QString direction = asStr(record.map().value(QLatin1String("direction"))).trimmed().toLower();
    // Only the disposition "outgoing" makes such a record outgoing; "missed", "declined" and
    // unknown values count as incoming.
    if (direction != QLatin1String("outgoing") && direction != QLatin1String("incoming"))
        direction = record.disposition() == QLatin1String("outgoing") ? QStringLiteral("outgoing") : QStringLiteral("incoming");
    if (direction == QLatin1String("outgoing"))
        return record.missed() ? QStringLiteral("call_missed_outgoing") : QStringLiteral("call_made");
    return record.missed() ? QStringLiteral("call_missed") : QStringLiteral("call_received");
}

QColor callAccent(const CallRecord& record) { return record.missed() ? QColor(Tone::danger) : uiTheme().scheme.primary; }

QString callAvatarUrl(const CallRecord& record) {
    const QString a = record.avatar();
    // An empty address stays empty instead of being joined to the server's.
    return a.isEmpty() ? a : AppConfig::absChat(a);
}

}  // namespace quilta
