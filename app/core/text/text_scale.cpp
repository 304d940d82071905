/*
 * Holds the current text size as one observable step that the whole process shares. Each change by
 * the user goes through set, which snaps, publishes and then stores, while load only reads and
 * publishes. The user id comes from an installed function, so that function must be set before
 * load for the user's own value to be found.
 */
#include "core/text/text_scale.h"

#include "core/text/i18n.h"
#include "core/text/pref_access.h"

#include <QtCore/QLoggingCategory>

#include <algorithm>
#include <cmath>

namespace quilta {

Q_LOGGING_CATEGORY(lcTextScale, "quilta-text-scale")

namespace {

std::function<qint64()>& userIdSource() {
    static std::function<qint64()> source;
    return source;
}

qint64 currentUserId() {
    // Calling an empty std::function throws, so a missing source is answered here as nobody signed
    // in.
    const auto& source = userIdSource();
    if (!source) return 0;
    try {
        return source();
    } catch (...) {
        return 0;
    }
}

// Missing, null, non-numeric and non-finite values all give nullopt, which lets load move on to
// its next source.
std::optional<double> readNumber(const QString& key) {
    const QVariant v = PrefAccess::I().get(key);
    if (!v.isValid() || v.isNull()) return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

}  // namespace

Observable<double>& TextScale::value() {
    static Observable<double> v(1.0);
    return v;
}

int TextScale::indexOf(double x) {
    // Starting from the default with a strict comparison is what settles ties and NaN, as no
    // comparison with NaN is true. For 1.2 the distances are 0.3, 0.2, 0.05 and 0.1, giving index
    // 2.
    int candidate = kDefaultIndex;
    for (int i = 0; i < int(kSteps.size()); ++i) {
        if (std::abs(kSteps[i] - x) < std::abs(kSteps[candidate] - x)) candidate = i;
    }
    return candidate;
}

QString TextScale::label(double x) {
    switch (indexOf(x)) {
    case 0: return tr(QStringLiteral("Pequeno"), QStringLiteral("小"), QStringLiteral("Small"));
    case 2: return tr(QStringLiteral("Grande"), QStringLiteral("大"), QStringLiteral("Large"));
    case 3: return tr(QStringLiteral("Muito grande"), QStringLiteral("特大"), QStringLiteral("Extra large"));
    default: return tr(QStringLiteral("Padrão"), QStringLiteral("標準"), QStringLiteral("Default"));
    }
}

void TextScale::set(double x) {
    const double step = kSteps[indexOf(x)];
    // Published before storing, so the new size takes effect even when the store throws.
    value().set(step);
    try {
        PrefAccess::I().set(deviceKey(), step);
        const qint64 uid = currentUserId();
        if (uid > 0) PrefAccess::I().set(userKey(uid), step);
    } catch (...) {
        qCWarning(lcTextScale) << "could not store the text size";
    }
}

void TextScale::bigger() { set(kSteps[std::min(indexOf(value().value()) + 1, int(kSteps.size()) - 1)]); }

void TextScale::smaller() { set(kSteps[std::max(indexOf(value().value()) - 1, 0)]); }

void TextScale::reset() { set(1.0); }

void TextScale::load() {
    try {
        std::optional<double> stored;
        const qint64 uid = currentUserId();
        if (uid > 0) stored = readNumber(userKey(uid));
        if (!stored) stored = readNumber(deviceKey());
        // Snapping again keeps the published value on a step even if another number was stored:
        // 1.2 becomes 1.15.
        value().set(kSteps[indexOf(stored.value_or(1.0))]);
    } catch (...) {
        qCWarning(lcTextScale) << "could not read the text size";
    }
}

QString TextScale::userKey(qint64 userId) { return QStringLiteral("text_scale_u") + QString::number(userId); }

void TextScale::setUserIdSource(std::function<qint64()> source) { userIdSource() = std::move(source); }

double TextScale::effectiveFactor(double systemScale, double v) {
    // The exact comparison works because the default step is the literal 1.0. A system scale of
    // 3.0 stays 3.0 here, while with 1.15 the product 3.45 is cut to 2.2.
    if (v == 1.0) return systemScale;
    return std::clamp(systemScale * v, 0.8, 2.2);
}

void TextScale::resetForTest() {
    userIdSource() = nullptr;
    value().set(1.0);
}

}  // namespace quilta
