/*
 * Decides whether a message's attachment may download without being asked for, and keeps the rules
 * behind that answer. `start` loads the manually downloaded keys and follows the connection, while
 * `reload` and the save methods bring in the server's rules through `apply`. `allows` then
 * combines the message, the manual keys, the conversation's mode and the set of kinds for the
 * current network. Saves change the local rules first and put them back if the request fails.
 * `changed` tells listeners to ask again.
 */
#include "core/media/media_auto_download.h"

#include "core/base/json.h"
#include "core/net/api.h"
#include "core/net/net.h"
#include "core/text/i18n.h"
#include "platform/prefs.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtGui/QGuiApplication>

#include <memory>

namespace quilta {

Q_LOGGING_CATEGORY(lcMediaAuto, "quilta-media-auto")

namespace {

std::unique_ptr<MediaAutoDownload> g_instance;

// These names serve as keys of `global_`, as keys in the server's summary and as request parameter
// names, so changing one changes the protocol too.
const QString kMobile = QStringLiteral("mobile");
const QString kWifi = QStringLiteral("wifi");
const QString kRoaming = QStringLiteral("roaming");
const QString kOn = QStringLiteral("on");
const QString kOff = QStringLiteral("off");

QString saveFailedText() {
    return quilta::tr(QStringLiteral("Não foi possível salvar. Tente de novo."),
              QStringLiteral("保存できませんでした。もう一度お試しください。"),
              QStringLiteral("Could not save. Please try again."));
}

// Rethrows the stored exception to learn its type. An `ApiException` whose body has a non-blank
// "message" yields that text; every other failure yields the general one.
QString errorTextOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& e) {
        const QString message = asStr(e.body().value(QStringLiteral("message"))).trimmed();
        if (!message.isEmpty()) return message;
    } catch (...) {
    }
    return saveFailedText();
}

}  // namespace

MediaAutoDownload& MediaAutoDownload::I() {
    if (!g_instance) g_instance.reset(new MediaAutoDownload());
    return *g_instance;
}

// Destroys the instance, so references obtained from `I()` earlier must not be used afterwards;
// the next `I()` builds a fresh one.
void MediaAutoDownload::resetForTest() {
    g_instance.reset();
}

// Starting from the defaults lets `allows` answer before the first summary arrives.
MediaAutoDownload::MediaAutoDownload() : global_(defaults()) {}

const QStringList& MediaAutoDownload::networks() {
    static const QStringList list{kMobile, kWifi, kRoaming};
    return list;
}

const QStringList& MediaAutoDownload::kinds() {
    static const QStringList list{QStringLiteral("photo"), QStringLiteral("audio"), QStringLiteral("video"),
                                  QStringLiteral("document")};
    return list;
}

QSet<QString> MediaAutoDownload::defaultKinds(const QString& network) {
    if (network == kMobile) return {QStringLiteral("photo")};
    if (network == kWifi) return QSet<QString>(kinds().begin(), kinds().end());
    return {};
}

QHash<QString, QSet<QString>> MediaAutoDownload::defaults() {
    QHash<QString, QSet<QString>> out;
    for (const QString& n : networks()) out.insert(n, defaultKinds(n));
    return out;
}

// Walks `kinds()` instead of the set because a `QSet` has no stable order: {video, photo} always
// gives "photo,video".
QString MediaAutoDownload::joined(const QSet<QString>& set) {
    QStringList out;
    for (const QString& k : kinds())
        if (set.contains(k)) out << k;
    return out.join(QLatin1Char(','));
}

// ---- lifecycle ----

QCoro::Task<void> MediaAutoDownload::start() {
    // A second call would connect the same signals again and refresh twice per change.
    if (started_) co_return;
    started_ = true;
    const QStringList stored = Prefs::I().getStringList(QString::fromLatin1(kManualPrefKey));
    for (const QString& key : stored) {
        // Skipping empty and repeated keys keeps `manual_` and `manualOrder_` holding the same
        // keys, one for lookup and the other for age.
        if (key.isEmpty() || manual_.contains(key)) continue;
        manual_.insert(key);
        manualOrder_ << key;
    }
    refreshNetwork();
    netChange_ = connect(&Net::I(), &Net::onChange, this, &MediaAutoDownload::refreshNetwork);
    netOnline_ = connect(&Net::I().online(), &ObservableBase::changed, this, &MediaAutoDownload::refreshNetwork);
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        appState_ = connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // The connection is read again when the application becomes active, in addition to the
            // two network signals.
            if (state == Qt::ApplicationActive) refreshNetwork();
        });
    }
}

