/*
 * Turns a conversation's messages and the state of the list into the rows it shows: day
 * separators, single messages or albums, a loading row on top and an activity row at the end.
 * assembleRows builds the whole list and assembleMessageRows only a stretch of it; both use the
 * same helpers for days, albums and row contents, so a stretch can match the full result. Days are
 * local to the reader: common time forms are computed directly, others go through a slower parser
 * whose results the caller's optional table remembers. Row keys identify rows across rebuilds and
 * get a numbered suffix when they repeat.
 */
#include "screens/chat/message_list_items.h"

#include "core/base/json.h"
#include "core/text/format.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>

namespace quilta {

namespace {

constexpr qint64 kDayMs = 86'400'000;
// Japan has no summer time, so one fixed offset holds all year.
constexpr qint64 kJapanOffsetMs = 9 * 3'600'000;

// The instant of the usual server forms of a time, read as parseTs reads them, without its
// regular expressions: "yyyy-MM-dd HH:mm:ss" (or with a "T") followed by nothing (Japan time, as
// zone-less server times are), by a fraction (ignored without a zone), or by an optional fraction
// and "Z" or "+hh:mm" / "-hh:mm". Any other text gives none and goes to the general reader.
std::optional<qint64> quickUtcMillis(const QString& text) {
    const qsizetype n = text.size();
    if (n < 19) return std::nullopt;
    const QChar* c = text.constData();
    const auto digit = [c](qsizetype i) { return c[i].unicode() >= u'0' && c[i].unicode() <= u'9'; };
    // Does no checking of its own: call it only on positions already known to hold digits.
    const auto number = [c](qsizetype i, int len) {
        int v = 0;
        for (int k = 0; k < len; ++k) v = v * 10 + (c[i + k].unicode() - u'0');
        return v;
    };
    for (const qsizetype i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})
        if (!digit(i)) return std::nullopt;
    if (c[4] != u'-' || c[7] != u'-' || (c[10] != u'T' && c[10] != u' ') || c[13] != u':' || c[16] != u':')
        return std::nullopt;
    const int h = number(11, 2), mi = number(14, 2), s = number(17, 2);
    // Anything beyond these ranges, such as a leap second written as 60, is left to the general
    // reader.
    if (h > 23 || mi > 59 || s > 59) return std::nullopt;
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    if (!date.isValid()) return std::nullopt;
    // Counts whole days since 1970 and adds the time of day, still ignoring the zone: "2024-05-01
    // 00:00:00" is 19,844 days, or 1,714,521,600,000 ms.
    const qint64 ms = (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * kDayMs + ((h * 60 + mi) * 60 + s) * 1000LL;
    qsizetype i = 19;
    int fraction = 0;  // milliseconds: the first three digits, padded
    if (i < n && c[i] == u'.') {
        const qsizetype start = ++i;
        while (i < n && digit(i)) ++i;
        if (i == start) return std::nullopt;
        // ".5" becomes 500 and ".1239" becomes 123: missing digits count as zeros, extra ones are
        // dropped.
        for (qsizetype k = start; k < start + 3; ++k) fraction = fraction * 10 + (k < i ? c[k].unicode() - u'0' : 0);
    }
    // A text without a zone is Japan time, so 23:30 becomes 14:30 UTC.
    if (i == n) return ms - kJapanOffsetMs;
    if (c[i] == u'Z' && i + 1 == n) return ms + fraction;
    if ((c[i] == u'+' || c[i] == u'-') && i + 6 == n && digit(i + 1) && digit(i + 2) && c[i + 3] == u':' && digit(i + 4) &&
        digit(i + 5)) {
        const qint64 offset = (number(i + 1, 2) * 60 + number(i + 4, 2)) * 60'000LL;
        // A zone ahead of UTC is subtracted: "+09:00" takes off 32,400,000 ms, while "-03:00" adds
        // 10,800,000.
        return ms + fraction - (c[i] == u'-' ? -offset : offset);
    }
    return std::nullopt;
}

QString localDayKey(qint64 utcMs) { return QDateTime::fromMSecsSinceEpoch(utcMs).toLocalTime().date().toString(Qt::ISODate); }

}  // namespace

// Keeps the span of the last day found, start included and end excluded, so a run of messages from
// one day costs a single time zone conversion.
QString LocalDays::keyOf(qint64 utcMs) {
    if (utcMs >= from_ && utcMs < to_) return key_;
    const QDate day = QDateTime::fromMSecsSinceEpoch(utcMs).toLocalTime().date();
    key_ = day.toString(Qt::ISODate);
    // Local days follow each other in time, so every instant of this span has this day.
    const QDateTime start = day.startOfDay(), end = day.addDays(1).startOfDay();
    // An empty span that matches no instant. It stays so unless both ends prove valid and enclose
    // the instant, so a doubtful day is worked out anew each time. The ends come from the
    // calendar, as a day with a clock change does not last 24 hours.
    from_ = 1;
    to_ = 0;
    if (start.isValid() && end.isValid() && start.toMSecsSinceEpoch() <= utcMs && utcMs < end.toMSecsSinceEpoch()) {
        from_ = start.toMSecsSinceEpoch();
        to_ = end.toMSecsSinceEpoch();
    }
    return key_;
}

std::optional<QString> LocalDays::quickDayKey(const QString& createdAt) {
    if (const std::optional<qint64> ms = quickUtcMillis(createdAt)) return keyOf(*ms);
    return std::nullopt;
}

QString messageDayKey(const QString& createdAt) {
    if (createdAt.isEmpty()) return QString();
    if (const std::optional<qint64> ms = quickUtcMillis(createdAt)) return localDayKey(*ms);
    // The day a reader sees is the local day of the instant, not the date the server wrote in its
    // own zone: "2024-05-01 23:30:00+09:00" is still 1 May in Tokyo but 30 April in São Paulo.
    if (const std::optional<QDateTime> ts = parseTs(QJsonValue(createdAt)); ts && ts->isValid()) {
        return ts->toLocalTime().date().toString(Qt::ISODate);
    }
    // Unreadable text falls back to its first ten characters, where a date would stand; anything
    // shorter gives an empty key.
    return createdAt.size() < 10 ? QString() : createdAt.left(10);
}

bool isSelfMemo(const std::optional<Conversation>& conversation) {
    return conversation.has_value() && conversation->isSelf();
}

bool canSwipeToReply(const Message& message) {
    return message.id() >= 1 && !message.source().startsWith(QLatin1String("notification")) &&
           !message.isSystemLine();
}

// Hides a finished activity once the newest message is from the same user. If user 7 has finished
// and the last message is theirs, the entry goes; if user 8 wrote last, it stays. Unfinished ones
// are kept in either case.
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

// Values that are the same for every row of one assembly, worked out once. With no conversation
// known, sender names are shown as in a group.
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

QString dayOf(const Message& m, QHash<QString, QString>* dayKeys, LocalDays& days) {
    // the usual forms are read straight away; the table remembers the others
    if (std::optional<QString> day = days.quickDayKey(m.createdAt())) return *std::move(day);
    if (!dayKeys) return messageDayKey(m.createdAt());
    // Keyed by the raw time text, so equal texts are parsed once for as long as the caller keeps
    // the table.
    auto it = dayKeys->constFind(m.createdAt());
    if (it == dayKeys->constEnd()) it = dayKeys->insert(m.createdAt(), messageDayKey(m.createdAt()));
    return *it;
}

MessageListRow daySeparator(const Message& m, const QString& day, int seen) {
    MessageListRow sep;
    sep.kind = MessageListRow::Kind::Day;
    // The first separator of 1 May has the key "day:2024-05-01"; if that day comes up again after
    // another, the next is "day:2024-05-01#2".
    sep.key = QStringLiteral("day:") + day + (seen ? QStringLiteral("#%1").arg(seen + 1) : QString());
    // a time in one of the usual forms has its local day in the key already
    const QDate date = quickUtcMillis(m.createdAt()) ? QDate::fromString(day, Qt::ISODate) : QDate();
    // Noon is used because a clock change can skip midnight in some zones.
    sep.dayLabel = date.isValid() ? dayHeader(QDateTime(date, QTime(12, 0))) : dayHeader(QJsonValue(m.createdAt()));
    return sep;
}

// An album is named after its first message, so its key stays the same when more messages join at
// its end.
QString baseRowKey(const QList<Message>& messages, qsizetype first, qsizetype last) {
    return last > first ? albumRowKey(messages[first]) : messages[first].key();
}

// The row of messages `i` … `last` (one message, or an album when last > i).
MessageListRow messageRow(const MessageListInput& input, const RowContext& ctx, qsizetype i, qsizetype last,
                          const QString& day, const QString& prevDay, int same) {
    const QList<Message>& messages = input.messages;
    const Message& m = messages[i];
    const Message& lm = messages[last];
    // The neighbours are those of the whole row: the message before its first and the one after
    // its last, not other members of the album.
    const Message* prev = i > 0 ? &messages[i - 1] : nullptr;
    const Message* next = last + 1 < messages.size() ? &messages[last + 1] : nullptr;
    MessageListRow row;
    row.kind = MessageListRow::Kind::Message;
    // Keys must be unique for updates by key; two local messages without ids could share one.
    const QString base = baseRowKey(messages, i, last);
    // `same` counts earlier rows with this base key: 0 leaves it plain, 1 gives "#2".
    row.key = same ? base + QStringLiteral("#%1").arg(same + 1) : base;
    row.message = m;
    if (last > i) {
        row.album = messages.mid(i, last - i + 1);
        row.albumMode = albumKind(m);
    }
    // A new block starts when the sender, the side or the day changes, or at the very first
    // message.
    row.blockStart = !(prev && prev->senderId() == m.senderId() && prev->isMine() == m.isMine() && day == prevDay);
    // Read marks depend on the row's last message: they appear under my own messages just before
    // another sender follows or the list ends, and not in a memo to oneself.
    row.showReads = lm.isMine() && !ctx.selfMemo && (!next || next->senderId() != lm.senderId());
    row.showSender = row.blockStart && (ctx.senderEverywhere || !m.isMine());
    // An id of 0 is excluded, or messages without an id would all match an unset current match.
    row.isSearchHit = input.searching && m.id() != 0 && m.id() == input.currentMatchId;
    for (qsizetype k = i + 1; k <= last && !row.isSearchHit; ++k)
        row.isSearchHit = input.searching && messages[k].id() != 0 && messages[k].id() == input.currentMatchId;
    row.highlight = ctx.highlight;
    row.selecting = ctx.selecting;
    // Looking at the first message is enough, since albums are not grouped while anything is
    // selected.
    row.selected = ctx.selecting && input.selected.contains(m.id());
    row.swipeable = canSwipeToReply(m);
    return row;
}

}  // namespace

