/*
 * Shows the mailbox backup page and runs the two requests behind it, the estimate and the archive
 * download. BackupState holds the data and the coroutines, and BackupPage only redraws from it:
 * changed leads to follow, which rebuilds the card when its case differs and sets the button,
 * while progressed leads to followProgress for the bar and its text. The page connects both
 * signals before it asks for the estimate, so an early answer is not missed. Either coroutine can
 * outlive the page, so they check a QPointer after each wait before touching members.
 */
#include "mail/screens/storage/backup_page.h"

#include "core/base/clock.h"
#include "core/base/fire_and_forget.h"
#include "core/text/i18n.h"
#include "mail/core/api.h"
#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/mail_api.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/settings/settings_blocks.h"
#include "mail/screens/storage/storage_rules.h"
#include "mail/widgets/common.h"
#include "mail/widgets/mail_files.h"
#include "widgets/controls.h"
#include "widgets/media/attachment_download.h"

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <stdexcept>

namespace lettra {

namespace {

QString backupRoute() { return QStringLiteral("backup"); }
// The three wordings are given inline here, in Portuguese, Japanese and English, while the page's
// other texts are looked up by key through L::t.
QString backupShowInFolder() { return quilta::tr("Abrir pasta", "フォルダーを開く", "Show in folder"); }
QString backupReadyText() { return L::t(QStringLiteral("app_backup_ready")); }

// The ready bar: "backup ready" with a way to the file's folder. Bars with an action stay until
// taken, so this one steps aside after the saved notice's usual time.
void backupShowReady(const QString& path) {
    MailMessageBar::Bar bar;
    bar.text = backupReadyText();
    bar.actionLabel = backupShowInFolder();
    // The path is captured by value because the button can be pressed long after this function and
    // the download coroutine have ended.
    bar.action = [path] { quilta::fireAndForget(quilta::AttachmentDownload::revealInFolder(path)); };
    MailMessageBar::I().show(bar);
    const QString text = bar.text;
    // The message bar is the timer's context object, so the callback is dropped if the bar is
    // destroyed first.
    QTimer::singleShot(quilta::AttachmentDownload::kSavedNoticeMs, &MailMessageBar::I(), [text] {
        const std::optional<MailMessageBar::Bar>& now = MailMessageBar::I().current();
        // Another message may have taken the bar's place by now. Comparing the text and requiring
        // an action label means a different notice, such as a plain error toast, is left to run
        // its own time.
        if (now && now->text == text && !now->actionLabel.isEmpty()) MailMessageBar::I().hideCurrent();
    });
}

// Throws the file system's own message when "<path>.part" cannot be created.
void backupCheckWritable(const QString& path) {
    // The target's folder is created first, since opening the probe in a folder that does not
    // exist would fail for that reason alone.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile probe(path + QStringLiteral(".part"));
    // A ".part" left by an earlier attempt has to go first: NewOnly refuses to open a file that
    // already exists, so the leftover would look like an unwritable place.
    QFile::remove(probe.fileName());
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw std::runtime_error(QString(probe.fileName() + QStringLiteral(": ") + probe.errorString()).toStdString());
    // The probe is removed again, so the download starts with no ".part" file in the way. Only the
    // ability to create one has been tested, not the free space.
    probe.close();
    probe.remove();
}

// Builds a wrapping label that shows its text literally. QLabel would otherwise guess the format,
// and an address or a translated text containing something like "<b>" would be drawn as markup.
QLabel* backupText(const QString& text, const QString& css, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setStyleSheet(css);
    return l;
}

}  // namespace

// ---- BackupState ----

BackupState::BackupState(QObject* parent) : QObject(parent) {
    // Single shot, so that one tick is sent for each burst of reports and the timer rests when no
    // bytes arrive. onProgress starts it again.
    redraw_.setSingleShot(true);
    redraw_.setInterval(kRedrawMs);
    connect(&redraw_, &QTimer::timeout, this, &BackupState::progressed);
}

// Fetches the estimate and stores either the reply or the exception, then emits changed once. A
// failure is only kept for the card to show; it does not block the download, because the button
// depends on downloading_ alone.
QCoro::Task<void> BackupState::loadPreview() {
    QPointer<BackupState> self(this);
    MailApi api(AppState::instance());
    try {
        const QJsonObject reply = co_await api.backupPreview();
        if (!self) co_return;
        preview_ = reply;
    } catch (...) {
        // The page can close while the request is failing as well as while it succeeds, so this
        // path needs the same check before it writes a member.
        if (!self) co_return;
        previewError_ = std::current_exception();
    }
    Q_EMIT changed();
}

// Stores every report but passes on only the latest at each tick. Reports at 0, 10 and 20 ms give
// one progressed signal at about 33 ms, carrying the figures of the third.
void BackupState::onProgress(qint64 received, qint64 total) {
    received_ = received;
    total_ = total;
    // A running timer is left alone. Restarting it on each report would push the signal back for
    // as long as reports came faster than the interval, and the bar would stand still.
    if (!redraw_.isActive()) redraw_.start();
}

// Runs one backup from the save dialog to the closing notice. Both parameters are taken by value,
// so the coroutine keeps its own copies across the waits; the context is a QPointer because the
// page may be destroyed meanwhile.
QCoro::Task<void> BackupState::download(QPointer<QWidget> context, QString suggestedName) {
    // A call made while a download is running ends here, before any dialog opens.
    if (downloading_) co_return;
    QPointer<BackupState> self(this);
    // The dialog runs its own event loop: the page may be gone when it returns.
    const std::optional<QString> target = MailDesktop::saveDialog()(context.data(), suggestedName);
    if (!self || !isShown(context) || !target || target->isEmpty()) co_return;
    const QString path = *target;
    downloading_ = true;
    // The counts of the previous download are cleared before changed is emitted, so the bar
    // reappears in its running state and not at the old value.
    received_ = 0;
    total_ = 0;
    Q_EMIT changed();
    // The exception is carried out of the try block so that success and failure go through the
    // same clean-up below before either notice is shown.
    std::exception_ptr failure;
    // The callback holds its own guarded pointer: a report that arrives after the page has closed
    // is ignored, while the transfer itself goes on.
    MailProgress progress = [self](qint64 received, qint64 total) {
        if (self) self->onProgress(received, total);
    };
    // The write check and the request share one try block, so an unwritable folder and a broken
    // connection both end up in failure and in the same error toast.
    try {
        // A place that cannot be written is the file system's failure, not the connection's.
        backupCheckWritable(path);
        Api& api = AppState::instance().api();
        // The route, the empty query and the progress callback are named locals, which live in the
        // coroutine's frame until the awaited download has finished.
        const QString route = backupRoute();
        const MailQuery none;
        co_await api.download(route, path, none, progress);
    } catch (...) {
        failure = std::current_exception();
    }
    // A page closed meanwhile: the file is where the user wanted it (or nothing is left), and
    // nothing is shown.
    if (!self) co_return;
    // The pending tick is stopped first, because the direct progressed signal below already
    // delivers the final counts.
    redraw_.stop();
    downloading_ = false;
    // After a failure the path of the last successful download is kept.
    if (!failure) savedPath_ = path;
    Q_EMIT progressed();
    Q_EMIT changed();
    // The state may still exist while its page is no longer on show; the result is then recorded
    // without a notice.
    if (!isShown(context)) co_return;
    if (failure)
        MailMessageBar::I().toast(errText(failure), true);
    else
        backupShowReady(path);
}

// ---- BackupPage ----

BackupPage::BackupPage(Ctl* ctl, QWidget* parent) : QWidget(parent), ctl_(ctl), state_(new BackupState(this)) {
    setObjectName(QStringLiteral("lettra-backup-page"));
    const KTokens& t = lettraTheme().tokens;
    mailSurface(this);
    // The controller may be null or have no settings yet. The address then stays empty and
    // hasSettings_ stays false, which archiveName uses to tell "unknown" from an address.
    if (ctl && ctl->settings()) {
        hasSettings_ = true;
        address_ = ctl->settings()->email;
    }

    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(pageBar(this, L::t(QStringLiteral("set_tab_backup"))));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("lettra-backup-body"));
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(16, 8, 16, 28);
    list->setSpacing(0);

