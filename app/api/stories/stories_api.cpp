/*
 * Turns each story action into one awaited call on the chat server: a new story goes as a
 * multipart form, the others as an action name with parameters. Nothing is caught, so failures
 * pass to the awaiting caller. The id joiner also serves the store's own requests, and saving the
 * push choice is the one call that writes back into the store.
 */
#include "api/stories/stories_api.h"

#include "api/stories/stories_store.h"
#include "core/base/json.h"

namespace quilta {

using namespace Qt::Literals::StringLiterals;

// Keeps the list's order and duplicates: 3, 7, 3 becomes "3,7,3".
QString StoriesApi::joinIds(const QList<qint64>& ids) {
    QStringList parts;
    for (qint64 id : ids) parts.append(QString::number(id));
    // An empty list is sent as an empty text, never left out.
    QString joined = parts.join(QLatin1Char(','));
    if (joined.isNull()) joined = QString::fromLatin1("", 0);
    return joined;
}

MultipartForm StoriesApi::createForm(const StoryCreateArgs& args) {
    MultipartForm form;
    form.addField(u"action"_s, u"story_create"_s);
    form.addField(u"text"_s, args.text);
    form.addField(u"bg"_s, args.bg);
    // Font, thumb and hd are left out when unset, whereas text and bg go even when empty.
    if (!args.font.isEmpty()) form.addField(u"font"_s, args.font);
    if (!args.thumb.isEmpty()) form.addField(u"thumb"_s, args.thumb);
    if (args.hd) form.addField(u"hd"_s, u"1"_s);
    form.addField(u"ui_lang"_s, Api::apiLang());
    const QString audience = normalAudience(args.audience);
    form.addField(u"audience"_s, audience);
    // For "all" the id list is left out; for another audience it goes even when it is empty.
    if (audience != QLatin1String("all")) form.addField(u"audience_ids"_s, joinIds(args.audienceIds));
    // Tests whether a value is present, not its size, so a duration of 0 is still sent.
    if (args.durationMs) form.addField(u"duration_ms"_s, QString::number(*args.durationMs));
    if (!args.file.isEmpty()) form.addFile(u"file"_s, args.file, args.fileName);
    return form;
}

QCoro::Task<QJsonObject> StoriesApi::create(StoryCreateArgs args) {
    MultipartForm form = createForm(args);
    const QString action = u"story_create"_s;
    SendProgress progress = args.onSend;
    // No cancel handle goes along, so callers get no means to stop the upload.
    std::optional<ApiCancel> cancel;
    co_return co_await Api::I().chatMultipart(action, std::move(form), cancel, progress);
}

QCoro::Task<QList<QJsonObject>> StoriesApi::viewers(qint64 storyId) {
    const QString action = u"story_viewers"_s;
    const ApiParams params{{u"story_id"_s, storyId}};
    const QJsonObject answer = co_await Api::I().chat(action, params);
    QList<QJsonObject> rows;
    // Entries that are not objects are dropped, so there can be fewer rows than the server listed.
    for (const QJsonValue& v : asList(answer.value(u"viewers"_s)))
        if (v.isObject()) rows.append(v.toObject());
    co_return rows;
}

QCoro::Task<QJsonObject> StoriesApi::reply(qint64 storyId, QString text) {
    const QString action = u"story_reply"_s;
    const ApiParams params{{u"story_id"_s, storyId}, {u"text"_s, text},
                           {u"ui_lang"_s, Api::apiLang()}};
    co_return co_await Api::I().chat(action, params);
}

QCoro::Task<QJsonObject> StoriesApi::report(qint64 storyId, QString reason) {
    const QString action = u"story_report"_s;
    const ApiParams params{{u"story_id"_s, storyId}, {u"reason"_s, reason},
                           {u"ui_lang"_s, Api::apiLang()}};
    co_return co_await Api::I().chat(action, params);
}

QCoro::Task<QJsonObject> StoriesApi::deleteStory(qint64 storyId) {
    const QString action = u"story_delete"_s;
    const ApiParams params{{u"story_id"_s, storyId}};
    co_return co_await Api::I().chat(action, params);
}

QCoro::Task<bool> StoriesApi::pushEnabled() {
    const QString action = u"story_prefs"_s;
    const ApiParams none;
    const QJsonObject reply = co_await Api::I().chat(action, none);
    co_return asBool(reply.value(u"push_enabled"_s));
}

QCoro::Task<bool> StoriesApi::savePush(bool on) {
    const QString action = u"story_prefs_save"_s;
    const ApiParams params{{u"push_enabled"_s, on}};
    const QJsonObject answer = co_await Api::I().chat(action, params);
    // The server's answer, not the value asked for, is stored and returned. If the request throws,
    // the store keeps its old choice.
    const bool saved = asBool(answer.value(u"push_enabled"_s));
    StoriesStore::I().setPushEnabledQuietly(saved);
    co_return saved;
}

}  // namespace quilta
