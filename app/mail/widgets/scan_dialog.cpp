/*
 * Shows an attachment's scan verdict as a small coloured chip and, for files that need it, asks
 * the user to confirm in a modal dialog. The chip holds one optional scan and redraws its icon,
 * label, colours and tooltip from it in restyle(), so a new verdict only has to replace scan_ and
 * call that. The dialog is built once in its constructor from the scan it is given and keeps a
 * copy, because setAcknowledged() later needs the verdict again to decide whether the confirm
 * button is enabled. Callers go through ask(), which skips the dialog when the scan needs no
 * confirmation.
 */
#include "mail/widgets/scan_dialog.h"

#include "mail/core/icons.h"
#include "mail/core/theme.h"
#include "mail/l10n/l.h"
#include "mail/widgets/common.h"
#include "mail/widgets/dialog_shell.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {

// Style sheets here take "#rrggbb", so the alpha byte is masked off and the rest is padded to six
// digits: 0xFF137333 gives "#137333" and 0xFF00000A gives "#00000a". Without the padding, a colour
// with a low red part would come out too short.
QString sdHex(quint32 argb) { return QStringLiteral("#%1").arg(argb & 0xFFFFFF, 6, 16, QLatin1Char('0')); }

// The error red reads too dark on the dark panel (under 3:1): there its lighter tone is used.
constexpr quint32 kDangerOnDark = 0xFFF28B82;

// Server text shown as plain text: direction controls neutralised so a name cannot read backwards.
QString sdPlain(const QString& s) {
    // Unicode format characters are dropped, not replaced: a name holding U+202E (right-to-left
    // override) loses just that character and reads in its stored order. Zero-width characters of
    // the same category go too.
    QString out;
    out.reserve(s.size());
    for (const QChar c : s)
        if (c.category() != QChar::Other_Format) out += c;
    return out;
}

// Text is filtered by sdPlain() and then shown with PlainText, so markup inside a file name or
// reason appears literally instead of being rendered.
QLabel* sdLabel(const QString& text, QWidget* parent, const QString& css) {
    auto* l = new QLabel(sdPlain(text), parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setStyleSheet(css);
    return l;
}

}  // namespace

// The order of tests matters: a missing scan is handled before scan is dereferenced, and whatever
// is neither isSafe() nor isDanger() falls through to the warning look. Only the checking look
// follows the theme; the other three use fixed colours.
ScanChip::Look ScanChip::lookFor(const std::optional<AttachmentScan>& scan) {
    const KTokens& t = lettraTheme().tokens;
    if (!scan) return {QStringLiteral("scan_checking"), QStringLiteral("clock"), t.muted, t.dark ? 0xFF2A2F36u : 0xFFF1F3F4u, 0};
    if (scan->isSafe()) return {QStringLiteral("scan_safe"), QStringLiteral("check"), 0xFF137333, 0xFFE6F4EA, 0xFFA8DAB5};
    if (scan->isDanger()) return {QStringLiteral("scan_danger"), QStringLiteral("info"), 0xFFB3261E, 0xFFFCE8E6, 0xFFF4B4AE};
    return {QStringLiteral("scan_warn"), QStringLiteral("help"), 0xFF8A5A00, 0xFFFEF7E0, 0xFFF6D77A};
}

// Reasons are filtered one by one and joined, so two of them read "A / B". A warning or danger
// verdict without reasons gives an empty string, and Qt then shows no tooltip.
QString ScanChip::tooltipFor(const std::optional<AttachmentScan>& scan) {
    if (!scan) return L::t(QStringLiteral("scan_checking"));
    if (scan->isSafe())
        return L::t(scan->engine == QLatin1String("clamav+rules") ? QStringLiteral("scan_tip_av") : QStringLiteral("scan_tip_rules"));
    QStringList parts;
    for (const AttachmentScanReason& r : scan->reasons) parts.append(sdPlain(scanReasonText(r)));
    return parts.join(QStringLiteral(" / "));
}

