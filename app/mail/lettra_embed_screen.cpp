/*
 * Shows the embedded mailbox as one of four views: starting, signed out, failed or the running
 * mail home. follow() derives the view from AppState and the retry flag and is the only place that
 * swaps widgets in the stack. It runs on every AppState change and after each start or retry, so
 * the other methods change state and then call it. Starting and retrying are coroutines that may
 * outlive the screen, so they check that it still exists before touching it.
 */
#include "mail/lettra_embed_screen.h"

#include "core/base/fire_and_forget.h"
#include "core/net/server_reach.h"
#include "core/text/i18n.h"
#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/lettra_kit.h"
#include "mail/screens/accounts/accounts_tab.h"
#include "mail/screens/home_screen.h"
#include "mail/widgets/common.h"
#include "mail/widgets/mail_style.h"
#include "mail/widgets/message_bar_view.h"

#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

LettraEmbedScreen::LettraEmbedScreen(LettraHost* host, std::function<void()> onBack, QString webUrl, QWidget* parent)
    : QWidget(parent), host_(host), onBack_(std::move(onBack)), webUrl_(std::move(webUrl)) {
    setObjectName(QStringLiteral("lettra-embed"));
    installLinkedAccountPages();
    applyLettraStyle(this);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    lay->addWidget(stack_);
    new MailMessageBarView(this);
    connect(&AppState::instance(), &AppState::changed, this, &LettraEmbedScreen::follow);
    // Fills the stack before the start begins, so there is a view to show while the coroutine
    // waits.
    follow();
    quilta::fireAndForget(runStart());
}

QCoro::Task<void> LettraEmbedScreen::runStart() {
    // The screen can be deleted during the wait; the QPointer then turns null and the members are
    // left alone.
    QPointer<LettraEmbedScreen> self(this);
    // An exception ends here and is not shown directly: the failure view appears only through the
    // error state that follow() reads from AppState.
    try {
        co_await LettraKit::start(host_);
    } catch (...) {
    }
    // The session's last notice may come while its sign-in is still marked as running.
    if (self) follow();
}

void LettraEmbedScreen::setOnBack(std::function<void()> onBack) {
    onBack_ = std::move(onBack);
    // The views take the callback when they are built: the home gets a copy and the frame decides
    // whether to have a back button. An empty shown_ equals no view name, so follow() rebuilds the
    // current view with the new callback.
    shown_.clear();
    homeAccount_.clear();
    follow();
}

void LettraEmbedScreen::retry() {
    // The buttons and the automatic retry after a server outage all come here; a second call
    // during a running retry does nothing.
    if (retrying_) return;
    // The flag must be set before follow(), which then replaces the signed-out or failed view with
    // the starting one, even though AppState may still report the old state.
    retrying_ = true;
    follow();
    quilta::fireAndForget(runRetry());
}

QCoro::Task<void> LettraEmbedScreen::runRetry() {
    QPointer<LettraEmbedScreen> self(this);
    try {
        co_await AppState::instance().embedRetry();
    } catch (...) {
    }
    if (!self) co_return;
    // Cleared before follow(), which would otherwise keep showing the starting view after a failed
    // retry. This also runs when embedRetry() threw, so the button works again.
    retrying_ = false;
    follow();
}

