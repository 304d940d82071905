/*
 * Draws one row for an outbox entry that belongs in the current folder and hides itself when there
 * is none. MailOutbox::changed, a language change and setFolder all lead to the same full rebuild,
 * which filters the entries through shownIn into shown_ and makes the row widgets anew. The row
 * buttons carry an index into shown_, so the list and the widgets have to be replaced together.
 * Opening or discarding acts on the composer or the outbox; the rows follow when the outbox
 * reports a change.
 */
#include "mail/screens/compose/outbox_strip.h"

#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/compose/compose_state.h"
#include "mail/screens/compose/send_job.h"
#include "mail/screens/folders/page_parts.h"
#include "mail/widgets/common.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {

bool obFailed(const MailOutboxEntry& e) { return e.state == MailOutboxEntry::State::failed; }

QPushButton* obButton(const QString& text, QWidget* parent, const QColor& ink) {
    auto* b = new QPushButton(text, parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(pageFont(12.5, QFont::Medium));
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 4px 8px; }"
                                    "QPushButton:hover { text-decoration: underline; }")
                         .arg(ink.name()));
    return b;
}

}  // namespace

OutboxStrip::OutboxStrip(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("lettra-outbox-strip"));
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    connect(&MailOutbox::I(), &MailOutbox::changed, this, &OutboxStrip::rebuild);
    langChanged_ = connect(&L::changes(), &quilta::ObservableBase::changed, this, [this] { rebuild(); });
    rebuild();
}

void OutboxStrip::setFolder(const QString& folder) {
    if (folder == folder_) return;
    folder_ = folder;
    rebuild();
}

// Whatever has not failed, waiting as well as delivering, passes in every folder; a failed entry
// passes in Sent and Drafts alone. With one waiting and one failed entry, INBOX gets 1 row and
// INBOX.Sent gets 2.
QList<MailOutboxEntry> OutboxStrip::shownIn(const QString& folder, const QList<MailOutboxEntry>& entries) {
    const bool keeps = folder == QLatin1String("INBOX.Sent") || folder == QLatin1String("INBOX.Drafts");
    QList<MailOutboxEntry> out;
    for (const MailOutboxEntry& e : entries)
        if (!obFailed(e) || keeps) out.append(e);
    return out;
}

void OutboxStrip::openRow(int index) {
    if (index < 0 || index >= shown_.size()) return;
    // A copy, since a change of the outbox during the calls below would rebuild the strip and
    // replace shown_.
    const MailOutboxEntry entry = shown_.at(index);
    // Its notice has done its job once the mail is open.
    const auto& bar = MailMessageBar::I().current();
    // The bar is recognised by the text that showNotSent gave it for this entry; a bar with other
    // text stays up.
    if (bar && bar->text == SendJob::notSentText(entry)) MailMessageBar::I().hideCurrent();
    if (ComposeState::opener()) ComposeState::opener()(SendJob::paramsOf(entry));
}

void OutboxStrip::discardRow(int index) {
    if (index < 0 || index >= shown_.size()) return;
    MailOutbox::I().remove(shown_.at(index).id);
}

void OutboxStrip::rebuild() {
    // takeAt hands over the layout item but not its widget, so both are disposed of here. The
    // widget goes by deleteLater because a rebuild can start from a click on a button inside that
    // very row, which must outlive its own signal.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    shown_ = shownIn(folder_, MailOutbox::I().entries());
    rowTexts_.clear();
    const KTokens& t = lettraTheme().tokens;
    for (int i = 0; i < shown_.size(); ++i) {
        const MailOutboxEntry& e = shown_.at(i);
        const bool failed = obFailed(e);
        const QColor ink = failed ? mailColor(MailColors::kError) : mailColor(t.muted);
        const QString status = L::t(failed ? QStringLiteral("kit_outbox_failed") : QStringLiteral("kit_outbox_sending"));
        rowTexts_.append(SendJob::shownSubject(e) + QStringLiteral(" · ") + status);

        auto* row = new QFrame(this);
        row->setObjectName(QStringLiteral("lettra-outbox-row"));
        // The id selector keeps the background and border on the row's frame; a rule without it
        // would reach the labels inside too.
        row->setStyleSheet(QStringLiteral("#lettra-outbox-row { background: %1; border: none; border-bottom: 1px solid %2; }")
                               .arg(mailColor(failed ? 0xFFFDECEA : t.panel).name(), mailColor(t.divider).name()));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(14, 6, 8, 6);
        line->setSpacing(8);
        auto* pic = new QLabel(row);
        pic->setPixmap(QPixmap::fromImage(KIcon::image(failed ? QStringLiteral("alert") : QStringLiteral("send"), 16, ink, devicePixelRatioF())));
        line->addWidget(pic);
        auto* text = new MailElidedLabel(SendJob::shownSubject(e), row);
        // The subject is free text: with the label's automatic format, one containing HTML would
        // be rendered instead of shown as typed.
        text->setTextFormat(Qt::PlainText);
        text->setFont(pageFont(13, QFont::Medium));
        text->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(mailColor(t.text).name()));
        line->addWidget(text, 1);
        auto* state = new QLabel(status, row);
        state->setFont(pageFont(12.5, failed ? QFont::Medium : QFont::Normal));
        state->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ink.name()));
        line->addWidget(state);
        if (failed) {
            auto* open = obButton(L::t(QStringLiteral("kit_open_again")), row, mailColor(t.accent));
            connect(open, &QPushButton::clicked, this, [this, i] { openRow(i); });
            line->addWidget(open);
            auto* discard = obButton(L::t(QStringLiteral("kit_outbox_discard")), row, mailColor(t.muted));
            connect(discard, &QPushButton::clicked, this, [this, i] { discardRow(i); });
            line->addWidget(discard);
        }
        rows_->addWidget(row);
    }
    setVisible(!shown_.isEmpty());
}

}  // namespace lettra