void MediaAutoDownload::dispose() {
    disconnect(netChange_);
    disconnect(netOnline_);
    disconnect(appState_);
}

void MediaAutoDownload::refreshNetwork() {
    const ConnectionKinds& kindsNow = Net::I().types();
    QString next = kWifi;
    if (!Net::I().isOnline()) next = kWifi;  // no connection at all: nothing to save data for
    else if (kindsNow.contains(ConnectionKind::WiFi) || kindsNow.contains(ConnectionKind::Ethernet)) next = kWifi;
    else if (kindsNow.contains(ConnectionKind::Cellular)) next = kMobile;
    // Several signals can report the same change; listeners hear of it once.
    if (next == network_) return;
    network_ = next;
    qCInfo(lcMediaAuto) << "network" << network_;
    emit changed();
}

// ---- rules ----

void MediaAutoDownload::apply(const QJsonValue& summary) {
    const QJsonObject map = asMap(summary);
    // An empty or unusable summary leaves the current rules untouched.
    if (map.isEmpty()) return;
    const QJsonObject global = asMap(map.value(QStringLiteral("global")));
    QHash<QString, QSet<QString>> nextGlobal;
    for (const QString& network : networks()) {
        const QJsonValue v = global.value(network);
        // A network that is absent or not an array takes its defaults, whereas an empty array is a
        // real choice and allows no kind there.
        if (!v.isArray()) {
            nextGlobal.insert(network, defaultKinds(network));
            continue;
        }
        QSet<QString> set;
        for (const QJsonValue& e : v.toArray()) {
            const QString kind = asStr(e);
            if (kinds().contains(kind)) set.insert(kind);
        }
        nextGlobal.insert(network, set);
    }
    QHash<qint64, QString> nextConvs;
    const QJsonObject convs = asMap(map.value(QStringLiteral("conversations")));
    for (auto it = convs.constBegin(); it != convs.constEnd(); ++it) {
        bool ok = false;
        const qint64 id = it.key().trimmed().toLongLong(&ok);
        const QString mode = asStr(it.value());
        // Entries that cannot be used are dropped, and their conversations follow the network
        // rules. The key "42" with "on" is kept; "0", "abc" or a mode other than "on" and "off" is
        // not.
        if (!ok || id <= 0 || (mode != kOn && mode != kOff)) continue;
        nextConvs.insert(id, mode);
    }
    // Both maps are replaced only after the whole summary has been read, so listeners never see
    // new network rules beside old conversation modes.
    global_ = nextGlobal;
    conversations_ = nextConvs;
    emit changed();
}

QCoro::Task<void> MediaAutoDownload::reload() {
    // The object may be destroyed while the request is pending, so `self` is checked before any
    // member is touched after the wait.
    QPointer<MediaAutoDownload> self(this);
    try {
        const QString action = QStringLiteral("media_autodl_prefs");
        const ApiParams none;
        const QJsonObject reply = co_await Api::I().chat(action, none);
        if (self && reply.contains(QStringLiteral("summary"))) apply(reply.value(QStringLiteral("summary")));
    } catch (const std::exception& e) {
        // A failed reload is only logged; the rules in force stay as they were.
        qCInfo(lcMediaAuto) << "reload failed:" << e.what();
    }
}

// Local only: nothing is sent to the server, unlike `resetDefaults`, and the manually downloaded
// keys are kept.
void MediaAutoDownload::reset() {
    global_ = defaults();
    conversations_.clear();
    emit changed();
}

// An empty result means the rules do not apply, which `allows` treats as permitted. Attachments
// that are not an image, video or audio end up as "document".
QString MediaAutoDownload::kindOf(const Message& m) {
    if (!m.hasAttachment() || m.isPackMedia() || m.isLocation()) return {};
    if (m.isImage()) return QStringLiteral("photo");
    if (m.isVideo()) return QStringLiteral("video");
    if (m.isAudio()) return QStringLiteral("audio");
    return QStringLiteral("document");
}

