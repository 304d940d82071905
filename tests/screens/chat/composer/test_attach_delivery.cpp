// The attachment delivery against the engine and the fake chat server (several files, a failure
// and its retry, offline queueing, cancelling), the preview dialog's states, and the host that
// shows one preview at a time.
#include "composer_env.h"
#include "screens/chat/composer/attach_preview.h"
#include "screens/chat/composer/attachment_host.h"
#include "screens/chat/chat_room_screen.h"
#include "screens/chat/composer/composer.h"
#include "support/test_registry.h"

#include <QtTest/QtTest>
#include <QtWidgets/QPlainTextEdit>

using namespace quilta;
using namespace quilta::test;

namespace {

// What one or more deliveries reported. The coroutine writes here through a pointer while the test
// runs the event loop, so a Run has to outlive the delivery it watches.
struct Run {
    bool finished = false;
    QString error;
    QStringList statuses;
    QList<std::optional<double>> progress;
};

// Started without being awaited: it runs up to its first suspension, then goes on whenever the
// test's wait turns the event loop. The batch is taken by value because the caller's temporary is
// gone by then; delivery and run are pointers and must stay alive until `finished`.
QCoro::Task<void> deliver(AttachmentDelivery* delivery, AttachPreviewResult batch, Run* run) {
    // Cleared first, so that a retry with the same Run is not taken for finished at once. Statuses
    // and progress are kept and add up over attempts.
    run->finished = false;
    run->error.clear();
    const AttachmentDelivery::StatusFn onStatus = [run](const QString& text, std::optional<double> p) {
        // Repeats in a row are folded, progress is not: the texts A, A, B leave two statuses and
        // three progress entries.
        if (run->statuses.isEmpty() || run->statuses.last() != text) run->statuses << text;
        run->progress << p;
    };
    const AttachmentDelivery::CancelledFn never = [] { return false; };
    try {
        co_await delivery->send(batch, onStatus, never);
    } catch (const DeliveryError& e) {
        // A failed delivery still reaches `finished` below, so tests wait on that one flag and
        // then look at the error text.
        run->error = e.text();
    }
    run->finished = true;
}

// Each file is created before fromPath looks at it, so the optional can be dereferenced directly.
AttachPreviewResult batchOf(ComposerEnv& env, const QStringList& names, const QString& caption) {
    AttachPreviewResult r;
    for (const QString& name : names) r.items << *PendingAttachment::fromPath(env.makeFile(name, 2000));
    r.caption = caption;
    return r;
}

// Stands in for a delivery that fails once. The batch is noted before the throw, so `last` also
// shows what a failed attempt was given.
QCoro::Task<void> flakySend(int* calls, AttachPreviewResult result, AttachPreviewResult* last) {
    *last = result;
    // The old value is compared: a counter starting at 0 throws on the first call and succeeds
    // from then on, one starting at 1 does not throw.
    if ((*calls)++ == 0) throw DeliveryError("Exception: upload refused");
    co_return;
}

// The builder ignores its close handle, so the overlay cannot end itself. `done` is set after the
// result, so once it is true an empty `out` means "answered with none" and not "still waiting".
QCoro::Task<void> awaitShow(AttachmentHost* host, std::optional<QVariant>* out, bool* done) {
    const AttachmentHost::Builder builder = [](const AttachmentHost::Close&) { return new QWidget(); };
    *out = co_await host->showOverlay(builder);
    *done = true;
}

// Opens a preview with callbacks that do nothing and stores how it ended. The context widget
// decides where it appears; the caption "hello" is there for a test to find in the field.
QCoro::Task<void> awaitPreview(QWidget* context, QList<PendingAttachment> items,
                               std::optional<AttachPreviewResult>* out, bool* done) {
    const PreviewCancelFn cancel = [] {};
    const PreviewSendFn send = [](AttachPreviewResult, AttachmentDelivery::StatusFn,
                                  AttachmentDelivery::CancelledFn) -> QCoro::Task<void> {
        return []() -> QCoro::Task<void> { co_return; }();
    };
    *out = co_await showAttachPreview(context, QStringLiteral("hello"), items, cancel, send);
    *done = true;
}

}  // namespace

