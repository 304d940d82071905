/*
 * Shows one report as a page that is redrawn from its ReportViewState. The screen never edits
 * report data itself: user actions go to the state, the state emits changed, and rebuild() redraws
 * the bar, the composer and one of three body pages. Cards are thrown away and built again on each
 * pass, while the composer is made once and kept, because it holds the text being typed. The
 * actions are coroutines that may outlast the screen, so they hold a QPointer and check it after
 * waiting on a dialog or a post before touching members.
 */
#include "screens/reports/report_view_screen.h"

#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/text/i18n.h"
#include "screens/reports/report_dialogs.h"
#include "screens/reports/report_video_screen.h"
#include "shell/routes.h"
#include "widgets/app_bar.h"
#include "widgets/business/document_viewer_screen.h"
#include "widgets/business/gy_pieces.h"
#include "widgets/business/module_widgets.h"
#include "widgets/controls.h"
#include "widgets/person/page_helpers.h"
#include "widgets/refresh_area.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"
#include "widgets/wrap_layout.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtGui/QKeySequence>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

// Integer halves: at 1400 px each side gets 220, leaving exactly 960; at 1001 px it is 41 / 2 =
// 20, leaving 961. At 1000 px and below the fixed 12 applies.
int reportSidePadding(int width) { return width > 1000 ? (width - 960) / 2 : 12; }

// Returns a reference to one function shared by all screens, so assigning to it replaces the
// picker for every later pick() until it is assigned again.
std::function<QStringList(QWidget*)>& ReportViewScreen::filePicker() {
    static std::function<QStringList(QWidget*)> picker = [](QWidget* parent) { return QFileDialog::getOpenFileNames(parent); };
    return picker;
}

// The order matters: the body stack and the composer must exist before the first rebuild(), which
// writes to their widgets, and changed must be connected before load() starts, since load() emits
// it straight away.
ReportViewScreen::ReportViewScreen(qint64 id, QWidget* parent) : QWidget(parent), state_(new ReportViewState(id, this)) {
    setObjectName(QStringLiteral("report-view"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF1, 0xF5, 0xF9));
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    bar_ = new KAppBar(QStringLiteral("#") + QString::number(id), this);
    auto* refresh = new IconBtn(QStringLiteral("refresh"), bar_);
    refresh->setObjectName(QStringLiteral("report-refresh"));
    refresh->setToolTip(quilta::tr("Atualizar", "更新", "Refresh"));
    connect(refresh, &QAbstractButton::clicked, this, [this] { fireAndForget(state_->load()); });
    webBtn_ = new IconBtn(QStringLiteral("open_in_new"), bar_);
    webBtn_->setToolTip(quilta::tr("Abrir no web", "Webで開く", "Open on the web"));
    connect(webBtn_, &QAbstractButton::clicked, this, [this] {
        if (state_->reply()) openExternal(asStr(state_->reply()->value(QStringLiteral("web_url"))));
    });
    bar_->addAction(refresh);
    bar_->addAction(webBtn_);
    layout->addWidget(bar_);

    body_ = gyBodyStack(this, &errorPage_);
    area_ = new RefreshArea(body_);
    area_->setOnRefresh([this]() { return state_->load(); });
    // This page has to end up at index 2, because rebuild() and bodyKind() address the pages by
    // number: 0 loading, 1 error, 2 cards.
    body_->addWidget(area_);
    layout->addWidget(body_, 1);

    composer_ = buildComposer();
    composer_->hide();

    addRefreshKey(this, [this] { fireAndForget(state_->load()); });
    connect(state_, &ReportViewState::changed, this, [this] { rebuild(); });
    rebuild();
    fireAndForget(state_->load());
}

ReportViewScreen::~ReportViewScreen() = default;

QString ReportViewScreen::bodyKind() const {
    switch (body_->currentIndex()) {
    case 0: return QStringLiteral("loading");
    case 1: return QStringLiteral("error");
    default: return QStringLiteral("cards");
    }
}

// The stretch at the end of the column is a layout item without a widget, so it is skipped and
// only cards are named. Before the first cards are built the list is empty.
QStringList ReportViewScreen::cardNames() const {
    QStringList names;
    if (!columnLayout_) return names;
    for (int i = 0; i < columnLayout_->count(); ++i)
        if (QWidget* w = columnLayout_->itemAt(i)->widget()) names << w->objectName();
    return names;
}

void ReportViewScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyPadding();
}

// Resizes can arrive before any card column exists, hence the early return. rebuildCards() calls
// this too, as a new column starts without the margins that fit the current width.
void ReportViewScreen::applyPadding() {
    if (!columnLayout_) return;
    const int side = reportSidePadding(width());
    columnLayout_->setContentsMargins(side, 12, side, 12);
}

