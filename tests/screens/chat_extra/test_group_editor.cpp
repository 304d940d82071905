// The group editor against the fake chat server: create mode lists the directory and checks the
// name and the members before sending; edit mode shows the server's members, turns read-only when
// "can_manage" is missing, sends the photo reference only after an upload, asks for the invite
// link once, and shows each failure kind's own text (a refusal with "ok" false included).
#include "extra_test_env.h"

#include "core/base/fire_and_forget.h"
#include "screens/chat_extra/extra_common.h"
#include "screens/chat_extra/group_editor.h"
#include "support/test_registry.h"
#include "support/wait_until.h"
#include "widgets/controls.h"
#include "widgets/person/page_helpers.h"
#include "widgets/rows.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtWidgets/QLineEdit>

using namespace quilta;
using namespace quilta::test;

namespace {

// Three entries for two usable people: the one with id 0 has to be dropped by the page, while the
// guest with id 4 stays selectable. createModeChecksBeforeSending counts on exactly this split, so
// a new entry here changes its candidate count.
QJsonArray directoryOf() {
    return QJsonArray{QJsonObject{{"id", 3}, {"name", "Ana Lima"}, {"email", "ana@x.test"}},
                      QJsonObject{{"id", 4}, {"name", "Bruno"}, {"is_guest", true}},
                      QJsonObject{{"id", 0}, {"name", "No id"}}};
}

// The member ids travel as JSON text inside one request field, so the field is parsed back into
// numbers. Order is kept, which makes the comparisons order-sensitive: "[7,3]" gives {7, 3} and
// does not equal {3, 7}. A missing or malformed field gives an empty list.
QList<qint64> sentIds(const RecordedRequest& r) {
    QList<qint64> ids;
    for (const QJsonValue& v : QJsonDocument::fromJson(r.value("member_user_ids").toUtf8()).array()) ids << v.toInteger();
    return ids;
}

}  // namespace

// Each test function, and each data row, gets its own environment from init() and loses it in
// cleanup(). Page actions are coroutines started without being awaited, so a test polls page state
// or the requests recorded by the fake server before it compares anything.
class GroupEditorTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ExtraTestEnv> env_;

    // The answer is registered before the page is constructed, so the page cannot load without it.
    // The returned pointer is valid only while the page is open; a successful save or leave ends
    // that.
    GroupSettingsScreen* openSettings(qint64 id, const QJsonObject& answer) {
        env_->groups.setGroup(id, answer);
        auto* page = env_->pushOver(new GroupSettingsScreen(env_->engine(), id));
        // QVERIFY leaves the enclosing function with a plain return on failure, which does not fit
        // a function returning a pointer. The void lambda absorbs that return, so after a timeout
        // the failure is recorded but the page is still returned.
        [&] { QVERIFY(waitUntil([page] { return !page->isLoading(); }, 10000)); }();
        env_->settle();
        return page;
    }
    // No error box and an empty box both read as an empty string.
    QString errorText() {
        auto* box = env_->find<ErrorBox>("group-error");
        return box ? box->text() : QString();
    }
    void runSave(GroupEditor* page) {
        // A successful save closes the page, which deletes it.
        const QPointer<GroupEditor> guard(page);
        fireAndForget(page->save());
        // QCoro tasks start running at once, so a save that goes to the server should already
        // report isSaving() here, and one stopped by a check has already ended. A timeout returns
        // from this helper only; the calling test goes on to its own checks.
        QVERIFY(waitUntil([guard] { return !guard || !guard->isSaving(); }, 10000));
        env_->settle();
    }