    auto* title = backupText(L::t(QStringLiteral("app_backup_title")),
                             QStringLiteral("font-size: 18px; font-weight: 700; color: %1;").arg(mailColor(t.text).name()), body);
    title->setObjectName(QStringLiteral("lettra-backup-title"));
    list->addWidget(title);
    list->addWidget(new Hint(L::t(QStringLiteral("set_backup_hint")), 6, body));
    list->addSpacing(16);

    // The card: the address, then the estimate.
    auto* card = new QFrame(body);
    card->setObjectName(QStringLiteral("lettra-backup-card"));
    // The rule names the card by its object name. QLabel is itself a QFrame, so a bare QFrame rule
    // would draw the border and background around the labels inside as well.
    card->setStyleSheet(QStringLiteral("QFrame#lettra-backup-card { border: 1px solid %1; border-radius: 12px; background: %2; }")
                            .arg(mailColor(t.border).name(), mailColor(t.background).name()));
    auto* cardCol = new QVBoxLayout(card);
    cardCol->setContentsMargins(16, 14, 16, 16);
    cardCol->setSpacing(12);
    auto* account = backupText(L::t(QStringLiteral("set_backup_acct")) + address_,
                               QStringLiteral("font-size: 14px; font-weight: 600; color: %1; border: none;").arg(mailColor(t.text).name()), card);
    account->setObjectName(QStringLiteral("lettra-backup-account"));
    cardCol->addWidget(account);
    cardBody_ = new QWidget(card);
    cardBody_->setStyleSheet(QStringLiteral("border: none;"));
    auto* bodyCol = new QVBoxLayout(cardBody_);
    bodyCol->setContentsMargins(0, 0, 0, 0);
    cardCol->addWidget(cardBody_);
    list->addWidget(card);
    list->addSpacing(16);