// Runs on each changed signal, so it must cope with every state: no reply yet, a failed first
// load, a post in progress, or fresh data. The bar and composer are updated before the body page
// is chosen, so the early returns below leave them current.
void ReportViewScreen::rebuild() {
    const ReportViewState& st = *state_;
    const QJsonObject r = st.report();
    QString title = QStringLiteral("#") + QString::number(st.id());
    if (st.reply()) title += QStringLiteral("  ") + asStr(r.value(QStringLiteral("subject")));
    bar_->setTitle(title);
    bar_->setSubtitle(st.reply() ? asStr(r.value(QStringLiteral("view_label"))) : QString());
    // The button's click handler opens the same web_url, so it is shown only when the reply
    // carries a non-empty one.
    webBtn_->setVisible(st.reply() && !asStr(st.reply()->value(QStringLiteral("web_url"))).isEmpty());
    attach_->setEnabled(!st.busy());
    send_->setEnabled(!st.busy());
    send_->setIconName(st.busy() ? QStringLiteral("hourglass_empty") : QStringLiteral("send"));
    comment_->setPlaceholderText(st.label(QStringLiteral("comment_placeholder")));
    attach_->setText(st.label(QStringLiteral("attach")));
    send_->setText(st.label(QStringLiteral("send")));
    rebuildPending();
    // The state raises loading only while it holds no reply, so a refresh of a report already on
    // show keeps its cards instead of flashing the loading page.
    if (st.loading()) {
        body_->setCurrentIndex(0);
        return;
    }
    // The error page is for a load that failed with nothing to show. If an earlier reply is held,
    // a failed refresh falls through and the old cards stay.
    if (st.loadError() && !st.reply()) {
        QLayout* el = errorPage_->layout();
        while (QLayoutItem* item = el->takeAt(0)) {
            // takeAt() hands over the layout item but not its widget, so both need disposal. The
            // widget goes through deleteLater() because its own signal handling may still be on
            // the stack.
            if (item->widget()) item->widget()->deleteLater();
            delete item;
        }
        // Retry is queued, so the click inside this block finishes before load() emits changed and
        // switches the page.
        el->addWidget(new StatusBlock(QStringLiteral("error_outline"), s(QStringLiteral("module_error_title")),
                                      apiErrorText(st.loadError()), s(QStringLiteral("common_retry")),
                                      [this] { QMetaObject::invokeMethod(this, [this] { fireAndForget(state_->load()); }, Qt::QueuedConnection); },
                                      errorPage_));
        body_->setCurrentIndex(1);
        return;
    }
    body_->setCurrentIndex(2);
    rebuildCards();
}

// Needs a held reply, since reply() is dereferenced for the optional cards. Header, report and
// conversation cards are added each time; the others appear only when the reply has content or
// rights for them.
void ReportViewScreen::rebuildCards() {
    // The composer outlives the cards around it.
    composer_->setParent(this);
    // With the composer now a child of the screen, replacing the old column cannot destroy it, and
    // the comment text and pending row inside it survive.
    composer_->hide();
    column_ = new QWidget;
    column_->setObjectName(QStringLiteral("report-cards"));
    columnLayout_ = new QVBoxLayout(column_);
    columnLayout_->setSpacing(12);
    const ReportViewState& st = *state_;
    columnLayout_->addWidget(headerCard());
    if (st.showsWaitingCard()) columnLayout_->addWidget(waitingCard());
    if (st.canDo("manage") && !gyList(st.reply()->value(QStringLiteral("actions"))).isEmpty()) columnLayout_->addWidget(statusCard());
    columnLayout_->addWidget(reportCard());
    if (!st.files().isEmpty()) columnLayout_->addWidget(filesCard());
    const QJsonObject r = st.report();
    // One of three things is enough for this card: a release note, a resolver, or a solution time
    // marked as available.
    if (!asStr(r.value(QStringLiteral("release_note"))).isEmpty() || !asMap(r.value(QStringLiteral("resolved_by"))).isEmpty() ||
        asBool(asMap(r.value(QStringLiteral("solution_time"))).value(QStringLiteral("available"))))
        columnLayout_->addWidget(resolutionCard());
    if (!gyList(st.reply()->value(QStringLiteral("linked_tasks"))).isEmpty()) columnLayout_->addWidget(linkedCard());
    columnLayout_->addWidget(conversationCard());
    columnLayout_->addStretch(1);
    applyPadding();
    area_->setContent(column_, true);
}

