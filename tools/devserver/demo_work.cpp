// The demo task board: the stateful business work fake of the tests, seeded with 25 tasks over
// six people and every due bucket, two recurring rules and comments. Its store answers
// "api/tasks.php" too (after the workspace's own "T-…" tasks, which have no comments), so the
// Tasks tab and the chat engine's task list show the same tasks. Writes last while it runs.
#include "demo_server.h"

#include "support/fake_business_work.h"

#include <QtCore/QJsonArray>

namespace quilta::devserver {

void DemoServer::installWork() {
    work_ = std::make_shared<quilta::test::FakeBusinessWork>();
    work_->meId = 1;
    work_->today = QDate::currentDate();
    work_->seedDemo();
    work_->extraListTasks = workspace_.tasks();
    work_->authorize = [this](const Request& r) { return authorized(r); };
    work_->install(servers_.dorvex());
}

}  // namespace quilta::devserver