    // Progress, only while downloading.
    progress_ = new QWidget(body);
    progress_->setObjectName(QStringLiteral("lettra-backup-progress"));
    auto* progressCol = new QVBoxLayout(progress_);
    progressCol->setContentsMargins(0, 0, 0, 14);
    progressCol->setSpacing(8);
    bar_ = new QProgressBar(progress_);
    bar_->setObjectName(QStringLiteral("lettra-backup-bar"));
    bar_->setFixedHeight(5);
    bar_->setTextVisible(false);
    bar_->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 2px; }"
                                       " QProgressBar::chunk { background: %2; border-radius: 2px; }")
                            .arg(mailColor(t.border).name(), mailColor(t.accent).name()));
    progressCol->addWidget(bar_);
    progressText_ = backupText(QString(), QStringLiteral("font-size: 13px; color: %1;").arg(mailColor(t.muted).name()), progress_);
    progressText_->setObjectName(QStringLiteral("lettra-backup-progress-text"));
    progressCol->addWidget(progressText_);
    progress_->hide();
    list->addWidget(progress_);

    button_ = new QPushButton(KIcon::icon(QStringLiteral("download"), 18, Qt::white), L::t(QStringLiteral("set_backup_btn")), body);
    button_->setObjectName(QStringLiteral("lettra-backup-button"));
    button_->setCursor(Qt::PointingHandCursor);
    button_->setFixedHeight(48);
    button_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 12px;"
                                          " font-size: 15px; font-weight: 600; padding: 0 18px; }"
                                          " QPushButton:disabled { background: %2; }")
                               .arg(mailColor(t.accent).name(), mailColor(t.muted).name()));
    list->addWidget(button_);
    list->addStretch();
    scroll->setWidget(body);
    col->addWidget(scroll, 1);

    QPointer<BackupPage> self(this);
    connect(button_, &QPushButton::clicked, this, [self] {
        if (!self) return;
        // The suggested name is worked out at the click and not when the page is built, so a page
        // left open past midnight offers the new date.
        quilta::fireAndForget(self->state_->download(QPointer<QWidget>(self.data()), self->archiveName()));
    });
    connect(state_, &BackupState::changed, this, &BackupPage::follow);
    connect(state_, &BackupState::progressed, this, &BackupPage::followProgress);
    // The first call puts the loading row in the card and sets the button, since changed is not
    // emitted until the estimate arrives or fails.
    follow();
    quilta::fireAndForget(state_->loadPreview());
}

