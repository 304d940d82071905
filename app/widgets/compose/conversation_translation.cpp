/*
 * Lets the user set how one conversation is translated: automatic mode, target language, and
 * whether and in which language outgoing text is translated. The settings live in
 * TranslationPrefs; the sheet keeps only the conversation id and a suggested language. rebuild()
 * reads the settings and draws every control from them. A tap sends a small change through save(),
 * and the screen follows when TranslationPrefs emits `changed`, which runs rebuild() again.
 * Controls therefore never alter their own look on a tap.
 */
#include "widgets/compose/conversation_translation.h"

#include "core/base/fire_and_forget.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/compose/compose_parts.h"
#include "widgets/compose/compose_texts.h"
#include "widgets/toast.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

// The order here is the order of the chips in both language rows. A code added here also needs a
// name in trLangName(), or its chip reads "My language".
const QStringList& translationLangs() {
    static const QStringList langs{QStringLiteral("ja"), QStringLiteral("pt"), QStringLiteral("en")};
    return langs;
}

QCoro::Task<void> showConversationTranslation(QWidget* context, qint64 conversationId, QString suggestedSendLang) {
    // The builder is a named local: temporaries in a co_await expression are not safe with this
    // compiler.
    SheetBuilder builder = [conversationId, suggestedSendLang](const SheetCloser&) -> QWidget* {
        // The closer goes unused because the sheet has no button of its own to confirm or cancel:
        // each tap is saved at once.
        return new ConvTranslationSheet(conversationId, suggestedSendLang);
    };
    const SheetOptions options;  // not the default {}: GCC 12 destroys a braced temporary in a co_await twice
    co_await showAdaptiveSheet(context, std::move(builder), options);
}