// Delivery cases run a real engine against the fake server through ComposerEnv; the dialog and
// host cases mostly do without an engine and drive the widgets directly. Each case builds its own
// world, so their order does not matter.
class TestAttachDelivery : public QObject {
    Q_OBJECT
private slots:
    // Three files, the second refused: the failure stops the delivery with the engine's text;
    // the retry skips the delivered first, flushes the second without queueing it again, then
    // queues the third. Only the first carries the caption.
    void retryContinuesWhereItStopped() {
        ComposerEnv env;
        QVERIFY(env.start());
        // Progress lives in this object, by index into the batch. The retry therefore has to use
        // the same delivery with the same batch, or the indexes would point at other files.
        AttachmentDelivery delivery(env.e(), kConv);
        const AttachPreviewResult batch = batchOf(env, {"a.txt", "b.txt", "c.txt"}, "the caption");
        Run run;
        deliver(&delivery, batch, &run);
        // The first goes out without the clock moving; then the server refuses the next request.
        QVERIFY(waitUntil([&] { return env.send.stored().size() == 1 && env.e().outboxCount.value() == 0; }, 10000));
        // Armed after the first file is stored and before the clock moves, so that the refusal
        // falls on the second file and not the first.
        env.send.failNext(400, 1, QStringLiteral("file refused"));
        // Unlike the plain wait above, settle moves the clock by one poll at each look, which lets
        // the delivery notice the first file has gone and carry on.
        QVERIFY(env.settle([&] { return run.finished; }));
        QVERIFY(!run.error.isEmpty());
        // The text is that of the message still held by the engine, found by the client id
        // recorded for index 1.
        QCOMPARE(run.error, env.byClientId(delivery.keys().value(1))->lastSendError());
        QCOMPARE(delivery.done(), QSet<int>{0});
        // Two keys but one done: the second file was queued and refused, the third was not queued
        // at all.
        QCOMPARE(delivery.keys().size(), 2);
        const QString second = delivery.keys().value(1);
        QVERIFY(run.statuses.contains(QStringLiteral("Preparing file")));

        deliver(&delivery, batch, &run);
        QVERIFY(env.settle([&] { return run.finished; }));
        QCOMPARE(run.error, QString());
        QCOMPARE(delivery.done(), (QSet<int>{0, 1, 2}));
        // Queueing the file again would have made a new message with another client id, so an
        // unchanged key shows that the old one was flushed.
        QCOMPARE(delivery.keys().value(1), second);
        QCOMPARE(env.send.stored().size(), 3);
        // Comparing the whole list checks the order a, b, c and also that no file reached the
        // server twice.
        QCOMPARE(env.send.storedClientIds(),
                 (QStringList{delivery.keys().value(0), delivery.keys().value(1), delivery.keys().value(2)}));
        QCOMPARE(env.send.stored().at(0).body, QString("the caption"));
        QCOMPARE(env.send.stored().at(1).body, QString());
        QCOMPARE(env.send.stored().at(2).body, QString());
        QCOMPARE(env.e().outboxCount.value(), 0);
    }

    // Offline is no failure: every file is queued with the waiting text, the delivery completes
    // and the outbox sends them when the connection is back.
    void offlineQueues() {
        ComposerEnv env;
        QVERIFY(env.start());
        // Cut off before the delivery starts, so that not even the first file can leave.
        env.setOnline(false);
        AttachmentDelivery delivery(env.e(), kConv);
        Run run;
        deliver(&delivery, batchOf(env, {"a.txt", "b.txt"}, QString()), &run);
        QVERIFY(env.settle([&] { return run.finished; }));
        QCOMPARE(run.error, QString());
        QVERIFY(run.statuses.contains(QStringLiteral("Queued — waiting for connection")));
        // Finished here means queued: both files have a key and still sit in the outbox, with
        // nothing stored on the server.
        QCOMPARE(delivery.keys().size(), 2);
        QCOMPARE(env.e().outboxCount.value(), 2);
        QVERIFY(env.send.stored().isEmpty());
        // The delivery has already ended, so what follows is the work of the outbox alone.
        env.setOnline(true);
        QVERIFY(env.settle([&] { return env.send.stored().size() == 2 && env.e().outboxCount.value() == 0; }));
    }