// Passes no address at all when the settings were missing, instead of an empty one. The date comes
// from the application's clock, not straight from the system.
QString BackupPage::archiveName() const {
    const std::optional<QString> address = hasSettings_ ? std::optional<QString>(address_) : std::nullopt;
    return StorageRules::archiveName(address, QDateTime::fromMSecsSinceEpoch(quilta::Clock::I().nowMs()).date());
}

QStringList BackupPage::figures() const {
    QStringList out;
    for (QLabel* l : figureValues_) out << l->text();
    return out;
}

// isVisibleTo asks whether the progress block would be visible if the page were, so the answer
// holds even while the page itself is not on screen.
QString BackupPage::progressLine() const { return progress_->isVisibleTo(this) ? progressText_->text() : QString(); }

// Brings the whole page in line with the state. It runs at every changed signal, so it must give
// the same result when called twice with nothing new.
void BackupPage::follow() {
    const KTokens& t = lettraTheme().tokens;
    QString next;
    if (state_->preview()) next = QStringLiteral("figures");
    else if (state_->previewError()) next = QStringLiteral("failed");
    else next = QStringLiteral("loading");
    // The card is rebuilt only when its case changes. The start and end of a download also emit
    // changed, and would otherwise recreate the figures each time.
    if (next != cardCase_) {
        cardCase_ = next;
        auto* lay = static_cast<QVBoxLayout*>(cardBody_->layout());
        // takeAt hands the layout item to the caller, so the item is deleted here; its widget is a
        // separate object and is deleted later, from the event loop.
        while (QLayoutItem* item = lay->takeAt(0)) {
            if (QWidget* w = item->widget()) w->deleteLater();
            delete item;
        }
        // The cells just released must not be reached again by placeFigures or figures(). Setting
        // the column count to 0 also makes the next placeFigures lay out the new cells, as no real
        // layout has 0 columns.
        figureCells_.clear();
        figureValues_.clear();
        figuresBox_ = nullptr;
        figuresGrid_ = nullptr;
        figureColumns_ = 0;
        if (next == QLatin1String("loading")) {
            auto* row = new QWidget(cardBody_);
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(10);
            h->addWidget(new quilta::Spinner(16, mailColor(t.accent), row));
            h->addWidget(backupText(L::t(QStringLiteral("loading")), QStringLiteral("font-size: 13px; color: %1;").arg(mailColor(t.muted).name()), row), 1);
            row->setObjectName(QStringLiteral("lettra-backup-loading"));
            lay->addWidget(row);
        } else if (next == QLatin1String("failed")) {
            auto* l = backupText(L::t(QStringLiteral("set_backup_noest")), QStringLiteral("font-size: 13px; color: %1;").arg(mailColor(t.muted).name()), cardBody_);
            l->setObjectName(QStringLiteral("lettra-backup-noest"));
            lay->addWidget(l);
        } else {
            const QJsonObject& p = *state_->preview();
            // The order here is the order on screen and the order in which figures() returns the
            // values.
            const QList<std::pair<QString, QString>> cells{
                {QString::number(StorageRules::count(p, QStringLiteral("messages"))), L::t(QStringLiteral("bk_messages"))},
                {StorageRules::sizeText(p), L::t(QStringLiteral("app_backup_size"))},
                {QString::number(StorageRules::count(p, QStringLiteral("contacts"))), L::t(QStringLiteral("app_backup_contacts"))},
                {QString::number(StorageRules::count(p, QStringLiteral("events"))), L::t(QStringLiteral("app_backup_events"))}};
            figuresBox_ = new QWidget(cardBody_);
            figuresBox_->setObjectName(QStringLiteral("lettra-backup-figures"));
            figuresGrid_ = new QGridLayout(figuresBox_);
            figuresGrid_->setContentsMargins(0, 0, 0, 0);
            figuresGrid_->setHorizontalSpacing(16);
            figuresGrid_->setVerticalSpacing(12);
            for (const auto& [value, label] : cells) {
                auto* cell = new QWidget(figuresBox_);
                auto* c = new QVBoxLayout(cell);
                c->setContentsMargins(0, 0, 0, 0);
                c->setSpacing(2);
                auto* v = backupText(value, QStringLiteral("font-size: 22px; font-weight: 700; color: %1;").arg(mailColor(t.text).name()), cell);
                v->setWordWrap(false);
                c->addWidget(v);
                c->addWidget(backupText(label, QStringLiteral("font-size: 12px; color: %1;").arg(mailColor(t.muted).name()), cell));
                figureCells_.append(cell);
                figureValues_.append(v);
            }
            lay->addWidget(figuresBox_);
            placeFigures();
        }
    }
    button_->setEnabled(!state_->downloading());
    button_->setText(L::t(state_->downloading() ? QStringLiteral("set_backup_prep") : QStringLiteral("set_backup_btn")));
    progress_->setVisible(state_->downloading());
    // Called directly so that the bar and text are already right when the block appears, before
    // the first bytes are reported.
    followProgress();
}

