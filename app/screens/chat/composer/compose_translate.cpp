/*
 * Shows a live translation of a draft and hands the text back through the sheet's closer. The
 * constructor and setTarget() both start translate(), which records its outcome in loading_,
 * translated_ and error_ and then calls sync() to bring the widgets in line with them. Requests
 * can overlap when the language is changed quickly; seq_ decides whose answer counts.
 * showComposeTranslate() wraps the widget in an adaptive sheet and converts the closing value back
 * to a string.
 */
#include "compose_translate.h"

#include "chat/engine/chat_controller.h"
#include "chat/engine/translation_store.h"
#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "kits/lang_picker/vareno_lang_picker.h"
#include "media_texts.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

ComposeTranslateSheet::ComposeTranslateSheet(ChatController& engine, QString draft, QString target, SheetCloser close,
                                             QWidget* parent)
    : QWidget(parent), engine_(&engine), draft_(std::move(draft)), target_(std::move(target)), close_(std::move(close)) {
    setObjectName(QStringLiteral("compose-translate"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(12);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    auto* icon = new QLabel(this);
    icon->setPixmap(iconPixmap(QStringLiteral("translate"), 20, Tone::accentStrong, devicePixelRatioF()));
    head->addWidget(icon);
    auto* title = new QLabel(MediaTexts::translationPreview(), this);
    title->setFont(uiFont(16, 700));
    title->setStyleSheet(QStringLiteral("color: #1E293B;"));
    head->addWidget(title, 1);
    layout->addLayout(head);

    VarenoLangPicker::Input in;
    in.value = target_;
    in.codes = {QStringLiteral("ja"), QStringLiteral("pt"), QStringLiteral("en")};
    in.label = MediaTexts::translationPreview();
    in.expand = true;
    picker_ = new VarenoLangPicker(in, this);
    picker_->setObjectName(QStringLiteral("translate-target"));
    connect(picker_, &VarenoLangPicker::changed, this, &ComposeTranslateSheet::setTarget);
    layout->addWidget(picker_);

    // The preview grows with its text between 60 and 220 px; a longer translation scrolls inside
    // the box, so the button below stays in reach.
    box_ = new QScrollArea(this);
    box_->setObjectName(QStringLiteral("translate-preview"));
    box_->setWidgetResizable(true);
    box_->setMinimumHeight(kPreviewMin);
    box_->setMaximumHeight(kPreviewMax);
    box_->setFrameShape(QFrame::NoFrame);
    box_->setStyleSheet(QStringLiteral("#translate-preview { background: #F8FAFC; border: 1px solid #E2E8F0;"
                                       " border-radius: 10px; }"));
    auto* inner = new QWidget;
    inner->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(12, 10, 12, 10);
    // The loading row and the text label share this box; sync() shows one and hides the other.
    loadingRow_ = new QWidget(inner);
    auto* lr = new QHBoxLayout(loadingRow_);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->setSpacing(8);
    spinner_ = new Spinner(16, QColor(), loadingRow_);
    lr->addWidget(spinner_);
    auto* busy = new QLabel(MediaTexts::translating(), loadingRow_);
    busy->setStyleSheet(QStringLiteral("color: #64748B;"));
    lr->addWidget(busy, 1);
    innerLayout->addWidget(loadingRow_);
    text_ = new QLabel(inner);
    text_->setObjectName(QStringLiteral("translate-text"));
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Without this, QLabel would guess the format and could render a translation containing tags
    // as rich text instead of showing it literally.
    text_->setTextFormat(Qt::PlainText);
    text_->setFont(uiFont(14));
    innerLayout->addWidget(text_);
    innerLayout->addStretch(1);
    box_->setWidget(inner);
    layout->addWidget(box_);

    auto* fine = new QLabel(MediaTexts::finePrint(), this);
    fine->setWordWrap(true);
    fine->setFont(uiFont(12));
    fine->setStyleSheet(QStringLiteral("color: #64748B;"));
    layout->addWidget(fine);

    use_ = new KButton(MediaTexts::useTranslation(), KButton::Kind::Filled, this);
    use_->setObjectName(QStringLiteral("translate-use"));
    connect(use_, &QAbstractButton::clicked, this, &ComposeTranslateSheet::useTranslation);
    layout->addWidget(use_, 0, Qt::AlignRight);

    // Comes after the widgets are built: translate() runs at once up to its first wait and calls
    // sync() on the way, which uses loadingRow_, text_ and use_.
    fireAndForget(translate());
    sync();
}

ComposeTranslateSheet::~ComposeTranslateSheet() = default;

// The picker's input is copied and only its value replaced, so codes, label and layout stay as
// they were. This keeps the picker right when the target is set from code and not by the user.
void ComposeTranslateSheet::setTarget(const QString& code) {
    target_ = code;
    VarenoLangPicker::Input in = picker_->input();
    in.value = code;
    picker_->setInput(in);
    fireAndForget(translate());
}

void ComposeTranslateSheet::useTranslation() {
    // The button is disabled in these states too, but this method is public and can be called
    // without it. An error text never gets out this way, since it is kept in error_ and not in
    // translated_.
    if (translated_.isEmpty() || loading_ || !close_) return;
    close_(QVariant(translated_));
}

// Runs one request for the current target. The old translation is cleared before the wait, so a
// text in the previous language cannot be taken while the new one loads.
QCoro::Task<void> ComposeTranslateSheet::translate() {
    const QString text = draft_.trimmed();
    // A draft of nothing but spaces or line breaks sends no request; the hint to write something
    // first is shown in the place of an error.
    if (text.isEmpty()) {
        error_ = MediaTexts::writeFirst();
        translated_.clear();
        loading_ = false;
        sync();
        co_return;
    }
    // Each request has a number: only the newest one's answer is shown, so the preview and
    // "Use translation" always belong to the language picked last.
    const int seq = ++seq_;
    loading_ = true;
    error_.clear();
    translated_.clear();
    sync();
    QPointer<ComposeTranslateSheet> self(this);
    if (!engine_) co_return;
    QJsonObject params{{QString::fromLatin1("text"), text}, {QString::fromLatin1("target_lang"), target_}};
    QString action = QString::fromLatin1("translate_text");
    ++sent_;
    QString result;
    QString failure;
    // Failures are turned into text and not rethrown, because the task is started with nobody
    // waiting for it. Both outcomes then pass the same check below.
    try {
        const QJsonObject reply = co_await engine_->site().flow(std::move(action), std::move(params));
        result = asStr(reply.value(QString::fromLatin1("translated_text")));
    } catch (...) {
        failure = siteFlowErrorText(std::current_exception());
    }
    // If Portuguese is picked while the Japanese request runs, seq_ goes from 1 to 2; the first
    // answer returns with seq 1 and is dropped, error included. self is tested first because seq_
    // belongs to the sheet.
    if (!self || seq != self->seq_) co_return;  // closed, or a newer request took over
    // An answer without text leaves translated_ empty, so "Use translation" stays disabled.
    if (failure.isEmpty()) self->translated_ = result;
    else self->error_ = failure;
    self->loading_ = false;
    self->sync();
}

void ComposeTranslateSheet::sync() {
    loadingRow_->setVisible(loading_);
    text_->setVisible(!loading_);
    // Errors and translations share one label, so the colour is set in both branches; otherwise
    // red would remain after a successful retry.
    if (!error_.isEmpty()) {
        text_->setText(error_);
        text_->setStyleSheet(QStringLiteral("color: #DC2626;"));
    } else {
        text_->setText(translated_);
        text_->setStyleSheet(QStringLiteral("color: #1E293B;"));
    }
    use_->setEnabled(!translated_.isEmpty() && !loading_);
}

// Target comes before draft here, while the sheet's constructor takes draft before target. Both
// are QString, so a mix-up would compile.
QCoro::Task<std::optional<QString>> showComposeTranslate(QWidget* context, ChatController& engine, QString target,
                                                         QString draft) {
    QPointer<ChatController> engineRef(&engine);
    const SheetBuilder builder = [engineRef, target, draft](const SheetCloser& close) -> QWidget* {
        // The builder has to return a widget even if the engine has gone by the time it runs,
        // hence the empty one.
        if (!engineRef) return new QWidget;
        return new ComposeTranslateSheet(*engineRef, draft, target, close);
    };
    SheetOptions options;
    options.maxWidth = 480;
    const std::optional<QVariant> picked = co_await showAdaptiveSheet(context, builder, options);
    if (!picked) co_return std::nullopt;
    co_return picked->toString();
}

}  // namespace quilta
