// The child: signs in as user 7, points every folder of the module and the stories at `folder`,
// then plays its role until the parent kills it.
#include "kill_child.h"

#include "api/stories/stories_store.h"
#include "api/stories/story_media_cache.h"
#include "api/stories/story_outbox.h"
#include "core/base/fire_and_forget.h"
#include "core/models/chat_user.h"
#include "core/net/api.h"
#include "core/net/app_config.h"
#include "core/net/session.h"
#include "core/store/db.h"
#include "mail/core/app_state.h"
#include "mail/core/config.h"
#include "mail/core/mail_file_dirs.h"
#include "mail/core/mail_outbox.h"
#include "mail/core/util.h"
#include "mail/screens/compose/compose_state.h"
#include "mail/screens/compose/send_job.h"
#include "platform/prefs.h"
#include "platform/secure_store.h"
#include "screens/mail_host/quilta_mail_host.h"

#include <QCoro/QCoroTask>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>

#include <cstdio>

namespace quilta::killtest {
namespace {

// Standard output to a pipe is normally buffered in blocks. Without the flush, lines would reach
// the parent late, and SIGKILL would lose those still in the buffer.
void report(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

// One letter for each mail in the order of entries(): a waiting mail followed by a failed one
// gives "wf". A state that is neither waiting nor delivering reads as f.
QString outboxStates() {
    QString out;
    for (const lettra::MailOutboxEntry& e : lettra::MailOutbox::I().entries())
        out += e.state == lettra::MailOutboxEntry::State::waiting ? QLatin1Char('w')
             : e.state == lettra::MailOutboxEntry::State::delivering ? QLatin1Char('d')
                                                                      : QLatin1Char('f');
    return out.isEmpty() ? QStringLiteral("-") : out;
}

// Only the first story of the queue counts, which is enough because a run posts at most one. The
// failed flag is tested before the id, so a failed story reads as failed whatever its id.
QString storyState() {
    const QList<StoryItemPtr>& queue = StoriesStore::I().queue();
    if (queue.isEmpty()) return QStringLiteral("none");
    const StoryItemPtr& item = queue.first();
    if (item->failed) return QStringLiteral("failed");
    if (item->id() > 0) return QStringLiteral("posted");
    return QStringLiteral("sending");
}

// Plays one role on the event loop and is the context object of the signal connections. No role
// ends the loop, so the process stays up after its work and the parent chooses the moment of its
// end.
class Child : public QObject {
public:
    Child(QString role, QString folder, QString file) : role_(std::move(role)), folder_(std::move(folder)), file_(std::move(file)) {}

    QCoro::Task<void> run() {
        // The object may be destroyed while the coroutine is suspended, so self is checked after
        // each co_await before a member is touched.
        QPointer<Child> self(this);
        ChatUser::Fields me;
        me.id = 7;
        me.name = QStringLiteral("Test User");
        co_await Session::I().login(QStringLiteral("chat-token"), ChatUser(me));
        if (!self) co_return;
        report(QStringLiteral("ready"));
        if (role_.startsWith(QLatin1String("mail-"))) {
            co_await lettra::AppState::instance().startEmbedded(&QuiltaMailHost::I());
            if (!self) co_return;
            if (role_ == QLatin1String("mail-send")) sendMail();
            else resumeMail();
        } else if (role_ == QLatin1String("story-post")) {
            // Connected before enqueue(), so a change emitted during that call is reported too.
            followStories();
            StoryDraft d;
            d.kind = QStringLiteral("image");
            d.file = file_;
            d.fileName = kStoryFileName;
            d.text = kStoryText;
            StoriesStore::I().enqueue({d});
        } else {
            // Any role not matched above lands here. The count is read after start(), so it shows
            // what the store left on disk by then.
            followStories();
            StoriesStore::I().start();
            report(QStringLiteral("outbox %1").arg(StoryOutbox::entries().size()));
        }
    }

private:
    void sendMail() {
        auto* st = new lettra::ComposeState(lettra::AppState::instance(), {}, this);
        st->to().setInput(kTo);
        st->setSubject(kSubject);
        st->body().setValue(QStringLiteral("See the file"), 12, 12);
        // The attachment gets kFileName instead of the name of the picked file, while size and
        // content come from file_. The parent can thus check the name separately from the path.
        st->addAttachment(kFileName, QFileInfo(file_).size(), file_);
        // A refused send does not return early: the line with the count follows in either case and
        // shows what the outbox really holds.
        if (!st->send()) report(QStringLiteral("refused"));
        report(QStringLiteral("kept %1").arg(lettra::MailOutbox::I().entries().size()));
    }

    void resumeMail() {
        // Replaces the opening of a compose window by a report line, so a mail handed back for
        // editing needs no screen.
        lettra::ComposeState::opener() = [](const lettra::ComposeParams& p) {
            report(QStringLiteral("opened %1 %2").arg(p.subject.value_or(QString())).arg(p.attachments.size()));
        };
        connect(&lettra::MailOutbox::I(), &lettra::MailOutbox::changed, this, [] { report(QStringLiteral("outbox ") + outboxStates()); });
        connect(&lettra::MailMessageBar::I(), &lettra::MailMessageBar::changed, this, [this] {
            const auto& bar = lettra::MailMessageBar::I().current();
            const QString text = bar ? bar->text : QString();
            // The bar may signal a change with the same text. An empty text is remembered but not
            // printed, so "A", "A", "", "A" gives two lines for A.
            if (text == lastBar_) return;
            lastBar_ = text;
            if (!text.isEmpty()) report(QStringLiteral("bar ") + text);
        });
        // Printed before resumeOutbox(), so the first line shows the outbox as the start found it.
        // The connections above are already in place for whatever resuming changes.
        report(QStringLiteral("outbox ") + outboxStates());
        lettra::SendJob::resumeOutbox(lettra::AppState::instance());
    }

    void followStories() {
        connect(&StoriesStore::I(), &StoriesStore::changed, this, [this] {
            const QString now = storyState();
            // lastStory_ starts empty, which no state equals, so the first change always prints a
            // line. Repeated signals in the same state print nothing.
            if (now == lastStory_) return;
            lastStory_ = now;
            report(QStringLiteral("story ") + now);
        });
    }

    QString role_, folder_, file_;
    QString lastBar_;
    QString lastStory_;
};

}  // namespace

// Points the stores at the folder before the Child exists, because run() begins signing in at once
// and would otherwise work with the default places. Returns the exit code of the event loop.
int runChild(const QString& role, const QString& folder, const QString& file) {
    // Every file of this run in the folder the parent keeps between runs; secrets in memory.
    QDir().mkpath(folder);
    Prefs::resetForTest(QDir(folder).filePath(QStringLiteral("prefs.ini")));
    LocalDb::resetForTest(QDir(folder).filePath(QStringLiteral("quilta.db")));
    // Secrets in memory die with the process, so a restarted child has no stored sign-in and run()
    // logs in afresh each time.
    SecureStore::resetForTest(std::make_unique<MemorySecureStoreBackend>());
    AppConfig::resetForTest();
    Session::resetForTest();
    Api::resetForTest();
    lettra::AppConfig::resetForTest();
    lettra::MailOutbox::setBaseForTest(folder);
    lettra::MailFileDirs::setBaseForTest(folder);
    lettra::AppState::resetForTest(std::make_unique<MemorySecureStoreBackend>(), QDir(folder).filePath(QStringLiteral("mailcache")));
    StoryOutbox::setBaseForTest(folder);
    StoryMediaCache::setBaseForTest(QDir(folder).filePath(QStringLiteral("cache")));
    // Lives on this stack frame until exec() returns, so it outlasts the coroutine's work on the
    // event loop.
    Child child(role, folder, file);
    fireAndForget(child.run());
    return QCoreApplication::exec();
}

}  // namespace quilta::killtest