void LettraEmbedScreen::follow() {
    AppState& s = AppState::instance();
    // The tests run in order, and running wins over everything. A retry or a sign-in in progress
    // hides both a sign-out and an old error: signed out with retrying_ set fails the second test
    // and meets the third, giving "starting". "failed" remains only for an error with nothing in
    // progress.
    QString next;
    if (s.isRunning())
        next = QStringLiteral("running");
    else if (s.isSignedOut() && !retrying_ && !s.isSigningIn())
        next = QStringLiteral("signed_out");
    else if (!s.hasEmbedError() || retrying_ || s.isSigningIn())
        next = QStringLiteral("starting");
    else
        next = QStringLiteral("failed");
    const QString account = s.me() ? s.me()->activeAccount : QString();
    // AppState's signal does not say what changed, so most of the work is avoided here: the view
    // is kept unless its name differs or, while running, the active account does.
    if (next == shown_ && (next != QLatin1String("running") || account == homeAccount_)) return;
    // Another mailbox of the same sign-in: the home starts again for it, keeping the pages the
    // user is on (a switch made in the settings stays in the settings).
    if (next == shown_ && home_) {
        // Stored before the call, so a change signal raised during the switch finds the account
        // already up to date and returns early.
        homeAccount_ = account;
        home_->mailboxSwitched();
        return;
    }
    // Recorded before any widget is built, so a nested follow() for the same state has nothing to
    // do.
    shown_ = next;
    if (home_) {
        // removeWidget() only takes the page out of the stack and does not delete it. Deletion is
        // deferred because this code may be running inside a click on one of the page's own
        // buttons, as with retry.
        stack_->removeWidget(home_);
        home_->deleteLater();
        home_ = nullptr;
    }
    if (other_) {
        stack_->removeWidget(other_);
        other_->deleteLater();
        other_ = nullptr;
    }
    if (next == QLatin1String("running")) {
        homeAccount_ = account;
        home_ = new HomeScreen(onBack_, stack_);
        stack_->addWidget(home_);
        stack_->setCurrentWidget(home_);
        return;
    }
    homeAccount_.clear();
    // The content and the frame are created without a parent; the frame's layout adopts the
    // content and the stack adopts the frame, so deleting the frame frees both.
    other_ = buildFrame(next == QLatin1String("starting")     ? buildStarting()
                        : next == QLatin1String("signed_out") ? buildSignedOut()
                                                              : buildFailed());
    stack_->addWidget(other_);
    stack_->setCurrentWidget(other_);
}

QWidget* LettraEmbedScreen::buildFrame(QWidget* content) {
    const KTokens& t = lettraTheme().tokens;
    auto* page = new QWidget;
    auto* col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* bar = new QWidget(page);
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    // The left margin is 6 when a back button leads the row and 16 when the title stands there
    // alone.
    row->setContentsMargins(onBack_ ? 6 : 16, 0, 16, 0);
    if (onBack_) {
        auto* back = new KIconButton(QStringLiteral("back"), L::t(QStringLiteral("back")), bar);
        back->setObjectName(QStringLiteral("lettra-embed-back"));
        connect(back, &QAbstractButton::clicked, this, [this] {
            // Tests the member again at click time, since it can be replaced after the button was
            // made.
            if (onBack_) onBack_();
        });
        row->addWidget(back);
    }
    auto* title = new QLabel(QStringLiteral("Lettra"), bar);
    title->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600; color: %1;").arg(mailColor(t.text).name()));
    row->addWidget(title, 1);
    col->addWidget(bar);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(28, 28, 28, 28);
    body->addWidget(content);
    col->addLayout(body, 1);
    return page;
}

QWidget* LettraEmbedScreen::buildStarting() {
    const KTokens& t = lettraTheme().tokens;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("lettra-embed-starting"));
    auto* col = new QVBoxLayout(box);
    col->addStretch();
    auto* spin = new QProgressBar(box);
    // Minimum and maximum both 0 put a QProgressBar into its busy mode, which moves without
    // showing a percentage.
    spin->setRange(0, 0);
    spin->setTextVisible(false);
    spin->setFixedSize(160, 4);
    spin->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 2px; } QProgressBar::chunk { background: %2; }")
                            .arg(mailColor(t.accentWeak).name(), mailColor(t.accent).name()));
    col->addWidget(spin, 0, Qt::AlignHCenter);
    col->addSpacing(14);
    auto* text = new QLabel(L::t(QStringLiteral("kit_embed_opening")), box);
    text->setObjectName(QStringLiteral("lettra-embed-opening"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(mailColor(t.muted).name()));
    col->addWidget(text);
    col->addStretch();
    return box;
}