ConvTranslationSheet::ConvTranslationSheet(qint64 conversationId, QString suggestedSendLang, QWidget* parent)
    : QWidget(parent), conversationId_(conversationId), suggested_(std::move(suggestedSendLang)) {
    setObjectName(QStringLiteral("conv-translation-sheet"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    connect(&TranslationPrefs::I(), &TranslationPrefs::changed, this, &ConvTranslationSheet::rebuild);
    rebuild();
}

// Turning on with no stored language also stores the suggestion, so sendAuto false, sendLang empty
// and suggestion "ja" give a change with sendAuto true and sendLang "ja". With "en" stored, only
// sendAuto is set. Turning off leaves sendLang alone, so the earlier choice is there the next
// time.
ConvTranslationChange ConvTranslationSheet::sendToggleChange(const ConvTranslation& current, const QString& suggestedSendLang) {
    ConvTranslationChange change;
    change.sendAuto = !current.sendAuto;
    if (!current.sendAuto && current.sendLang.isEmpty() && !suggestedSendLang.isEmpty()) change.sendLang = suggestedSendLang;
    return change;
}

// The stored choice wins over the suggestion. If both are empty the result is empty and no send
// chip is selected.
QString ConvTranslationSheet::effectiveSendLang(const ConvTranslation& current, const QString& suggestedSendLang) {
    return current.sendLang.isEmpty() ? suggestedSendLang : current.sendLang;
}

// The change is taken by value because the coroutine outlives the tap handler that made it. After
// the co_await no member is read, so the sheet may be closed while the save is still running.
QCoro::Task<void> ConvTranslationSheet::save(ConvTranslationChange change) {
    const qint64 id = conversationId_;
    const std::optional<QString> error = co_await TranslationPrefs::I().saveConversation(id, std::move(change));
    // A value means failure and holds the message to show; an empty optional is success and needs
    // no notice, since the redrawn sheet shows it.
    if (error) toast(*error);
}

void ConvTranslationSheet::rebuild() {
    // Deleted later, not now: a save started by a tap can bring us here while the tapped row is
    // still inside its own mouse handler.
    if (body_) body_->deleteLater();
    body_ = new QWidget(this);
    layout_->addWidget(body_);
    auto* v = new QVBoxLayout(body_);
    v->setContentsMargins(20, 4, 20, 20);
    v->setSpacing(6);
    // A copy, shared by everything drawn below and by the toggle's handler. The next rebuild
    // replaces the handlers together with the widgets, so they work from what the user sees.
    const ConvTranslation cur = TranslationPrefs::I().of(conversationId_);
    const QPointer<ConvTranslationSheet> self(this);
    // The QPointer keeps the handlers from starting a save on a destroyed sheet. Nobody waits for
    // the coroutine, so save() has to report its errors itself.
    const auto saveLater = [self](ConvTranslationChange change) {
        if (self) fireAndForget(self->save(change));
    };

    auto* heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(composeIconLabel(QStringLiteral("translate"), 18, QColor(0xFF0D6EFD), body_));
    auto* title = new QLabel(ComposeTexts::translationTitle(), body_);
    title->setStyleSheet(QStringLiteral("color: #1E293B; font-size: 14px; font-weight: 600;"));
    heading->addWidget(title, 1);
    v->addLayout(heading);
    v->addSpacing(8);

    const auto caption = [this](const QString& text) {
        auto* label = new QLabel(text, body_);
        label->setStyleSheet(QStringLiteral("color: #64748B; font-size: 10px; font-weight: 700; letter-spacing: 0.4px;"));
        return label;
    };
    v->addWidget(caption(ComposeTexts::automaticTranslation()));
    // The first of each pair is the value stored in autoMode and the tail of the row's object
    // name; only the second is shown and translated. A stored mode outside these three would leave
    // every row unchecked.
    const QList<QPair<QString, QString>> autos{
        {QStringLiteral("global"), ComposeTexts::followDefaultOnOff(TranslationPrefs::I().globalAuto())},
        {QStringLiteral("always"), ComposeTexts::always()},
        {QStringLiteral("never"), ComposeTexts::never()}};
    for (const auto& [value, label] : autos) {
        auto* row = new ComposeTapRow(body_);
        row->setObjectName(QStringLiteral("conv-tr-auto-") + value);
        const bool on = cur.autoMode == value;
        // ComposeTapRow has no checked state, so the choice is drawn by the icon and exposed to
        // others as a property.
        row->setProperty("selected", on);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 4, 0, 4);
        h->setSpacing(10);
        h->addWidget(composeIconLabel(on ? QStringLiteral("radio_button_checked") : QStringLiteral("radio_button_unchecked"), 20,
                                      on ? QColor(0xFF0D6EFD) : QColor(0xFF94A3B8), row));
        auto* l = new QLabel(label, row);
        l->setStyleSheet(QStringLiteral("color: #1E293B; font-size: 13.5px;"));
        h->addWidget(l, 1);
        connect(row, &ComposeTapRow::clicked, this, [saveLater, value] {
            // Only the field the user touched is set, so that the tap does not write the other
            // settings back from this drawing.
            ConvTranslationChange change;
            change.autoMode = value;
            saveLater(change);
        });
        v->addWidget(row);
    }
    v->addSpacing(6);

    v->addWidget(caption(ComposeTexts::translateTo()));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    // Used for both language rows. The lambda itself borrows locals by reference and must not
    // outlive rebuild(), while `tap` is kept by the connection and so has to capture by value.
    const auto addChip = [&](QHBoxLayout* into, const QString& id, const QString& label, bool selected,
                             std::function<void()> tap) {
        auto* chip = new ComposeChip(label, selected, body_);
        chip->setObjectName(id);
        connect(chip, &QAbstractButton::clicked, this, std::move(tap));
        into->addWidget(chip);
    };
    // The user's own language is the case of an empty targetLang. It is no entry of
    // translationLangs() and gets a chip of its own, selected by isEmpty() instead of a code.
    addChip(chips, QStringLiteral("conv-tr-target-"), ComposeTexts::myLanguage(), cur.targetLang.isEmpty(), [saveLater] {
        ConvTranslationChange change;
        change.targetLang = QString(QLatin1String(""));
        saveLater(change);
    });
    for (const QString& code : translationLangs())
        addChip(chips, QStringLiteral("conv-tr-target-") + code, ComposeTexts::trLangName(code), cur.targetLang == code,
                [saveLater, code] {
                    ConvTranslationChange change;
                    change.targetLang = code;
                    saveLater(change);
                });
    chips->addStretch(1);
    v->addLayout(chips);
    v->addSpacing(8);

    auto* line = new QFrame(body_);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #E2E8F0;"));
    v->addWidget(line);
    v->addSpacing(4);

    auto* toggle = new ComposeTapRow(body_);
    toggle->setObjectName(QStringLiteral("conv-tr-send-auto"));
    toggle->setProperty("on", cur.sendAuto);
    auto* th = new QHBoxLayout(toggle);
    th->setContentsMargins(0, 4, 0, 4);
    th->setSpacing(10);
    th->addWidget(composeIconLabel(cur.sendAuto ? QStringLiteral("toggle_on") : QStringLiteral("toggle_off"), 20,
                                   cur.sendAuto ? QColor(0xFF0D6EFD) : QColor(0xFF94A3B8), toggle),
                  0, Qt::AlignTop);
    auto* tv = new QVBoxLayout;
    tv->setSpacing(2);
    auto* tl = new QLabel(ComposeTexts::translateWhatISend(), toggle);
    tl->setStyleSheet(QStringLiteral("color: #1E293B; font-size: 14px; font-weight: 600;"));
    tv->addWidget(tl);
    auto* hint = new QLabel(ComposeTexts::translateWhatISendHint(), toggle);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #64748B; font-size: 12px;"));
    tv->addWidget(hint);
    th->addLayout(tv, 1);
    const QString suggested = suggested_;
    // The new value is the opposite of the state drawn, not of whatever is stored at the moment of
    // the tap, so the user gets what the icon promised.
    connect(toggle, &ComposeTapRow::clicked, this, [saveLater, cur, suggested] {
        saveLater(sendToggleChange(cur, suggested));
    });
    v->addWidget(toggle);

    // The language row exists only while outgoing translation is on; turning it on makes the row
    // appear with the rebuild that follows.
    if (cur.sendAuto) {
        auto* send = new QHBoxLayout;
        send->setContentsMargins(30, 10, 0, 0);
        send->setSpacing(6);
        auto* label = new QLabel(ComposeTexts::sendIn(), body_);
        label->setStyleSheet(QStringLiteral("color: #64748B; font-size: 12.5px;"));
        send->addWidget(label);
        // The suggestion is highlighted even while nothing is stored: with sendLang empty and "pt"
        // suggested, the Português chip is filled. Tapping a chip stores that code, which from
        // then on overrides the suggestion.
        const QString chosen = effectiveSendLang(cur, suggested_);
        for (const QString& code : translationLangs())
            addChip(send, QStringLiteral("conv-tr-send-") + code, ComposeTexts::trLangName(code), chosen == code,
                    [saveLater, code] {
                        ConvTranslationChange change;
                        change.sendLang = code;
                        saveLater(change);
                    });
        send->addStretch(1);
        v->addLayout(send);
    }
}

}  // namespace quilta