// Chips carry their list position, so all are remade whenever the list may have changed. After
// removing the first of three, the remaining two are numbered 0 and 1 again.
void ReportViewScreen::rebuildPending() {
    QLayout* pl = pendingRow_->layout();
    while (QLayoutItem* item = pl->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    const QList<ReportUpload>& pending = state_->pending();
    for (int i = 0; i < pending.size(); ++i) {
        auto* chip = new KButton(pending.at(i).second, KButton::Kind::Outlined);
        chip->setObjectName(QStringLiteral("report-pending-") + QString::number(i));
        chip->setIconName(QStringLiteral("close"));
        chip->setToolTip(pending.at(i).first);
        // Queued because removePending() emits changed, which leads back here and discards the
        // clicked chip; the click must be over by then.
        connect(chip, &QAbstractButton::clicked, this, [this, i] { state_->removePending(i); }, Qt::QueuedConnection);
        pl->addWidget(chip);
    }
    pendingRow_->setVisible(!pending.isEmpty());
}

// Called once, from the constructor. The buttons start without text, and rebuild() fills in their
// labels and the placeholder, so these follow the labels in the latest reply.
QWidget* ReportViewScreen::buildComposer() {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("report-composer"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The selector matches the object name set above, which keeps the border off child widgets.
    // Renaming the object means changing the selector too.
    box->setStyleSheet(QStringLiteral("#report-composer{background:#F8FAFC;border:1px solid #E2E8F0;border-radius:10px;}"));
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(10, 10, 10, 10);
    l->setSpacing(8);
    comment_ = new QPlainTextEdit(box);
    comment_->setObjectName(QStringLiteral("report-comment"));
    comment_->setStyleSheet(QStringLiteral("QPlainTextEdit{background:white;border:1px solid #E2E8F0;border-radius:8px;}"));
    const int line = int(lineHeight(comment_->font()));
    // The box grows between two and six text lines, plus 16 px: with a 20 px line that is 56 to
    // 136 px.
    comment_->setMinimumHeight(line * 2 + 16);
    comment_->setMaximumHeight(line * 6 + 16);
    l->addWidget(comment_);
    pendingRow_ = new QWidget(box);
    new WrapLayout(pendingRow_, 6, 6);
    pendingRow_->hide();
    l->addWidget(pendingRow_);
    auto* row = new QHBoxLayout;
    attach_ = new KButton(QString(), KButton::Kind::Text, box);
    attach_->setObjectName(QStringLiteral("report-attach"));
    attach_->setIconName(QStringLiteral("attach_file"));
    connect(attach_, &QAbstractButton::clicked, this, [this] { pick(); });
    send_ = new KButton(QString(), KButton::Kind::Filled, box);
    send_->setObjectName(QStringLiteral("report-send"));
    send_->setIconName(QStringLiteral("send"));
    connect(send_, &QAbstractButton::clicked, this, [this] { fireAndForget(send()); });
    row->addWidget(attach_);
    row->addStretch(1);
    row->addWidget(send_);
    l->addLayout(row);
    return box;
}

// ---- actions --------------------------------------------------------------------------------

QCoro::Task<void> ReportViewScreen::setStatus(QJsonObject option) {
    QPointer<ReportViewScreen> self(this);
    if (!state_->optionEnabled(option)) co_return;
    const QString optionLabel = asStr(option.value(QString::fromLatin1("label")));
    std::optional<QString> minutes;
    if (asBool(option.value(QString::fromLatin1("needs_minutes")))) {
        const QString fieldLabel = state_->label(QString::fromLatin1("minutes_label"));
        const QString prefill = state_->minutesPrefill();
        minutes = co_await askReportMinutes(this, optionLabel, fieldLabel, prefill);
        // An empty optional here means the dialog was cancelled. In the other branch minutes also
        // stays empty, and statusFields() then leaves that field out.
        if (!self || !minutes) co_return;
    } else {
        const QString title = state_->label(QString::fromLatin1("update_status"));
        const bool ok = co_await confirmAction(this, title, optionLabel, optionLabel, false);
        if (!self || !ok) co_return;
    }
    const ApiParams fields = ReportViewState::statusFields(option, minutes);
    const QString done = quilta::tr("Status atualizado.", "ステータスを更新しました。", "Status updated.");
    co_await state_->act(QString::fromLatin1("status"), fields, done);
}

QCoro::Task<void> ReportViewScreen::confirm() {
    QPointer<ReportViewScreen> self(this);
    if (state_->busy()) co_return;
    const QString title = state_->label(QString::fromLatin1("confirm"));
    const QString body = state_->label(QString::fromLatin1("confirm_body"));
    const bool ok = co_await confirmAction(this, title, body, title, false);
    if (!self || !ok) co_return;
    const QString done = quilta::tr("Resolução confirmada.", "解決を確認しました。", "Resolution confirmed.");
    co_await state_->act(QString::fromLatin1("confirm"), ApiParams(), done);
}

QCoro::Task<void> ReportViewScreen::reopen() {
    QPointer<ReportViewScreen> self(this);
    if (state_->busy()) co_return;
    ReportReopenTexts texts;
    texts.title = state_->label(QString::fromLatin1("reopen_title"));
    texts.hint = state_->label(QString::fromLatin1("reopen_hint"));
    texts.fieldLabel = state_->label(QString::fromLatin1("reopen_label"));
    texts.placeholder = state_->label(QString::fromLatin1("reopen_placeholder"));
    texts.required = state_->label(QString::fromLatin1("reopen_required"));
    texts.button = state_->label(QString::fromLatin1("reopen"));
    const std::optional<QString> reason = co_await askReportReopen(this, texts);
    // A reason of only spaces counts as none and ends the action. Otherwise it is sent as typed,
    // untrimmed.
    if (!self || !reason || reason->trimmed().isEmpty()) co_return;
    const ApiParams fields{{QString::fromLatin1("reopen_reason"), *reason}};
    // The success text: the server's "reopened" label, else the sentence form.
    const QJsonValue sent = state_->labels().value(QString::fromLatin1("reopened"));
    // label() is bypassed because its built-in text for this key differs in Japanese: 再オープン there,
    // the full sentence 再オープンしました here. The text is used only if the server's answer has no
    // message.
    const QString done = sent.isUndefined() || sent.isNull()
                             ? quilta::tr("Reaberto", "再オープンしました", "Reopened")
                             : asStr(sent);
    co_await state_->act(QString::fromLatin1("reopen"), fields, done);
}

// sendComment() returns false for an empty comment without files as well as for a failed post, and
// in both cases the box is left alone. The pending files are cleared by the state, not here.
QCoro::Task<void> ReportViewScreen::send() {
    QPointer<ReportViewScreen> self(this);
    if (state_->busy()) co_return;
    const QString text = comment_->toPlainText();
    const bool ok = co_await state_->sendComment(text);
    // The text stays after a failed post so nothing typed is lost.
    if (self && ok) self->comment_->clear();
}

void ReportViewScreen::pick() {
    if (state_->busy()) return;
    QStringList paths;
    try {
        paths = filePicker()(this);
    } catch (const std::exception& e) {
        toast(QString::fromUtf8(e.what()));
        return;
    }
    QList<ReportUpload> files;
    for (const QString& path : paths) {
        const QUrl url = QUrl::fromUserInput(path);
        if (!url.isLocalFile() && !QFileInfo(path).isAbsolute()) continue;
        const QString local = url.isLocalFile() ? url.toLocalFile() : path;
        files.append({local, QFileInfo(local).fileName()});
    }
    state_->addPending(files);
}

// The address is built from the report id and the file's index in the reply, not from its name.
// Videos, recognised by MIME type or name, get the video page; the rest go to the document viewer.
void ReportViewScreen::openFile(const QJsonObject& file) {
    const QString url = ReportsApi::fileUrl(state_->id(), asInt(file.value(QStringLiteral("index"))));
    const QString name = asStr(file.value(QStringLiteral("name")));
    if (reportIsVideoName(name, asStr(file.value(QStringLiteral("mime"))))) {
        push(this, new ReportVideoScreen(url, name, true), QStringLiteral("report_video"));
        return;
    }
    DocumentInfo info;
    info.url = url;
    info.name = name;
    info.ext = asStr(file.value(QStringLiteral("ext")));
    info.mime = asStr(file.value(QStringLiteral("mime")));
    info.size = asInt(file.value(QStringLiteral("size")));
    info.viewer = asStr(file.value(QStringLiteral("viewer")));
    push(this, new DocumentViewerScreen(info), QStringLiteral("report_file"));
}

// Only the name can mark a video here, and that test comes first, so "clip.mp4" opens the video
// page even when isImage is true.
void ReportViewScreen::openUrl(const QString& url, const QString& name, bool isImage) {
    if (reportIsVideoName(name)) {
        push(this, new ReportVideoScreen(url, name, false), QStringLiteral("report_video"));
        return;
    }
    DocumentInfo info;
    info.url = url;
    info.name = name;
    info.viewer = isImage ? QStringLiteral("image") : QString();
    push(this, new DocumentViewerScreen(info), QStringLiteral("report_file"));
}

}  // namespace quilta