void BackupPage::followProgress() {
    const qint64 total = state_->total();
    // With a known total the bar runs from 0 to 1000: 250 of 1000 bytes gives 0.25 and a value of
    // 250. The clamp keeps the bar full if more bytes arrive than were announced.
    if (total >= 1) {
        bar_->setRange(0, 1000);
        bar_->setValue(int(std::clamp(double(state_->received()) / double(total), 0.0, 1.0) * 1000));
    } else {
        bar_->setRange(0, 0);  // running, without a value
    }
    progressText_->setText(L::t(QStringLiteral("app_backup_downloading")) + QLatin1Char(' ') +
                           StorageRules::progressText(state_->received(), total));
}

void BackupPage::placeFigures() {
    // Resize events also come while the card is loading or failed, and then there is no grid to
    // fill. This test comes before any use of cardBody_.
    if (!figuresGrid_) return;
    // Side by side when there is room, else two by two (and one under the other when very narrow).
    const int width = cardBody_->width() > 0 ? cardBody_->width() : this->width() - 64;
    // At 500 wide the four cells share one row. At 300 there are two columns, so cell 3 goes to
    // row 3 / 2 = 1, column 3 % 2 = 1. Below 200 they stand in one column.
    const int columns = width >= 440 ? 4 : (width >= 200 ? 2 : 1);
    if (columns == figureColumns_) return;
    figureColumns_ = columns;
    for (QWidget* cell : figureCells_) figuresGrid_->removeWidget(cell);
    for (int i = 0; i < figureCells_.size(); ++i) figuresGrid_->addWidget(figureCells_.at(i), i / columns, i % columns);
    // All four columns are set, not just those in use: a grid keeps the stretch of a column it no
    // longer fills, so going from four to two would leave empty space on the right.
    for (int c = 0; c < 4; ++c) figuresGrid_->setColumnStretch(c, c < columns ? 1 : 0);
}

void BackupPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Cheap to call on every resize, as it returns early unless the width has crossed one of the
    // limits.
    placeFigures();
}

}  // namespace lettra
