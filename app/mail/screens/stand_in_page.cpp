/*
 * Builds a plain page with a back button, a title and a column of muted text lines. The two
 * factory functions only choose the title and lines and leave the layout to the constructor.
 */
#include "mail/screens/stand_in_page.h"

#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

StandInPage::StandInPage(const QString& title, const QStringList& lines, QWidget* parent)
    : QWidget(parent), title_(title), lines_(lines) {
    setObjectName(QStringLiteral("lettra-stand-in"));
    const KTokens& t = lettraTheme().tokens;
    auto* col = mailSurfaceColumn(this);
    auto* bar = new QWidget(this);
    bar->setFixedHeight(56);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(6, 0, 16, 0);
    auto* back = new KIconButton(QStringLiteral("back"), L::t(QStringLiteral("back")), bar);
    back->setObjectName(QStringLiteral("lettra-stand-in-back"));
    connect(back, &QAbstractButton::clicked, this, &StandInPage::closed);
    row->addWidget(back);
    auto* head = new QLabel(title, bar);
    // The title can be a mail's subject, so plain format shows any tags in it as typed.
    head->setTextFormat(Qt::PlainText);
    head->setStyleSheet(QStringLiteral("font-size: 17px; font-weight: 600; color: %1;").arg(mailColor(t.text).name()));
    row->addWidget(head, 1);
    col->addWidget(bar);
    auto* line = new QFrame(this);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(mailColor(t.divider).name()));
    col->addWidget(line);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(28, 24, 28, 24);
    body->setSpacing(8);
    for (const QString& text : lines) {
        auto* l = new QLabel(text, this);
        // These lines can carry sender text, so they are not read as rich text either.
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        l->setStyleSheet(QStringLiteral("font-size: 14px; color: %1;").arg(mailColor(t.muted).name()));
        body->addWidget(l);
    }
    body->addStretch();
    col->addLayout(body, 1);
}

// Returns a new page without naming a parent, so the caller has to place it.
StandInPage* StandInPage::notYet(const QString& title) { return new StandInPage(title, {L::t(QStringLiteral("auth_soon"))}); }

StandInPage* StandInPage::reader(const MailRow& row, const QString& folder, int index, int count) {
    QStringList lines;
    const QString who = row.who(Folders::isSentSide(folder));
    // Falls back to the sender's address when there is no name to show.
    lines << (who.isEmpty() ? row.fromAddr : who);
    // A zero date adds no line.
    if (row.date) lines << longDate(row.date);
    // The index counts from 0 and the text from 1: index 2 of 10 shows 3 and 10. A negative index
    // or an empty count drops the line.
    if (index >= 0 && count > 0)
        lines << L::t(QStringLiteral("rd_pos"), {{QStringLiteral("a"), QString::number(index + 1)}, {QStringLiteral("n"), QString::number(count)}});
    lines << L::t(QStringLiteral("auth_soon"));
    auto* page = new StandInPage(row.subject.isEmpty() ? L::t(QStringLiteral("rd_no_subject")) : row.subject, lines);
    // Replaces the object name given by the constructor, so this page can be told apart from
    // notYet().
    page->setObjectName(QStringLiteral("lettra-reader-stand-in"));
    return page;
}

}  // namespace lettra
