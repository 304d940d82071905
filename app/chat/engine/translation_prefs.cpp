/*
 * Keeps one shared copy of the translation settings and resolves which of them apply in a
 * conversation. A save changes the copy and emits changed() before its request, so the interface
 * follows at once; sendSettings then either applies the summary in the reply, which replaces the
 * whole copy, or returns an error text that makes the save undo its own change. Reading works in
 * layers: a conversation's record comes first, then the global choice, then the interface
 * language. Coroutines hold a QPointer to the object, because it may be destroyed while they wait.
 */
#include "chat/engine/translation_prefs.h"

#include "core/base/json.h"
#include "core/net/api.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"

#include <QtCore/QJsonObject>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

#include <memory>

namespace quilta {

Q_LOGGING_CATEGORY(lcTranslationPrefs, "quilta-translation-prefs")

namespace {

// The pointer stays null until I() creates the object, and resetForTest makes it null again, so
// the next I() starts from default settings. References taken before that reset must not be used
// afterwards.
std::unique_ptr<TranslationPrefs>& translationPrefsInstance() {
    static std::unique_ptr<TranslationPrefs> prefs;
    return prefs;
}

QString saveFailedText() {
    return tr(QStringLiteral("Não deu para salvar. Tente de novo."), QStringLiteral("保存できませんでした。もう一度お試しください。"),
              QStringLiteral("Could not save. Try again."));
}

// Rethrows the stored exception to find its type. Only an ApiException with a non-empty "message"
// in its body supplies its own text; all other cases, the empty message included, fall through to
// the general one.
QString errorText(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& e) {
        const QString message = asStr(e.body().value(QStringLiteral("message")));
        if (!message.isEmpty()) return message;
    } catch (...) {
    }
    return saveFailedText();
}

// A summary in a reply, when it carries one.
std::optional<QJsonValue> translationPrefsSummaryOf(const QJsonObject& reply) {
    const QJsonValue v = reply.value(QStringLiteral("summary"));
    // A missing key and an explicit null both count as no summary, so callers leave the settings
    // as they are. Passing null on to apply would clear them instead.
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    return v;
}

}  // namespace

ConvTranslation ConvTranslation::fromJson(const QJsonValue& value) {
    const QJsonObject map = asMap(value);
    ConvTranslation c;
    const QString a = asStr(map.value(QStringLiteral("auto")));
    // Any value other than "always" and "never", a missing one included, becomes "global", so the
    // comparisons in effective deal with three known modes.
    c.autoMode = a == QLatin1String("always") || a == QLatin1String("never") ? a : QStringLiteral("global");
    c.targetLang = asStr(map.value(QStringLiteral("target_lang")));
    c.sendAuto = asBool(map.value(QStringLiteral("send_auto")));
    c.sendLang = asStr(map.value(QStringLiteral("send_lang")));
    return c;
}

TranslationPrefs& TranslationPrefs::I() {
    auto& p = translationPrefsInstance();
    // The constructor is private, which rules out std::make_unique; the object is created here,
    // inside a member, where it is accessible.
    if (!p) p.reset(new TranslationPrefs);
    return *p;
}

void TranslationPrefs::resetForTest() { translationPrefsInstance().reset(); }

QString TranslationPrefs::uiLang() { return AppLang::baseCode(); }

void TranslationPrefs::reset() {
    globalAuto_ = false;
    globalTargetLang_.clear();
    conversations_ = {};
}

void TranslationPrefs::apply(const QJsonValue& summary) {
    const QJsonObject map = asMap(summary);
    const QJsonObject global = asMap(map.value(QStringLiteral("global")));
    globalAuto_ = asBool(global.value(QStringLiteral("auto")));
    globalTargetLang_ = asStr(global.value(QStringLiteral("target_lang")));
    // Built aside and then moved in, so conversations that the summary does not list lose their
    // record instead of keeping an old one.
    QHash<qint64, ConvTranslation> next;
    const QJsonObject convs = asMap(map.value(QStringLiteral("conversations")));
    for (auto it = convs.begin(); it != convs.end(); ++it) {
        // JSON object keys are text, so "42" has to be turned into 42 first. Ids of zero or below
        // and entries that are not objects are skipped, without rejecting the rest.
        const qint64 id = asInt(QJsonValue(it.key()), 0);
        if (id <= 0 || !it.value().isObject()) continue;
        next.insert(id, ConvTranslation::fromJson(it.value()));
    }
    conversations_ = std::move(next);
    emit changed();
}

QCoro::Task<void> TranslationPrefs::reload() {
    const QPointer<TranslationPrefs> self(this);
    try {
        ApiParams params;
        params.set(QStringLiteral("conversation_id"), 0);
        params.set(QStringLiteral("ui_lang"), uiLang());
        const QJsonObject reply = co_await Api::I().chat(QStringLiteral("translation_prefs"), params);
        if (!self) co_return;
        // A reply without a summary changes nothing and emits nothing.
        if (const auto summary = translationPrefsSummaryOf(reply)) apply(*summary);
    } catch (const std::exception& e) {
        qCInfo(lcTranslationPrefs) << "reload failed:" << e.what();
    } catch (...) {
        qCInfo(lcTranslationPrefs) << "reload failed";
    }
}

// An unknown id yields a default record: mode "global", no languages and no translation of own
// text. Callers cannot tell this from a stored record with the same values.
ConvTranslation TranslationPrefs::of(qint64 conversationId) const { return conversations_.value(conversationId); }

