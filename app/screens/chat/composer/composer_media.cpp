// The composer's emoji, GIF and sticker popover and its translate-the-draft button.
#include "composer.h"

#include "chat/engine/chat_controller.h"
#include "compose_translate.h"
#include "composer_field.h"
#include "core/base/fire_and_forget.h"
#include "media_picker_panel.h"
#include "media_popover.h"
#include "media_texts.h"
#include "widgets/controls.h"
#include "widgets/escape_layers.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

namespace quilta {

void Composer::buildMediaButtons(QHBoxLayout* row) {
    emojiBtn_ = new IconBtn(QStringLiteral("emoji_emotions"), inputRow_);
    emojiBtn_->setObjectName(QStringLiteral("emoji-button"));
    emojiBtn_->setToolTip(MediaTexts::emojiButton());
    emojiBtn_->setIconPx(20);
    connect(emojiBtn_, &QAbstractButton::clicked, this, [this] {
        if (canWrite_) togglePanel();
    });
    row->addWidget(emojiBtn_, 0, Qt::AlignBottom);

    translateBtn_ = new IconBtn(QStringLiteral("translate"), inputRow_);
    translateBtn_->setObjectName(QStringLiteral("translate-button"));
    translateBtn_->setToolTip(MediaTexts::translateButton());
    translateBtn_->setIconPx(19);
    translateBtn_->hide();
    connect(translateBtn_, &QAbstractButton::clicked, this, [this] {
        if (canWrite_) fireAndForget(translateDraft());
    });
}

void Composer::syncMediaButtons(double box, bool hasText) {
    emojiBtn_->setBoxSize(box);
    emojiBtn_->setEnabled(canWrite_);
    emojiBtn_->setActive(panelOpen_);
    translateBtn_->setBoxSize(box);
    translateBtn_->setVisible(hasText && canWrite_);
    if (!canWrite_ && panelOpen_) closePanel();
}

MediaPopover* Composer::popover() const { return popover_; }

MediaPickerPanel* Composer::panel() const {
    return popover_ ? qobject_cast<MediaPickerPanel*>(popover_->content()) : nullptr;
}

void Composer::togglePanel() {
    if (panelOpen_) {
        closePanel();
        return;
    }
    if (!engine_ || !window()) return;
    QPointer<Composer> self(this);
    // A fresh panel each time: emoji page, all categories, empty search.
    auto* content = new MediaPickerPanel(
        *engine_, conversationId_,
        [self](const QString& emoji) {
            if (self) self->insertEmoji(emoji);
        },
        // No system character palette on this platform: the panel offers none.
        std::function<void()>(),
        [self] {
            if (self) self->closePanel();
        });
    popover_ = new MediaPopover(this, emojiBtn_, content);
    connect(popover_, &MediaPopover::closeRequested, this, &Composer::closePanel);
    popover_->show();
    popover_->raise();
    panelOpen_ = true;
    emojiBtn_->setActive(true);
    // Typing goes to the panel's search at once; the composer's field keeps its caret for the
    // emoji picked from the grid.
    focusFirstField(popover_);
}

void Composer::closePanel() {
    if (!panelOpen_) return;
    panelOpen_ = false;
    if (popover_) {
        popover_->hide();
        popover_->deleteLater();
    }
    popover_ = nullptr;
    emojiBtn_->setActive(false);
    field_->setFocus(Qt::OtherFocusReason);
}

void Composer::insertEmoji(const QString& emoji) {
    insertText(emoji);
    if (field_->hasFocus()) return;
    // Typing in another text field (a search of the panel with a query in it): the focus stays
    // there. The panel's search only holds the focus it got when the popover opened: the emoji
    // picked from the grid hands it back to the composer's field, at its caret.
    QWidget* focus = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        if (!line->text().isEmpty() || !popover_ || !popover_->isAncestorOf(line)) return;
    } else if (qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus)) {
        return;
    }
    field_->setFocus(Qt::OtherFocusReason);
}

QCoro::Task<void> Composer::translateDraft() {
    if (!canWrite_ || !engine_) co_return;
    QPointer<Composer> self(this);
    QString target = defaultTranslateTarget();
    QString draft = text();
    const std::optional<QString> translated = co_await showComposeTranslate(this, *engine_, std::move(target), std::move(draft));
    if (!self || !translated || translated->trimmed().isEmpty()) co_return;
    self->tokens_.clear();
    self->setFieldText(*translated, int(translated->size()));
    self->field_->setFocus(Qt::OtherFocusReason);
}

}  // namespace quilta
