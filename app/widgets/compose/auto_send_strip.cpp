/*
 * Shows the state of the AutoSendController as a strip that is hidden while that state is idle.
 * The constructor, each `changed` signal and a new target language lead to render(), which drops
 * the old content and builds fresh widgets from the current state. The buttons change nothing
 * themselves: they call the two callbacks handed in by the owner. What the strip shows next comes
 * back through the controller, so state flows one way.
 */
#include "widgets/compose/auto_send_strip.h"

#include "core/compose/auto_send_controller.h"
#include "widgets/compose/compose_parts.h"
#include "widgets/compose/compose_texts.h"
#include "widgets/controls.h"
#include "widgets/font_families.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

AutoSendStrip::AutoSendStrip(AutoSendController* controller, QString targetLang, std::function<void()> onSendOriginal,
                             std::function<void()> onRetry, QWidget* parent)
    : QFrame(parent),
      controller_(controller),
      targetLang_(std::move(targetLang)),
      onSendOriginal_(std::move(onSendOriginal)),
      onRetry_(std::move(onRetry)) {
    setObjectName(QStringLiteral("auto-send-strip"));
    setStyleSheet(QStringLiteral("#auto-send-strip { background: #EFF6FF; border: 1px solid #DBEAFE; border-radius: 12px; }"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(12, 6, 6, 8);
    layout_->setSpacing(0);
    if (controller_) connect(controller_, &ObservableBase::changed, this, &AutoSendStrip::render);
    render();
}

void AutoSendStrip::setTargetLang(const QString& lang) {
    // An unchanged language returns early because render() replaces the labels, which would drop a
    // text selection in the translation.
    if (lang == targetLang_) return;
    targetLang_ = lang;
    render();
}

void AutoSendStrip::render() {
    // The old body goes through deleteLater because a click on a button inside it may lead back
    // here, for instance when the retry callback changes the controller. Deleting it at once would
    // destroy the button while it still emits its signal.
    if (body_) body_->deleteLater();
    body_ = nullptr;
    // controller_ is a QPointer, so a controller destroyed before the strip reads as null here and
    // is replaced by a default state.
    const AutoSendState state = controller_ ? controller_->value() : AutoSendState{};
    setVisible(!state.isIdle());
    if (state.isIdle()) return;
    body_ = new QWidget(this);
    useUiFontFamilies(body_);  // the draft's emoji in colour, as in the list
    layout_->addWidget(body_);
    auto* v = new QVBoxLayout(body_);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);

    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(composeIconLabel(QStringLiteral("translate"), 13, QColor(0xFF1E3A8A), body_));
    auto* lang = new QLabel(ComposeTexts::sendingIn(ComposeTexts::trLangName(targetLang_)), body_);
    lang->setObjectName(QStringLiteral("auto-send-lang"));
    lang->setStyleSheet(QStringLiteral("color: #1E3A8A; font-size: 11.5px; font-weight: 700;"));
    head->addWidget(lang, 1);
    auto* original = new KButton(ComposeTexts::sendOriginal(), KButton::Kind::Text, body_);
    original->setObjectName(QStringLiteral("auto-send-original"));
    // The check is needed because calling an empty std::function throws; without a callback the
    // click does nothing.
    connect(original, &QAbstractButton::clicked, this, [this] {
        if (onSendOriginal_) onSendOriginal_();
    });
    head->addWidget(original);
    v->addLayout(head);

    // Only two phases are tested by name. Any other phase that is not idle ends in the last branch
    // and reads as a failed translation, so a new phase needs its own branch here.
    if (state.phase == QLatin1String("loading")) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(new Spinner(12, QColor(0xFF0D6EFD), body_));
        auto* label = new QLabel(ComposeTexts::translating(), body_);
        label->setObjectName(QStringLiteral("auto-send-loading"));
        label->setStyleSheet(QStringLiteral("color: #475569; font-size: 12.5px;"));
        row->addWidget(label, 1);
        v->addLayout(row);
    } else if (state.phase == QLatin1String("done")) {
        auto* text = new QLabel(state.translatedText, body_);
        text->setObjectName(QStringLiteral("auto-send-translation"));
        text->setWordWrap(true);
        // Plain text keeps QLabel from reading the translation as rich text: "<b>hi</b>" appears
        // with its tags, as it would be sent.
        text->setTextFormat(Qt::PlainText);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setStyleSheet(QStringLiteral("color: #1E293B; font-size: 13.5px;"));
        v->addWidget(text);
    } else {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        auto* error = new QLabel(ComposeTexts::translateFailed(), body_);
        error->setObjectName(QStringLiteral("auto-send-error"));
        error->setWordWrap(true);
        error->setStyleSheet(QStringLiteral("color: #DC2626; font-size: 12.5px;"));
        row->addWidget(error, 1);
        auto* retry = new KButton(ComposeTexts::retry(), KButton::Kind::Text, body_);
        retry->setObjectName(QStringLiteral("auto-send-retry"));
        connect(retry, &QAbstractButton::clicked, this, [this] {
            if (onRetry_) onRetry_();
        });
        row->addWidget(retry);
        v->addLayout(row);
    }
}

}  // namespace quilta
