// The demo task board and business calendar: the stateful business work fake of the tests, seeded with 25 tasks over
// six people and every due bucket, two recurring rules and comments. Its store answers
// "api/tasks.php" too (after the workspace's own "T-…" tasks, which have no comments), so the
// Tasks tab and the chat engine's task list show the same tasks. Writes last while it runs.
#include "demo_server.h"

#include "support/fake_business_work.h"

#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

namespace quilta::devserver {

void DemoServer::installWork() {
    work_ = std::make_shared<quilta::test::FakeBusinessWork>();
    work_->meId = 1;
    work_->today = quilta::test::FakeBusinessWork::japanNow().date();
    work_->seedDemo();
    // The board's own words, in the language the app asks in (the app falls back to Portuguese).
    work_->labelsFor = [](const QString& lang) {
        static const QHash<QString, QString> list{{QStringLiteral("pt"), QStringLiteral("Lista")},
                                                  {QStringLiteral("jp"), QStringLiteral("一覧")},
                                                  {QStringLiteral("es"), QStringLiteral("Lista")},
                                                  {QStringLiteral("zh"), QStringLiteral("列表")},
                                                  {QStringLiteral("vi"), QStringLiteral("Danh sách")},
                                                  {QStringLiteral("tl"), QStringLiteral("Listahan")}};
        return QJsonObject{{QStringLiteral("view_list"), list.value(lang, QStringLiteral("List"))}};
    };
    work_->extraListTasks = workspace_.tasks();
    // The calendar's kinds of entry in the language the app asks in.
    work_->calendarLabelFor = [](const QString& label, const QString& lang) {
        struct Row {
            const char *pt, *en, *jp, *es, *zh, *vi, *tl;
        };
        static const Row rows[] = {
            {"Eventos", "Events", "イベント", "Eventos", "活动", "Sự kiện", "Mga kaganapan"},
            {"Eventos externos", "External events", "社外イベント", "Eventos externos", "外部活动", "Sự kiện bên ngoài", "Mga panlabas na kaganapan"},
            {"Prazos", "Deadlines", "締め切り", "Plazos", "截止日期", "Hạn chót", "Mga takdang petsa"},
            {"Ausências", "Absences", "不在", "Ausencias", "缺勤", "Vắng mặt", "Mga pagliban"},
            {"Reuniões", "Meetings", "会議", "Reuniones", "会议", "Cuộc họp", "Mga pulong"},
            {"Visita técnica", "Technical visit", "技術訪問", "Visita técnica", "技术拜访", "Chuyến thăm kỹ thuật", "Teknikal na pagbisita"},
            {"Tarefas", "Tasks", "タスク", "Tareas", "任务", "Công việc", "Mga gawain"},
            {"Correções", "Fixes", "修正", "Correcciones", "修复", "Sửa lỗi", "Mga pag-aayos"},
            {"Ideias", "Ideas", "アイデア", "Ideas", "想法", "Ý tưởng", "Mga ideya"},
            {"Traduções", "Translations", "翻訳", "Traducciones", "翻译", "Bản dịch", "Mga salin"},
            {"Demandas", "Demands", "案件", "Demandas", "需求", "Yêu cầu", "Mga kahilingan"},
        };
        for (const Row& r : rows) {
            if (label != QString::fromUtf8(r.pt)) continue;
            const char* text = lang == u"pt" ? r.pt : lang == u"jp" ? r.jp : lang == u"es" ? r.es : lang == u"zh" ? r.zh
                             : lang == u"vi" ? r.vi : lang == u"tl" ? r.tl : r.en;
            return QString::fromUtf8(text);
        }
        return label;
    };
    // The business calendar: a month of items around today, holidays and a working Saturday,
    // with the workspace's own events among them (the chat engine's calendar reads the same store).
    work_->seedCalendarDemo();
    for (const QJsonValue& v : workspace_.events()) {
        const QJsonObject e = v.toObject();
        const QString day = e.value(QStringLiteral("date")).toString().left(10);
        const QString from = e.value(QStringLiteral("time")).toString();
        const QString to = e.value(QStringLiteral("end_time")).toString();
        if (day.isEmpty() || from.isEmpty()) continue;
        const QString type = e.value(QStringLiteral("type")).toString();
        QJsonObject item{{QStringLiteral("id"), e.value(QStringLiteral("id"))},
                         {QStringLiteral("title"), e.value(QStringLiteral("title"))},
                         {QStringLiteral("calendarType"), type.isEmpty() ? QStringLiteral("event") : type},
                         {QStringLiteral("typeLabel"), type == QLatin1String("meeting") ? QStringLiteral("Reuniões") : QStringLiteral("Eventos")},
                         {QStringLiteral("dateKey"), day},
                         {QStringLiteral("startAt"), QString(day + QLatin1Char(' ') + from + QStringLiteral(":00"))},
                         {QStringLiteral("time"), to.isEmpty() ? from : QString(from + QStringLiteral(" - ") + to)},
                         {QStringLiteral("timeLabel"), from},
                         {QStringLiteral("location"), e.value(QStringLiteral("location"))},
                         {QStringLiteral("isMine"), e.value(QStringLiteral("is_mine"))},
                         {QStringLiteral("source"), QStringLiteral("event")},
                         {QStringLiteral("accent"), type == QLatin1String("meeting") ? QStringLiteral("#7C3AED") : QStringLiteral("#2563EB")}};
        if (!to.isEmpty()) {
            item.insert(QStringLiteral("endAt"), QString(day + QLatin1Char(' ') + to + QStringLiteral(":00")));
            item.insert(QStringLiteral("endTimeLabel"), to);
        }
        work_->calendarItems.append(item);
    }
    work_->authorize = [this](const Request& r) { return authorized(r); };
    // A signed-up account's "My tasks" are its own (none at first), not the demo user's.
    work_->userOf = [this](const Request& r) { return accountUserId(r); };
    work_->install(servers_.dorvex());
}

}  // namespace quilta::devserver
