#include "screens/chat/message_list_items.h"

#include "core/format.h"
#include "core/json.h"

#include <QtCore/QHash>

namespace quilta {

QString messageDayKey(const QString& createdAt) {
    if (createdAt.isEmpty()) return QString();
    // The day a reader sees is the local day of the instant, not the date the server wrote in its
    // own zone: "2024-05-01 23:30:00+09:00" is still 1 May in Tokyo but 30 April in São Paulo.
    if (const std::optional<QDateTime> ts = parseTs(QJsonValue(createdAt)); ts && ts->isValid()) {
        return ts->toLocalTime().date().toString(Qt::ISODate);
    }
    return createdAt.size() < 10 ? QString() : createdAt.left(10);
}

bool isSelfMemo(const std::optional<Conversation>& conversation) {
    return conversation.has_value() && conversation->isSelf();
}

bool canSwipeToReply(const Message& message) {
    return message.id() >= 1 && !message.source().startsWith(QLatin1String("notification")) &&
           !message.isSystemLine();
}

QList<Activity> visibleActivity(const QList<Activity>& activity, const QList<Message>& messages) {
    if (activity.isEmpty()) return {};
    const bool anyMessage = !messages.isEmpty();
    const qint64 newestSender = anyMessage ? messages.last().senderId() : 0;
    QList<Activity> out;
    out.reserve(activity.size());
    for (const Activity& a : activity) {
        if (a.finished && anyMessage && newestSender == a.userId) continue;
        out.append(a);
    }
    return out;
}

QList<MessageListRow> assembleRows(const MessageListInput& input, QHash<QString, QString>* dayKeys) {
    const QList<Message>& messages = input.messages;
    const bool selfMemo = isSelfMemo(input.conversation);
    const std::optional<Conversation>& conv = input.conversation;
    const bool senderEverywhere = !conv || conv->isGroup() || conv->isContext() || conv->isSite();
    const bool selecting = !input.selected.isEmpty();
    const QString highlight = input.searching ? input.searchText.trimmed() : QString();

    QList<MessageListRow> rows;
    rows.reserve(messages.size() + messages.size() / 8 + 2);
    if (input.loadingOlder) {
        MessageListRow loading;
        loading.kind = MessageListRow::Kind::Loading;
        loading.key = QStringLiteral("loading-older");
        rows.append(loading);
    }

    QHash<QString, int> dayKeysSeen;
    QHash<QString, int> keysSeen;
    keysSeen.reserve(messages.size());
    QString prevDay;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const Message& m = messages[i];
        QString day;
        if (dayKeys) {
            auto it = dayKeys->constFind(m.createdAt());
            if (it == dayKeys->constEnd()) it = dayKeys->insert(m.createdAt(), messageDayKey(m.createdAt()));
            day = *it;
        } else {
            day = messageDayKey(m.createdAt());
        }
        const Message* prev = i > 0 ? &messages[i - 1] : nullptr;
        const Message* next = i + 1 < messages.size() ? &messages[i + 1] : nullptr;

        if (!prev || day != prevDay) {
            MessageListRow sep;
            sep.kind = MessageListRow::Kind::Day;
            const int seen = dayKeysSeen.value(day, 0);
            dayKeysSeen.insert(day, seen + 1);
            sep.key = QStringLiteral("day:") + day + (seen ? QStringLiteral("#%1").arg(seen + 1) : QString());
            sep.dayLabel = dayHeader(QJsonValue(m.createdAt()));
            rows.append(sep);
        }

        MessageListRow row;
        row.kind = MessageListRow::Kind::Message;
        // Keys must be unique for updates by key; two local messages without ids could share one.
        const int same = keysSeen.value(m.key(), 0);
        keysSeen.insert(m.key(), same + 1);
        row.key = same ? m.key() + QStringLiteral("#%1").arg(same + 1) : m.key();
        row.message = m;
        row.blockStart = !(prev && prev->senderId() == m.senderId() && prev->isMine() == m.isMine() && day == prevDay);
        row.showReads = m.isMine() && !selfMemo && (!next || next->senderId() != m.senderId());
        row.showSender = row.blockStart && (senderEverywhere || !m.isMine());
        row.isSearchHit = input.searching && m.id() != 0 && m.id() == input.currentMatchId;
        row.highlight = highlight;
        row.selecting = selecting;
        row.selected = selecting && input.selected.contains(m.id());
        row.swipeable = canSwipeToReply(m);
        rows.append(row);
        prevDay = day;
    }

    const QList<Activity> active = visibleActivity(input.activity, messages);
    if (!active.isEmpty()) {
        MessageListRow act;
        act.kind = MessageListRow::Kind::Activity;
        const bool draft = active.size() == 1 && !active.first().text.isEmpty();
        act.key = draft ? QStringLiteral("agent-draft") : QStringLiteral("activity");
        act.activity = active;
        rows.append(act);
    }
    return rows;
}

}  // namespace quilta
