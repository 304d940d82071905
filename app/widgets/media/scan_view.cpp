/*
 * Draws a file's scan verdict as a small pill and asks, in a dialog, whether the file should be
 * opened despite it. In the colours and the icon, "safe" and "danger" are matched by name and any
 * other status takes the warning look. The dialog content only reports the answer through a
 * signal. showScanDialog places it in a layer on the host window, turns that signal or the end of
 * the layer into one result, and hands it to the awaiting caller. An end without the confirm
 * button counts as a refusal.
 */
#include "widgets/media/scan_view.h"

#include "core/text/i18n.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/controls.h"
#include "widgets/overlay.h"
#include "widgets/text_block.h"
#include "widgets/ui_style.h"

#include <QCoro/QCoroTask>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// sizeHint and paintEvent both build on these four values, so a change here moves the measured
// size and the drawing together. Across, the chip takes 7 + 12 + 4 + text + 7, and 2 more for the
// border.
constexpr double kChipPadX = 7;
constexpr double kChipPadY = 3;
constexpr double kChipIcon = 12;
constexpr double kChipGap = 4;

// Shared by measuring and painting: a different font in either would clip the label or leave a
// gap.
QFont chipFont() { return uiFont(11, 700); }

// A shield with a tick (safe), a triangle with "!" (warn) or an octagon with "!" (danger).
void paintStatusIcon(QPainter& p, const QRectF& box, const QString& status, const QColor& color) {
    // The pen and brush change several times below; the matching restore gives the caller its own
    // back.
    p.save();
    QPen pen(color, 1.4);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    // A 12 px box becomes a square of 10.6 px. The outlines below are fractions of this square.
    const QRectF r = box.adjusted(0.7, 0.7, -0.7, -0.7);
    const QPointF c = r.center();
    if (status == QLatin1String("safe")) {
        QPainterPath shield;
        shield.moveTo(c.x(), r.top());
        shield.lineTo(r.right(), r.top() + r.height() * 0.2);
        // The right flank runs from the shoulder down to the tip, and the next curve mirrors it
        // back up to the left shoulder. The two have to stay symmetrical about c.x().
        shield.cubicTo(r.right(), r.top() + r.height() * 0.65, c.x() + r.width() * 0.2, r.bottom() - 0.5, c.x(), r.bottom());
        shield.cubicTo(c.x() - r.width() * 0.2, r.bottom() - 0.5, r.left(), r.top() + r.height() * 0.65, r.left(),
                       r.top() + r.height() * 0.2);
        shield.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPath(shield);
        p.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The tick's offsets are plain pixels that fit a 12 px icon; unlike the shield, they do
        // not grow with the box.
        p.drawPolyline(QPolygonF({QPointF(c.x() - 2.4, c.y()), QPointF(c.x() - 0.6, c.y() + 1.8), QPointF(c.x() + 2.6, c.y() - 1.8)}));
    } else {
        QPolygonF shape;
        if (status == QLatin1String("danger")) {
            // Cutting about 29 % off each corner makes the eight sides nearly equal: at 10.6 px, k
            // is about 3.1, the straight sides about 4.5 and the slanted ones about 4.3.
            const double k = r.width() * 0.29;
            shape << QPointF(r.left() + k, r.top()) << QPointF(r.right() - k, r.top()) << QPointF(r.right(), r.top() + k)
                  << QPointF(r.right(), r.bottom() - k) << QPointF(r.right() - k, r.bottom())
                  << QPointF(r.left() + k, r.bottom()) << QPointF(r.left(), r.bottom() - k) << QPointF(r.left(), r.top() + k);
        } else {
            shape << QPointF(c.x(), r.top()) << QPointF(r.right(), r.bottom()) << QPointF(r.left(), r.bottom());
        }
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawPolygon(shape);
        p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap));
        // The triangle is still narrow near its tip, so its stroke starts lower than the
        // octagon's.
        const double top = status == QLatin1String("danger") ? r.top() + 2.8 : r.top() + 4.2;
        p.drawLine(QPointF(c.x(), top), QPointF(c.x(), r.bottom() - 3.6));
        // The round cap of the 1.5 px pen turns this single point into the dot of the "!".
        p.drawPoint(QPointF(c.x(), r.bottom() - 1.6));
    }
    p.restore();
}

// Widens the click target of a checkbox to the row around it. The checkbox accepts the left clicks
// that land on itself, so these do not travel on to the row and toggle it a second time.
class ClickRow : public QWidget {
public:
    explicit ClickRow(QCheckBox* box) : box_(box) { setCursor(Qt::PointingHandCursor); }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A press that is dragged off the row and released elsewhere changes nothing, as with an
        // ordinary button.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) box_->toggle();
    }

private:
    // Not deleted here: the row's layout makes the box a child of the row, which then owns it.
    QCheckBox* box_;
};

}  // namespace