ScanChip::ScanChip(std::optional<AttachmentScan> scan, std::function<void()> onTap, QWidget* parent)
    : QFrame(parent), scan_(std::move(scan)), onTap_(std::move(onTap)) {
    // restyle() selects the chip by this object name, so the name and the "#lettra-scan-chip" rule
    // must change together or the background and border vanish.
    setObjectName(QStringLiteral("lettra-scan-chip"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(7, 3, 7, 3);
    row->setSpacing(4);
    icon_ = new QLabel(this);
    label_ = new QLabel(this);
    label_->setTextFormat(Qt::PlainText);
    row->addWidget(icon_);
    row->addWidget(label_);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    if (onTap_) setCursor(Qt::PointingHandCursor);
    restyle();
}

void ScanChip::setScan(std::optional<AttachmentScan> scan) {
    scan_ = std::move(scan);
    restyle();
}

QString ScanChip::labelText() const { return label_->text(); }

// Needs icon_ and label_ to exist, so the constructor calls it last. Colours come from the theme
// at the moment of the call. A border of 0 becomes a transparent 1px border rather than none,
// which keeps the chip's frame the same width when a verdict arrives.
void ScanChip::restyle() {
    const Look look = lookFor(scan_);
    icon_->setPixmap(QPixmap::fromImage(KIcon::image(look.icon, 12, mailColor(look.text))));
    label_->setText(L::t(look.labelKey));
    QFont f = label_->font();
    f.setPixelSize(11);
    f.setBold(true);
    label_->setFont(f);
    label_->setStyleSheet(QStringLiteral("color: %1;").arg(sdHex(look.text)));
    setStyleSheet(QStringLiteral("#lettra-scan-chip { background: %1; border: 1px solid %2; border-radius: 10px; }")
                      .arg(sdHex(look.fill), look.border ? sdHex(look.border) : QStringLiteral("transparent")));
    setToolTip(tooltipFor(scan_));
}

void ScanChip::mouseReleaseEvent(QMouseEvent* e) {
    QFrame::mouseReleaseEvent(e);
    // A press that is dragged off the chip before release does not count as a tap. Without a
    // callback the chip is for display only.
    if (onTap_ && rect().contains(e->position().toPoint())) onTap_();
}

ScanDialog::ScanDialog(const QString& filename, const AttachmentScan& scan, bool openMode, QWidget* parent)
    : QDialog(parent), scan_(scan) {
    setObjectName(QStringLiteral("lettra-scan-dialog"));
    setModal(true);
    const KTokens& t = lettraTheme().tokens;
    const bool danger = scan.isDanger();
    setWindowTitle(L::t(danger ? QStringLiteral("scan_title_danger") : QStringLiteral("scan_title_warn")));
    setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(sdHex(t.text)));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(20, 18, 20, 14);
    lay->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    // The empty callback makes this chip a plain badge: no hand cursor and no action on release.
    head->addWidget(new ScanChip(scan, {}, this));
    auto* title = sdLabel(windowTitle(), this, QStringLiteral("font-size: 17px; font-weight: 600;"));
    title->setObjectName(QStringLiteral("scan-title"));
    head->addWidget(title, 1);
    lay->addLayout(head);
    lay->addSpacing(12);

    // Only the file name, reasons, entries and acknowledgement scroll. The title row and buttons
    // stay outside the scroll area, so a long list cannot push them out of the window.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("scan-body"));
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto* name = sdLabel(filename, body, QStringLiteral("font-weight: 600;"));
    name->setObjectName(QStringLiteral("scan-file"));
    col->addWidget(name);
    col->addSpacing(6);
    col->addWidget(sdLabel(L::t(danger ? QStringLiteral("scan_intro_danger") : QStringLiteral("scan_intro_warn")), body,
                           QStringLiteral("color: %1;").arg(sdHex(t.muted))));
    if (!scan.reasons.isEmpty()) {
        col->addSpacing(10);
        auto* heading = sdLabel(L::t(QStringLiteral("scan_reasons")), body, QStringLiteral("font-weight: 700;"));
        heading->setObjectName(QStringLiteral("scan-reasons"));
        col->addWidget(heading);
        for (const AttachmentScanReason& r : scan.reasons) {
            col->addSpacing(3);
            auto* line = sdLabel(QStringLiteral("• ") + scanReasonText(r), body, {});
            line->setObjectName(QStringLiteral("scan-reason"));
            col->addWidget(line);
        }
    }
    if (!scan.entries.isEmpty()) {
        col->addSpacing(10);
        col->addWidget(sdLabel(L::t(QStringLiteral("scan_contents")), body, QStringLiteral("font-weight: 700;")));
        col->addSpacing(4);
        auto* box = new QFrame(body);
        box->setObjectName(QStringLiteral("scan-entries"));
        box->setStyleSheet(QStringLiteral("#scan-entries { background: %1; border-radius: 8px; } QLabel { font-size: 12.5px; }")
                               .arg(t.dark ? QStringLiteral("#22272e") : QStringLiteral("#f8f9fa")));
        auto* list = new QVBoxLayout(box);
        list->setContentsMargins(10, 6, 10, 6);
        list->setSpacing(1);
        // With 12 entries all 12 are listed; with 100 only the first kShownEntries (30) are.
        const int shown = int(qMin<qsizetype>(kShownEntries, scan.entries.size()));
        for (int i = 0; i < shown; ++i) {
            const AttachmentScanEntry& e = scan.entries.at(i);
            QString line = sdPlain(e.name);
            if (e.encrypted) line += QStringLiteral(" 🔒 ") + L::t(QStringLiteral("scan_pw"));
            entryLines_.append(line);
            auto* l = new QLabel(box);
            l->setTextFormat(Qt::PlainText);
            // The visible text is cut at 460 pixels, while the tooltip and entryLines_ keep the
            // whole line, password note included.
            l->setText(l->fontMetrics().elidedText(line, Qt::ElideRight, 460));
            l->setToolTip(line);
            list->addWidget(l);
        }
        // The remainder is counted from entryCount, not from the size of entries, so it also
        // covers files the scan counted but did not list: 30 shown of an entryCount of 100 gives n
        // = 70. When nothing remains, moreLine_ stays empty.
        if (scan.entryCount > shown) {
            moreLine_ = L::t(QStringLiteral("scan_more_files"), {{QStringLiteral("n"), QString::number(scan.entryCount - shown)}});
            auto* more = sdLabel(moreLine_, box, {});
            more->setObjectName(QStringLiteral("scan-more"));
            list->addWidget(more);
        }
        col->addWidget(box);
    }
    if (danger) {
        col->addSpacing(10);
        // Created only for a dangerous file, so ackBox_ stays null for a warning and has to be
        // tested before use.
        ackBox_ = new QCheckBox(L::t(QStringLiteral("scan_ack")), body);
        ackBox_->setObjectName(QStringLiteral("scan-ack"));
        ackBox_->setStyleSheet(QStringLiteral("QCheckBox { font-weight: 600; color: %1; }").arg(sdHex(t.text)));
        // setAcknowledged() dereferences confirm_, which is created further down. Connecting here
        // works because nothing toggles the box before the constructor has finished.
        connect(ackBox_, &QCheckBox::toggled, this, &ScanDialog::setAcknowledged);
        col->addWidget(ackBox_);
    }
    col->addStretch(1);
    scroll->setWidget(body);
    scroll->viewport()->setAutoFillBackground(false);
    // Must come after setWidget(), which switches the widget's background fill on. Set earlier, it
    // would be undone and the body would cover the dialog's own background.
    body->setAutoFillBackground(false);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, #scan-body { background: transparent; }"));
    lay->addWidget(scroll, 1);
    lay->addSpacing(12);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new QPushButton(L::t(QStringLiteral("cancel")), this);
    cancel->setObjectName(QStringLiteral("scan-cancel"));
    cancel->setFlat(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    actions->addWidget(cancel);
    confirm_ = new QPushButton(L::t(openMode ? QStringLiteral("scan_open_anyway") : QStringLiteral("scan_download_anyway")), this);
    confirm_->setObjectName(QStringLiteral("scan-confirm"));
    confirm_->setFlat(true);
    confirm_->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; } QPushButton:disabled { color: %2; }")
                                .arg(danger ? sdHex(t.dark ? kDangerOnDark : MailColors::kError) : sdHex(t.accent), sdHex(t.muted)));
    connect(confirm_, &QPushButton::clicked, this, &QDialog::accept);
    actions->addWidget(confirm_);
    lay->addLayout(actions);
    // Opening or keeping a flagged file is never the default: Enter cancels.
    confirm_->setAutoDefault(false);
    // Push buttons in a dialog are auto-default and become the default when focused. With that
    // switched off for the confirm button, Enter cancels even while the confirm button has the
    // focus.
    cancel->setDefault(true);
    confirm_->setEnabled(!danger);
    MailDialogShell::dress(this);
    resize(480, 420);
}

// Reached both from the check box and from code. When called from code, setChecked() emits toggled
// and re-enters once with the same value; the isChecked() test then stops the loop. For a file
// that is not dangerous the confirm button stays enabled whatever is passed.
void ScanDialog::setAcknowledged(bool on) {
    ack_ = on;
    if (ackBox_ && ackBox_->isChecked() != on) ackBox_->setChecked(on);
    confirm_->setEnabled(!scan_.isDanger() || ack_);
}

// A scan that needs no confirmation returns true at once, without building a dialog. Otherwise
// exec() blocks until the dialog closes, and Cancel, Escape or closing the window gives false.
bool ScanDialog::ask(QWidget* parent, const QString& filename, const AttachmentScan& scan, bool openMode) {
    if (!scan.needsConfirm()) return true;
    ScanDialog dialog(filename, scan, openMode, parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace lettra
