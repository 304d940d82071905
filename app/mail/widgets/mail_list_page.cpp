/*
 * Switches a list page between loading, failure, empty and content widgets, all kept in one stack.
 * The loading and failure pages exist from construction, while the other two are added by their
 * setters, and asking for one that was not set leaves the current page showing. The failure card
 * is made on demand and kept for as long as the same error is reported.
 */
#include "mail/widgets/mail_list_page.h"

#include "mail/core/theme.h"
#include "mail/widgets/common.h"

#include <QtGui/QPainter>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

PageSpinner::PageSpinner(int size, QWidget* parent) : QWidget(parent), size_(size) {
    setFixedSize(size, size);
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // 24 steps of 15 degrees make a full turn; at 50 ms a step that takes 1.2 seconds.
        phase_ = (phase_ + 1) % 24;
        update();
    });
}

void PageSpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(mailColor(lettraTheme().tokens.accent), 2.4);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    // drawArc counts in sixteenths of a degree, and negative angles run clockwise: phase 6 starts
    // the 270 degree arc at -90 degrees, the bottom of the circle.
    p.drawArc(r, -phase_ * 15 * 16, 270 * 16);
}

// The timer runs only between show and hide, so a spinner on a page that is not current causes no
// wakeups.
void PageSpinner::showEvent(QShowEvent*) { timer_.start(); }
void PageSpinner::hideEvent(QHideEvent*) { timer_.stop(); }

MailListPage::MailListPage(QWidget* parent) : QStackedWidget(parent) {
    loading_ = new QWidget(this);
    auto* lc = new QVBoxLayout(loading_);
    lc->addStretch();
    lc->addWidget(new PageSpinner(22, loading_), 0, Qt::AlignHCenter);
    lc->addStretch();
    errorHolder_ = new QWidget(this);
    new QVBoxLayout(errorHolder_);
    addWidget(loading_);
    addWidget(errorHolder_);
}

void MailListPage::setContent(QWidget* content) {
    content_ = content;
    addWidget(content);
}

void MailListPage::setEmpty(QWidget* empty) {
    empty_ = empty;
    addWidget(empty);
}

void MailListPage::setLoadingCaption(QWidget* caption) {
    auto* lc = static_cast<QVBoxLayout*>(loading_->layout());
    // The constructor left a stretch, the spinner and a stretch at 0, 1 and 2. Inserting at 2 and
    // 3 puts the gap and caption right under the spinner and keeps the last stretch below them, so
    // the group stays centred.
    lc->insertSpacing(2, 12);
    lc->insertWidget(3, caption);
}

void MailListPage::setErrorFlush() { errorHolder_->layout()->setContentsMargins(0, 0, 0, 0); }

void MailListPage::showLoading() { setCurrentWidget(loading_); }

void MailListPage::showEmpty() {
    if (empty_) setCurrentWidget(empty_);
}

void MailListPage::showContent() {
    if (content_) setCurrentWidget(content_);
}

void MailListPage::showError(std::exception_ptr error, std::function<void()> retry, const QString& name) {
    // Compares the exception object, not its message. For the same one the present card stays,
    // with the retry and name it was built with.
    if (shownError_ != error) {
        shownError_ = error;
        auto* lay = errorHolder_->layout();
        while (QLayoutItem* item = lay->takeAt(0)) {
            // Deferred deletion keeps the old card alive if this call was reached from its own
            // Retry. The layout item is separate from the widget and is owned here after takeAt.
            if (QWidget* w = item->widget()) w->deleteLater();
            delete item;
        }
        auto* err = new KError(error, std::move(retry), errorHolder_);
        err->setObjectName(name);
        lay->addWidget(err);
    }
    setCurrentWidget(errorHolder_);
}

QScrollArea* mailScrollList(const QString& bodyName, quint32 background, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(scroll);
    body->setObjectName(bodyName);
    body->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background on the body alone; a bare rule would also reach its
    // child widgets.
    body->setStyleSheet(QStringLiteral("#%1 { background: %2; }").arg(bodyName, mailColor(background).name()));
    scroll->setWidget(body);
    return scroll;
}

}  // namespace lettra
