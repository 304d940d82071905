/*
 * Turns the server's answer about who read a message into display data, and supplies the texts
 * that go with it. loadMessageInfo requests the answer and MessageInfoData::parse merges it with
 * the local message, which fills in sender and time where the answer has none. Failures leave
 * loadMessageInfo as exceptions, and messageInfoErrorText turns such an exception into a sentence
 * for the user. The remaining functions are independent helpers that format a time, or name and
 * classify an attachment from the message alone.
 */
#include "screens/chat/actions/message_info.h"

#include "api/conversations/conversation_api.h"
#include "core/base/json.h"
#include "core/net/api.h"
#include "core/net/api_exception.h"
#include "core/text/app_lang.h"
#include "core/text/format.h"
#include "core/text/i18n.h"

#include <QtCore/QJsonArray>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>

#include <algorithm>

namespace quilta {

// ---- reading ----

MessageReader MessageReader::fromJson(const QJsonValue& value) {
    const QJsonObject m = asMap(value);
    MessageReader r;
    r.userId = asInt(m.value(QStringLiteral("user_id")));
    r.name = asStr(m.value(QStringLiteral("name")));
    r.avatarUrl = asStr(m.value(QStringLiteral("avatar_url")));
    r.readAt = asStr(m.value(QStringLiteral("read_at")));
    return r;
}

MessageInfoData MessageInfoData::parse(const QJsonObject& a, const Message& message, std::optional<bool> hint) {
    MessageInfoData d;
    const QJsonObject sender = asMap(a.value(QStringLiteral("sender")));
    d.senderId = asInt(sender.value(QStringLiteral("user_id")));
    // Settled before the readers are collected, because the loop below compares each of them with
    // this id.
    if (d.senderId < 1) d.senderId = message.senderId();
    const QJsonValue readBy = a.value(QStringLiteral("read_by"));
    // An array under "read_by" is used even when empty; "reads" is consulted only when "read_by"
    // is absent or of another type.
    const QJsonArray readList = readBy.isArray() ? readBy.toArray() : asList(a.value(QStringLiteral("reads")));
    for (const QJsonValue& v : readList) {
        if (!v.isObject()) continue;
        MessageReader r = MessageReader::fromJson(v);
        // The sender's own read does not count as a receipt, which also keeps it out of the group
        // guess and the recipient count.
        if (r.userId == d.senderId) continue;
        d.readers.append(r);
    }
    // newest read first; an unreadable time counts as the oldest
    std::stable_sort(d.readers.begin(), d.readers.end(), [](const MessageReader& x, const MessageReader& y) {
        const std::optional<QDateTime> tx = parseTs(QJsonValue(x.readAt));
        const std::optional<QDateTime> ty = parseTs(QJsonValue(y.readAt));
        // Also returns false when both times are unreadable, so the two count as equal, as a sort
        // comparison must have it. The stable sort then leaves them in the answer's order.
        if (!tx) return false;
        if (!ty) return true;
        return *tx > *ty;
    });
    const QJsonValue unread = a.value(QStringLiteral("unread"));
    // Separates "nobody is left" from "not told": an empty array is known and means no one is
    // unread, while a missing field leaves the non-readers unknown.
    d.nonReadersKnown = unread.isArray();
    for (const QJsonValue& v : unread.toArray())
        if (v.isObject()) d.nonReaders.append(MessageReader::fromJson(v));
    const QString type = asStr(a.value(QStringLiteral("conversation_type")));
    // The answer's type comes first, then the caller's hint, then a guess from the readers: two of
    // them make a group, one does not. A type other than "group" gives false even if the hint is
    // true.
    if (!type.isEmpty()) d.isGroup = type == QLatin1String("group");
    else if (hint) d.isGroup = *hint;
    else d.isGroup = d.readers.size() > 1;
    d.senderName = asStr(sender.value(QStringLiteral("name")));
    if (d.senderName.isEmpty()) d.senderName = message.senderName();
    d.senderAvatarUrl = asStr(sender.value(QStringLiteral("avatar_url")));
    if (d.senderAvatarUrl.isEmpty()) d.senderAvatarUrl = message.senderAvatarUrl();
    d.sentAt = asStr(a.value(QStringLiteral("sent_at")));
    if (d.sentAt.isEmpty()) d.sentAt = message.createdAt();
    // Three readers and two non-readers give 5. Without the unread list the total cannot be known,
    // and 0 stands for that.
    d.recipientCount = d.nonReadersKnown ? int(d.readers.size() + d.nonReaders.size()) : 0;
    if (a.value(QStringLiteral("peer")).isObject()) d.peer = MessageReader::fromJson(a.value(QStringLiteral("peer")));
    const QJsonValue viewer = a.value(QStringLiteral("viewer_is_sender"));
    // Only a real boolean overrides the local view; a missing or differently typed value falls
    // back to isMine().
    d.viewerIsSender = viewer.isBool() ? viewer.toBool() : message.isMine();
    return d;
}

// ---- stamp ----

QString messageInfoStamp(const QString& text) {
    const std::optional<QDateTime> parsed = parseTs(QJsonValue(text));
    // An unreadable or empty time yields an empty string, which callers have to expect.
    if (!parsed) return {};
    // Both times are made local before their dates are compared, so "today" follows the user's
    // midnight and not that of UTC.
    const QDateTime t = parsed->toLocalTime();
    const QDateTime now = FormatClock::now().toLocalTime();
    const QString time = formatTime(t);
    const QString lang = AppLang::current();
    const bool ja = lang == QLatin1String("ja");
    const QDate day = t.date();
    if (day == now.date())
        return ja ? QString(QStringLiteral("今日 ") + time) : QString(quilta::tr("Hoje", "今日", "Today") + QStringLiteral(" · ") + time);
    if (day == now.addSecs(-86400).date())
        return ja ? QString(QStringLiteral("昨日 ") + time)
                  : QString(quilta::tr("Ontem", "昨日", "Yesterday") + QStringLiteral(" · ") + time);
    // The year appears only when it differs from the current one: in Japanese, 3 May 2024 reads
    // 5月3日 during 2024 and 2024年5月3日 afterwards.
    const bool sameYear = day.year() == now.date().year();
    if (ja) {
        return formatDatePattern(day, sameYear ? QStringLiteral("M月d日") : QStringLiteral("y年M月d日"), QLocale(QStringLiteral("ja"))) +
               QLatin1Char(' ') + time;
    }
    if (lang == QLatin1String("pt")) {
        // Put together by hand so that a month abbreviated as "mai." loses its dot: "3 mai", or "3
        // mai 2024" from another year.
        QString month = QLocale(QStringLiteral("pt_BR")).monthName(day.month(), QLocale::ShortFormat);
        month.remove(QLatin1Char('.'));
        QString out = QString::number(day.day()) + QLatin1Char(' ') + month;
        if (!sameYear) out += QLatin1Char(' ') + QString::number(day.year());
        return out + QStringLiteral(" · ") + time;
    }
    const QString intl = lang == QLatin1String("en") ? QStringLiteral("en_US") : AppLang::intlLocale();
    // For English and the remaining languages the skeleton names only the wanted parts; the locale
    // decides their order and separators.
    const QString pattern = skeletonPattern(intl, sameYear ? QStringLiteral("MMMd") : QStringLiteral("yMMMd"));
    return formatDatePattern(day, pattern, QLocale(intl)) + QStringLiteral(" · ") + time;
}

// ---- error text ----

QString messageInfoErrorText(std::exception_ptr failure) {
    try {
        // Rethrowing is the way to get at the type inside an exception_ptr. A null pointer must
        // not be rethrown, so it returns an empty text first.
        if (failure) std::rethrow_exception(failure);
        return {};
    } catch (const ApiException& e) {
        // Codes are tested before the status, so a "forbidden" error gets its own sentence and not
        // the general one for statuses below 500.
        const QString code = e.code();
        if (code == QLatin1String("forbidden"))
            return quilta::tr("Você não participa mais desta conversa, então não pode ver quem leu.",
                              "この会話のメンバーではないため、既読を表示できません。",
                              "You are no longer in this conversation, so read receipts are hidden.");
        if (code == QLatin1String("invalid_message"))
            return quilta::tr("Esta mensagem ainda não chegou ao servidor (enviando ou falhou).",
                              "このメッセージはまだサーバーに届いていません（送信中または失敗）。",
                              "This message has not reached the server yet (sending or failed).");
        if (code == QLatin1String("guest_forbidden"))
            return quilta::tr("Contas convidadas não veem confirmações de leitura.", "ゲストアカウントは既読情報を表示できません。",
                              "Guest accounts cannot see read receipts.");
        // Status 0 is taken as no reply from the server. It has to be tested before the "below
        // 500" case, which would also match it.
        if (e.status() == 0)
            return quilta::tr("Sem conexão com o servidor. Verifique a internet e tente de novo.",
                              "サーバーに接続できません。通信状況を確認して再度お試しください。",
                              "No connection to the server. Check your internet and try again.");
        if (e.status() == 401)
            return quilta::tr("Sua sessão expirou. Entre de novo.", "セッションの有効期限が切れました。再ログインしてください。",
                              "Your session expired. Please sign in again.");
        // Other errors below 500 show the exception's own message; from 500 up the number is put
        // into the text, as in "(HTTP 503)".
        if (e.status() < 500) return e.message();
        const QString n = QString::number(e.status());
        return quilta::tr(QStringLiteral("O servidor teve um erro ao buscar as leituras (HTTP ") + n + QStringLiteral(")."),
                          QStringLiteral("既読情報の取得中にサーバーエラーが発生しました（HTTP ") + n + QStringLiteral("）。"),
                          QStringLiteral("The server failed while loading read receipts (HTTP ") + n + QStringLiteral(")."));
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("error");
    }
}

// ---- names and kinds ----

bool isTechnicalFileName(const QString& base) {
    // Compiled once and matched without regard to case. The UUID part may stand anywhere in the
    // name, the others only at its start, and text may follow. IMG_20240131 matches with its eight
    // digits, while photo-12345 has one digit too few. The prefix is escaped so that its
    // characters are taken literally.
    static const QRegularExpression pattern(
        QStringLiteral("^scaled_|^") + QRegularExpression::escape(QString::fromLatin1(kPastedImagePrefix)) +
            QStringLiteral("|[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"
                           "|^(img|vid|pxl|dsc|photo|screenshot)[_-]?[0-9]{6,}"
                           "|^[0-9]{10,}"
                           "|^[0-9a-f]{24,}"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern.match(base).hasMatch();
}

QString friendlyAttachmentName(const Message& m) {
    const QString name = m.attachmentName().trimmed();
    // Photos, videos and audio get no name here, whatever their file is called; messageKindLabel
    // has a word for them.
    if (name.isEmpty() || m.isImage() || m.isVideo() || m.isAudio()) return {};
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The last dot splits the name, so "a.tar.gz" is tested as "a.tar". A leading dot is not a
    // split: ".env" is tested whole.
    const QString base = dot > 0 ? name.left(dot) : name;
    if (isTechnicalFileName(base)) return {};
    return name;
}

QString attachmentExtension(const Message& m) {
    const QString name = m.attachmentName().trimmed();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return {};
    const QString ext = name.mid(dot + 1).toUpper();
    // Longer endings are unlikely to be a file type: "x.docx" gives DOCX, while "notes.backup"
    // gives an empty string because BACKUP has six characters. A name ending in a dot also gives
    // an empty string.
    return ext.size() < 6 ? ext : QString();
}

QString messageKindLabel(const Message& m) {
    // The exact media types are tested before the broader image, video and audio checks, so a GIF
    // or sticker keeps its own label even if one of those would also accept it.
    if (m.mediaType() == QLatin1String("location")) return quilta::tr("Localização", "位置情報", "Location");
    if (m.mediaType() == QLatin1String("sticker")) return quilta::tr("Figurinha", "スタンプ", "Sticker");
    if (m.mediaType() == QLatin1String("gif")) return QStringLiteral("GIF");
    if (m.isImage()) return quilta::tr("Foto", "写真", "Photo");
    if (m.isVideo()) return quilta::tr("Vídeo", "動画", "Video");
    if (m.isAudio()) return quilta::tr("Áudio", "音声", "Audio");
    // A plain text message has no kind, and its label is empty.
    if (!m.hasAttachment()) return {};
    const QString ext = attachmentExtension(m);
    if (ext == QLatin1String("PDF")) return QStringLiteral("PDF");
    if (!ext.isEmpty())
        return quilta::tr(QStringLiteral("Arquivo ") + ext, QStringLiteral("ファイル ") + ext, QStringLiteral("File ") + ext);
    return quilta::tr("Anexo", "添付ファイル", "Attachment");
}

// ---- loading ----

QCoro::Task<MessageInfoData> loadMessageInfo(Message message, std::optional<bool> hint) {
    // Without a server id there is nothing to ask for, so this fails before any request. The error
    // carries "invalid_message", the code for which messageInfoErrorText has its own sentence.
    if (message.id() < 1)
        throw ApiException(422, QString(), QJsonObject{{QString::fromLatin1("error"), QString::fromLatin1("invalid_message")}});
    const qint64 id = message.id();
    // A failed request is not caught here; its exception reaches whoever awaits the task.
    const QJsonObject answer = co_await ConversationApi::messageReads(id);
    co_return MessageInfoData::parse(answer, message, hint);
}

}  // namespace quilta
