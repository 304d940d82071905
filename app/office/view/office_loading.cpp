/*
 * Derives the loading screen's progress, title and phrase from the steps done, the error and a map
 * of texts; an error overrides both progress and title.
 */
#include "office/view/office_loading.h"

namespace quilta::office {

double OfficeLoadState::progress() const {
    if (!error.isEmpty()) return 1;
    static const QStringList known{QStringLiteral("access"), QStringLiteral("world"), QStringLiteral("art"),
                                   QStringLiteral("agents"), QStringLiteral("queue")};
    int n = 0;
    for (const QString& s : steps)
        if (known.contains(s)) ++n;
    // Three of the five known steps give 0.6; a name outside the list adds nothing.
    return n / 5.0;
}

bool OfficeLoadState::retryOffered(const QString& forbiddenText) const {
    return !error.isEmpty() && !error.contains(forbiddenText);
}

QString OfficeLoadState::title(const QJsonObject& texts) const {
    if (!error.isEmpty()) return error;
    const QString t = texts.value(QLatin1String("ov3_load_title")).toString();
    return t.isEmpty() ? QStringLiteral("Office") : t;
}

QString OfficeLoadState::phrase(const QJsonObject& texts, int secondOfMinute) {
    const QStringList parts = texts.value(QLatin1String("ov3_phrases")).toString().split(u'|');
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty()) kept << p;
    // Returning here also keeps the modulo below from dividing by zero.
    if (kept.isEmpty()) return {};
    // With four phrases kept, second 14 gives 14 / 3 = 4 and 4 % 4 = 0, the first.
    return kept.at((secondOfMinute / 3) % kept.size());
}

}  // namespace quilta::office