    // Cancelling discards the files still waiting; a delivered one stays in the conversation.
    void cancelKeepsDelivered() {
        ComposerEnv env;
        QVERIFY(env.start());
        AttachmentDelivery delivery(env.e(), kConv);
        Run run;
        deliver(&delivery, batchOf(env, {"a.txt", "b.txt", "c.txt"}, QString()), &run);
        QVERIFY(waitUntil([&] { return env.send.stored().size() == 1 && env.e().outboxCount.value() == 0; }, 10000));
        // The first file is out and the clock has stood still since, so going offline now leaves
        // the other two to be queued and not sent.
        env.setOnline(false);
        QVERIFY(env.settle([&] { return run.finished; }));
        QCOMPARE(env.e().outboxCount.value(), 2);
        delivery.cancel();
        // Checked with no wait in between: cancel has to empty the outbox before it returns.
        QCOMPARE(env.e().outboxCount.value(), 0);
        QCOMPARE(env.keys().size(), 1);
        QVERIFY(env.keys().first().startsWith("m:"));
    }

    // The file that the engine refuses (gone before it was queued) fails with the prepare text.
    void missingFileFails() {
        ComposerEnv env;
        QVERIFY(env.start());
        AttachmentDelivery delivery(env.e(), kConv);
        AttachPreviewResult batch = batchOf(env, {"a.txt"}, QString());
        // Removed after fromPath has accepted it, so the failure comes from preparing the file and
        // not from choosing it.
        QFile::remove(batch.items.first().path);
        Run run;
        deliver(&delivery, batch, &run);
        QVERIFY(env.settle([&] { return run.finished; }));
        QCOMPARE(run.error, QString("Could not prepare file. Check its size and retry."));
        // A file that was not queued leaves no key behind.
        QVERIFY(delivery.keys().isEmpty());
    }

