// The viewer's actions on the story it shows: reply, the viewers sheet, report, delete or discard.
#include "screens/stories/story_viewer.h"

#include "api/stories/stories_api.h"
#include "api/stories/stories_store.h"
#include "core/base/json.h"
#include "core/net/api_exception.h"
#include "core/text/i18n.h"
#include "core/text/short_times.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/avatar.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

using namespace Qt::Literals::StringLiterals;

namespace {

// Returns a reference to one static slot, so the setter and report() share it. An empty function
// means that the real sheet is shown.
std::function<std::optional<QString>()>& reportChooser() {
    static std::function<std::optional<QString>()> f;
    return f;
}

std::function<bool()>& confirmChooser() {
    static std::function<bool()> f;
    return f;
}

QStringList storyReportReasons() {
    return {quilta::tr("Ofensivo ou inadequado", "不快・不適切", "Offensive or inappropriate"),
            quilta::tr("Assédio ou bullying", "嫌がらせ・いじめ", "Harassment or bullying"),
            quilta::tr("Informação confidencial da empresa", "社外秘の情報", "Confidential company information"),
            quilta::tr("Outro motivo", "その他", "Other reason")};
}

// The text "null" counts as no value, so it is not shown as a name or used as a picture address.
QString viewerRowText(const QJsonValue& v) {
    const QString t = asStr(v);
    return t == QLatin1String("null") ? QString() : t;
}

// The box is returned without a parent, for the sheet to take over; its labels and scroll area
// belong to it.
QWidget* buildViewersSheet(const QList<QJsonObject>& rows, const QString& error) {
    auto* box = new QWidget;
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(20, 16, 20, 16);
    const QString n = QString::number(rows.size());
    auto* title = new QLabel(quilta::tr(u"Visto por "_s + n, n + u"人が閲覧"_s, u"Seen by "_s + n), box);
    title->setObjectName(u"story-viewers-title"_s);
    title->setFont(uiFont(16, 600));
    col->addWidget(title);
    // The error is tested first, because the rows are empty after a failed request too, and
    // "Nobody has seen it yet" would then be a false answer.
    if (!error.isEmpty()) {
        auto* e = new QLabel(error, box);
        e->setStyleSheet(u"color:#DC2626"_s);
        e->setWordWrap(true);
        col->addWidget(e);
    } else if (rows.isEmpty()) {
        auto* none = new QLabel(quilta::tr("Ninguém viu ainda.", "まだ誰も見ていません。", "Nobody has seen it yet."), box);
        none->setStyleSheet(u"color:#64748B"_s);
        col->addWidget(none);
    }
    // Has no parent until setWidget below hands it to the scroll area, which then owns it.
    auto* list = new QWidget;
    auto* lines = new QVBoxLayout(list);
    lines->setContentsMargins(0, 0, 0, 0);
    for (const QJsonObject& r : rows) {
        auto* line = new QWidget(list);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 4, 0, 4);
        AvatarSpec a;
        a.avatarUrl = viewerRowText(r.value(u"avatar_url"_s));
        a.name = viewerRowText(r.value(u"name"_s));
        a.seed = asInt(r.value(u"user_id"_s));
        a.size = AvatarSize::md;
        row->addWidget(new Avatar(a, line));
        auto* name = new QLabel(a.name, line);
        row->addWidget(name, 1);
        auto* when = new QLabel(whenText(parseTs(r.value(u"viewed_at"_s))), line);
        when->setStyleSheet(u"color:#64748B"_s);
        row->addWidget(when);
        lines->addWidget(line);
    }
    // The scroll area stretches the list to its own height; this takes up the spare room, so that
    // a few rows stay together at the top.
    lines->addStretch(1);
    auto* scroll = new QScrollArea(box);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(list);
    // Allows 52 pixels a row plus 8, up to 320: three rows ask for 164, six reach 320 exactly, and
    // longer lists scroll.
    scroll->setMinimumHeight(std::min<int>(int(rows.size()) * 52 + 8, 320));
    col->addWidget(scroll, 1);
    return box;
}

}  // namespace

