/*
 * Keeps a dark page in step with one observable of the call controller. Each change of
 * controller_.incoming runs refresh(), which hides the body when nothing rings, or fills the
 * texts, icons and portrait from the ringing call. Control flows back through the two round
 * buttons: a click starts the controller's accept or decline task and leaves the page as it is
 * until the observable changes again.
 */
#include "calls/incoming_call_screen.h"

#include "calls/call_controller.h"
#include "calls/call_round_button.h"
#include "calls/call_screen_parts.h"
#include "core/base/fire_and_forget.h"
#include "core/text/i18n.h"

#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

IncomingCallScreen::IncomingCallScreen(CallController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("incoming-call-screen"));
    setAutoFillBackground(false);
    body_ = new QWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(28, 28, 28, 28);
    outer->addWidget(body_);

    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(48);
    kind_ = new CallKindLine(body_);
    column->addWidget(kind_);
    column->addSpacing(14);
    name_ = new CallNameText(30, 700, 2, body_);
    column->addWidget(name_);
    column->addStretch(1);
    portrait_ = new CallPortrait(true, body_);
    column->addWidget(portrait_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    const CallPalette dark = CallPalette::dark();
    decline_ = new CallRoundButton(QStringLiteral("call_end"), QString(), 64, dark, body_);
    decline_->setFillColor(kCallDeclineRed);
    answer_ = new CallRoundButton(QStringLiteral("call"), QString(), 64, dark, body_);
    answer_->setFillColor(kCallAnswerGreen);
    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 0, 0, 0);
    // Three equal stretches around the two fixed buttons keep them evenly spread at any page
    // width.
    buttons->addStretch(1);
    buttons->addWidget(decline_);
    buttons->addStretch(1);
    buttons->addWidget(answer_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addSpacing(32);

    connect(decline_, &QAbstractButton::clicked, this, [this] { fireAndForget(controller_.declineIncomingCall()); });
    connect(answer_, &QAbstractButton::clicked, this, [this] { fireAndForget(controller_.acceptIncomingCall()); });
    connect(&controller_.incoming, &ObservableBase::changed, this, &IncomingCallScreen::refresh);
    // The signal tells of later changes; this first run shows a call that was already ringing when
    // the page was made.
    refresh();
}

// Asks the controller, not body_, because a widget's visibility also depends on whether its
// parents are shown.
bool IncomingCallScreen::showsCall() const { return controller_.incoming.value().has_value(); }

void IncomingCallScreen::refresh() {
    const std::optional<IncomingCall>& ring = controller_.incoming.value();
    body_->setVisible(ring.has_value());
    // The hidden widgets keep the last call's values; the next call overwrites them all below.
    if (!ring) return;
    const QColor secondary = QColor::fromRgbF(1, 1, 1, 0.8);
    kind_->set(ring->video ? QStringLiteral("videocam") : QStringLiteral("call"),
               s(ring->video ? QStringLiteral("call_incoming_video") : QStringLiteral("call_incoming_audio")), secondary);
    name_->setText(ring->name);
    name_->setColor(Qt::white);
    portrait_->setPerson(ring->avatarUrl, ring->name, ring->avatarSeed);
    decline_->setIconName(QStringLiteral("call_end"));
    // The constructor left both labels empty; looking the texts up at each refresh lets them
    // follow the current language.
    decline_->setLabel(s(QStringLiteral("call_decline")));
    answer_->setIconName(ring->video ? QStringLiteral("videocam") : QStringLiteral("call"));
    answer_->setLabel(s(QStringLiteral("call_accept")));
}

void IncomingCallScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kCallPageColor);
}

}  // namespace quilta
