/*
 * Shows the attachments of a message as cards in a grid and runs their download and preview. Each
 * tile asks for its safety verdict when built, and a click goes through that verdict, perhaps a
 * question to the user, before anything is fetched or shown. The tile's look is derived from
 * `scan_` and `busy_` in follow(), which has to run after either changes. The actions are
 * coroutines that can outlive their tile, so they hold a QPointer and test it after each wait
 * before touching members. The question and the preview page are reached through replaceable hooks
 * shared by all tiles.
 */
#include "mail/widgets/attachment_tile.h"

#include "core/base/fire_and_forget.h"
#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/mail_api.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/widgets/attachment_preview_page.h"
#include "mail/widgets/common.h"
#include "mail/widgets/mail_files.h"
#include "mail/widgets/scan_dialog.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {

struct AtHooks {
    AttachmentTile::Confirm confirm;
    AttachmentTile::PreviewOpener opener;
};

// Builds a fresh set each time, so resetForTest() can put the original behaviour back by
// assignment.
AtHooks atDefaults() {
    AtHooks h;
    h.confirm = [](QWidget* context, const QString& filename, const AttachmentScan& scan, bool openMode) {
        return ScanDialog::ask(context, filename, scan, openMode);
    };
    h.opener = [](QWidget* context, qint64 uid, const QString& folder, const MailAttachment& a) {
        AttachmentPreviewPage::open(context, uid, folder, a);
    };
    return h;
}

// One set for the whole process: replacing a hook affects existing tiles as well, since they look
// it up at the moment of use.
AtHooks& atHooks() {
    static AtHooks hooks = atDefaults();
    return hooks;
}

QString atCss(double px, quint32 colour, const QString& extra = {}) {
    return QStringLiteral("font-size: %1px; color: %2; %3").arg(px).arg(mailColor(colour).name(), extra);
}

// Starts a task nobody awaits.
void atSpawn(QCoro::Task<void> task) { quilta::fireAndForget(std::move(task)); }

}  // namespace

// Makes a name fit for a one-line label. Line breaks and tabs turn into blanks, so "a\nb.pdf"
// shows as "a b.pdf". This is for display; the stored name in `a_` stays as it came.
QString attachmentPlainName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Format) continue;  // direction overrides and marks
        out += (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) ? QChar(QLatin1Char(' ')) : c;
    }
    return out;
}

AttachmentTile::Confirm& AttachmentTile::confirm() { return atHooks().confirm; }
AttachmentTile::PreviewOpener& AttachmentTile::previewOpener() { return atHooks().opener; }
void AttachmentTile::resetForTest() { atHooks() = atDefaults(); }

// "Photo.JPG" gives "jpg" and "a.tar.gz" gives "gz"; a name without a dot, or with more than eight
// characters after the last one, gives an empty text.
QString AttachmentTile::extensionOf(const QString& filename) {
    static const QRegularExpression re(QStringLiteral("\\.([a-z0-9]{1,8})$"));
    const QRegularExpressionMatch m = re.match(filename.toLower());
    return m.hasMatch() ? m.captured(1) : QString();
}

// The colour 0 stands for the theme's accent and 1 for its muted colour; other values are used as
// they are. follow() resolves them, so the glyph keeps up with the theme. The preview kind is
// asked first, so a PDF known by its type alone still gets the PDF glyph.
AttachmentTile::Glyph AttachmentTile::glyphFor(const MailAttachment& a) {
    const QString kind = attachmentPreviewKind(a);
    if (kind == QLatin1String("image")) return {QStringLiteral("eye"), 0xFF188038};
    if (kind == QLatin1String("pdf")) return {QStringLiteral("file"), 0xFFD93025};
    if (kind == QLatin1String("office")) return {QStringLiteral("file"), 0};
    const QString e = extensionOf(a.filename);
    static const QStringList archives{QStringLiteral("zip"), QStringLiteral("rar"), QStringLiteral("7z"), QStringLiteral("gz"),
                                      QStringLiteral("tar")};
    if (archives.contains(e)) return {QStringLiteral("archive"), 1};
    if (e == QLatin1String("ics")) return {QStringLiteral("calendar"), 0};
    if (e == QLatin1String("html") || e == QLatin1String("htm")) return {QStringLiteral("globe"), 1};
    if (e == QLatin1String("eml") || e == QLatin1String("msg")) return {QStringLiteral("mail"), 1};
    return {QStringLiteral("paperclip"), 1};
}