void StoryViewerScreen::setReportChooserForTest(std::function<std::optional<QString>()> chooser) {
    reportChooser() = std::move(chooser);
}

void StoryViewerScreen::setConfirmForTest(std::function<bool()> confirm) { confirmChooser() = std::move(confirm); }

QCoro::Task<void> StoryViewerScreen::sendReply() {
    // Story, author name and id are taken before the wait, so the confirmation names the person
    // who was answered even if the viewer has moved on by then.
    const StoryItemPtr story = current();
    const QString text = reply_ ? reply_->text().trimmed() : QString();
    if (!story || text.isEmpty()) co_return;
    const StoryAuthorPtr author = currentAuthor();
    const QString name = author ? author->name : QString();
    QPointer<StoryViewerScreen> self(this);
    const qint64 id = story->id();
    try {
        co_await StoriesApi::reply(id, text);
    } catch (const ApiException& e) {
        // The field is left as it is, so the text can be sent again.
        toast(e.message());
        co_return;
    }
    if (!self) co_return;
    // reply_ needs no check of its own: without the field the text would have been empty and the
    // call would have ended above. Focus is taken out of it because resume() does nothing while
    // the field has it.
    self->reply_->clear();
    self->reply_->clearFocus();
    self->setFocus();
    toast(quilta::tr(u"Resposta enviada para "_s + name + u" no chat."_s, name + u"さんにチャットで返信しました。"_s,
             u"Reply sent to "_s + name + u" in the chat."_s));
}

QCoro::Task<void> StoryViewerScreen::showViewers() {
    const StoryItemPtr story = current();
    // Only positive ids are known to the server; deleteCurrent likewise handles the others
    // locally.
    if (!story || story->id() <= 0) co_return;
    // Paused before the request, not just for the sheet, so that the story cannot run out while
    // the answer is on its way.
    pause();
    QPointer<StoryViewerScreen> self(this);
    QList<QJsonObject> rows;
    QString error;
    const qint64 id = story->id();
    try {
        rows = co_await StoriesApi::viewers(id);
    } catch (...) {
        rows.clear();
        // A failure does not end the call: the sheet still opens with this text, and the viewer
        // resumes after it as usual.
        error = apiErrorText(std::current_exception());
    }
    if (!self || self->closed_) co_return;
    SheetOptions options;
    options.maxWidth = 560;
    // Rows and error are captured by value, so the builder does not depend on this coroutine's
    // variables.
    SheetBuilder builder = [rows, error](const SheetCloser&) { return buildViewersSheet(rows, error); };
    co_await showAdaptiveSheet(self, builder, options);
    if (self) self->resume();
}

QCoro::Task<void> StoryViewerScreen::report() {
    if (!current()) co_return;
    pause();
    QPointer<StoryViewerScreen> self(this);
    std::optional<QString> reason;
    if (reportChooser()) {
        // No value here means the same as a dismissed sheet.
        reason = reportChooser()();
    } else {
        SheetOptions options;
        options.maxWidth = 560;
        SheetBuilder builder = [](const SheetCloser& close) -> QWidget* {
            auto* box = new QWidget;
            auto* col = new QVBoxLayout(box);
            col->setContentsMargins(16, 16, 16, 16);
            auto* title = new QLabel(quilta::tr("Denunciar story", "ストーリーを報告", "Report story"), box);
            title->setFont(uiFont(16, 600));
            col->addWidget(title);
            for (const QString& r : storyReportReasons()) {
                auto* b = new QPushButton(makeIcon(u"flag"_s, 18, QColor(0xDC, 0x26, 0x26)), r, box);
                b->setFlat(true);
                b->setStyleSheet(u"text-align:left;padding:10px 6px"_s);
                // The sheet's result is the reason's text itself, in the language shown, and that
                // text is what reportWith sends. With box as context the connection ends together
                // with the sheet's content.
                QObject::connect(b, &QPushButton::clicked, box, [close, r] { close(r); });
                col->addWidget(b);
            }
            return box;
        };
        const std::optional<QVariant> chosen = co_await showAdaptiveSheet(self, builder, options);
        if (chosen) reason = chosen->toString();
    }
    if (!self) co_return;
    // Dismissing the sheet, or an empty reason, sends nothing and lets the story go on from where
    // it was paused.
    if (!reason || reason->isEmpty()) {
        self->resume();
        co_return;
    }
    co_await self->reportWith(*reason);
}