// The mail picture and a headline over a centred column; the caller adds what follows.
QVBoxLayout* LettraEmbedScreen::messageColumn(QWidget* box, const QString& headline, const QString& headlineName) {
    const KTokens& t = lettraTheme().tokens;
    auto* col = new QVBoxLayout(box);
    col->addStretch();
    auto* pic = new QLabel(box);
    pic->setPixmap(QPixmap::fromImage(KIcon::image(QStringLiteral("mail"), 44, mailColor(t.muted), devicePixelRatioF())));
    pic->setAlignment(Qt::AlignCenter);
    col->addWidget(pic);
    auto* head = new QLabel(headline, box);
    // The name is optional: the signed-out view passes one, while the failure view passes an empty
    // text and leaves its headline unnamed.
    if (!headlineName.isEmpty()) head->setObjectName(headlineName);
    head->setAlignment(Qt::AlignCenter);
    head->setWordWrap(true);
    head->setStyleSheet(QStringLiteral("font-size: 15px; color: %1;").arg(mailColor(t.text).name()));
    col->addWidget(head);
    return col;
}

QWidget* LettraEmbedScreen::buildSignedOut() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("lettra-embed-signed-out"));
    // This headline carries its three texts in place through quilta::tr, unlike the button below,
    // which reads the mail tables through L.
    QVBoxLayout* col = messageColumn(box,
                                     quilta::tr("Você saiu da sua caixa de e-mail neste computador.",
                                                "このコンピューターでメールボックスからサインアウトしました。",
                                                "You are signed out of your mailbox on this computer."),
                                     QStringLiteral("lettra-embed-signed-out-text"));
    col->addSpacing(12);
    auto* signIn = new QPushButton(L::t(QStringLiteral("auth_signin")), box);
    signIn->setObjectName(QStringLiteral("lettra-embed-sign-in"));
    // Signing in takes the same path as a retry: the flag turns this view into the starting one
    // until embedRetry() ends.
    connect(signIn, &QPushButton::clicked, this, &LettraEmbedScreen::retry);
    col->addWidget(signIn, 0, Qt::AlignHCenter);
    col->addStretch();
    return box;
}

QWidget* LettraEmbedScreen::buildFailed() {
    const KTokens& t = lettraTheme().tokens;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("lettra-embed-failed"));
    QVBoxLayout* col = messageColumn(box, L::t(QStringLiteral("kit_embed_fail")), QString());
    auto* why = new QLabel(errText(AppState::instance().embedError()), box);
    why->setObjectName(QStringLiteral("lettra-embed-why"));
    // Error text may contain characters that look like markup; plain text shows them literally,
    // where QLabel's default would try to detect rich text.
    why->setTextFormat(Qt::PlainText);
    why->setAlignment(Qt::AlignCenter);
    why->setWordWrap(true);
    why->setStyleSheet(QStringLiteral("font-size: 12.5px; color: %1;").arg(mailColor(t.muted).name()));
    col->addWidget(why);
    col->addSpacing(12);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addStretch();
    auto* retry = new QPushButton(L::t(QStringLiteral("app_retry")), box);
    retry->setObjectName(QStringLiteral("lettra-embed-retry"));
    // The local button hides the method of the same name, hence the qualified name here and
    // this->retry() in the lambda further down.
    connect(retry, &QPushButton::clicked, this, &LettraEmbedScreen::retry);
    row->addWidget(retry);
    auto* web = new QPushButton(L::t(QStringLiteral("app_open_in_browser")), box);
    web->setObjectName(QStringLiteral("lettra-embed-web"));
    // The tooltip shows just the host of the web address, without path or query.
    web->setToolTip(QUrl(webUrl_).host());
    web->setProperty("outlined", true);
    // The lambda holds its own copy of the address; the screen is the connection's context, so the
    // connection ends with it.
    const QString url = webUrl_;
    connect(web, &QPushButton::clicked, this, [url] { QDesktopServices::openUrl(QUrl(url)); });
    row->addWidget(web);
    row->addStretch();
    col->addLayout(row);
    col->addStretch();
    // Once the servers answer again the mailbox is opened again by itself (once per failure).
    quilta::ServerReach::I().whenBack(box, [this] { this->retry(); });
    return box;
}

}  // namespace lettra
