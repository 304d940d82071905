/*
 * Paints a message row as two lines of text beside a circle, and a compose button. The row is laid
 * out from both edges: the circle fixes where text starts, while the date and marks are placed
 * from the right and leave `end` as the limit for the first line. Each piece of text reports the
 * width it used, so the next one starts there. Theme colours are read on every paint, so a repaint
 * is enough to pick up new ones.
 */
#include "mail/widgets/mail_row_tile.h"

#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"

#include <QtGui/QPainter>

namespace lettra {

namespace {
QFont rowTileFont(qreal px, int weight = QFont::Normal) {
    QFont f;
    const LettraTheme& t = lettraTheme();
    if (!t.fontFamily.isEmpty()) f.setFamily(t.fontFamily);
    // Pixel sizes are whole numbers of at least 1, so 12.5 becomes 13, and 13.5 becomes 14, the
    // same as the name's size.
    f.setPixelSize(qMax(1, qRound(px)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

QColor rowTileAlpha(quint32 argb, qreal a) {
    QColor c = mailColor(argb);
    c.setAlphaF(a);
    return c;
}

// Draws `text` at x on the baseline row of `line`, elided to `maxWidth`; returns the width used.
int rowTileText(QPainter& p, int x, const QRect& line, const QString& text, const QFont& f, const QColor& c, int maxWidth) {
    // Lets callers pass whatever room is left, even a negative amount, without checking it:
    // nothing is drawn and x does not move.
    if (maxWidth <= 0 || text.isEmpty()) return 0;
    p.setFont(f);
    p.setPen(c);
    const QFontMetrics fm(f);
    const QString shown = fm.elidedText(text, Qt::ElideRight, maxWidth);
    const int w = fm.horizontalAdvance(shown);
    p.drawText(QRect(x, line.top(), w + 1, line.height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
    return w;
}
}  // namespace

std::pair<QString, std::optional<QString>> MailRowTile::correspondent() const {
    QString who = row.who(sentSide());
    // The sender's address is the last resort on the sent side as well.
    if (who.isEmpty()) who = row.fromAddr;
    return splitVia(who);
}

QString MailRowTile::subjectText() const { return row.subject.isEmpty() ? QStringLiteral("—") : row.subject; }

QString MailRowTile::moreRecipients() const {
    // Three recipients give " +2", since the first is already named.
    if (!sentSide() || row.toCount <= 1) return {};
    return QStringLiteral(" +") + QString::number(row.toCount - 1);
}

std::pair<QString, QString> MailRowTile::avatarIdentity() const {
    if (sentSide()) return {row.toName.isEmpty() ? row.toAddr : row.toName, row.toAddr};
    return {splitVia(row.initialsSource()).first, row.fromAddr};
}

// 14 is the row's margin and 10 the column of the unread dot. In a 64 pixel row the circle starts
// 14 pixels down. paint uses this same function, so hit tests based on it match what is drawn.
QRect MailRowTile::circleRect(const QRect& box) { return QRect(box.left() + 14 + 10, box.top() + (box.height() - 36) / 2, 36, 36); }

void MailRowTile::paint(QPainter& p, const QRect& box) const {
    const KTokens& t = lettraTheme().tokens;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Selected wins over active for the fill; the accent bar at the left still marks an active row
    // that is also selected.
    p.fillRect(box, mailColor(selected ? t.accentWeak : active ? t.highlight : t.surface));
    if (active) p.fillRect(QRect(box.left(), box.top(), 3, box.height()), mailColor(t.accent));
    // QRect::bottom() is the last row inside the box, so the divider does not spill into the next
    // tile.
    p.fillRect(QRect(box.left(), box.bottom(), box.width(), 1), mailColor(t.divider));

    const int left = box.left() + 14;
    if (row.unread) {
        p.setPen(Qt::NoPen);
        p.setBrush(mailColor(t.accent));
        p.drawEllipse(QRectF(left + 1.5, box.center().y() - 3.5, 7, 7));
    }
    const QRect circle = circleRect(box);
    // A selected row shows the check even when `selecting` is false.
    if (!selecting && !selected) {
        KAvatarLook look;
        const auto [name, address] = avatarIdentity();
        look.name = name;
        look.email = address;
        look.size = 36;
        // This follows the row's own flag, not the folder that sentSide() looks at.
        if (row.sent) {
            look.background = mailColor(0xFFC8E6C9);
            look.foreground = mailColor(0xFF1B5E20);
        }
        paintKAvatar(p, circle, look);
    } else {
        p.setPen(QPen(mailColor(selected ? t.accent : t.border), 2));
        p.setBrush(selected ? QBrush(mailColor(t.accent)) : QBrush(Qt::NoBrush));
        // Pulled in by 1 pixel so the 2 pixel outline stays within the circle's rectangle.
        p.drawEllipse(QRectF(circle).adjusted(1, 1, -1, -1));
        if (selected)
            p.drawImage(QRect(circle.center().x() - 9, circle.center().y() - 9, 18, 18),
                        KIcon::image(QStringLiteral("check"), 18, Qt::white, p.device()->devicePixelRatioF()));
    }

    // QRect::right() is one less than the true edge, hence the + 1. For a box at x 0 the circle
    // covers 24 to 59 and the text starts at 71.
    const int textLeft = circle.right() + 1 + 11;
    const int right = box.right() - 14;
    const QRect line1(textLeft, box.top() + 8 + 2, right - textLeft, 22);
    const QRect line2(textLeft, line1.bottom() + 2, right - textLeft, 20);

    // Date and marks from the right.
    int end = right;
    const QString date = shortDate(row.date);
    {
        const QFont f = rowTileFont(12);
        const int w = QFontMetrics(f).horizontalAdvance(date);
        end -= w;
        rowTileText(p, end, line1, date, f, mailColor(t.muted), w + 2);
    }
    if (row.hasAttachments) {
        // Each mark takes its 14 pixels and a gap of 5. With `right` at 400 and a date 40 wide,
        // the paperclip sits at 341, the star at 322, and text must end by 316. A missing mark
        // leaves no hole.
        end -= 5 + 14;
        p.drawImage(QRect(end, line1.center().y() - 7, 14, 14),
                    KIcon::image(QStringLiteral("paperclip"), 14, mailColor(t.muted), p.device()->devicePixelRatioF()));
    }
    if (row.flagged) {
        end -= 5 + 14;
        p.drawImage(QRect(end, line1.center().y() - 7, 14, 14),
                    KIcon::image(QStringLiteral("starFilled"), 14, mailColor(0xFFF9AB00), p.device()->devicePixelRatioF()));
    }
    end -= 6;

    int x = textLeft;
    if (sentSide()) {
        const QString prefix = L::t(QStringLiteral("list_to_prefix")) + QLatin1Char(' ');
        x += rowTileText(p, x, line1, prefix, rowTileFont(14), rowTileAlpha(t.muted, 0.8), end - x);
    }
    const auto [name, via] = correspondent();
    const QString more = moreRecipients();
    // Room for "+N" and the count is held back from the name and the service, so a long name is
    // elided instead of pushing them out. They are drawn afterwards against the full `end`.
    int reserve = 0;
    if (!more.isEmpty()) reserve += QFontMetrics(rowTileFont(12.5)).horizontalAdvance(more);
    if (count > 1) reserve += 4 + kCountWidth(count);
    x += rowTileText(p, x, line1, name, rowTileFont(14, row.unread ? QFont::Bold : QFont::Normal),
                     mailColor(row.unread ? t.text : t.muted), end - x - reserve);
    if (via) {
        const QString viaText = QStringLiteral(" · ") + L::t(QStringLiteral("kit_via"), {{QStringLiteral("who"), *via}});
        x += rowTileText(p, x, line1, viaText, rowTileFont(12), mailColor(t.muted), end - x - reserve);
    }
    if (!more.isEmpty()) x += rowTileText(p, x, line1, more, rowTileFont(12.5), mailColor(t.muted), end - x);
    // On a very narrow row the count is left out rather than painted over the marks.
    if (count > 1 && x + 4 + kCountWidth(count) <= end) paintKCount(p, QPoint(x + 4, line1.center().y()), count, false);

    // Subject — snippet.
    int x2 = textLeft;
    // The subject may use the whole line; the snippet gets only what remains, possibly nothing.
    x2 += rowTileText(p, x2, line2, subjectText(), rowTileFont(13.5, row.unread ? QFont::Bold : QFont::Normal),
                      mailColor(t.text), right - x2);
    if (!row.snippet.isEmpty())
        rowTileText(p, x2, line2, QStringLiteral(" — ") + row.snippet, rowTileFont(13.5), mailColor(t.muted), right - x2);
    p.restore();
}

MailComposeButton::MailComposeButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("lettra-compose-wide"));
    setText(L::t(QStringLiteral("compose")));
    setCursor(Qt::PointingHandCursor);
    setFont(rowTileFont(13, QFont::DemiBold));
    setMinimumHeight(36);
    // The label's width is part of sizeHint, so the layout has to be told when the language
    // changes.
    langChanged_ = connect(&L::changes(), &quilta::ObservableBase::changed, this, [this] {
        setText(L::t(QStringLiteral("compose")));
        updateGeometry();
    });
}

// Margin, icon, gap, text, margin: a label 60 wide gives 108. paintEvent repeats these numbers as
// the text's start at 36 and the 48 taken off the width, so change them together.
QSize MailComposeButton::sizeHint() const { return {12 + 16 + 8 + fontMetrics().horizontalAdvance(text()) + 12, 36}; }

void MailComposeButton::paintEvent(QPaintEvent*) {
    const KTokens& t = lettraTheme().tokens;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(mailColor(t.divider), 1));
    p.setBrush(mailColor(t.accentWeak));
    // The half pixel inset centres the 1 pixel outline on whole pixels, which keeps its straight
    // edges sharp.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.drawImage(QRect(12, (height() - 16) / 2, 16, 16), KIcon::image(QStringLiteral("edit"), 16, mailColor(t.accent), devicePixelRatioF()));
    p.setPen(mailColor(t.accent));
    p.setFont(font());
    p.drawText(QRect(36, 0, width() - 48, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace lettra