QCoro::Task<void> StoryViewerScreen::reportWith(QString reason) {
    const StoryItemPtr story = current();
    if (!story) co_return;
    QPointer<StoryViewerScreen> self(this);
    const qint64 id = story->id();
    QJsonObject answer;
    try {
        answer = co_await StoriesApi::report(id, reason);
    } catch (...) {
        toast(apiErrorText(std::current_exception()));
        // The story stays in place after a failed report, so the pause made by report() has to be
        // lifted here.
        if (self) self->resume();
        co_return;
    }
    if (!self) co_return;
    toast(asStr(answer.value(u"message"_s)).trimmed());
    if (const StoryAuthorPtr author = self->currentAuthor()) author->stories.removeAll(story);
    // Cleared directly and not through resume(), which would continue the progress of the story
    // just reported. It has to come before moveAfterRemoval, since show_ starts no progress while
    // paused.
    self->paused_ = false;
    self->moveAfterRemoval();
}

QCoro::Task<void> StoryViewerScreen::deleteCurrent() {
    const StoryItemPtr story = current();
    if (!story) co_return;
    // An entry without a server id is dropped from the store alone, with no question and no
    // request. items() follows the store for one's own stories, so the list read next is the one
    // after discarding.
    if (story->id() < 1) {
        StoriesStore::I().discard(story);
        if (items().isEmpty()) close();
        else {
            storyIndex_ = std::clamp(storyIndex_, 0, int(items().size()) - 1);
            show_();
        }
        co_return;
    }
    // deleteConfirmed reads current() again after the answer. Without the pause the progress could
    // move on during the question, and another story than the one asked about would be deleted.
    pause();
    QPointer<StoryViewerScreen> self(this);
    bool confirmed = false;
    if (confirmChooser()) {
        confirmed = confirmChooser()();
    } else {
        ConfirmOptions options;
        options.confirm = quilta::tr("Apagar", "削除", "Delete");
        options.danger = true;
        options.title = quilta::tr("Apagar este story?", "このストーリーを削除しますか？", "Delete this story?");
        const QString question = quilta::tr("Ele some agora para todos e é apagado do servidor.", "全員から今すぐ消え、サーバーからも削除されます。",
                                            "It disappears for everyone now and is erased from the server.");
        confirmed = co_await confirmDialog(self, question, options);
    }
    if (!self) co_return;
    if (!confirmed) {
        // Declining continues from the saved progress; the story is not shown from the start.
        self->resume();
        co_return;
    }
    co_await self->deleteConfirmed();
}

QCoro::Task<void> StoryViewerScreen::deleteConfirmed() {
    const StoryItemPtr story = current();
    if (!story) co_return;
    QPointer<StoryViewerScreen> self(this);
    // Kept from before the wait, so that the request and the removal from the store use the same
    // id.
    const qint64 id = story->id();
    try {
        co_await StoriesApi::deleteStory(id);
    } catch (...) {
        toast(apiErrorText(std::current_exception()));
        if (self) self->resume();
        co_return;
    }
    // Runs before the check of self: the server has already deleted the story, so the store must
    // drop it even if the viewer was closed in the meantime.
    StoriesStore::I().removeMine(id);
    toast(quilta::tr("Story apagado.", "ストーリーを削除しました。", "Story deleted."));
    if (!self) co_return;
    // As after a report, the flag is cleared by hand so that show_ starts the following story with
    // a fresh progress.
    self->paused_ = false;
    // The last own story closes the viewer, even if other authors follow in the list;
    // moveAfterRemoval, used after a report, would go on to them.
    if (self->items().isEmpty()) {
        self->close();
        co_return;
    }
    // Deleting the last of three, index 2, leaves two stories and shows index 1; deleting an
    // earlier one keeps the index and shows the story that moved up.
    self->storyIndex_ = std::clamp(self->storyIndex_, 0, int(self->items().size()) - 1);
    self->show_();
}

}  // namespace quilta