private slots:
    void init() {
        env_ = std::make_unique<ExtraTestEnv>();
        // The cached conversation name differs from the "Design Team" of the sample group, so edit
        // mode tests can tell the server's name from the cached one.
        QVERIFY(env_->start({groupConv(40, "Cached name")}, directoryOf()));
    }
    void cleanup() { env_.reset(); }

    void createModeChecksBeforeSending() {
        auto* page = env_->pushOver(new CreateGroupScreen(env_->engine()));
        QCOMPARE(page->candidates().size(), qsizetype(2));  // the directory without me and bad ids
        QVERIFY(env_->find("group-row-3") && env_->find("group-row-4"));
        // Nobody is ticked yet: the count of 1 is the signed-in user.
        QCOMPARE(page->memberCount(), 1);

        // Blanks only, so a check for an empty string without trimming would let this name
        // through.
        page->findChild<QLineEdit*>(QStringLiteral("group-name"))->setText(QStringLiteral("   "));
        runSave(page);
        QCOMPARE(errorText(), QString("Enter a group name."));
        // With the name valid, the same page now reaches the member check. The page pointer is
        // still usable because a failed check does not close the page.
        page->findChild<QLineEdit*>(QStringLiteral("group-name"))->setText(QStringLiteral("Launch"));
        runSave(page);
        QCOMPARE(errorText(), QString("Select at least one member besides yourself."));
        // Counted after both attempts, so it proves that neither of them reached the server.
        QCOMPARE(env_->count("save_group"), 0);
        QVERIFY(!env_->find("group-invite"));  // no invite box and no leave in create mode
        QVERIFY(!env_->find("group-leave"));
    }

    void createFromScratch() {
        qint64 created = 0;
        auto* page = env_->pushOver(new CreateGroupScreen(env_->engine(), [&created](qint64 id) { created = id; }));
        QPointer<GroupEditor> guard(page);
        page->findChild<QLineEdit*>(QStringLiteral("group-name"))->setText(QStringLiteral("  Launch  "));
        env_->settle();
        auto* row = env_->find<SlimRow>("group-row-3");
        QVERIFY(row);
        // A QPointer turns null when its widget is deleted, so the later checks notice a list that
        // was rebuilt on selection, even if a new row took over the same object name.
        QPointer<SlimRow> sameRow(row);
        auto* check = row->findChild<CheckCircle*>();
        QVERIFY(check && !check->isChecked() && check->fill() == 0);
        QTest::mouseClick(row, Qt::LeftButton);
        // The row is kept and its circle fills over a short animation rather than at once.
        QVERIFY(check->isChecked());
        QVERIFY(check->fill() < 1);
        QVERIFY(waitUntil([check] { return check->fill() == 1; }, 2000));
        env_->settle();
        QCOMPARE(page->memberCount(), 2);
        QVERIFY(sameRow && sameRow->isSelected());
        QCOMPARE(env_->find<SlimRow>("group-row-3"), sameRow.data());
        // The wait is on the id handed to the callback, the final result of creating. The page
        // closes after success, so from here on only the guard and the recorded request are used.
        fireAndForget(page->save());
        QVERIFY(waitUntil([&created] { return created > 0; }, 10000));
        const RecordedRequest r = env_->last("save_group");
        QCOMPARE(r.value("group_name"), QString("Launch"));
        // Id 0 marks a new group; an edit sends the real id, such as 40.
        QCOMPARE(r.value("conversation_id"), QString("0"));
        // The user's own id comes first although it was never ticked, followed by the selected
        // person.
        QCOMPARE(sentIds(r), (QList<qint64>{7, 3}));
        QVERIFY(r.value("group_photo").isNull());
        QCOMPARE(created, qint64(900));
        QCOMPARE(env_->toastText(), QString("Group created"));
        env_->settle();
        QVERIFY(!guard);  // closed
    }

    void editModeShowsServerMembers() {
        auto* page = openSettings(40, FakeChatGroups::sampleGroup());
        QCOMPARE(page->nameText(), QString("Design Team"));
        QCOMPARE(page->selection(), (QList<qint64>{7, 8, 9, 10, 11}));
        QCOMPARE(page->memberCount(), 5);
        QVERIFY(page->mayManage());
        QVERIFY(env_->find("group-save") && env_->find("group-delete") && env_->find("group-leave"));
        // Id 8 is not in directoryOf(), so this row can only come from the group's own answer.
        QCOMPARE(env_->find<SlimRow>("group-row-8")->title(), QString("Bruno Admin"));
        // Adding 12 gives {7, 8, 9, 10, 11, 12} and removing 11 leaves {7, 8, 9, 10, 12}. The size
        // is five again, so only the full list shows the change.
        page->toggle(12);
        page->toggle(11);
        QCOMPARE(page->selection(), (QList<qint64>{7, 8, 9, 10, 12}));
        runSave(page);
        const RecordedRequest r = env_->last("save_group");
        QCOMPARE(r.value("conversation_id"), QString("40"));
        QCOMPARE(sentIds(r), (QList<qint64>{7, 8, 9, 10, 12}));
        QVERIFY(r.value("group_photo").isNull());  // the photo did not change
        QCOMPARE(env_->toastText(), QString("Group saved"));
    }

    void readOnlyWithoutCanManage() {
        QJsonObject answer = FakeChatGroups::sampleGroup();
        // The key is removed rather than set to false, so a missing permission must count as no
        // permission.
        answer.remove("can_manage");
        auto* page = openSettings(40, answer);
        QVERIFY(!page->mayManage());
        QVERIFY(!env_->find("group-save"));
        QVERIFY(!env_->find("group-delete"));
        QVERIFY(env_->find("group-leave"));
        QVERIFY(!env_->find<QLineEdit>("group-name")->isEnabled());
        const QList<qint64> before = page->selection();
        // 12 is not a member in the sample group, so a click that still worked would add it and
        // change the selection.
        QTest::mouseClick(env_->find<SlimRow>("group-row-12"), Qt::LeftButton);
        env_->settle();
        QCOMPARE(page->selection(), before);
        QVERIFY(!env_->find("group-photo")->isEnabled());
    }

    void saveFailures_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("name required") << "name" << "Enter a group name.";
        QTest::newRow("403") << "403" << "You do not have permission to view this.";
        QTest::newRow("no connection") << "drop" << "No connection to the server.";
        QTest::newRow("ok false") << "notok" << "Could not save the group.";
    }
    void saveFailures() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        auto* page = openSettings(40, FakeChatGroups::sampleGroup());
        // Only the save action is made to fail, so the page still loads normally.
        if (kind == "name") env_->groups.refuse("save_group", 422, "group_name_required");
        if (kind == "403") env_->groups.refuse("save_group", 403, "forbidden");
        if (kind == "drop") env_->groups.drop("save_group");
        if (kind == "notok") env_->groups.answerNotOk("save_group", "members locked");
        runSave(page);
        // This comes before any use of the page: had the save succeeded and closed it, the text
        // would not match and the test would stop here. For "notok" the expected text is the
        // page's own, not the server's "members locked".
        QCOMPARE(errorText(), text);
        QCOMPARE(env_->toastText(), QString());  // no success toast
        QVERIFY(env_->find("group-save"));       // the page stays with its edits
        QCOMPARE(page->nameText(), QString("Design Team"));
    }

    void photoReferenceOnlyAfterUpload() {
        QTemporaryDir dir;
        const QString source = dir.filePath("big.png");
        // Larger than what is sent: the long side shrinks from 2400 to 1024, and 1200 * 1024 /
        // 2400 gives the 512 expected below.
        QImage big(2400, 1200, QImage::Format_RGB32);
        big.fill(Qt::red);
        QVERIFY(big.save(source));
        // Replaces the file dialog, which would otherwise block the test. The path is captured by
        // value because the stored function must not refer to a local.
        GroupPhotoPicker::chooser() = [source](QWidget*) { return source; };
        auto* page = openSettings(40, FakeChatGroups::sampleGroup());
        fireAndForget(page->pickPhoto());
        QVERIFY(waitUntil([this] { return env_->count("upload_group_photo") == 1; }, 10000));
        // The request count rises when the server receives the upload, before the page has handled
        // the answer, so the reference needs this second wait.
        QVERIFY(waitUntil([page] { return page->photoChanged() && !page->isUploading(); }, 10000));
        const RecordedRequest upload = env_->last("upload_group_photo");
        QCOMPARE(upload.value("action"), QString("upload_group_photo"));
        const RecordedFile* file = upload.file("file");
        QVERIFY(file);
        QVERIFY(file->fileName.endsWith(".jpg"));
        QImage sent;
        QVERIFY(sent.loadFromData(file->data, "JPEG"));
        QCOMPARE(sent.size(), QSize(1024, 512));
        QCOMPARE(page->photoRef().value_or(""), QString("ref-" + file->fileName));
        runSave(page);
        QCOMPARE(env_->last("save_group").value("group_photo"), QString("ref-" + file->fileName));
    }

    void photoFailureTexts_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        // The same 403 that gives a permission text when saving gives the general save text for a
        // photo.
        QTest::newRow("403") << "403" << "Could not save the group.";
        QTest::newRow("offline") << "drop" << "No connection to the server.";
    }
    void photoFailureTexts() {
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QTemporaryDir dir;
        const QString source = dir.filePath("p.png");
        QImage small(40, 40, QImage::Format_RGB32);
        small.fill(Qt::blue);
        QVERIFY(small.save(source));
        GroupPhotoPicker::chooser() = [source](QWidget*) { return source; };
        if (kind == "403") env_->groups.refuse("upload_group_photo", 403, "forbidden");
        else env_->groups.drop("upload_group_photo");
        auto* page = openSettings(40, FakeChatGroups::sampleGroup());
        fireAndForget(page->pickPhoto());
        // A connection dropped without any answer may be sent once more by Qt's HTTP client on a
        // fresh connection, so the upload is seen once or twice.
        QVERIFY(waitUntil([this] { return env_->count("upload_group_photo") >= 1; }, 10000));
        // isUploading() is also false before an upload starts, so this wait means something only
        // after the request has been seen.
        QVERIFY(waitUntil([page] { return !page->isUploading(); }, 10000));
        env_->settle();
        QCOMPARE(errorText(), text);
        QVERIFY(!page->photoChanged());
    }

    void inviteRequestedOnce() {
        ShareItem shared;
        // The co_return makes the lambda a coroutine, as the handler type requires. It never
        // suspends, so the item is stored as soon as the handler is called.
        ShareService::handler() = [&shared](QWidget*, ShareItem item) -> QCoro::Task<void> {
            shared = item;
            co_return;
        };
        auto* page = openSettings(40, FakeChatGroups::sampleGroup());
        QVERIFY(env_->find("group-invite"));
        fireAndForget(page->invite());
        QVERIFY(waitUntil([page] { return !page->inviteUrl().isEmpty(); }, 10000));
        env_->settle();
        // The link is already known, so this second call must not send another request; the count
        // below stays at 1.
        fireAndForget(page->invite());
        env_->settle();
        QCOMPARE(env_->count("group_invite_link"), 1);
        QVERIFY(!env_->find("group-invite"));
        QTest::mouseClick(env_->find("group-invite-share"), Qt::LeftButton);
        QVERIFY(waitUntil([&shared] { return !shared.text.isEmpty(); }, 5000));
        QCOMPARE(shared.text, QString("https://chat.example.test/join/abc123"));
    }

    void leaveReturnsToFirstRoute() {
        openSettings(40, FakeChatGroups::sampleGroup());
        // Depth 2 is the first route plus the settings page, so depth 1 after leaving means the
        // page is gone.
        QCOMPARE(env_->nav->depth(), 2);
        QVERIFY(waitUntil([this] { return env_->find("group-leave") != nullptr; }, 5000));
        QTest::mouseClick(env_->find("group-leave"), Qt::LeftButton);
        QVERIFY(waitUntil([this] { return env_->find("confirm-ok") != nullptr; }, 5000));
        QTest::mouseClick(env_->find("confirm-ok"), Qt::LeftButton);
        QVERIFY(waitUntil([this] { return env_->nav->depth() == 1; }, 10000));
        QCOMPARE(env_->count("leave_group"), 1);
    }

    void refusedLeaveKeepsThePage() {
        env_->groups.answerNotOk("leave_group", "owner cannot leave");
        auto* page = openSettings(40, FakeChatGroups::sampleGroup());
        QVERIFY(waitUntil([this] { return env_->find("group-leave") != nullptr; }, 5000));
        QTest::mouseClick(env_->find("group-leave"), Qt::LeftButton);
        QVERIFY(waitUntil([this] { return env_->find("confirm-ok") != nullptr; }, 5000));
        QTest::mouseClick(env_->find("confirm-ok"), Qt::LeftButton);
        QVERIFY(waitUntil([this] { return env_->count("leave_group") == 1; }, 10000));
        // The request is counted before its answer is handled. Waiting for the error as well keeps
        // the checks from running too early, since isSaving() alone is also false before anything
        // starts.
        QVERIFY(waitUntil([page] { return !page->isSaving() && page->actionError(); }, 10000));
        QCOMPARE(env_->nav->depth(), 2);
        QCOMPARE(page->actionError().value_or(""), QString("Could not save the group."));
        QCOMPARE(env_->count("bootstrap"), 0);  // nothing refreshed after a refusal
    }

    void guestSeesNoInvite() {
        // The environment from init() is destroyed first; assigning directly would build the new
        // one while the old one still exists, and the old one's teardown would then run after the
        // new setup.
        env_.reset();
        env_ = std::make_unique<ExtraTestEnv>();
        QVERIFY(env_->start({groupConv(40, "Cached name")}, directoryOf(), true));
        openSettings(40, FakeChatGroups::sampleGroup());
        QVERIFY(!env_->find("group-invite"));
        QVERIFY(env_->find("group-leave"));
    }
};

QUILTA_TEST(GroupEditorTest)
#include "test_group_editor.moc"