EffectiveTranslation TranslationPrefs::effective(qint64 conversationId) const {
    const ConvTranslation c = of(conversationId);
    EffectiveTranslation e;
    // The conversation's mode wins over the global switch: "never" gives false even with
    // globalAuto_ true, while "global" gives whatever globalAuto_ holds.
    e.autoTranslate = c.autoMode == QLatin1String("always") ? true : c.autoMode == QLatin1String("never") ? false : globalAuto_;
    // The first non-empty language is taken: with none in the conversation and "pt" globally the
    // result is "pt"; with both empty, a Japanese interface gives "ja".
    e.targetLang = !c.targetLang.isEmpty() ? c.targetLang : !globalTargetLang_.isEmpty() ? globalTargetLang_ : uiLang();
    e.sendAuto = c.sendAuto;
    e.sendLang = c.sendLang;
    return e;
}

QCoro::Task<std::optional<QString>> TranslationPrefs::saveGlobal(std::optional<bool> autoTranslate,
                                                                 std::optional<QString> targetLang) {
    const QPointer<TranslationPrefs> self(this);
    // Both old values are taken before the change, because a failed save needs them once the
    // members have been overwritten.
    const bool oldAuto = globalAuto_;
    const QString oldTarget = globalTargetLang_;
    if (autoTranslate) globalAuto_ = *autoTranslate;
    if (targetLang) globalTargetLang_ = *targetLang;
    emit changed();

    ApiParams params;
    params.set(QStringLiteral("scope"), QStringLiteral("global"));
    // Only the members being changed are sent; an unset option is left out of the request rather
    // than sent as false or empty.
    if (autoTranslate) params.set(QStringLiteral("auto"), *autoTranslate ? 1 : 0);
    if (targetLang) params.set(QStringLiteral("target_lang"), *targetLang);
    params.set(QStringLiteral("ui_lang"), uiLang());

    const std::optional<QString> failure = co_await sendSettings(params);
    // Nothing is left to do on success, as sendSettings has already applied any summary in the
    // reply and notified.
    if (!failure) co_return std::nullopt;
    if (!self) co_return failure;
    // Put back only what this save changed and nothing has changed since: a save that overlapped
    // this one and succeeded keeps its value.
    if (autoTranslate && globalAuto_ == *autoTranslate) globalAuto_ = oldAuto;
    // If "en" was changed to "ja" here and a later save has since set "pt", the current value no
    // longer equals "ja", so "pt" stays when this save fails.
    if (targetLang && globalTargetLang_ == *targetLang) globalTargetLang_ = oldTarget;
    emit changed();
    co_return failure;
}

QCoro::Task<std::optional<QString>> TranslationPrefs::sendSettings(ApiParams params) {
    const QPointer<TranslationPrefs> self(this);
    try {
        const QJsonObject reply = co_await Api::I().chat(QStringLiteral("translation_prefs_set"), params);
        // The request succeeded even if the object has gone meanwhile, so only applying the
        // summary is skipped and the result is still success.
        if (self) {
            if (const auto summary = translationPrefsSummaryOf(reply)) apply(*summary);
        }
        co_return std::nullopt;
    } catch (...) {
        co_return errorText(std::current_exception());
    }
}

QCoro::Task<std::optional<QString>> TranslationPrefs::saveConversation(qint64 conversationId, ConvTranslationChange change) {
    const QPointer<TranslationPrefs> self(this);
    const auto previous = conversations_.constFind(conversationId);
    // Copied as a value because the map is replaced below. None means that the conversation had no
    // record, which the undo has to tell apart from a record holding default values.
    const std::optional<ConvTranslation> before =
        previous != conversations_.constEnd() ? std::optional<ConvTranslation>(*previous) : std::nullopt;
    // Starts from the current record so that unset members keep their value: "never" with "pt",
    // changed only to the language "en", becomes "never" with "en".
    ConvTranslation record = of(conversationId);
    if (change.autoMode) record.autoMode = *change.autoMode;
    if (change.targetLang) record.targetLang = *change.targetLang;
    if (change.sendAuto) record.sendAuto = *change.sendAuto;
    if (change.sendLang) record.sendLang = *change.sendLang;
    QHash<qint64, ConvTranslation> next = conversations_;
    next.insert(conversationId, record);
    conversations_ = std::move(next);
    emit changed();

    ApiParams params;
    params.set(QStringLiteral("scope"), QStringLiteral("conversation"));
    params.set(QStringLiteral("conversation_id"), conversationId);
    if (change.autoMode) params.set(QStringLiteral("auto"), *change.autoMode);
    if (change.targetLang) params.set(QStringLiteral("target_lang"), *change.targetLang);
    if (change.sendAuto) params.set(QStringLiteral("send_auto"), *change.sendAuto ? 1 : 0);
    if (change.sendLang) params.set(QStringLiteral("send_lang"), *change.sendLang);
    params.set(QStringLiteral("ui_lang"), uiLang());

    const std::optional<QString> failure = co_await sendSettings(params);
    if (!failure) co_return std::nullopt;
    if (!self) co_return failure;
    // Put back this conversation's record unless something replaced it meanwhile; changes made
    // by other saves stay.
    const auto now = conversations_.constFind(conversationId);
    // The comparison covers all four fields, so a record that a summary or another save has
    // altered in any of them is left alone.
    if (now != conversations_.constEnd() && *now == record) {
        QHash<qint64, ConvTranslation> restored = conversations_;
        // A conversation that had no record before loses it again, rather than keeping one with
        // default values in the map.
        if (before) restored.insert(conversationId, *before);
        else restored.remove(conversationId);
        conversations_ = std::move(restored);
    }
    emit changed();
    co_return failure;
}

}  // namespace quilta
