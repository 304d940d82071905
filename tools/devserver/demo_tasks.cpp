// Demo answers for the sticker/GIF/emoji catalogue and link previews, served by the same stateful
// fake the tests use, seeded with a little demo content. (Supplier conversations live in the demo
// workspace: demo_context.cpp answers their actions first.)
#include "demo_server.h"

#include "support/fake_business_tasks.h"

#include <QtCore/QJsonArray>

namespace quilta::devserver {

struct DemoServer::TasksState {
    quilta::test::FakeBusinessTasks fake;
};

namespace {

QJsonObject demoItem(const QString& id, const QString& kind, const QString& alt, const QString& category,
                     const QString& value = {}) {
    QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("kind"), kind}, {QStringLiteral("alt"), alt},
                  {QStringLiteral("category"), category}};
    if (!value.isEmpty()) o.insert(QStringLiteral("value"), value);
    return o;
}

void seed(quilta::test::FakeBusinessTasks& f) {
    f.catalog[QStringLiteral("emoji")] = QJsonArray{
        demoItem(QStringLiteral("e-smile"), QStringLiteral("emoji"), QStringLiteral("smile"), {}, QStringLiteral("😀")),
        demoItem(QStringLiteral("e-thumbs"), QStringLiteral("emoji"), QStringLiteral("thumbs up"), {}, QStringLiteral("👍"))};
    f.catalog[QStringLiteral("sticker")] = QJsonArray{
        demoItem(QStringLiteral("s-cat"), QStringLiteral("sticker"), QStringLiteral("cat"), QStringLiteral("animals"))};
    f.catalog[QStringLiteral("gif")] = QJsonArray{
        demoItem(QStringLiteral("g-wave"), QStringLiteral("gif"), QStringLiteral("wave"), QStringLiteral("greetings"))};
    f.categories = QJsonArray{
        QJsonObject{{QStringLiteral("id"), QStringLiteral("animals")}, {QStringLiteral("label"), QStringLiteral("Animals")}},
        QJsonObject{{QStringLiteral("id"), QStringLiteral("greetings")}, {QStringLiteral("label"), QStringLiteral("Greetings")}}};
}

}  // namespace

std::optional<quilta::test::Reply> DemoServer::tasksAction(const Request& r) {
    if (!tasks_) {
        tasks_ = std::make_shared<TasksState>();
        seed(tasks_->fake);
    }
    return tasks_->fake.answerChat(r);
}

}  // namespace quilta::devserver
