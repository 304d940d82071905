#include "screens/chat/message_list_items.h"

#include "core/base/json.h"
#include "core/text/format.h"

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

namespace {

struct RowContext {
    bool selfMemo = false;
    bool senderEverywhere = false;
    bool selecting = false;
    QString highlight;
    explicit RowContext(const MessageListInput& input) {
        selfMemo = isSelfMemo(input.conversation);
        const std::optional<Conversation>& conv = input.conversation;
        senderEverywhere = !conv || conv->isGroup() || conv->isContext() || conv->isSite();
        selecting = !input.selected.isEmpty();
        highlight = input.searching ? input.searchText.trimmed() : QString();
    }
};

QString dayOf(const Message& m, QHash<QString, QString>* dayKeys) {
    if (!dayKeys) return messageDayKey(m.createdAt());
    auto it = dayKeys->constFind(m.createdAt());
    if (it == dayKeys->constEnd()) it = dayKeys->insert(m.createdAt(), messageDayKey(m.createdAt()));
    return *it;
}

MessageListRow daySeparator(const Message& m, const QString& day, int seen) {
    MessageListRow sep;
    sep.kind = MessageListRow::Kind::Day;
    sep.key = QStringLiteral("day:") + day + (seen ? QStringLiteral("#%1").arg(seen + 1) : QString());
    sep.dayLabel = dayHeader(QJsonValue(m.createdAt()));
    return sep;
}

QString baseRowKey(const QList<Message>& messages, qsizetype first, qsizetype last) {
    return last > first ? albumRowKey(messages[first]) : messages[first].key();
}

// The row of messages `i` … `last` (one message, or an album when last > i).
MessageListRow messageRow(const MessageListInput& input, const RowContext& ctx, qsizetype i, qsizetype last,
                          const QString& day, const QString& prevDay, int same) {
    const QList<Message>& messages = input.messages;
    const Message& m = messages[i];
    const Message& lm = messages[last];
    const Message* prev = i > 0 ? &messages[i - 1] : nullptr;
    const Message* next = last + 1 < messages.size() ? &messages[last + 1] : nullptr;
    MessageListRow row;
    row.kind = MessageListRow::Kind::Message;
    // Keys must be unique for updates by key; two local messages without ids could share one.
    const QString base = baseRowKey(messages, i, last);
    row.key = same ? base + QStringLiteral("#%1").arg(same + 1) : base;
    row.message = m;
    if (last > i) {
        row.album = messages.mid(i, last - i + 1);
        row.albumMode = albumKind(m);
    }
    row.blockStart = !(prev && prev->senderId() == m.senderId() && prev->isMine() == m.isMine() && day == prevDay);
    row.showReads = lm.isMine() && !ctx.selfMemo && (!next || next->senderId() != lm.senderId());
    row.showSender = row.blockStart && (ctx.senderEverywhere || !m.isMine());
    row.isSearchHit = input.searching && m.id() != 0 && m.id() == input.currentMatchId;
    for (qsizetype k = i + 1; k <= last && !row.isSearchHit; ++k)
        row.isSearchHit = input.searching && messages[k].id() != 0 && messages[k].id() == input.currentMatchId;
    row.highlight = ctx.highlight;
    row.selecting = ctx.selecting;
    row.selected = ctx.selecting && input.selected.contains(m.id());
    row.swipeable = canSwipeToReply(m);
    return row;
}

}  // namespace

bool groupsAlbums(const MessageListInput& input) { return input.selected.isEmpty() && !input.searching; }

std::pair<qsizetype, qsizetype> albumSpanAt(const QList<Message>& messages, qsizetype index, bool grouping,
                                            QHash<QString, QString>* dayKeys) {
    qsizetype first = index, last = index;
    if (!grouping || index < 0 || index >= messages.size()) return {first, last};
    while (first > 0 && albumJoins(messages[first - 1], messages[first], dayKeys)) --first;
    while (last + 1 < messages.size() && albumJoins(messages[last], messages[last + 1], dayKeys)) ++last;
    return {first, last};
}

QString rowKeyOfMessage(const MessageListInput& input, qsizetype index, QHash<QString, QString>* dayKeys) {
    const auto [first, last] = albumSpanAt(input.messages, index, groupsAlbums(input), dayKeys);
    return baseRowKey(input.messages, first, last);
}

std::optional<MessageListRow> activityRow(const MessageListInput& input) {
    const QList<Activity> active = visibleActivity(input.activity, input.messages);
    if (active.isEmpty()) return std::nullopt;
    MessageListRow act;
    act.kind = MessageListRow::Kind::Activity;
    const bool draft = active.size() == 1 && !active.first().text.isEmpty();
    act.key = draft ? QStringLiteral("agent-draft") : QStringLiteral("activity");
    act.activity = active;
    return act;
}

QList<MessageListRow> assembleRows(const MessageListInput& input, QHash<QString, QString>* dayKeys, bool* suffixed) {
    const QList<Message>& messages = input.messages;
    const RowContext ctx(input);
    bool anySuffix = false;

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
    const bool grouping = groupsAlbums(input);
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const Message& m = messages[i];
        const QString day = dayOf(m, dayKeys);
        if (i == 0 || day != prevDay) {
            int& seen = dayKeysSeen[day];
            anySuffix |= seen > 0;
            rows.append(daySeparator(m, day, seen));
            ++seen;
        }
        qsizetype last = i;
        if (grouping) {
            while (last + 1 < messages.size() && albumJoins(messages[last], messages[last + 1], dayKeys)) ++last;
        }
        int& same = keysSeen[baseRowKey(messages, i, last)];
        anySuffix |= same > 0;
        rows.append(messageRow(input, ctx, i, last, day, prevDay, same));
        ++same;
        prevDay = day;
        i = last;
    }

    if (std::optional<MessageListRow> act = activityRow(input)) rows.append(std::move(*act));
    if (suffixed) *suffixed = anySuffix;
    return rows;
}

QList<MessageListRow> assembleMessageRows(const MessageListInput& input, qsizetype first, qsizetype last,
                                          QHash<QString, QString>* dayKeys) {
    const QList<Message>& messages = input.messages;
    QList<MessageListRow> rows;
    first = qMax<qsizetype>(0, first);
    last = qMin<qsizetype>(messages.size() - 1, last);
    if (first > last) return rows;
    const bool grouping = groupsAlbums(input);
    first = albumSpanAt(messages, first, grouping, dayKeys).first;
    last = albumSpanAt(messages, last, grouping, dayKeys).second;
    const RowContext ctx(input);
    rows.reserve((last - first + 1) * 9 / 8 + 1);
    QString prevDay = first > 0 ? dayOf(messages[first - 1], dayKeys) : QString();
    for (qsizetype i = first; i <= last; ++i) {
        const Message& m = messages[i];
        const QString day = dayOf(m, dayKeys);
        if (i == 0 || day != prevDay) rows.append(daySeparator(m, day, 0));
        qsizetype end = i;
        if (grouping) {
            while (end < last && albumJoins(messages[end], messages[end + 1], dayKeys)) ++end;
        }
        rows.append(messageRow(input, ctx, i, end, day, prevDay, 0));
        prevDay = day;
        i = end;
    }
    return rows;
}

}  // namespace quilta