// While selecting or searching, each message has its own row so that it can be marked
// individually.
bool groupsAlbums(const MessageListInput& input) { return input.selected.isEmpty() && !input.searching; }

std::pair<qsizetype, qsizetype> albumSpanAt(const QList<Message>& messages, qsizetype index, bool grouping,
                                            QHash<QString, QString>* dayKeys) {
    // Both ends are inclusive. An index outside the list comes back unchanged, as does any index
    // when grouping is off.
    qsizetype first = index, last = index;
    if (!grouping || index < 0 || index >= messages.size()) return {first, last};
    while (first > 0 && albumJoins(messages[first - 1], messages[first], dayKeys)) --first;
    while (last + 1 < messages.size() && albumJoins(messages[last], messages[last + 1], dayKeys)) ++last;
    return {first, last};
}

// Gives the key without a repeat suffix, so it names the right row only where keys are unique. The
// index must lie within the messages.
QString rowKeyOfMessage(const MessageListInput& input, qsizetype index, QHash<QString, QString>* dayKeys) {
    const auto [first, last] = albumSpanAt(input.messages, index, groupsAlbums(input), dayKeys);
    return baseRowKey(input.messages, first, last);
}

std::optional<MessageListRow> activityRow(const MessageListInput& input) {
    const QList<Activity> active = visibleActivity(input.activity, input.messages);
    if (active.isEmpty()) return std::nullopt;
    MessageListRow act;
    act.kind = MessageListRow::Kind::Activity;
    // A single activity that already has text is shown as a draft under its own key; several, or
    // one without text, share the general key.
    const bool draft = active.size() == 1 && !active.first().text.isEmpty();
    act.key = draft ? QStringLiteral("agent-draft") : QStringLiteral("activity");
    act.activity = active;
    return act;
}

