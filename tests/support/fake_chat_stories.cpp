/*
 * Answers the chat server's story requests from memory, so that client code can run against a
 * FakeHttpServer. install() registers the routes; a request then goes through answer(), which
 * looks for a configured failure first, then reads or edits the JSON records in authors and feed.
 * Uploads pass through createStory(), which logs the request, checks the file, stores a record and
 * puts the bytes in media_, from where media() serves them. Since QJson arrays and objects are
 * values, each edit takes a copy out, changes it and inserts it back at every level. stateJson()
 * and restoreState() carry the records from one instance to another.
 */
#include "support/fake_chat_stories.h"

#include <QtGui/QImage>

#include <QtCore/QDateTime>

#include <algorithm>

namespace quilta::test {

namespace {

// install() registers one route per name here, and answer() picks its branch by the same strings.
// A name added here without a branch there falls through to the final return and gets the
// preferences answer.
const QStringList kFakeStoryActions{QStringLiteral("stories_feed"), QStringLiteral("story_status"), QStringLiteral("story_view"),
                                    QStringLiteral("story_create"), QStringLiteral("story_viewers"), QStringLiteral("story_reply"),
                                    QStringLiteral("story_report"), QStringLiteral("story_delete"),
                                    QStringLiteral("story_prefs_save"), QStringLiteral("story_prefs")};

// "video" for the video containers' extensions, else "image".
QString fakeStoryFileKind(const QString& name) {
    static const QStringList videos{QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"), QStringLiteral("webm"),
                                    QStringLiteral("3gp"), QStringLiteral("mkv"), QStringLiteral("avi")};
    // Without a dot the whole name is taken as the extension, so "mp4" counts as video just as
    // "Clip.MP4" does.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return videos.contains((dot < 0 ? name : name.mid(dot + 1)).toLower()) ? QStringLiteral("video") : QStringLiteral("image");
}

}  // namespace

// Looks only at the bytes, not at a file name. Any kind other than "video" takes the photo path,
// so a video passed as "image" is refused.
bool fakeStoryFileAccepted(const QString& kind, const QByteArray& data) {
    if (kind == QLatin1String("video")) {
        // ISO media (mp4, mov, 3gp) carry "ftyp" at offset 4; Matroska and WebM start with the EBML
        // magic; AVI is a RIFF file of form "AVI ".
        if (data.size() >= 12 && data.mid(4, 4) == "ftyp") return true;
        if (data.startsWith(QByteArray::fromHex("1A45DFA3"))) return true;
        // RIFF is a container shared with other formats such as WAV, so the form type at offset 8
        // must match too. The size check makes sure bytes 8 to 11 exist.
        return data.size() >= 12 && data.startsWith("RIFF") && data.mid(8, 4) == "AVI ";
    }
    // A photo: a JPEG that decodes.
    if (!data.startsWith(QByteArray::fromHex("FFD8FF"))) return false;
    // The three leading bytes alone would also pass a file with nothing usable behind them.
    // fromData gives a null image when decoding fails.
    return !QImage::fromData(data, "JPEG").isNull();
}

// The mine flag matters beyond display: createStory() adds new stories to the first author that
// has it set.
QJsonObject FakeChatStories::author(qint64 userId, const QString& name, const QList<QJsonObject>& stories, bool mine) {
    QJsonArray list;
    for (const QJsonObject& s : stories) list.append(s);
    return {{QStringLiteral("user_id"), userId},
            {QStringLiteral("name"), name},
            {QStringLiteral("avatar_url"), QString()},
            {QStringLiteral("mine"), mine},
            {QStringLiteral("stories"), list}};
}

QJsonObject FakeChatStories::textStory(qint64 id, qint64 userId, const QString& text, const QString& bg, const QString& font,
                                       const QString& createdAt, bool seen) {
    return {{QStringLiteral("id"), id},       {QStringLiteral("user_id"), userId},   {QStringLiteral("kind"), QStringLiteral("text")},
            {QStringLiteral("status"), QStringLiteral("ready")}, {QStringLiteral("text"), text},
            {QStringLiteral("bg"), bg},       {QStringLiteral("font"), font},        {QStringLiteral("created_at"), createdAt},
            {QStringLiteral("seen"), seen},   {QStringLiteral("views"), 0}};
}

// Must run before mediaUrl() can give an address, unless a mediaHost is set. The handlers capture
// this, so the object has to live as long as the server may call them.
void FakeChatStories::install(FakeHttpServer& chat) {
    server_ = &chat;
    for (const QString& action : kFakeStoryActions)
        chat.on(Route::chatAction(action), [this, action](const RecordedRequest& r) {
            // Asked anew for each request, so forRequest may be set or changed after install().
            // The chosen instance's answer() is called directly, so its own forRequest is not
            // consulted.
            FakeChatStories* other = forRequest ? forRequest(r) : nullptr;
            return (other ? other : this)->answer(action, r);
        });
    // Media requests don't go through forRequest: this instance serves them from its own media_.
    // Instances reached only through forRequest therefore need mediaHost to point here.
    chat.on(Route::get(QStringLiteral("story-media/*")), [this](const RecordedRequest& r) { return media(r); });
}

// The failure stays until it is cleared with status 0. answer() checks it before anything else, so
// a failed request changes no story and is not added to lists such as viewed or created.
void FakeChatStories::failWith(const QString& action, int status, const QString& error) {
    if (status == 0) failures_.remove(action);
    else failures_.insert(action, {status, error});
}

// Adding a name again replaces both its bytes and its mode. With a mediaHost the entry goes there
// and this instance's media_ stays as it was.
void FakeChatStories::addMedia(const QString& name, const QByteArray& data, MediaMode mode) {
    if (mediaHost) mediaHost->addMedia(name, data, mode);
    else media_.insert(name, {data, mode});
}

// A name not yet in media_ gets an entry with empty data here. A later addMedia() replaces the
// mode along with the data.
void FakeChatStories::setMediaMode(const QString& name, MediaMode mode) { media_[name].second = mode; }

QString FakeChatStories::mediaUrl(const QString& name) const {
    if (mediaHost) return mediaHost->mediaUrl(name);
    return server_ ? server_->url(QStringLiteral("story-media/") + name).toString() : QString();
}

// Returns a copy of the first match, so changing it leaves the stored record alone; setStatus() is
// the way to change a stored status.
std::optional<QJsonObject> FakeChatStories::story(qint64 id) const {
    for (const QJsonObject& a : authors)
        for (const QJsonValue& v : a.value(QStringLiteral("stories")).toArray())
            if (v.toObject().value(QStringLiteral("id")).toInteger() == id) return v.toObject();
    return std::nullopt;
}

// An unknown id changes nothing.
void FakeChatStories::setStatus(qint64 id, const QString& status) {
    for (QJsonObject& a : authors) {
        QJsonArray list = a.value(QStringLiteral("stories")).toArray();
        for (int i = 0; i < list.size(); ++i) {
            QJsonObject s = list.at(i).toObject();
            if (s.value(QStringLiteral("id")).toInteger() != id) continue;
            s.insert(QStringLiteral("status"), status);
            // Both s and list are copies. Without this replace and the insert into the author
            // after it, the new status would be lost.
            list.replace(i, s);
            a.insert(QStringLiteral("stories"), list);
        }
    }
}

Reply FakeChatStories::media(const RecordedRequest& r) {
    const QString name = r.path.section(QLatin1Char('/'), -1);
    // Counted before the lookup, so requests that end in 404, an empty body or a stall show up in
    // mediaRequests() too.
    ++mediaHits_[name];
    const auto it = media_.constFind(name);
    if (it == media_.constEnd() || it->second == MediaMode::NotFound) return Reply::error(404, QStringLiteral("not_found"));
    if (it->second == MediaMode::Empty) return Reply::text(QByteArray(), "image/jpeg");
    if (it->second == MediaMode::Stall) return Reply::hang();
    return Reply::text(it->first, "application/octet-stream");
}

Reply FakeChatStories::answer(const QString& action, const RecordedRequest& r) {
    const auto failure = failures_.constFind(action);
    if (failure != failures_.constEnd()) return Reply::error(failure->first, failure->second, failure->second);
    // A missing or non-numeric story_id becomes 0, and the branches below go on with that value.
    const qint64 id = r.value(QStringLiteral("story_id")).toLongLong();
    if (action == QLatin1String("stories_feed")) {
        // Works on a copy, so the authors list goes into the answer and not into feed, which
        // stateJson() saves separately.
        QJsonObject out = feed;
        QJsonArray list;
        // An author whose last story was deleted is left out of the answer but stays in authors,
        // so a later create can still find the one marked mine.
        for (const QJsonObject& a : authors)
            if (!a.value(QStringLiteral("stories")).toArray().isEmpty()) list.append(a);
        out.insert(QStringLiteral("authors"), list);
        return Reply::json(out);
    }
    if (action == QLatin1String("story_status")) {
        QJsonArray out;
        // Records come back in the order asked, and unknown ids are dropped without an error. With
        // only story 12 present, "12,,99" answers one record.
        for (const QString& part : r.value(QStringLiteral("ids")).split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (const std::optional<QJsonObject> s = story(part.toLongLong())) out.append(*s);
        return Reply::json(QJsonObject{{QStringLiteral("stories"), out}});
    }
    if (action == QLatin1String("story_view")) {
        // Logs the request itself, so repeated views and ids of no story are in the list as well.
        viewed.append(id);
        for (QJsonObject& a : authors) {
            QJsonArray list = a.value(QStringLiteral("stories")).toArray();
            for (int i = 0; i < list.size(); ++i) {
                QJsonObject s = list.at(i).toObject();
                if (s.value(QStringLiteral("id")).toInteger() != id) continue;
                s.insert(QStringLiteral("seen"), true);
                list.replace(i, s);
                a.insert(QStringLiteral("stories"), list);
            }
        }
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    if (action == QLatin1String("story_create")) return createStory(r);
    if (action == QLatin1String("story_viewers")) {
        QJsonArray out;
        for (const QJsonObject& v : viewers.value(id)) out.append(v);
        return Reply::json(QJsonObject{{QStringLiteral("viewers"), out}});
    }
    if (action == QLatin1String("story_reply")) {
        replies.append({id, r.value(QStringLiteral("text"))});
        // Called after the reply is in replies and before the answer is returned, so the callback
        // can already find it there.
        if (onReply) onReply(id, r.value(QStringLiteral("text")));
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    if (action == QLatin1String("story_report")) {
        reports.append({id, r.value(QStringLiteral("reason"))});
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("message"), reportMessage}});
    }
    if (action == QLatin1String("story_delete")) {
        deleted.append(id);
        for (QJsonObject& a : authors) {
            QJsonArray list = a.value(QStringLiteral("stories")).toArray();
            // Runs backwards because removeAt shifts later entries down. Going forwards, with
            // matches at 1 and 2, removing 1 would move the second match to 1 and the loop would
            // step past it.
            for (int i = int(list.size()) - 1; i >= 0; --i)
                if (list.at(i).toObject().value(QStringLiteral("id")).toInteger() == id) list.removeAt(i);
            a.insert(QStringLiteral("stories"), list);
        }
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    if (action == QLatin1String("story_prefs_save")) {
        QJsonObject saved;
        for (const auto& [k, v] : r.form) saved.insert(k, v);
        prefsSaved.append(saved);
        // A form with push_enabled changes only that setting and returns. Going on would insert
        // the absent audience as an undefined value, which removes the key from feed.
        if (saved.contains(QStringLiteral("push_enabled"))) {
            // Only the exact text "true" switches it on; "1" or "True" switches it off.
            const bool on = saved.value(QStringLiteral("push_enabled")).toString() == QLatin1String("true");
            feed.insert(QStringLiteral("push_enabled"), on);
            return Reply::json(QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("push_enabled"), on}});
        }
        feed.insert(QStringLiteral("audience"), saved.value(QStringLiteral("audience")));
        QJsonArray ids;
        // The form carries the ids as text, the feed as numbers: "3,5,,8" is stored as [3, 5, 8].
        for (const QString& part : saved.value(QStringLiteral("audience_ids")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
            ids.append(part.toLongLong());
        feed.insert(QStringLiteral("audience_ids"), ids);
        return Reply::json(QJsonObject{{QStringLiteral("ok"), true}});
    }
    // story_prefs
    return Reply::json(QJsonObject{{QStringLiteral("push_enabled"), feed.value(QStringLiteral("push_enabled"))},
                                   {QStringLiteral("audience"), feed.value(QStringLiteral("audience"))},
                                   {QStringLiteral("audience_ids"), feed.value(QStringLiteral("audience_ids"))}});
}

// Every request is logged in created, whatever the answer. The state changes at once and
// createDelayMs holds back only the answer, so the feed can show a story before its creator hears
// of it.
Reply FakeChatStories::createStory(const RecordedRequest& r) {
    Created c;
    for (const MultipartPart& part : r.parts) {
        c.order.append(part.name);
        // With several file parts the last one is kept, while order still lists them all.
        if (part.hasFileName) {
            c.fileField = part.name;
            c.fileName = part.fileName;
            c.fileData = part.data;
        } else {
            c.fields.append({part.name, QString::fromUtf8(part.data)});
        }
    }
    created.append(c);
    // A canned answer ends here: no file check, no new id, no stored story and no onCreated call.
    // The logged entry keeps valid at its default, true.
    if (createAnswer) {
        Reply reply = Reply::json(*createAnswer);
        reply.after(createDelayMs);
        return reply;
    }
    // Gives the first value sent under a name, or an empty string when there is none.
    const auto field = [&c](const QString& name) {
        for (const auto& [k, v] : c.fields)
            if (k == name) return v;
        return QString();
    };
    // The kind comes from the file name and the bytes are then checked against it, so JPEG data
    // named "a.mp4" is refused. No file data at all means a text story.
    const QString kind = c.fileData.isEmpty() ? QStringLiteral("text") : fakeStoryFileKind(c.fileName);
    c.valid = kind == QLatin1String("text") || fakeStoryFileAccepted(kind, c.fileData);
    // created holds a copy made before the check, so the result has to be written there as well.
    created.last().valid = c.valid;
    if (!c.valid) {
        Reply bad = Reply::json(QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("message"), QStringLiteral("The file is not a photo or video we can use.")}}, 400);
        bad.after(createDelayMs);
        return bad;
    }
    // Taken only after the file check, so a refused upload uses up no id: the first accepted story
    // gets 500, the next 501.
    const qint64 id = nextId_++;
    QJsonObject s{{QStringLiteral("id"), id},
                  {QStringLiteral("user_id"), myUserId},
                  {QStringLiteral("kind"), kind},
                  {QStringLiteral("status"), kind == QLatin1String("text") ? QStringLiteral("ready") : createStatus},
                  {QStringLiteral("text"), field(QStringLiteral("text"))},
                  {QStringLiteral("bg"), field(QStringLiteral("bg"))},
                  {QStringLiteral("font"), field(QStringLiteral("font"))},
                  {QStringLiteral("mine"), true},
                  {QStringLiteral("audience"), field(QStringLiteral("audience"))},
                  {QStringLiteral("views"), 0},
                  {QStringLiteral("seen"), true},
                  {QStringLiteral("created_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                  {QStringLiteral("expires_at"), QDateTime::currentDateTimeUtc().addDays(1).toString(Qt::ISODate)}};
    // The count is 0 for an empty audience or "all". Any other audience counts the ids sent, so
    // "3,5,8" gives 3.
    if (keepAudienceCount) {
        const QString audience = field(QStringLiteral("audience"));
        const qsizetype people = audience.isEmpty() || audience == QLatin1String("all")
                                     ? 0
                                     : field(QStringLiteral("audience_ids")).split(QLatin1Char(','), Qt::SkipEmptyParts).size();
        s.insert(QStringLiteral("audience_count"), qint64(people));
    }
    if (!c.fileData.isEmpty()) {
        // For user 7 and story 500 this is "created-7-500". createdMediaNames() finds these files
        // by the "created-" prefix.
        const QString name = QStringLiteral("created-%1-%2").arg(myUserId).arg(id);  // unique on a shared host
        addMedia(name, c.fileData);
        s.insert(QStringLiteral("media_url"), mediaUrl(name));
    }
    bool placed = false;
    for (QJsonObject& a : authors) {
        if (!a.value(QStringLiteral("mine")).toBool()) continue;
        QJsonArray list = a.value(QStringLiteral("stories")).toArray();
        list.append(s);
        a.insert(QStringLiteral("stories"), list);
        placed = true;
        break;
    }
    // Without an author marked mine, a new one goes to the front and so comes first in the feed.
    if (!placed) authors.prepend(author(myUserId, myName, {s}, true));
    // Runs once the story is stored, so the callback may call setStatus() on it. The answer is
    // built from s and still shows the status at creation.
    if (onCreated) onCreated(id);
    Reply reply = Reply::json(QJsonObject{{QStringLiteral("story"), s}, {QStringLiteral("message"), QStringLiteral("ok")}});
    reply.after(createDelayMs);
    return reply;
}

}  // namespace quilta::test

namespace quilta::test {

// JSON keys are strings, so the viewers' story ids are written as text and restoreState() parses
// them back. The request logs, failures and media are not included.
QJsonObject FakeChatStories::stateJson() const {
    QJsonArray list;
    for (const QJsonObject& a : authors) list.append(a);
    QJsonObject seen;
    for (auto it = viewers.constBegin(); it != viewers.constEnd(); ++it) {
        QJsonArray people;
        for (const QJsonObject& v : it.value()) people.append(v);
        seen.insert(QString::number(it.key()), people);
    }
    return QJsonObject{{QStringLiteral("feed"), feed}, {QStringLiteral("authors"), list}, {QStringLiteral("viewers"), seen},
                       {QStringLiteral("next_id"), nextId_}};
}

bool FakeChatStories::restoreState(const QJsonObject& state) {
    // Both checks come before the first change, so a refused document leaves the state whole.
    // Missing viewers count as none, and a missing next_id as 0.
    if (!state.value(QStringLiteral("authors")).isArray() || !state.value(QStringLiteral("feed")).isObject()) return false;
    feed = state.value(QStringLiteral("feed")).toObject();
    authors.clear();
    for (const QJsonValue& v : state.value(QStringLiteral("authors")).toArray()) authors.append(v.toObject());
    viewers.clear();
    const QJsonObject seen = state.value(QStringLiteral("viewers")).toObject();
    for (auto it = seen.constBegin(); it != seen.constEnd(); ++it) {
        QList<QJsonObject> people;
        for (const QJsonValue& v : it.value().toArray()) people.append(v.toObject());
        viewers.insert(it.key().toLongLong(), people);
    }
    // The counter never goes back, so ids already given out here are not reused: at 503, a saved
    // 500 leaves 503 and a saved 512 gives 512.
    nextId_ = std::max(nextId_, state.value(QStringLiteral("next_id")).toInteger());
    return true;
}

// Reads this instance's own media_; files passed on to a mediaHost are listed by that host.
QStringList FakeChatStories::createdMediaNames() const {
    QStringList names;
    for (auto it = media_.constBegin(); it != media_.constEnd(); ++it)
        if (it.key().startsWith(QLatin1String("created-"))) names.append(it.key());
    return names;
}

}  // namespace quilta::test
