/*
 * Turns the server's words into colours, icons and texts, and paints or assembles the small pieces
 * of the business pages. The lookups hold no state: each compares its input with a fixed set and
 * ends in a fallback, so an unknown word still gives something to draw. The painted pieces keep
 * their text and colour from construction, measure themselves in sizeHint and draw in paintEvent.
 * Both use the same fonts and gaps, so a gap changed in one must change in the other. The helper
 * functions at the end build plain Qt widgets that belong to the parent they are given.
 */
#include "widgets/business/gy_pieces.h"

#include "core/base/json.h"
#include "core/text/i18n.h"
#include "core/text/theme.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <array>
#include <utility>

namespace quilta {

namespace {

// Mixes the colour with white into an opaque colour, channel by channel: c * alpha + (1 - alpha).
// At alpha 0.12 a channel of 0 becomes 0.88 (about 224 of 255), while a full channel stays full.
// The colour's own alpha is not read.
QColor gyOver(const QColor& c, double alpha) {
    return QColor::fromRgbF(float(c.redF() * alpha + (1 - alpha)), float(c.greenF() * alpha + (1 - alpha)),
                            float(c.blueF() * alpha + (1 - alpha)));
}




}  // namespace

// Only a string is read as a colour; a number, a bool or a map gives the fallback without any
// conversion. The fallback also goes to K::tone for a string that holds no colour.
QColor gyColor(const QJsonValue& value, const QColor& fallback) {
    if (value.isNull() || value.isUndefined()) return fallback;
    if (!value.isString()) return fallback;
    return K::tone(value.toString(), fallback);
}

// The comparison is exact and case-sensitive: "Red" gives slate, not red.
QColor gyKpiColor(const QString& tone) {
    if (tone == QLatin1String("indigo")) return QColor(0x4F, 0x46, 0xE5);
    if (tone == QLatin1String("blue")) return QColor(0x25, 0x63, 0xEB);
    if (tone == QLatin1String("violet")) return QColor(0x7C, 0x3A, 0xED);
    if (tone == QLatin1String("red")) return QColor(0xDC, 0x26, 0x26);
    if (tone == QLatin1String("green")) return QColor(0x16, 0xA3, 0x4A);
    return gy::slate;
}

// The pair is text colour first, background second. Several words share one tone, and any other
// type, the empty one included, gets slate on light grey.
QPair<QColor, QColor> reportTypeTone(const QString& type) {
    if (type == QLatin1String("bug") || type == QLatin1String("translation"))
        return {QColor(0xB9, 0x1C, 0x1C), QColor(0xFE, 0xF2, 0xF2)};
    if (type == QLatin1String("idea") || type == QLatin1String("criativo") || type == QLatin1String("suggestion"))
        return {QColor(0xA1, 0x62, 0x07), QColor(0xFF, 0xFB, 0xEB)};
    return {gy::slate, QColor(0xF1, 0xF5, 0xF9)};
}

// The first matching row wins, so a fragment contained in a longer one must come after it.
// "fa-file-invoice" holds both "invoice" and "file" and gives "receipt_long" because the invoice
// row stands higher.
QString gyFaIcon(const QString& name) {
    // Order decides: "inbox" before "box", "invoice" before "file", "ramp" and "box" before "truck".
    static const std::array<std::pair<const char*, const char*>, 14> rows{{
        {"inbox", "inbox"},
        {"cart", "shopping_cart"},
        {"ramp", "inventory_2"},
        {"box", "inventory_2"},
        {"gear", "settings"},
        {"truck", "local_shipping"},
        {"invoice", "receipt_long"},
        {"dollar", "receipt_long"},
        {"circle-check", "check_circle"},
        {"pen", "edit"},
        {"user-check", "how_to_reg"},
        {"file", "description"},
        {"paper-plane", "send"},
        {"layer", "layers"},
    }};
    // Only the name is lower-cased, so a fragment added to the table must itself be in lower case
    // to match.
    const QString lower = name.toLower();
    for (const auto& [fragment, icon] : rows)
        if (lower.contains(QLatin1String(fragment))) return QString::fromLatin1(icon);
    return QStringLiteral("label_outline");
}

// The three texts of each tr call are Portuguese, Japanese and English, in that order; a new key
// must keep it.
QString gyTabLabel(const QString& key) {
    if (key == QLatin1String("board")) return quilta::tr("Painel do caso", "案件ボード", "Case board");
    if (key == QLatin1String("quote")) return quilta::tr("Orçamento", "見積情報", "Quote info");
    if (key == QLatin1String("basic")) return quilta::tr("Informações básicas", "基本情報", "Basic info");
    // Compared with the shared constant rather than a literal, so this label follows if the key in
    // the header changes.
    if (key == kGyProductsTab) return quilta::tr("Produto / Especificação", "製品・仕様", "Product / Specifications");
    if (key == QLatin1String("purchase")) return quilta::tr("Compras", "購買", "Purchasing");
    if (key == QLatin1String("receiving")) return quilta::tr("Recebimento", "受入確認", "Receiving");
    if (key == QLatin1String("money")) return quilta::tr("Valor / Prazo", "金額・納期", "Amount / Due");
    if (key == QLatin1String("quotedoc")) return quilta::tr("Cotação", "見積書", "Quotation");
    if (key == QLatin1String("delivbill")) return quilta::tr("Entrega / Faturamento", "納品・請求", "Delivery / Billing");
    return key;
}

QString gySectionLabel(const QString& key) {
    if (key == QLatin1String("client")) return quilta::tr("Cliente", "顧客", "Customer");
    if (key == QLatin1String("ident")) return quilta::tr("Identificação", "識別", "Identification");
    if (key == QLatin1String("people")) return quilta::tr("Pessoas", "担当", "People");
    if (key == QLatin1String("dates")) return quilta::tr("Datas", "日付", "Dates");
    return key;
}

// Field keys are a set apart from the section keys: "client" occurs in both and has to be worded
// in both places. A key without a row here appears on the page as the raw key.
QString gyFieldLabel(const QString& key) {
    if (key == QLatin1String("client")) return quilta::tr("Cliente", "顧客", "Customer");
    if (key == QLatin1String("end_user")) return quilta::tr("Usuário final", "エンドユーザー", "End user");
    if (key == QLatin1String("order_no")) return quilta::tr("Nº do caso", "案件番号", "Case no.");
    if (key == QLatin1String("product_no")) return quilta::tr("Nº do produto", "製品番号", "Product no.");
    if (key == QLatin1String("wo")) return quilta::tr("O.S.", "作業指示", "Work order");
    if (key == QLatin1String("po")) return quilta::tr("Pedido do cliente", "注文番号", "Customer PO");
    if (key == QLatin1String("project")) return quilta::tr("Projeto", "プロジェクト", "Project");
    if (key == QLatin1String("purchase_order")) return quilta::tr("Pedido de compra", "発注番号", "Purchase order");
    if (key == QLatin1String("production")) return quilta::tr("Produção", "製造", "Production");
    if (key == QLatin1String("quantity")) return quilta::tr("Quantidade", "数量", "Quantity");
    if (key == QLatin1String("responsible")) return quilta::tr("Responsável", "担当者", "Responsible");
    if (key == QLatin1String("created_by")) return quilta::tr("Criado por", "作成者", "Created by");
    if (key == QLatin1String("department")) return quilta::tr("Departamento", "部署", "Department");
    if (key == QLatin1String("created_at")) return quilta::tr("Criado em", "作成日", "Created");
    if (key == QLatin1String("due_date")) return quilta::tr("Prazo", "納期", "Due");
    if (key == QLatin1String("client_requested_at")) return quilta::tr("Pedido do cliente em", "顧客依頼日", "Customer request");
    if (key == QLatin1String("materials_arrival_deadline")) return quilta::tr("Prazo do material", "材料納入期限", "Material deadline");
    if (key == QLatin1String("material_arrived_at")) return quilta::tr("Material recebido", "材料納入日", "Material arrived");
    if (key == QLatin1String("delivered_at")) return quilta::tr("Entregue em", "納品日", "Delivered");
    return key;
}

// The key's presence is not tested here; a missing label reaches asStr, whose second argument
// supplies the fallback.
QString gyLabel(const QJsonValue& labels, const QString& key, const QString& fallback) {
    return asStr(asMap(labels).value(key), fallback);
}

// ---- GyPill ---------------------------------------------------------------------------------

namespace {
// Shared by sizeHint and paintEvent, so the measured text width is that of the painted text.
QFont gyPillFont() { return uiFont(11, 700); }
}  // namespace

GyPill::GyPill(const QString& text, const QColor& color, std::optional<QColor> background, const QString& icon, QWidget* parent)
    : QWidget(parent), text_(text), color_(color), background_(background), icon_(icon) {
    // Maximum lets a layout squeeze the pill below its hint, but not stretch it past its text.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    // The text is painted rather than held by a label, so screen readers get it from the
    // accessible name.
    setAccessibleName(text);
    followTextScale(this);
}

// Without an explicit background the pill takes a 12 % tint of its own colour. The tint is already
// mixed with white, so the page behind does not show through.
QColor GyPill::background() const { return background_.value_or(gyOver(color_, 0.12)); }

QSize GyPill::sizeHint() const {
    const QFont f = gyPillFont();
    // 16 is the 8 px margin on both sides, 15 the 11 px icon and a 4 px gap. With an icon and a
    // text of 40.2 px the sum is 71.2, rounded up to 72 so that the fraction does not cost a
    // letter.
    const double w = 16 + (icon_.isEmpty() ? 0 : 15) + textWidth(f, text_);
    return QSize(int(std::ceil(w)), int(std::ceil(lineHeight(f) * 1.0 + 4)));
}

// A tight row may press the pill down to 40 px, where the text is elided; a pill that is already
// narrower keeps its own width.
QSize GyPill::minimumSizeHint() const { return QSize(qMin(sizeHint().width(), 40), sizeHint().height()); }

void GyPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    const QRectF r = QRectF(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(background());
    // A radius of half the height makes both ends half circles.
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    double x = 8;
    if (!icon_.isEmpty()) {
        paintIcon(p, QRectF(x, (r.height() - 11) / 2, 11, 11), icon_, color_, 11);
        x += 15;
    }
    const QFont f = gyPillFont();
    p.setFont(f);
    p.setPen(color_);
    // What is left after the icon and the right margin. A pill with an icon squeezed to 40 px has
    // 40 - 23 - 8 = 9 px for its text; at the hinted width the text fits whole.
    const double room = r.width() - x - 8;
    p.drawText(QRectF(x, 0, room, r.height()), Qt::AlignVCenter | Qt::AlignLeft, elide(f, text_, room));
}

// ---- GyChipRow ------------------------------------------------------------------------------

GyChipRow::GyChipRow(const QMargins& padding, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The inner widget grows with the viewport and stops shrinking at its minimum width; below
    // that the horizontal bar appears.
    setWidgetResizable(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    inner_ = new QWidget();
    inner_->setAutoFillBackground(false);
    row_ = new QHBoxLayout(inner_);
    row_->setContentsMargins(padding);
    row_->setSpacing(6);
    // This stretch must remain the last item: it keeps the pieces to the left, and addPiece counts
    // on its position.
    row_->addStretch(1);
    // From here on the scroll area owns inner_, which was created without a parent.
    setWidget(inner_);
    viewport()->setAutoFillBackground(false);
    // A thin bar: the row scrolls sideways only when the window is narrower than its chips.
    horizontalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:horizontal { height: 5px; background: transparent; }"
                                                        "QScrollBar::handle:horizontal { background: #CBD5E1; border-radius: 2px; }"
                                                        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; }"));
}

void GyChipRow::addPiece(QWidget* piece) {
    // count() - 1 is the index of the stretch, so the piece lands just before it: with two pieces
    // the count is 3 and the new one goes in at 2.
    row_->insertWidget(row_->count() - 1, piece, 0, Qt::AlignVCenter);
    // The row's height is fixed to its hint, so the surrounding layout has to ask again when a
    // taller piece arrives.
    updateGeometry();
}

// The loop runs over the separate list that pieces() returns, so removing items from the layout
// does not disturb it. The widgets are deleted at once: pointers from an earlier pieces() call
// dangle afterwards, and a piece's own event handler must not call this.
void GyChipRow::clear() {
    for (QWidget* w : pieces()) {
        row_->removeWidget(w);
        delete w;
    }
}

QList<QWidget*> GyChipRow::pieces() const {
    QList<QWidget*> out;
    // The stretch is a layout item without a widget, so it is skipped and clear() leaves it in
    // place.
    for (int i = 0; i < row_->count(); ++i)
        if (QWidget* w = row_->itemAt(i)->widget()) out.append(w);
    return out;
}

// Replaces the scroll area's general hint, so the row is as high as its tallest piece with the
// padding, plus 2 px.
QSize GyChipRow::sizeHint() const {
    const QSize inner = inner_->sizeHint();
    return QSize(inner.width(), inner.height() + 2);
}

// ---- GyKpi ----------------------------------------------------------------------------------

namespace {
QFont gyKpiValueFont() {
    QFont f = uiFont(15, 800);
    return f;
}
QFont gyKpiLabelFont() { return uiFont(11.5, 500); }
}  // namespace

GyKpi::GyKpi(const QString& label, const QString& value, const QColor& color, QWidget* parent)
    : QWidget(parent), label_(label), value_(value), color_(color) {
    // The tile is neither stretched nor squeezed, which is why paintEvent draws both texts without
    // eliding them.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(value + QLatin1Char(' ') + label);
    followTextScale(this);
}

QSize GyKpi::sizeHint() const {
    // Left to right: 3 px bar, 12 px padding, value, 6 px gap, label, 12 px padding. A value of 20
    // px and a label of 50 px give 103.
    const double w = 3 + 12 + textWidth(gyKpiValueFont(), value_) + 6 + textWidth(gyKpiLabelFont(), label_) + 12;
    return QSize(int(std::ceil(w)), int(std::ceil(lineHeight(gyKpiValueFont()) + 14)));
}

void GyKpi::paintEvent(QPaintEvent*) {
    QPainter p(this);
    smooth(p);
    // The half-pixel inset puts the 1 px outline on pixel centres, so it stays sharp and wholly
    // inside the widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(r, 8, 8);
    // The clip rounds the left corners of the square-edged colour bar.
    p.setClipPath(clip);
    p.fillRect(r, Qt::white);
    p.fillRect(QRectF(0, 0, 3, height()), color_);
    // The outline is drawn without the clip, which runs along the middle of the line and would cut
    // off its outer half.
    p.setClipping(false);
    p.setPen(QPen(gy::line, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 8, 8);
    double x = 3 + 12;
    p.setFont(gyKpiValueFont());
    p.setPen(color_);
    const double vw = textWidth(gyKpiValueFont(), value_);
    // The extra pixel keeps rounding from cutting the last digit.
    p.drawText(QRectF(x, 0, vw + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, value_);
    x += vw + 6;
    p.setFont(gyKpiLabelFont());
    p.setPen(gy::grey);
    // The label may run to 8 px from the edge although sizeHint reserves 12, which leaves 4 px of
    // slack for rounding.
    p.drawText(QRectF(x, 0, width() - x - 8, height()), Qt::AlignVCenter | Qt::AlignLeft, label_);
}

// ---- GyHead ---------------------------------------------------------------------------------

GyHead::GyHead(const QString& text, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), text_(text), alignment_(alignment) {
    // The column decides the width, not the title; a title that is too long is elided when
    // painted.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    followTextScale(this);
}

QFont GyHead::font() { return uiFont(11, 700, 0.2); }

// The int cast drops the fraction and the 2 px make up for it: 40.7 becomes 42.
QSize GyHead::sizeHint() const { return QSize(int(textWidth(font(), text_)) + 2, int(std::ceil(lineHeight(font())))); }

void GyHead::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(font());
    p.setPen(gy::grey);
    p.drawText(rect(), int(alignment_ | Qt::AlignVCenter), elide(font(), text_, width()));
}

// ---- GyCell2 --------------------------------------------------------------------------------

QString gyCell2Main(const QString& main) { return main.isEmpty() ? QStringLiteral("—") : main; }

void paintGyCell2(QPainter& p, const QRectF& cell, const QString& main, const QString& second,
                  std::optional<GyCell2Style> style) {
    // Whether a style was passed matters beyond its values: a default GyCell2Style has the same
    // size and weight as no style, but switches the main text to ink.
    const GyCell2Style st = style.value_or(GyCell2Style{});
    const QFont mainFont = uiFont(st.px, st.weight);
    const QFont small = uiFont(11);
    const double h1 = lineHeight(mainFont);
    const double h2 = second.isEmpty() ? 0 : lineHeight(small);
    // Centres both lines as one block. In a 40 px cell with lines of 17 and 15 px the block starts
    // 4 px down and the second line at 21; without a second text h2 is 0 and the main line is
    // centred alone.
    const double top = cell.top() + (cell.height() - h1 - h2) / 2;
    // The painter belongs to the caller, so its font and pen are put back at the end for the next
    // cell.
    p.save();
    p.setFont(mainFont);
    // An empty main text is light grey even when a style is given, so the dash never looks like a
    // value.
    p.setPen(main.isEmpty() ? gy::emptyGrey : (style ? QColor(K::ink) : gy::darkText));
    p.drawText(QRectF(cell.left(), top, cell.width(), h1), Qt::AlignLeft | Qt::AlignVCenter,
               elide(mainFont, gyCell2Main(main), cell.width()));
    if (!second.isEmpty()) {
        p.setFont(small);
        p.setPen(gy::grey);
        p.drawText(QRectF(cell.left(), top + h1, cell.width(), h2), Qt::AlignLeft | Qt::AlignVCenter,
                   elide(small, second, cell.width()));
    }
    p.restore();
}

QStackedWidget* gyBodyStack(QWidget* parent, QWidget** errorPage) {
    auto* stack = new QStackedWidget(parent);
    auto* loading = new QWidget(stack);
    (new QVBoxLayout(loading))->addWidget(new Spinner(24, QColor(), loading), 0, Qt::AlignCenter);
    // The order of the two addWidget calls fixes the page numbers callers rely on; the first page
    // added is also the one shown at the start.
    stack->addWidget(loading);
    auto* error = new QWidget(stack);
    new QVBoxLayout(error);
    stack->addWidget(error);
    // Callers that do not need the error page may pass null.
    if (errorPage) *errorPage = error;
    return stack;
}

QLabel* gyText(const QString& text, double px, int weight, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    // Keeps server text literal: a "<b>" in it is shown, not taken as formatting.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setFont(uiFont(px, weight));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

GyTapBox::GyTapBox(std::function<void()> tap, QWidget* parent) : QWidget(parent), tap_(std::move(tap)) {
    setCursor(Qt::PointingHandCursor);
}

// Acts on release, so a press that is dragged off the box before letting go does nothing. An empty
// function is skipped, since calling one would throw.
void GyTapBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && tap_) tap_();
}

QWidget* gyRule(QWidget* parent) {
    auto* rule = new QWidget(parent);
    rule->setFixedHeight(1);
    // A plain QWidget paints its Window colour only with this set; without it the rule would be
    // invisible.
    rule->setAutoFillBackground(true);
    QPalette palette = rule->palette();
    palette.setColor(QPalette::Window, gy::line);
    rule->setPalette(palette);
    return rule;
}

}  // namespace quilta
