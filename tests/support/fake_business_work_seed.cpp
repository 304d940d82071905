// Demo content of the business task work: six people (the demo workspace's users 1 to 6), four
// departments, 25 tasks over every bucket, scope and priority, two recurring rules and comments.
#include "support/fake_business_work.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>

namespace quilta::test {

namespace {

// One row of the task table. Dates are kept as day offsets so that the demo looks the same on
// whatever day it is seeded. Title and description are read as UTF-8, the other strings as
// Latin-1, so keep those plain ASCII.
struct FbwSeedTask {
    const char* title;
    const char* description;
    const char* status;
    const char* priority;
    const char* kind;
    const char* scope;
    const char* department;
    int assignee;
    int creator;
    int dueDays;   // from today; 999: no due date
    // Hour of the day, 0 to 23; ignored when dueDays is 999.
    int dueHour;
    bool archived;
};

// The position of a row decides its id: the first is 101, the ninth 109, the last 125. seedDemo
// refers to 101, 103, 109 and 118 by number for links, co-owners and comments, so a row inserted
// in the middle would move those extras to other tasks. Add new rows at the end.
const FbwSeedTask kFbwSeed[] = {
    {"Review onboarding screens", "Walk through the new sign-up flow and list what confuses people.\nNotes: https://wiki.quilta.test/onboarding", "doing", "high", "operational", "official", "design", 1, 2, 1, 17, false},
    {"Prepare Osaka quote", "Two lines of steel brackets, delivery in March.", "todo", "normal", "service", "official", "sales", 1, 3, 3, 12, false},
    {"Call back Sendai Build", "They asked about the delayed shipment.", "todo", "urgent", "service", "official", "sales", 1, 3, -2, 10, false},
    {"Renew the office lease", "", "todo", "high", "general", "official", "operations", 1, 1, -5, 18, false},
    {"Submit travel expenses", "Receipts from the Nagoya visit.", "todo", "low", "general", "personal", "operations", 1, 1, 0, 17, false},
    {"Update the support macros", "", "doing", "normal", "operational", "official", "support", 1, 5, 0, 15, false},
    {"Plan the team offsite", "Venue, dates and a rough agenda.", "todo", "normal", "general", "personal", "operations", 1, 1, 20, 9, false},
    {"Read the security review", "", "todo", "low", "general", "personal", "operations", 1, 1, 999, 0, false},
    {"Fix the invoice export", "CSV export drops the last line when it has a note.", "doing", "urgent", "operational", "official", "engineering", 4, 1, -1, 12, false},
    {"Design the new price list", "", "todo", "high", "service", "official", "design", 2, 1, 5, 17, false},
    {"Translate the FAQ into Japanese", "", "todo", "normal", "service", "official", "support", 5, 1, 9, 17, false},
    {"Migrate the build server", "Move the runners to the new machines.", "todo", "high", "operational", "official", "engineering", 6, 4, 2, 18, false},
    {"Customer visit: Nagoya Plastics", "", "todo", "normal", "service", "official", "sales", 3, 3, 0, 14, false},
    {"Close Q1 sales report", "", "done", "normal", "general", "official", "sales", 3, 1, -3, 17, false},
    {"Replace the lobby printer", "", "done", "low", "general", "official", "operations", 1, 1, -6, 12, false},
    {"Answer the tender questions", "", "done", "high", "service", "official", "sales", 1, 3, -1, 16, false},
    {"Check the backup restore", "Restore last night's backup into the test database.", "todo", "high", "operational", "official", "engineering", 4, 6, -3, 11, false},
    {"Refresh the brand colours", "", "todo", "low", "general", "official", "design", 2, 2, 30, 17, false},
    {"Interview support candidates", "", "doing", "normal", "general", "official", "support", 5, 1, 4, 10, false},
    {"Archive the 2023 contracts", "", "done", "low", "general", "official", "operations", 1, 1, -40, 17, true},
    {"Old logo clean-up", "", "todo", "low", "general", "official", "design", 2, 2, -60, 17, true},
    {"Book the dentist", "", "todo", "normal", "general", "personal", "operations", 1, 1, 6, 9, false},
    {"Write the release notes", "Summarise the fixes since the last version.", "todo", "normal", "operational", "official", "engineering", 6, 1, 1, 17, false},
    {"Quarterly stock count", "", "todo", "normal", "operational", "official", "operations", 1, 1, 14, 9, false},
    {"Set up the demo tablets", "", "todo", "normal", "service", "official", "support", 5, 1, 999, 0, false},
};

// Writes the same "yyyy-MM-dd HH:mm:ss" shape that fbfStamp produces, so seeded and posted dates
// look alike in the store. The hour has to be 0 to 23 for a valid QTime.
QString fbwStamp(const QDate& day, int hour) {
    return QDateTime(day, QTime(hour, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

// Replaces people, departments, tasks, rules and comments. Every date is counted from `today`, so
// set that before the call; changing it later does not move the seeded dates. Task ids start at
// 101 again on a second call, while comment ids run on, as nextCommentId_ is not reset here.
void FakeBusinessWork::seedDemo() {
    people = QJsonArray{
        QJsonObject{{"id", 1}, {"name", "Demo User"}, {"photo", ""}, {"department", "Operations"}},
        QJsonObject{{"id", 2}, {"name", "Aiko Tanaka"}, {"photo", ""}, {"department", "Design"}},
        QJsonObject{{"id", 3}, {"name", "Bruno Costa"}, {"photo", ""}, {"department", "Sales"}},
        QJsonObject{{"id", 4}, {"name", "Chen Wei"}, {"photo", ""}, {"department", "Engineering"}},
        QJsonObject{{"id", 5}, {"name", "Dana Okafor"}, {"photo", ""}, {"department", "Support"}},
        QJsonObject{{"id", 6}, {"name", "Emil Sato"}, {"photo", ""}, {"department", "Engineering"}}};
    // Tasks hold the "key", while people and the creation form use the "label"; createRequest
    // matches on the label, so labels have to stay distinct.
    departments = QJsonArray{QJsonObject{{"key", "operations"}, {"label", "Operations"}},
                             QJsonObject{{"key", "sales"}, {"label", "Sales"}},
                             QJsonObject{{"key", "engineering"}, {"label", "Engineering"}},
                             QJsonObject{{"key", "design"}, {"label", "Design"}},
                             QJsonObject{{"key", "support"}, {"label", "Support"}}};
    tasks.clear();
    qint64 id = 101;
    for (const FbwSeedTask& s : kFbwSeed) {
        // All seeded tasks share one creation day, ten days before today.
        const QDate created = today.addDays(-10);
        // A dated task starts one to five days before it is due, spread by id % 5. Task 103 is due
        // at -2 days, and 103 % 5 is 3, so it starts at -2 - 1 - 3 = -6 days, 09:00. An undated
        // one gets an empty due_at and starts on its creation day. Done tasks count as updated
        // today at 08:00, the others at their creation.
        QJsonObject t{{"id", id},
                      {"title", QString::fromUtf8(s.title)},
                      {"description", QString::fromUtf8(s.description)},
                      {"status", QLatin1String(s.status)},
                      {"priority", QLatin1String(s.priority)},
                      {"kind", QLatin1String(s.kind)},
                      {"scope", QLatin1String(s.scope)},
                      {"department", QLatin1String(s.department)},
                      {"assigned_user_id", s.assignee},
                      {"created_by_user_id", s.creator},
                      {"due_at", s.dueDays == 999 ? QString() : fbwStamp(today.addDays(s.dueDays), s.dueHour)},
                      {"start_at", s.dueDays == 999 ? fbwStamp(created, 9) : fbwStamp(today.addDays(s.dueDays - 1 - int(id % 5)), 9)},
                      {"created_at", fbwStamp(created, 9)},
                      {"updated_at", QLatin1String(s.status) == QLatin1String("done") ? fbwStamp(today, 8) : fbwStamp(created, 9)},
                      {"archived", s.archived}};
        // The one seeded task with a source label and link; the rest lack both keys.
        if (id == 103) {
            t.insert("source_label", "Demand #2207");
            t.insert("source_url", "https://dorvex.example/demands/2207");
        }
        // The other tasks do not carry this key at all, so a reader meets both a false value and a
        // missing one.
        if (id == 118) t.insert("can_complete", false);
        // Co-owned tasks: shown in the co-owners' columns too.
        if (id == 101) t.insert("secondary_user_ids", QJsonArray{2, 4});
        // The reverse of task 101: here person 1 is the co-owner and person 4 the assignee.
        if (id == 109) t.insert("secondary_user_ids", QJsonArray{1});
        tasks.append(t);
        ++id;
    }
    // The first rule's next run is the coming Monday and never today. dayOfWeek() is 1 for Monday
    // to 7 for Sunday, so 8 minus it gives 7 days on a Monday, 5 on a Wednesday and 1 on a Sunday.
    // The inactive rule has an empty next run and no assigned name.
    rules = QJsonArray{
        QJsonObject{{"id", 1}, {"active", true}, {"title", "Weekly stock check"}, {"frequency_label", "Every Monday"},
                    {"run_time", "09:00"}, {"assigned_name", "Demo User"},
                    {"next_run_at", fbwStamp(today.addDays(8 - today.dayOfWeek()), 9)}},
        QJsonObject{{"id", 2}, {"active", false}, {"title", "Monthly invoice run"}, {"frequency_label", "Monthly, day 1"},
                    {"run_time", "08:30"}, {"assigned_name", ""}, {"next_run_at", ""}}};
    comments.clear();
    // The hour grows with the age: a comment from today is stamped 10:00, one from two days ago
    // 12:00. That keeps the hour valid up to daysAgo 13. The author's name is passed beside the id
    // and not looked up, so it has to match the entry in `people`.
    const auto add = [this](qint64 task, qint64 author, const char* who, const char* body, int daysAgo) {
        comments[task].append(QJsonObject{{"id", nextCommentId_++},
                                          {"body", QString::fromUtf8(body)},
                                          {"author_id", author},
                                          {"author", QString::fromUtf8(who)},
                                          {"created_at", fbwStamp(today.addDays(-daysAgo), 10 + daysAgo)}});
    };
    // Added oldest first, so that the comments of task 101 lie in the order of their dates.
    add(101, 2, "Aiko Tanaka", "The second screen still shows the old logo.", 2);
    add(101, 1, "Demo User", "Noted, I will check it with the new build.", 1);
    add(103, 3, "Bruno Costa", "They called again this morning.", 0);
    add(109, 4, "Chen Wei", "Found it: the writer skips the last buffer.", 1);
}

}  // namespace quilta::test