// Values are in the order background, foreground, border. The last return takes every status other
// than the two named ones, an empty one included, so an unknown verdict appears in the warning
// colours and not in the green of "safe".
ScanChipColors scanChipColors(const QString& status) {
    if (status == QLatin1String("safe")) return {QColor(0xEC, 0xFD, 0xF5), QColor(0x04, 0x78, 0x57), QColor(0xA7, 0xF3, 0xD0)};
    if (status == QLatin1String("danger")) return {QColor(0xFE, 0xF2, 0xF2), QColor(0xB9, 0x1C, 0x1C), QColor(0xFE, 0xCA, 0xCA)};
    return {QColor(0xFF, 0xFB, 0xEB), QColor(0x92, 0x40, 0x0E), QColor(0xFD, 0xE6, 0x8A)};
}

// Keeps its own copy of the scan, so the caller's object may go. The tooltip is set just once,
// which is enough because the chip has no way to change its scan later. The fixed policy stops
// layouts from stretching the pill.
ScanChip::ScanChip(const AttachmentScan& scan, QWidget* parent) : QWidget(parent), scan_(scan) {
    setObjectName(QStringLiteral("scan-chip"));
    setToolTip(scan_.tooltip());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QString ScanChip::label() const { return scanLabel(scan_.status()); }

// Rounds up so that a fractional text width is not clipped. With a text 40.2 wide and 13 high, the
// width is 14 + 12 + 4 + 40.2 + 2 = 72.2, so 73, and the height 13 + 6 + 2 = 21. The icon sets the
// height when the text is lower than 12.
QSize ScanChip::sizeHint() const {
    const QFontMetricsF fm(chipFont());
    const double textH = std::max(fm.ascent() + fm.descent(), kChipIcon);
    const double w = kChipPadX * 2 + kChipIcon + kChipGap + fm.horizontalAdvance(label()) + 2;
    return QSize(int(std::ceil(w)), int(std::ceil(textH + kChipPadY * 2 + 2)));
}

void ScanChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const ScanChipColors c = scanChipColors(scan_.status());
    // The half-pixel inset puts the 1 px border on pixel centres and keeps it wholly inside the
    // widget. A radius of half the height then gives the round ends.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(c.border, 1));
    p.setBrush(c.background);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    // The extra pixel is the left border, half of the 2 that sizeHint adds.
    const double x = kChipPadX + 1;
    paintStatusIcon(p, QRectF(x, (height() - kChipIcon) / 2, kChipIcon, kChipIcon), scan_.status(), c.foreground);
    p.setFont(chipFont());
    p.setPen(c.foreground);
    p.drawText(QRectF(x + kChipIcon + kChipGap, 0, width() - x - kChipIcon - kChipGap, height()),
               Qt::AlignLeft | Qt::AlignVCenter, label());
}

