#include "demo_engine.h"

#include <QtCore/QJsonArray>
#include <QtCore/QStringList>

namespace quilta::devserver {

using quilta::test::Reply;

namespace {

const QStringList kNetworks{QStringLiteral("mobile"), QStringLiteral("wifi"), QStringLiteral("roaming")};
const QStringList kKinds{QStringLiteral("photo"), QStringLiteral("audio"), QStringLiteral("video"), QStringLiteral("document")};

QJsonArray kindList(const QString& joined) {
    QJsonArray out;
    for (const QString& k : joined.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (kKinds.contains(k.trimmed())) out.append(k.trimmed());
    return out;
}

}  // namespace

DemoEngine::DemoEngine() {
    // Two website visitors wait; one of them has nobody assigned yet.
    queue_ = QJsonObject{
        {QStringLiteral("items"),
         QJsonArray{QJsonObject{{QStringLiteral("kind"), QStringLiteral("site")},
                                {QStringLiteral("thread_id"), 501},
                                {QStringLiteral("name"), QStringLiteral("Website visitor (Osaka)")},
                                {QStringLiteral("preview"), QStringLiteral("Do you deliver on Saturdays?")},
                                {QStringLiteral("pending"), true},
                                {QStringLiteral("assigned_user_id"), 0},
                                {QStringLiteral("badge"), 1},
                                {QStringLiteral("last_message_at"), QStringLiteral("2024-05-01 09:12:00")}},
                    QJsonObject{{QStringLiteral("kind"), QStringLiteral("site")},
                                {QStringLiteral("thread_id"), 502},
                                {QStringLiteral("name"), QStringLiteral("Website visitor (Nagoya)")},
                                {QStringLiteral("preview"), QStringLiteral("Thanks, that helps.")},
                                {QStringLiteral("pending"), false},
                                {QStringLiteral("assigned_user_id"), 2},
                                {QStringLiteral("last_message_at"), QStringLiteral("2024-05-01 08:40:00")}}}},
        {QStringLiteral("pending_extra"), 1}};
    mediaGlobal_ = QJsonObject{{QStringLiteral("mobile"), QJsonArray{QStringLiteral("photo")}},
                               {QStringLiteral("wifi"), QJsonArray{QStringLiteral("photo"), QStringLiteral("audio"),
                                                                   QStringLiteral("video"), QStringLiteral("document")}},
                               {QStringLiteral("roaming"), QJsonArray{}}};
    // "Field visits" keeps its media until the user asks for it.
    mediaConversations_.insert(QStringLiteral("205"), QStringLiteral("off"));
}

QJsonObject DemoEngine::mediaSummary() const {
    return QJsonObject{{QStringLiteral("global"), mediaGlobal_}, {QStringLiteral("conversations"), mediaConversations_}};
}

void DemoEngine::addBootstrapBlocks(QJsonObject& reply) const {
    reply.insert(QStringLiteral("external_queue"), queue_);
    reply.insert(QStringLiteral("media_autodl_prefs"), mediaSummary());
}

std::optional<Reply> DemoEngine::answer(const QString& action, const quilta::test::RecordedRequest& r) {
    if (action == QLatin1String("external_queue")) return Reply::json(queue_);
    if (action == QLatin1String("media_autodl_prefs"))
        return Reply::json(QJsonObject{{QStringLiteral("summary"), mediaSummary()}});
    if (action == QLatin1String("media_autodl_prefs_set")) {
        const QString scope = r.value(QStringLiteral("scope"));
        if (scope == QLatin1String("conversation")) {
            const QString id = r.value(QStringLiteral("conversation_id")).trimmed();
            const QString mode = r.value(QStringLiteral("mode"));
            if (mode == QLatin1String("on") || mode == QLatin1String("off")) mediaConversations_.insert(id, mode);
            else mediaConversations_.remove(id);
        } else {
            for (const QString& network : kNetworks) {
                const QString value = r.value(network);
                if (!value.isNull()) mediaGlobal_.insert(network, kindList(value));
            }
        }
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("summary"), mediaSummary()}});
    }
    return std::nullopt;
}

}  // namespace quilta::devserver
