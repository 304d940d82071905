/*
 * Turns messages and their JSON maps into the titles, links, labels and colors that system rows
 * and small cards show. Nothing here paints, and the only state kept between calls is the regular
 * expressions, built on first use. Where a value is empty, the next source is tried, ending for
 * labels and the reply chip in a built-in text.
 */
#include "screens/chat/bodies/system_cards.h"

#include "core/base/json.h"
#include "core/models/conversation.h"
#include "core/text/i18n.h"

#include <QtCore/QRegularExpression>

namespace quilta {

NotificationContent notificationContent(const Message& m) {
    static const QRegularExpression url(QStringLiteral("(https?://\\S+)"));
    static const QRegularExpression onlyUrl(QStringLiteral("^https?://\\S+$"));
    static const QRegularExpression trailing(QStringLiteral("[).,;]+$"));
    static const QRegularExpression lineBreak(QStringLiteral("\\r?\\n"));
    const QJsonObject& n = m.notification();
    NotificationContent c;
    const QString title = asStr(n.value(QLatin1String("title")));
    const QString body = asStr(n.value(QLatin1String("body")));
    const QString mapUrl = asStr(n.value(QLatin1String("url")));
    // One filled field is enough to choose the map: a map with only a body gives an empty title,
    // and the message body is then read for a link alone.
    if (!title.isEmpty() || !body.isEmpty()) {
        c.title = title;
        c.text = body;
        c.link = mapUrl;
        if (c.link.isEmpty()) {
            const QRegularExpressionMatch hit = url.match(m.body());
            if (hit.hasMatch()) c.link = hit.captured(1);
        }
        return c;
    }
    QStringList lines;
    for (const QString& raw : m.body().trimmed().split(lineBreak)) {
        const QString line = raw.trimmed();
        if (!line.isEmpty()) lines.append(line);
    }
    c.link = mapUrl;
    // Goes from the bottom up and stops at the first hit, so the lowest line with an address wins;
    // within that line it is the leftmost address. With no hit the map's address stays.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QRegularExpressionMatch hit = url.match(lines[i]);
        if (!hit.hasMatch()) continue;
        // \S+ also takes punctuation that closes a sentence, so an address ending in "/x)." is cut
        // to "/x".
        c.link = hit.captured(1).remove(trailing);
        // Removing by index inside the loop is fine only because the break follows at once.
        if (onlyUrl.match(lines[i]).hasMatch()) lines.removeAt(i);
        break;
    }
    // A body that was just an address leaves no lines, and takeFirst needs a non-empty list. The
    // lines "Visit", "Room 2" and an address give title "Visit" and text "Room 2".
    if (!lines.isEmpty()) c.title = lines.takeFirst();
    c.text = lines.join(QLatin1Char('\n'));
    return c;
}

NotificationTone notificationTone(const QString& tone) {
    if (tone == QLatin1String("red")) return {QColor(0xFE, 0xF2, 0xF2), QColor(0xFE, 0xCA, 0xCA), QColor(0xEF, 0x44, 0x44)};
    if (tone == QLatin1String("yellow")) return {QColor(0xFF, 0xFB, 0xEB), QColor(0xFD, 0xE6, 0x8A), QColor(0xF5, 0x9E, 0x0B)};
    if (tone == QLatin1String("green")) return {QColor(0xEC, 0xFD, 0xF5), QColor(0xA7, 0xF3, 0xD0), QColor(0x10, 0xB9, 0x81)};
    if (tone == QLatin1String("blue") || tone == QLatin1String("brand")) {
        return {QColor(0xEF, 0xF6, 0xFF), QColor(0xBF, 0xDB, 0xFE), QColor(0x0D, 0x6E, 0xFD)};
    }
    return {QColor(0xF8, 0xFA, 0xFC), QColor(0xE2, 0xE8, 0xF0), QColor(0x64, 0x74, 0x8B)};
}

QString internalNoteLabel(const Message& m) {
    const QString l = pickServerLabel(m.displayLabels());
    return l.isEmpty() ? tr("Nota interna — só a equipe vê", "社内メモ — スタッフのみ表示", "Internal note — team only") : l;
}

QString autoClientLabel(const Message& m) {
    const QString l = pickServerLabel(m.displayLabels());
    return l.isEmpty() ? tr("Mensagem automática enviada ao cliente", "お客様へ自動送信されたメッセージ",
                            "Automatic message sent to the client")
                       : l;
}

QString noteFirstLine(const Message& m) {
    static const QRegularExpression lineBreak(QStringLiteral("\\r?\\n"));
    const QString t = m.body().trimmed();
    const qsizetype at = t.indexOf(lineBreak);
    return at < 0 ? t : t.left(at);
}

ReplyChipText replyChipText(const QJsonObject& r) {
    ReplyChipText out;
    out.sender = asStr(r.value(QLatin1String("sender_name")));
    if (out.sender.isEmpty()) out.sender = tr("Mensagem", "メッセージ", "Message");
    QString text = asStr(r.value(QLatin1String("body")));
    if (text.isEmpty()) text = asStr(r.value(QLatin1String("attachment_name")));
    if (text.isEmpty()) text = QStringLiteral("...");
    // The pair goes first so that a Windows line break becomes one space, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.text = text;
    return out;
}

// A preview that has only its address draws nothing.
bool linkPreviewDrawn(const std::optional<LinkPreview>& p) {
    return p && (p->media || !p->title.isEmpty() || !p->description.isEmpty());
}

}  // namespace quilta