    void previewTitlesAndRemoval() {
        QTemporaryDir dir;
        // Writes a four-byte file and sets the temporary flag by hand, since that flag decides
        // whether removing the item deletes the file.
        auto file = [&](const QString& name, bool temporary) {
            QFile f(dir.filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write("data");
            f.close();
            PendingAttachment p = *PendingAttachment::fromPath(dir.filePath(name));
            p.temporary = temporary;
            return p;
        };
        // Two levels: the outer optional tells whether the dialog closed, the inner one whether it
        // closed with a batch. Cancelling gives a set outer and an empty inner value.
        std::optional<std::optional<AttachPreviewResult>> closed;
        const PreviewCloseFn close = [&closed](std::optional<AttachPreviewResult> r) { closed = r; };
        int cancels = 0;
        const PreviewCancelFn cancel = [&cancels] { ++cancels; };
        AttachPreviewDialog one({file("a.png", false)}, QString(), close, {}, cancel);
        QCOMPARE(one.title(), QString("Send 1 item"));
        AttachPreviewDialog dialog({file("p.png", true), file("b.txt", false), file("c", false)}, "cap", close, {}, cancel);
        QCOMPARE(dialog.title(), QString("Send 3 items"));
        // The first item is current at the start; 4 B is the length of "data".
        QCOMPARE(dialog.subtitle(), QString("p.png · 4 B"));
        dialog.setCurrent(2);
        dialog.remove(0);  // the pasted picture goes at once
        QVERIFY(!QFile::exists(dir.filePath("p.png")));
        // The selection stays on the file "c": it was at index 2, and removing the item before it
        // moves it to 1.
        QCOMPARE(dialog.currentIndex(), 1);
        QCOMPARE(dialog.title(), QString("Send 2 items"));
        dialog.remove(0);
        QVERIFY(QFile::exists(dir.filePath("b.txt")));  // a chosen file is never deleted
        QVERIFY(!closed);
        dialog.remove(0);  // the last one: closed without a result
        QVERIFY(closed.has_value());
        QVERIFY(!closed->has_value());
        // Removing the last item counts as a cancel, and the two removals before it do not.
        QCOMPARE(cancels, 1);
    }

    // After a failed attempt the list and caption are frozen; Send retries the same batch.
    void previewLocksAfterFailure() {
        QTemporaryDir dir;
        QFile f(dir.filePath("a.txt"));
        f.open(QIODevice::WriteOnly);
        f.write("x");
        f.close();
        const PendingAttachment a = *PendingAttachment::fromPath(dir.filePath("a.txt"));
        int calls = 0;
        AttachPreviewResult last;
        // A plain lambda that passes on the task of flakySend. The coroutine receives a copy of
        // the batch and pointers to the test's locals, so it does not depend on the lambda's
        // captures.
        const PreviewSendFn send = [&calls, &last](AttachPreviewResult r, AttachmentDelivery::StatusFn,
                                                   AttachmentDelivery::CancelledFn) { return flakySend(&calls, r, &last); };
        std::optional<std::optional<AttachPreviewResult>> closed;
        // The same file twice gives two items, as equal entries are not merged. The spaces around
        // the caption are there to see them trimmed in the result.
        AttachPreviewDialog dialog({a, a}, QStringLiteral("  my caption "), [&closed](auto r) { closed = r; }, send, [] {});
        dialog.send();
        QVERIFY(waitUntil([&] { return !dialog.isSending(); }, 5000));
        // The "Exception: " in front of the thrown text is not shown to the user.
        QCOMPARE(dialog.error(), QString("upload refused"));
        QVERIFY(dialog.isLocked());
        QVERIFY(!dialog.captionField()->isEnabled());
        // Both edits must be ignored while locked. Files may already have been delivered by index,
        // so a changed list would break the retry.
        dialog.remove(0);
        dialog.addItems({a});
        QCOMPARE(dialog.items().size(), 2);
        dialog.send();
        QVERIFY(waitUntil([&] { return closed.has_value(); }, 5000));
        QVERIFY(closed->has_value());
        QCOMPARE((*closed)->caption, QString("my caption"));
        QCOMPARE((*closed)->items.size(), 2);
        // The batch handed to close is the one that the successful second attempt was given.
        QCOMPARE(last, **closed);
        QCOMPARE(calls, 2);
    }

    // Enter sends, Shift+Enter adds a caption line, Enter while composing is left to the input
    // method, Escape cancels.
    void previewKeys() {
        QTemporaryDir dir;
        QFile f(dir.filePath("a.txt"));
        f.open(QIODevice::WriteOnly);
        f.write("x");
        f.close();
        const PendingAttachment a = *PendingAttachment::fromPath(dir.filePath("a.txt"));
        int calls = 1;  // never fails
        AttachPreviewResult last;
        const PreviewSendFn send = [&calls, &last](AttachPreviewResult r, AttachmentDelivery::StatusFn,
                                                   AttachmentDelivery::CancelledFn) { return flakySend(&calls, r, &last); };
        std::optional<std::optional<AttachPreviewResult>> closed;
        AttachPreviewDialog dialog({a}, QString(), [&closed](auto r) { closed = r; }, send, [] {});
        dialog.show();
        QPlainTextEdit* caption = dialog.captionField();
        QTest::keyClicks(caption, "one");
        QTest::keyClick(caption, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(caption, "two");
        QCOMPARE(caption->toPlainText(), QString("one\ntwo"));
        // An event with preedit text and no commit puts the field into composing state, where
        // Return belongs to the input method.
        QInputMethodEvent composing(QStringLiteral("かな"), {});
        QCoreApplication::sendEvent(caption, &composing);
        QTest::keyClick(caption, Qt::Key_Return);
        QVERIFY(!dialog.isLocked());
        // The commit ends the composing state and inserts the text, so the next Return is an
        // ordinary one and sends.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("かな"));
        QCoreApplication::sendEvent(caption, &commit);
        QTest::keyClick(caption, Qt::Key_Return);
        QVERIFY(waitUntil([&] { return closed.has_value(); }, 5000));
        // The start and end are checked separately, which leaves open what stands between the
        // typed and the composed text.
        QVERIFY((*closed)->caption.startsWith(QStringLiteral("one\ntwo")));
        QVERIFY((*closed)->caption.endsWith(QStringLiteral("かな")));

        // The second dialog reports into the same variable, so the first result has to go or it
        // could be read as the answer to Escape.
        closed.reset();
        AttachPreviewDialog second({a}, QString(), [&closed](auto r) { closed = r; }, send, [] {});
        second.show();
        QTest::keyClick(second.captionField(), Qt::Key_Escape);
        QVERIFY(closed.has_value() && !closed->has_value());
    }

    // One preview at a time; a host that goes away completes the waiting show with none.
    void hostShowsOneAtATime() {
        // On the heap because the test deletes it while a show is still waiting.
        auto* host = new AttachmentHost(new QWidget());
        host->resize(500, 400);
        host->show();
        std::optional<QVariant> first, second;
        bool firstDone = false, secondDone = false;
        awaitShow(host, &first, &firstDone);
        // No wait is needed: the coroutine runs as far as showing the overlay before awaitShow
        // returns.
        QVERIFY(host->isShowing());
        awaitShow(host, &second, &secondDone);
        QVERIFY(waitUntil([&] { return secondDone; }, 2000));
        // The second request is turned away with none at once instead of waiting its turn, and the
        // first overlay stays up.
        QVERIFY(!second);
        QVERIFY(host->isShowing());
        QVERIFY(!firstDone);
        // The waiting coroutine is resumed because its host goes away, so after the await it may
        // touch its own out and done pointers but not the host.
        delete host;
        QVERIFY(waitUntil([&] { return firstDone; }, 2000));
        QVERIFY(!first);
    }

    // A pasted picture is deleted after the preview closes, whatever the result; a file chosen
    // from disk stays. Inside a host the preview covers only the host.
    void temporaryFilesGoAfterClose() {
        QTemporaryDir dir;
        auto file = [&](const QString& name, bool temporary) {
            QFile f(dir.filePath(name));
            f.open(QIODevice::WriteOnly);
            f.write("data");
            f.close();
            PendingAttachment p = *PendingAttachment::fromPath(dir.filePath(name));
            p.temporary = temporary;
            return p;
        };
        QWidget window;
        window.resize(800, 600);
        auto* host = new AttachmentHost(new QWidget(), &window);
        host->setGeometry(300, 0, 500, 600);
        // The context is a widget inside the host's child, so the preview has to find its host by
        // way of the parents.
        auto* inside = new QWidget(host->child());
        window.show();
        std::optional<AttachPreviewResult> result;
        bool done = false;
        awaitPreview(inside, {file("shot.png", true), file("keep.txt", false)}, &result, &done);
        QVERIFY(host->isShowing());
        auto* dialog = qobject_cast<AttachPreviewDialog*>(host->overlay());
        QVERIFY(dialog);
        // The host is 500 wide and 12 is kept free on both sides, which leaves 476. A preview
        // sized by the 800 wide window could exceed that.
        QVERIFY(dialog->width() <= 500 - 2 * 12);
        QCOMPARE(dialog->captionField()->toPlainText(), QString("hello"));
        dialog->cancel();
        // The files are looked at after `done`, since the temporary one is deleted once the
        // preview has closed.
        QVERIFY(waitUntil([&] { return done; }, 2000));
        QVERIFY(!result);
        QVERIFY(!QFile::exists(dir.filePath("shot.png")));
        QVERIFY(QFile::exists(dir.filePath("keep.txt")));
    }

    // The conversation page stands in its own host: a preview opened from its composer covers
    // the page (the conversation pane beside the list) and leaves the rest of the window alone.
    void theConversationPageHostsItsPreviews() {
        ComposerEnv env;
        QVERIFY(env.start());
        // Declared after env, so the window and the widgets in it that use the engine are
        // destroyed before the engine.
        QWidget window;
        window.resize(1000, 700);
        auto* room = new ChatRoomScreen(kConv, true, &window, &env.e());
        // The page takes x from 360 to 1000, and the 360 to its left stand for the conversation
        // list.
        room->setGeometry(360, 0, 640, 700);
        auto* composer = new Composer(env.e());
        composer->setConversation(kConv);
        room->setComposer(composer);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Looked up after setComposer, because a composer without a parent has no host around it.
        AttachmentHost* host = AttachmentHost::of(composer);
        QVERIFY(host);
        QVERIFY(room->isAncestorOf(host));
        QCOMPARE(host->size(), room->size());

        std::optional<AttachPreviewResult> result;
        bool done = false;
        awaitPreview(composer, {*PendingAttachment::fromPath(env.makeFile("plan.pdf"))}, &result, &done);
        QVERIFY(host->isShowing());
        auto* dialog = qobject_cast<AttachPreviewDialog*>(host->overlay());
        QVERIFY(dialog);
        QVERIFY(room->isAncestorOf(dialog));
        // The dialog's position is relative to its parent, so it is mapped to the window, where
        // the page's rectangle was given.
        const QRect onWindow(dialog->mapTo(&window, QPoint(0, 0)), dialog->size());
        QVERIFY2(QRect(360, 0, 640, 700).contains(onWindow), "the preview stays over the conversation page");
        dialog->cancel();
        QVERIFY(waitUntil([&] { return done; }, 2000));
        // Cancelling also frees the host, which could otherwise not show another preview.
        QVERIFY(!host->isShowing());
    }
};

QUILTA_TEST(TestAttachDelivery)
#include "test_attach_delivery.moc"