// `kind_` is computed from `a_`, not from the moved-from argument, so `a_` must stay declared
// before `kind_` in the class.
AttachmentTile::AttachmentTile(qint64 uid, QString folder, MailAttachment attachment, QWidget* parent)
    : QFrame(parent), uid_(uid), folder_(std::move(folder)), a_(std::move(attachment)), kind_(attachmentPreviewKind(a_)) {
    setObjectName(QStringLiteral("lettra-attachment"));
    setMinimumWidth(kMinWidth);
    setMaximumWidth(kMaxWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    const KTokens& t = lettraTheme().tokens;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 6, 8);
    row->setSpacing(0);
    glyph_ = new QLabel(this);
    glyph_->setFixedSize(34, 34);
    glyph_->setAlignment(Qt::AlignCenter);
    glyph_->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;").arg(mailColor(t.accentWeak).name()));
    row->addWidget(glyph_, 0, Qt::AlignVCenter);
    row->addSpacing(10);
    auto* col = new QVBoxLayout;
    col->setSpacing(2);
    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("lettra-attachment-name"));
    name_->setTextFormat(Qt::PlainText);
    name_->setStyleSheet(atCss(13, t.text, QStringLiteral("font-weight: 600;")));
    name_->setMinimumWidth(40);
    // With the horizontal size hint ignored, a long name cannot widen the card; the text is elided
    // to whatever width the layout gives.
    name_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const QString shown = attachmentPlainName(a_.filename);
    name_->setToolTip(shown);
    col->addWidget(name_);
    size_ = new QLabel(sizeLine(), this);
    size_->setObjectName(QStringLiteral("lettra-attachment-size"));
    size_->setTextFormat(Qt::PlainText);
    size_->setStyleSheet(atCss(11.5, t.muted));
    size_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    col->addWidget(size_);
    QPointer<AttachmentTile> self(this);
    // The chip reacts once a verdict is there that needs a question. The pointer guards against
    // the callback running after the tile is gone.
    chip_ = new ScanChip(std::nullopt, [self] {
        if (self && self->scan_ && self->scan_->needsConfirm()) atSpawn(self->download());
    }, this);
    col->addWidget(chip_, 0, Qt::AlignLeft);
    row->addLayout(col, 1);
    // Without a preview kind there is no eye button and `eye_` stays unset.
    if (!kind_.isEmpty()) {
        eye_ = new KIconButton(QStringLiteral("eye"), L::t(QStringLiteral("rd_view_online")), this, 18, 44);
        eye_->setObjectName(QStringLiteral("lettra-attachment-preview"));
        eye_->setColor(mailColor(t.accent));
        connect(eye_, &QAbstractButton::clicked, this, [this] { atSpawn(preview()); });
        row->addWidget(eye_);
    }
    down_ = new KIconButton(QStringLiteral("download"), L::t(QStringLiteral("download")), this, 18, 44);
    down_->setObjectName(QStringLiteral("lettra-attachment-download"));
    connect(down_, &QAbstractButton::clicked, this, [this] { atSpawn(download()); });
    row->addWidget(down_);
    spinner_ = new QTimer(this);
    spinner_->setInterval(50);
    // 30 degrees every 50 ms makes a full turn in 600 ms. The timer is started and stopped by
    // follow().
    connect(spinner_, &QTimer::timeout, this, [this] {
        spin_ = (spin_ + 30) % 360;
        glyph_->update();
        update();
    });
    // Must come after the labels, chip, download button and timer are created, as follow() uses
    // them all. At this point the card shows the state without a verdict.
    follow();
    // The verdict: asked now, shared with every other tile, preview and download of this file.
    atSpawn([](QPointer<AttachmentTile> tile, qint64 uid, QString folder, MailAttachment a) -> QCoro::Task<void> {
        // The lambda takes parameters instead of captures: parameters are copied into the
        // coroutine's frame, while captures would vanish with the temporary lambda at the first
        // wait.
        const AttachmentScan s = co_await scanAttachment(uid, folder, a);
        if (!tile) co_return;
        tile->scan_ = s;
        tile->follow();
        // With a verdict already cached this can run inside the constructor, before anyone has
        // connected to the signal.
        emit tile->scanArrived();
    }(self, uid_, folder_, a_));
}