// Builds every row in one pass. `suffixed`, when given, reports whether a key had to be numbered;
// assembleMessageRows does not number keys, so its rows match these only when the answer is false.
QList<MessageListRow> assembleRows(const MessageListInput& input, QHash<QString, QString>* dayKeys, bool* suffixed) {
    const QList<Message>& messages = input.messages;
    const RowContext ctx(input);
    bool anySuffix = false;

    QList<MessageListRow> rows;
    // Leaves room for one separator per eight messages and the two extra rows: 80 messages reserve
    // 92.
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
    LocalDays days;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const Message& m = messages[i];
        const QString day = dayOf(m, dayKeys, days);
        // The first message is tested separately, because an unreadable time gives an empty day,
        // which equals the initial `prevDay` and would leave out the separator.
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
        // Skips the album's other members, which already belong to this row.
        i = last;
    }

    if (std::optional<MessageListRow> act = activityRow(input)) rows.append(std::move(*act));
    if (suffixed) *suffixed = anySuffix;
    return rows;
}

// Builds the rows for messages `first` to `last`, both inclusive, without the loading and activity
// rows. The range is clamped to the list, so an empty list yields no rows.
QList<MessageListRow> assembleMessageRows(const MessageListInput& input, qsizetype first, qsizetype last,
                                          QHash<QString, QString>* dayKeys) {
    const QList<Message>& messages = input.messages;
    QList<MessageListRow> rows;
    first = qMax<qsizetype>(0, first);
    last = qMin<qsizetype>(messages.size() - 1, last);
    if (first > last) return rows;
    const bool grouping = groupsAlbums(input);
    // Widens the range to whole albums; a range starting or ending inside one would otherwise
    // produce a partial album under a different key.
    first = albumSpanAt(messages, first, grouping, dayKeys).first;
    last = albumSpanAt(messages, last, grouping, dayKeys).second;
    const RowContext ctx(input);
    rows.reserve((last - first + 1) * 9 / 8 + 1);
    LocalDays days;
    // Takes the day from the message before the range: starting at 40, no separator is added if
    // message 39 is from the same day, just as in the full list.
    QString prevDay = first > 0 ? dayOf(messages[first - 1], dayKeys, days) : QString();
    for (qsizetype i = first; i <= last; ++i) {
        const Message& m = messages[i];
        const QString day = dayOf(m, dayKeys, days);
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
