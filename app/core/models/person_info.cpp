/*
 * Turns a loosely typed user record into text ready to show. userInfoLines is the hub: it passes
 * parts of the record through the label readers and the link builder, and drops whatever comes
 * back empty. The presence and date helpers stand apart from that path. Language is looked up in
 * AppLang on each call and nothing is cached, so text obtained before a language change has to be
 * requested again.
 */
#include "core/models/person_info.h"

#include "core/base/json.h"
#include "core/text/app_lang.h"
#include "core/text/format.h"
#include "core/text/i18n.h"

#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>

namespace quilta {

QString roleLabelOf(const QJsonObject& person) {
    const QJsonObject labels = asMap(person.value(QStringLiteral("role_labels")));
    const QString own = asStr(labels.value(AppLang::apiLang())).trimmed();
    if (!own.isEmpty()) return own;
    // Presence alone decides here: with "en" blank and "pt" set to "Gerente", a Japanese UI gets
    // an empty label, not the Portuguese one.
    if (labels.contains(QStringLiteral("en"))) return asStr(labels.value(QStringLiteral("en"))).trimmed();
    return asStr(labels.value(QStringLiteral("pt"))).trimmed();
}

QString departmentLabelOf(const QJsonObject& person) {
    const QJsonObject names = asMap(person.value(QStringLiteral("department_names")));
    const QString own = asStr(names.value(AppLang::apiLang())).trimmed();
    if (!own.isEmpty()) return own;
    return asStr(person.value(QStringLiteral("department_name"))).trimmed();
}

QString localizedAbout(const QJsonValue& value) {
    const QJsonObject map = asMap(value);
    for (const QString& code : {AppLang::apiLang(), QStringLiteral("en"), QStringLiteral("pt")}) {
        // Unlike roleLabelOf, a blank entry in the UI's own language ends the search: {"jp": "",
        // "en": "Helps"} gives "" in Japanese, and userInfoLines then leaves the line out.
        if (map.contains(code)) return asStr(map.value(code)).trimmed();
    }
    return {};
}

QString presenceLabel(const QString& state) {
    if (state == QLatin1String("online")) return tr("Disponível", "オンライン", "Available");
    if (state == QLatin1String("away")) return tr("Ausente", "離席中", "Away");
    if (state == QLatin1String("busy")) return tr("Ocupado", "取り込み中", "Busy");
    return tr("Offline", "オフライン", "Offline");
}

QString shortDate(const QJsonValue& value) {
    const std::optional<QDateTime> moment = parseTs(value);
    if (!moment) return asStr(value);
    // Convert before taking the date, since the day can differ: 23:30 UTC on 1 May is already 2
    // May at UTC+9.
    const QDate day = moment->toLocalTime().date();
    const QString code = AppLang::current();
    if (code == QLatin1String("ja")) return formatDatePattern(day, QStringLiteral("y/M/d"), QLocale(QStringLiteral("ja")));
    if (code == QLatin1String("en")) return formatDatePattern(day, QStringLiteral("M/d/y"), QLocale(QStringLiteral("en_US")));
    if (code == QLatin1String("pt")) return formatDatePattern(day, QStringLiteral("dd/MM/yyyy"), QLocale(QStringLiteral("pt_BR")));
    const QString intl = AppLang::intlLocale();
    return formatDatePattern(day, skeletonPattern(intl, QStringLiteral("yMd")), QLocale(intl));
}

namespace {

// "mailto:" or "tel:" with the rest percent-encoded as one path.
QString personLinkOf(const QString& scheme, const QString& rest) {
    QUrl url;
    url.setScheme(scheme);
    url.setPath(rest, QUrl::DecodedMode);
    return url.toString(QUrl::FullyEncoded);
}

}  // namespace

bool isAgentRecord(const QJsonObject& person) {
    return asBool(person.value(QStringLiteral("is_bot"))) ||
           asStr(person.value(QStringLiteral("role"))).toUpper() == QLatin1String("BOT");
}

QList<InfoLineSpec> userInfoLines(const QJsonObject& person) {
    QList<InfoLineSpec> lines;
    // Appends a line and returns a pointer to it for extras, or nullptr when the value is empty.
    // The pointer aims into the list, whose storage the next append may move, so use it before
    // calling add again.
    const auto add = [&lines](const char* key, const QString& label, const QString& value) -> InfoLineSpec* {
        if (value.isEmpty()) return nullptr;
        InfoLineSpec line;
        line.key = QString::fromLatin1(key);
        line.label = label;
        line.value = value;
        lines.append(line);
        return &lines.last();
    };
    const QJsonObject about = asMap(person.value(QStringLiteral("agent_about")));
    add("about", tr("Sobre", "紹介", "About"), localizedAbout(about.value(QStringLiteral("desc"))));
    add("specialty", tr("Especialidade", "専門分野", "Specialty"), asStr(about.value(QStringLiteral("specialty"))).trimmed());

    QStringList domains;
    const QJsonValue rawDomains = about.value(QStringLiteral("domains"));
    if (rawDomains.isArray()) {
        for (const QJsonValue& d : rawDomains.toArray()) {
            // Blank topics are skipped so the joined text has no stray commas; with none left the
            // join is empty and add creates no line.
            const QString text = asStr(d).trimmed();
            if (!text.isEmpty()) domains.append(text);
        }
    }
    if (InfoLineSpec* handles = add("handles", tr("Cuida de", "担当領域", "Handles"), domains.join(QStringLiteral(", "))))
        handles->pills = domains;

    add("how", tr("Como trabalha", "働き方", "How it works"), localizedAbout(about.value(QStringLiteral("how"))));
    add("department", tr("Departamento", "部署", "Department"), departmentLabelOf(person));
    if (!isAgentRecord(person)) add("role", tr("Função", "役職", "Role"), roleLabelOf(person));

    const QString email = asStr(person.value(QStringLiteral("email"))).trimmed();
    if (InfoLineSpec* line = add("email", tr("E-mail", "メール", "E-mail"), email)) {
        line->icon = QStringLiteral("mail_outline");
        line->link = personLinkOf(QStringLiteral("mailto"), email);
    }
    const QString phone = asStr(person.value(QStringLiteral("phone"))).trimmed();
    if (InfoLineSpec* line = add("phone", tr("Telefone", "電話", "Phone"), phone)) {
        static const QRegularExpression notDialable(QStringLiteral("[^\\d+]"));
        line->icon = QStringLiteral("phone");
        // Strips a copy, because remove edits in place and the shown value keeps its punctuation:
        // "+55 (11) 9123" links to "tel:+55119123".
        line->link = personLinkOf(QStringLiteral("tel"), QString(phone).remove(notDialable));
    }
    return lines;
}

}  // namespace quilta