QString AttachmentTile::sizeLine() const {
    QString line = humanBytes(a_.size);
    if (!kind_.isEmpty()) line += QStringLiteral(" · ") + L::t(QStringLiteral("att_open_preview"));
    return line;
}

void AttachmentTile::follow() {
    const KTokens& t = lettraTheme().tokens;
    const bool danger = scan_ && scan_->isDanger();
    setStyleSheet(QStringLiteral("#lettra-attachment { background: %1; border: 1px solid %2; border-radius: 12px; }")
                      .arg(mailColor(t.surface).name(), mailColor(danger ? kDangerBorder : t.border).name()));
    setProperty("danger", danger);
    const QFontMetrics fm(name_->font());
    const QString shown = attachmentPlainName(a_.filename);
    // The floor of 40 keeps some text when the label has no real width yet; resizeEvent() elides
    // again once it has.
    name_->setText(fm.elidedText(shown, Qt::ElideRight, std::max(40, name_->width())));
    chip_->setScan(scan_);
    chip_->setCursor(scan_ && scan_->needsConfirm() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Disabling the button is the visible half; download() also tests `busy_`, since the chip and
    // the card can start it too.
    down_->setEnabled(!busy_);
    if (busy_) {
        glyph_->setPixmap(QPixmap());
        // follow() may run again during a download, for instance when the verdict arrives, so a
        // running timer is left alone.
        if (!spinner_->isActive()) spinner_->start();
    } else {
        spinner_->stop();
        const Glyph g = glyphFor(a_);
        const QColor c = g.colour == 0 ? mailColor(t.accent) : g.colour == 1 ? mailColor(t.muted) : mailColor(g.colour);
        glyph_->setPixmap(QPixmap::fromImage(KIcon::image(g.icon, 18, c)));
    }
    update();
}

void AttachmentTile::resizeEvent(QResizeEvent* e) {
    QFrame::resizeEvent(e);
    const QFontMetrics fm(name_->font());
    // Elided from the full name, not from the label's present text, so a card that grows gets its
    // letters back.
    name_->setText(fm.elidedText(attachmentPlainName(a_.filename), Qt::ElideRight, std::max(40, name_->width())));
    const QFontMetrics sm(size_->font());
    size_->setText(sm.elidedText(sizeLine(), Qt::ElideRight, std::max(40, size_->width())));
}

void AttachmentTile::paintEvent(QPaintEvent* e) {
    QFrame::paintEvent(e);
    if (!busy_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect box = glyph_->geometry();
    paintRing(p, QRect(box.center().x() - 9, box.center().y() - 9, 18, 18));
}

void AttachmentTile::paintRing(QPainter& p, const QRect& box) {
    QPen pen(mailColor(lettraTheme().tokens.accent), 2);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // Moved in by half the pen's width so the stroke stays inside the box.
    const QRectF r = QRectF(box).adjusted(1, 1, -1, -1);
    // Qt counts arcs in sixteenths of a degree, from three o'clock, anticlockwise when positive.
    // This one starts at twelve and runs clockwise: progress 0.25 spans -1440, a quarter turn. The
    // cap at 1.0 covers more bytes than announced.
    if (progress_ > 0) p.drawArc(r, 90 * 16, -int(std::min(1.0, progress_) * 360 * 16));
    else p.drawArc(r, -spin_ * 16, 270 * 16);  // no length announced: spins
}

void AttachmentTile::mouseReleaseEvent(QMouseEvent* e) {
    const QPoint at = e->position().toPoint();
    // A tap on a chip that asks is the chip's own (it starts the download); elsewhere the card's.
    QWidget* hit = childAt(at);
    // childAt() returns the innermost widget, which may be a child of the chip, hence the ancestor
    // test.
    const bool onChip = hit && (hit == chip_ || chip_->isAncestorOf(hit));
    // A press released outside the card does nothing. A chip that has nothing to ask counts as
    // part of the card.
    if (e->button() == Qt::LeftButton && rect().contains(at) && !(onChip && scan_ && scan_->needsConfirm())) activate();
    e->accept();
}

void AttachmentTile::activate() { atSpawn(kind_.isEmpty() ? download() : preview()); }

// Settles whether a download may go on. A safe file gives {true, false} without a question, an
// accepted warning the same, an accepted danger {true, true}, and a refusal {false, false}. The
// second value tells the download that the user has agreed to a dangerous file.
QCoro::Task<AttachmentTile::Guard> AttachmentTile::guard() {
    QPointer<AttachmentTile> self(this);
    const bool had = scan_.has_value();
    AttachmentScan s;
    if (had) {
        s = *scan_;
    } else {
        const qint64 uid = uid_;
        const QString folder = folder_;
        const MailAttachment att = a_;
        s = co_await scanAttachment(uid, folder, att);
    }
    if (!self) co_return Guard{};
    // A verdict fetched here is stored and shown at once, so the card already matches the question
    // that follows.
    if (!had) {
        scan_ = s;
        follow();
    }
    if (!s.needsConfirm()) co_return Guard{true, false};
    const bool yes = confirm()(this, a_.filename, s, false);
    // The tile may have been destroyed while the question was open.
    if (!self) co_return Guard{};
    co_return Guard{yes, yes && s.isDanger()};
}

QCoro::Task<void> AttachmentTile::download() {
    if (busy_) co_return;
    QPointer<AttachmentTile> self(this);
    const Guard g = co_await guard();
    // `busy_` is tested again because two clicks can both pass the first test while guard() waits
    // for the verdict or the answer; the later one stops here.
    if (!self || !g.go || busy_) co_return;
    // Set after guard(), so a card whose question is still open does not look busy and a refusal
    // has nothing to undo.
    busy_ = true;
    progress_ = 0;
    follow();
    try {
        const QString path = MailFiles::privatePath(MailFiles::downloadName(uid_, a_.filename));
        MailApi api(AppState::instance());
        const qint64 uid = uid_;
        const QString folder = folder_;
        const MailAttachment att = a_;
        const bool ack = g.ack;
        MailProgress onProgress = [self](qint64 done, qint64 total) {
            // Without a known total, progress stays 0, which paintRing() draws as a turning arc.
            // With it, 3 of 12 MB gives 0.25.
            if (!self || total <= 0) return;
            self->progress_ = double(done) / double(total);
            self->update();
        };
        co_await api.downloadAttachment(uid, att, folder, path, ack, onProgress);
        if (!self) co_return;  // the reader closed: the file is not opened
        MailFiles::seal(path);
        // Cleared before the file is shared or opened, so the card is usable again while that goes
        // on.
        busy_ = false;
        lastDownload_ = path;
        follow();
        const bool danger = g.ack || (scan_ && scan_->isDanger());
        // Drops everything up to the first underscore and keeps later ones: "12_my_file.txt" gives
        // "my_file.txt".
        const QString shownName = MailFiles::downloadName(uid_, a_.filename).section(QLatin1Char('_'), 1);
        if (danger || MailFiles::neverOpen(path)) {
            // Never started from here: saved where the user says and shown in its folder.
            if (MailShare::shareFile(this, path, shownName)) MailMessageBar::I().toast(L::t(QStringLiteral("app_attachment_saved")));
        } else if (MailDesktop::openFile()(path, a_.mimeType)) {
            MailMessageBar::I().toast(L::t(QStringLiteral("app_attachment_saved")));
        } else {
            // When no application takes the file, the user is told so and then offered to save it
            // elsewhere, so the download is not lost.
            MailMessageBar::I().toast(L::t(QStringLiteral("app_att_no_app")));
            MailShare::shareFile(this, path, shownName);
        }
        // True means the transfer ended without an exception; it is also sent when no application
        // opened the file or the user did not save it.
        emit downloadFinished(true);
    } catch (...) {
        if (!self) co_return;
        // Reset on failure as well; otherwise the button would stay disabled and later downloads
        // would return at once.
        busy_ = false;
        follow();
        MailMessageBar::I().toast(L::t(QStringLiteral("fail_prefix")) + errText(std::current_exception()), true);
        emit downloadFinished(false);
    }
}

// Shows the attachment on the preview page if its verdict allows. Unlike guard(), it does not
// store a verdict it had to wait for; the constructor's own request does that.
QCoro::Task<void> AttachmentTile::preview() {
    QPointer<AttachmentTile> self(this);
    AttachmentScan s;
    if (scan_) {
        s = *scan_;
    } else {
        const qint64 uid = uid_;
        const QString folder = folder_;
        const MailAttachment att = a_;
        s = co_await scanAttachment(uid, folder, att);
    }
    if (!self) co_return;
    // Tested before needsConfirm(), which is true for danger too: otherwise the user could agree
    // to a preview of a dangerous file. download() then asks its own question through guard().
    if (s.isDanger()) {
        // A dangerous file is never shown inside the app: it goes the download way.
        co_await download();
        co_return;
    }
    // A safe file skips the question. The last argument marks it as one about opening, where
    // guard() passes false.
    if (s.needsConfirm() && !confirm()(this, a_.filename, s, true)) co_return;
    if (!self) co_return;
    previewOpener()(this, uid_, folder_, a_);
}

AttachmentsBox::AttachmentsBox(qint64 uid, const QString& folder, const QList<MailAttachment>& attachments, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("lettra-attachments"));
    if (attachments.isEmpty()) {
        // An empty list leaves `grid_` null and the box without height; relayout() relies on that
        // null to do nothing.
        setFixedHeight(0);
        return;
    }
    const KTokens& t = lettraTheme().tokens;
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 14, 0, 4);
    col->setSpacing(8);
    heading_ = QString::number(attachments.size()) + QLatin1Char(' ') +
               L::t(attachments.size() == 1 ? QStringLiteral("att_one") : QStringLiteral("att_many"));
    auto* head = new QLabel(heading_, this);
    head->setTextFormat(Qt::PlainText);
    head->setStyleSheet(atCss(12.5, t.muted, QStringLiteral("font-weight: 600;")));
    col->addWidget(head);
    auto* wrap = new QWidget(this);
    grid_ = new QGridLayout(wrap);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(10);
    for (const MailAttachment& a : attachments) tiles_.append(new AttachmentTile(uid, folder, a, wrap));
    col->addWidget(wrap);
    col->addStretch(1);
    // Gives a first arrangement from the width at hand; resizeEvent() repeats it when the real
    // width is known.
    relayout();
}