ScanDialogContent::ScanDialogContent(const QString& fileName, const AttachmentScan& scan, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("scan-dialog-content"));
    // Picks one of two dialogs: the danger one has stronger wording and an acknowledgement, and
    // any other verdict gets the "could not be verified" one.
    const bool danger = scan.isDanger();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    // With no automatic spacing, each gap is an explicit addSpacing. The optional sections below
    // bring their own, so an absent one leaves no hole.
    layout->setSpacing(0);

    auto* title = new QHBoxLayout;
    title->setSpacing(8);
    title->addWidget(new ScanChip(scan), 0, Qt::AlignVCenter);
    auto* heading = new TextBlock(danger ? quilta::tr("Este arquivo pode ser perigoso", "このファイルは危険な可能性があります",
                                              "This file may be dangerous")
                                         : quilta::tr("Não foi possível verificar este arquivo", "このファイルは確認できませんでした",
                                             "This file could not be verified"),
                                  [] { return uiFont(17, 600); }, Tone::ink);
    heading->setObjectName(QStringLiteral("scan-title"));
    title->addWidget(heading, 1, Qt::AlignVCenter);
    layout->addLayout(title);
    layout->addSpacing(14);

    auto* name = new TextBlock(fileName, [] { return uiFont(14, 600); }, Tone::ink);
    name->setObjectName(QStringLiteral("scan-file-name"));
    layout->addWidget(name);
    layout->addSpacing(6);
    layout->addWidget(new TextBlock(
        danger ? quilta::tr("O QUILTA encontrou sinais de perigo neste arquivo. Abrir pode instalar vírus ou roubar dados. Se não tiver "
                   "certeza, pergunte a quem mandou ou fale com o ZR.",
                   "このファイルに危険な兆候が見つかりました。開くとウイルス感染や情報漏えいのおそれがあります。分からない場合は送信者に確認するか、ZRに相談してください。",
                   "QUILTA found signs of danger in this file. Opening it could install malware or leak data. If unsure, "
                   "ask the sender or contact ZR.")
               : quilta::tr("O QUILTA não conseguiu confirmar que este arquivo é seguro. Só abra se você conhece quem mandou e esperava "
                   "este arquivo.",
                   "QUILTAはこのファイルの安全を確認できませんでした。送信者を知っていて、届く予定のファイルの場合だけ開いてください。",
                   "QUILTA could not confirm this file is safe. Only open it if you know the sender and were expecting it."),
        [] { return uiFont(14); }, Tone::slate700, 1.4));

    if (!scan.reasons().isEmpty()) {
        layout->addSpacing(10);
        auto* h = new TextBlock(quilta::tr("Motivos", "理由", "Reasons"), [] { return uiFont(13.5, 700); }, Tone::ink);
        h->setObjectName(QStringLiteral("scan-reasons"));
        layout->addWidget(h);
        for (const ScanReason& r : scan.reasons()) {
            layout->addSpacing(3);
            auto* line = new TextBlock(QStringLiteral("• ") + scanReasonText(r), [] { return uiFont(13.5); }, Tone::slate700, 1.35);
            line->setObjectName(QStringLiteral("scan-reason"));
            layout->addWidget(line);
        }
    }
    if (!scan.entries().isEmpty()) {
        layout->addSpacing(10);
        auto* h = new TextBlock(quilta::tr("Conteúdo do arquivo compactado", "圧縮ファイルの中身", "Archive contents"),
                                [] { return uiFont(13.5, 700); }, Tone::ink);
        h->setObjectName(QStringLiteral("scan-entries"));
        layout->addWidget(h);
        // A long archive listing is cut: 200 entries give 30 lines, 12 give 12.
        const int shown = std::min<int>(kMaxEntries, int(scan.entries().size()));
        for (int i = 0; i < shown; ++i) {
            const ScanEntry& e = scan.entries().at(i);
            auto* line = new TextBlock(e.name + (e.encrypted ? QStringLiteral(" 🔒") : QString()),
                                       [] { return uiFont(12.5); }, Tone::slate700, 0, 1);
            line->setObjectName(QStringLiteral("scan-entry"));
            layout->addWidget(line);
        }
    }

    // Created ahead of the acknowledgement, which has to enable it, but added to the layout only
    // with the other actions at the end.
    auto* open = new KButton(quilta::tr("Abrir mesmo assim", "それでも開く", "Open anyway"),
                             danger ? KButton::Kind::Filled : KButton::Kind::Text);
    open->setObjectName(QStringLiteral("scan-confirm"));
    if (danger) {
        layout->addSpacing(12);
        auto* box = new QCheckBox;
        box->setObjectName(QStringLiteral("scan-ack"));
        auto* row = new ClickRow(box);
        row->setObjectName(QStringLiteral("scan-ack-row"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        rowLayout->addWidget(box, 0, Qt::AlignTop);
        rowLayout->addWidget(new TextBlock(quilta::tr("Entendo o risco e quero abrir mesmo assim", "危険を理解したうえで開きます",
                                             "I understand the risk and want to open it anyway"),
                                           [] { return uiFont(13.5, 600); }, Tone::ink), 1);
        layout->addWidget(row);
        open->setColor(QColor(0xEF, 0x44, 0x44));
        open->setEnabled(false);
        // The button follows the tick both ways: clearing the box disables it again.
        connect(box, &QCheckBox::toggled, open, &QWidget::setEnabled);
    }

    layout->addSpacing(20);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    auto* cancel = new KButton(quilta::tr("Cancelar", "キャンセル", "Cancel"), KButton::Kind::Text);
    cancel->setObjectName(QStringLiteral("scan-cancel"));
    actions->addWidget(cancel);
    actions->addWidget(open);
    layout->addLayout(actions);
    // The content does not close anything itself; whoever hosts it listens to `answered` and takes
    // the dialog down.
    connect(cancel, &QAbstractButton::clicked, this, [this] { emit answered(false); });
    connect(open, &QAbstractButton::clicked, this, [this, open] {
        // Checked again at the moment of the answer, so that a yes to a dangerous file depends on
        // the tick however `clicked` came about.
        if (open->isEnabled()) emit answered(true);
    });
}

QCoro::Task<bool> showScanDialog(QWidget* context, QString fileName, AttachmentScan scan) {
    // `context` is used only here, before the coroutine suspends, so nothing reads it after the
    // wait.
    QWidget* window = hostWindowFor(context);
    if (!window) co_return false;
    Pending<bool> result;
    auto* content = new ScanDialogContent(fileName, scan);
    DialogLayer::DialogOptions o;
    o.radius = 16;
    o.maxHeightFraction = 0.9;
    auto* layer = new DialogLayer(window, content, o);
    layer->setObjectName(QStringLiteral("scan-dialog"));
    // The answer is completed before the layer closes, because closing can lead to `finished`,
    // whose handler below completes with false. In the opposite order a yes could arrive second.
    // The lambdas hold copies of `result`, which must stand for the same pending answer as the one
    // awaited.
    QObject::connect(content, &ScanDialogContent::answered, layer, [result, layer](bool ok) {
        result.complete(ok);
        layer->close();
    });
    // Covers the ways to end the dialog without pressing either button; without it the caller
    // could wait forever.
    QObject::connect(layer, &Overlay::finished, layer, [result] { result.complete(false); });
    layer->open();
    const std::optional<bool> answer = co_await result;
    // A wait that ends without a value also counts as a refusal.
    co_return answer.value_or(false);
}

}  // namespace quilta