bool MediaAutoDownload::isVoiceNote(const Message& m) {
    if (!m.isAudio()) return false;
    // Either sign is enough: a name such as "Voz-12345678.ogg", in any letter case, or a waveform
    // in the media information.
    static const QRegularExpression voiceName(QStringLiteral("^(audio|voz)-[0-9]{8}"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (voiceName.match(m.attachmentName()).hasMatch()) return true;
    const auto& media = m.attachmentMediaInfo();
    return media && !media->waveform.isEmpty();
}

// Jenkins's one-at-a-time hash over UTF-16 units, relying on unsigned wrap-around. The result is
// cut to 30 bits and is never 0: empty text leaves `h` at 0 and returns 1. Results end up in
// stored keys, so a change here would orphan the ones already saved.
quint32 MediaAutoDownload::textHash(const QString& text) {
    quint32 h = 0;
    for (const QChar c : text) {
        h += c.unicode();
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    h &= 0x3FFFFFFFu;
    return h == 0 ? 1 : h;
}

QString MediaAutoDownload::manualKey(const Message& m) {
    // Message 17 becomes "m17"; a message without a positive id is known by its address hash
    // instead. The prefixes keep an id and a hash with equal digits apart.
    if (m.id() >= 1) return QStringLiteral("m%1").arg(m.id());
    return QStringLiteral("u%1").arg(textHash(m.attachmentUrl()));
}

bool MediaAutoDownload::allows(const Message& m) const {
    const QString kind = kindOf(m);
    // The order sets the precedence. Own messages, files already on disk, voice notes and manual
    // downloads pass even in a conversation set to "off"; next the conversation's mode decides,
    // and only without one does the network count. With the defaults on mobile data, a received
    // photo passes and a received video does not.
    if (kind.isEmpty() || m.isMine() || !m.localPath().isEmpty()) return true;
    if (kind == QLatin1String("audio") && isVoiceNote(m)) return true;
    if (manual_.contains(manualKey(m))) return true;
    const QString mode = conversations_.value(m.conversationId());
    if (mode == kOn) return true;
    if (mode == kOff) return false;
    const auto it = global_.constFind(network_);
    return it != global_.constEnd() && it->contains(kind);
}

QCoro::Task<void> MediaAutoDownload::markDownloaded(Message message) {
    const QString key = manualKey(message);
    if (manual_.contains(key)) co_return;
    manual_.insert(key);
    manualOrder_ << key;
    emit changed();
    // Only the newest `kManualStoredLimit` keys are written, cut from the front of the list where
    // the oldest stand. The full set stays in memory, so older keys remain valid until the
    // instance goes away.
    const QStringList stored = manualOrder_.size() > kManualStoredLimit
                                   ? manualOrder_.mid(manualOrder_.size() - kManualStoredLimit)
                                   : manualOrder_;
    if (!Prefs::I().setStringList(QString::fromLatin1(kManualPrefKey), stored))
        qCInfo(lcMediaAuto) << "manual list not stored";
}

QString MediaAutoDownload::conversationMode(qint64 conversationId) const {
    const QString mode = conversations_.value(conversationId);
    return mode == kOn || mode == kOff ? mode : QStringLiteral("default");
}

// ---- labels ----

QString MediaAutoDownload::networkLabel(const QString& network) {
    if (network == kMobile)
        return quilta::tr(QStringLiteral("Usando dados móveis"), QStringLiteral("モバイルデータ使用時"),
                  QStringLiteral("When using mobile data"));
    if (network == kWifi)
        return quilta::tr(QStringLiteral("Usando Wi-Fi"), QStringLiteral("Wi-Fi接続時"), QStringLiteral("When connected on Wi-Fi"));
    // Any name other than the two above gets the roaming label.
    return quilta::tr(QStringLiteral("Em roaming"), QStringLiteral("ローミング中"), QStringLiteral("When roaming"));
}

QString MediaAutoDownload::kindLabel(const QString& kind) {
    if (kind == QLatin1String("photo")) return quilta::tr(QStringLiteral("Fotos"), QStringLiteral("写真"), QStringLiteral("Photos"));
    if (kind == QLatin1String("audio")) return quilta::tr(QStringLiteral("Áudio"), QStringLiteral("音声"), QStringLiteral("Audio"));
    if (kind == QLatin1String("video")) return quilta::tr(QStringLiteral("Vídeos"), QStringLiteral("動画"), QStringLiteral("Videos"));
    return quilta::tr(QStringLiteral("Documentos"), QStringLiteral("ドキュメント"), QStringLiteral("Documents"));
}

QString MediaAutoDownload::summaryOf(const QString& network) const {
    const QSet<QString> set = global_.value(network);
    QStringList labels;
    for (const QString& k : kinds())
        if (set.contains(k)) labels << kindLabel(k);
    if (labels.isEmpty())
        return quilta::tr(QStringLiteral("Nenhuma mídia"), QStringLiteral("メディアなし"), QStringLiteral("No media"));
    // With the defaults, "wifi" holds every kind and reads "All media", "mobile" reads "Photos",
    // and "roaming" has already returned "No media".
    if (labels.size() == kinds().size())
        return quilta::tr(QStringLiteral("Todas as mídias"), QStringLiteral("すべてのメディア"), QStringLiteral("All media"));
    return labels.join(QStringLiteral(", "));
}

// ---- saving ----

QCoro::Task<void> MediaAutoDownload::send(ApiParams params) {
    QPointer<MediaAutoDownload> self(this);
    const QString action = QStringLiteral("media_autodl_prefs_set");
    // Errors pass through to `sendOrRollBack`. On success the server's summary, if there is one,
    // replaces the values set in advance, so the server has the last word.
    const QJsonObject reply = co_await Api::I().chat(action, params);
    if (self && reply.contains(QStringLiteral("summary"))) apply(reply.value(QStringLiteral("summary")));
}

QCoro::Task<std::optional<QString>> MediaAutoDownload::sendOrRollBack(ApiParams params, std::function<void()> rollBack) {
    QPointer<MediaAutoDownload> self(this);
    std::exception_ptr failure;
    try {
        co_await send(params);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return std::nullopt;
    // `rollBack` captures a plain `this`, so it may run only while the object exists. The error
    // text is returned either way; no value means the save succeeded.
    if (self) {
        rollBack();
        emit changed();
    }
    co_return errorTextOf(failure);
}

QCoro::Task<std::optional<QString>> MediaAutoDownload::saveNetwork(QString network, QSet<QString> kindSet) {
    // The copy must be taken before the edit, since it is what a failed save restores. The edit
    // itself shows at once, without waiting for the server.
    const auto before = global_;
    global_.insert(network, kindSet);
    emit changed();
    ApiParams params;
    params.set(QStringLiteral("scope"), QStringLiteral("global"));
    params.set(network, joined(kindSet));
    params.set(QStringLiteral("ui_lang"), Api::apiLang());
    const std::function<void()> rollBack = [this, before] { global_ = before; };
    co_return co_await sendOrRollBack(params, rollBack);
}

QCoro::Task<std::optional<QString>> MediaAutoDownload::saveConversation(qint64 conversationId, QString mode) {
    const auto before = conversations_;
    // Any other mode, such as "default", removes the entry so that the conversation follows the
    // network rules; the mode is still sent as given.
    if (mode == kOn || mode == kOff) conversations_.insert(conversationId, mode);
    else conversations_.remove(conversationId);
    emit changed();
    ApiParams params;
    params.set(QStringLiteral("scope"), QStringLiteral("conversation"));
    params.set(QStringLiteral("conversation_id"), conversationId);
    params.set(QStringLiteral("mode"), mode);
    params.set(QStringLiteral("ui_lang"), Api::apiLang());
    const std::function<void()> rollBack = [this, before] { conversations_ = before; };
    co_return co_await sendOrRollBack(params, rollBack);
}

QCoro::Task<std::optional<QString>> MediaAutoDownload::resetDefaults() {
    const auto before = global_;
    global_ = defaults();
    emit changed();
    ApiParams params;
    params.set(QStringLiteral("scope"), QStringLiteral("global"));
    // Each network is sent explicitly: "mobile" as "photo", "wifi" as all four kinds and "roaming"
    // as an empty list. Conversation modes are not changed here.
    for (const QString& network : networks()) params.set(network, joined(defaultKinds(network)));
    params.set(QStringLiteral("ui_lang"), Api::apiLang());
    const std::function<void()> rollBack = [this, before] { global_ = before; };
    co_return co_await sendOrRollBack(params, rollBack);
}

}  // namespace quilta