void AttachmentsBox::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    relayout();
}

void AttachmentsBox::relayout() {
    if (!grid_) return;
    // As wide as a tile may be, as many per row as fit at that width or a little less.
    const int w = std::max(AttachmentTile::kMinWidth, width());
    // Rounds (w + 10) / (kMaxWidth + 10) up, since n tiles with 10 pixels between them need n *
    // (kMaxWidth + 10) - 10. Rounding up may give one column more than fits at full width; the
    // tiles then shrink, and the loop takes columns away while they would fall below kMinWidth.
    int cols = (w + 10 + AttachmentTile::kMaxWidth + 10 - 1) / (AttachmentTile::kMaxWidth + 10);
    while (cols > 1 && (w - 10 * (cols - 1)) / cols < AttachmentTile::kMinWidth) --cols;
    // No more columns than tiles, so a single attachment is not squeezed to make room for empty
    // ones.
    cols = std::max(1, std::min(int(tiles_.size()), cols));
    const int tileWidth = std::clamp((w - 10 * (cols - 1)) / cols, AttachmentTile::kMinWidth, AttachmentTile::kMaxWidth);
    // Widths follow every resize, while the grid below is rebuilt just when the number of columns
    // changes.
    for (AttachmentTile* tile : tiles_) tile->setFixedWidth(tileWidth);
    if (cols == columns_) return;
    columns_ = cols;
    // removeWidget() takes the tile out of the layout without deleting it, so downloads and
    // verdicts survive the move.
    for (AttachmentTile* tile : tiles_) grid_->removeWidget(tile);
    // Filled row by row: with three columns, index 4 lands in row 1, column 1.
    for (int i = 0; i < tiles_.size(); ++i) grid_->addWidget(tiles_.at(i), i / cols, i % cols);
    // A column that was the stretching one in a narrower arrangement now holds tiles and must lose
    // its stretch. The empty column after the last tile takes the spare width, keeping the tiles
    // to the left.
    for (int c = 0; c < cols; ++c) grid_->setColumnStretch(c, 0);
    grid_->setColumnStretch(cols, 1);
}

}  // namespace lettra
