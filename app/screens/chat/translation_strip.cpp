/*
 * Decides which translation control a message gets and puts it below the message's row.
 * translationStripView chooses nothing, a link or a box from the message, the settings and the
 * stored state. withTranslationStrip then wraps the row's layout in a TranslatedRowLayout, which
 * computes its geometry once in the constructor. Painting and hit tests read that geometry and the
 * copied strip, so a changed state needs a new layout object.
 */
#include "screens/chat/translation_strip.h"

#include "core/text/i18n.h"
#include "widgets/icons.h"
#include "widgets/ui_style.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

namespace quilta {

// ---- decision ----

bool showsTranslationStrip(const Message& m) {
    if (m.id() <= 0 || m.isDeleted() || m.body().trimmed().isEmpty()) return false;
    if (m.source().startsWith(QLatin1String("notification"))) return false;
    if (m.displayKind() == QLatin1String("internal_note") || m.displayKind() == QLatin1String("auto_to_client")) return false;
    return !m.isLegacyMissing();
}

// `worth` is a callback so that the language judgement runs only when no state, stored or from the
// server, is at hand.
TranslationStripView translationStripView(const Message& m, const EffectiveTranslation& eff,
                                          const std::optional<TranslationState>& stored, const std::function<bool()>& worth) {
    TranslationStripView v;
    v.target = eff.targetLang;
    v.own = m.isMine();
    // The early returns still carry target and own.
    if (!showsTranslationStrip(m)) return v;
    const bool autoOn = eff.autoTranslate;
    std::optional<TranslationState> s = stored;
    // the server's own translation wins over an automatic one, not over one the user toggled
    if (autoOn && (!s || s->autoMade)) {
        if (const std::optional<TranslationState> server = TranslationStore::serverOf(m, eff.targetLang)) s = server;
    }
    if (autoOn && !s) {
        // the same conditions as autoTranslateCandidate, with the (cached) language judgement last
        v.needsAutoRun = !m.isMine() && m.mediaType() != QLatin1String("location") && worth();
    }
    // An automatic result that found the text already in the reader's language shows nothing. If
    // the user asked for it, the box says so instead.
    if (s && s->autoMade && s->sameLanguage) return v;
    TranslationState shown = s.value_or(TranslationState{});
    // With automatic translation switched off, a result it left behind is not opened by itself; on
    // a received message it falls through to the link.
    if (s && s->autoMade && !autoOn) shown.shown = false;
    if (s && shown.shown) {
        v.kind = TranslationStripView::Kind::Box;
        v.state = shown;
        return v;
    }
    // Own messages can show a box but never offer the link.
    if (m.isMine()) return v;
    if (!s && !worth()) return v;
    v.kind = TranslationStripView::Kind::Link;
    // A failed attempt has nothing to reveal, so it reads like a first request; any other stored
    // state offers to show the result.
    v.linkText = !s || s->failed() ? TranslationStripTexts::translate() : TranslationStripTexts::showTranslation();
    if (s) v.state = *s;
    return v;
}

// ---- texts ----

QString TranslationStripTexts::translate() { return quilta::tr("Traduzir", "翻訳", "Translate"); }
QString TranslationStripTexts::showTranslation() { return quilta::tr("Ver tradução", "翻訳を表示", "Show translation"); }
QString TranslationStripTexts::translating() { return quilta::tr("Traduzindo…", "翻訳中…", "Translating…"); }
QString TranslationStripTexts::failed() {
    return quilta::tr("Não deu para traduzir agora. Tente de novo.", "今は翻訳できませんでした。もう一度お試しください。",
                      "Could not translate now. Try again.");
}
QString TranslationStripTexts::sameLanguage() {
    return quilta::tr("Já está no seu idioma.", "すでにあなたの言語です。", "Already in your language.");
}
// Each language builds the whole phrase itself because the position of the name differs: Japanese
// puts it first.
QString TranslationStripTexts::translatedFrom(const QString& name) {
    return quilta::tr(QStringLiteral("Traduzido do ") + name, name + QStringLiteral("から翻訳"), QStringLiteral("Translated from ") + name);
}
QString TranslationStripTexts::translatedTo(const QString& name) {
    return quilta::tr(QStringLiteral("Traduzido para o ") + name, name + QStringLiteral("に翻訳"), QStringLiteral("Translated to ") + name);
}
QString TranslationStripTexts::seeOriginal() { return quilta::tr("Ver original", "原文を表示", "See original"); }
QString TranslationStripTexts::retry() { return quilta::tr("Tentar de novo", "再試行", "Retry"); }

// ---- layout ----

namespace {

constexpr double kStripLinkHeight = 24;
constexpr double kStripPad = 10;
constexpr double kStripFooter = 20;

// Shares ownership of the wrapped row and adds the strip under it. Positions above top_ belong to
// the wrapped row and are passed on unchanged; the bubble and embed rectangles come from it as
// well.
class TranslatedRowLayout : public MessageRowLayout {
public:
    TranslatedRowLayout(std::shared_ptr<const MessageRowLayout> row, const TranslationStripView& strip, double width)
        : row_(std::move(row)), strip_(strip) {
        // Must be set before either branch, since link and box are both placed relative to it.
        top_ = row_->height();
        hasPictures_ = row_->hasPictures();
        if (strip_.kind == TranslationStripView::Kind::Link) {
            const QFontMetricsF fm(uiFont(12, 500));
            // Also the clickable area: icon 14, gap 4, text and 4 spare, so a text 60 px wide
            // gives 82. paint starts the text 18 px in, behind icon and gap.
            link_ = QRectF(40, top_ + 2, 14 + 4 + fm.horizontalAdvance(strip_.linkText) + 4, kStripLinkHeight - 4);
            height_ = top_ + kStripLinkHeight;
            return;
        }
        layoutBox(width);
    }

    void paint(QPainter& p) const override {
        row_->paint(p);
        p.save();
        smooth(p);
        if (strip_.kind == TranslationStripView::Kind::Link) {
            paintIcon(p, QRectF(link_.left(), link_.center().y() - 7, 14, 14), QStringLiteral("translate"), Tone::accent, 14);
            p.setFont(uiFont(12, 500));
            p.setPen(Tone::accent);
            p.drawText(QRectF(link_.left() + 18, link_.top(), link_.width() - 18, link_.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       strip_.linkText);
        } else {
            paintBox(p);
        }
        p.restore();
    }

    RowHit hitTest(const QPointF& pos) const override {
        if (pos.y() < top_) return row_->hitTest(pos);
        if (strip_.kind == TranslationStripView::Kind::Link && link_.contains(pos))
            return RowHit(RowHit::Kind::Translate, QStringLiteral("toggle"));
        // While loading, action_ is still an empty rectangle and contains no point, so the box
        // gives no hit then.
        if (strip_.kind == TranslationStripView::Kind::Box && action_.contains(pos))
            return RowHit(RowHit::Kind::Translate, strip_.state.failed() ? QStringLiteral("retry") : QStringLiteral("original"));
        return RowHit();
    }
    QString toolTipAt(const QPointF& pos) const override { return pos.y() < top_ ? row_->toolTipAt(pos) : QString(); }
    QRectF bubbleRect() const override { return row_->bubbleRect(); }
    QRectF embedRect() const override { return row_->embedRect(); }
    std::optional<SelectableTextBox> selectableTextAt(const QPointF& pos) const override {
        if (pos.y() < top_) return row_->selectableTextAt(pos);
        const TranslationState& s = strip_.state;
        // Only a finished translation can be selected; the progress, error and same-language
        // messages cannot. The font, colour and fill returned below repeat what paintBox uses.
        if (strip_.kind != TranslationStripView::Kind::Box || s.loading || s.failed() || s.sameLanguage) return std::nullopt;
        if (!text_.contains(pos)) return std::nullopt;
        return SelectableTextBox{text_, s.translatedText, uiFont(13), Tone::ink, boxFill()};
    }

private:
    // Used for both measuring and painting, so the two cannot disagree. The order matters: loading
    // wins over failed, and failed over same language.
    QString bodyText() const {
        const TranslationState& s = strip_.state;
        if (s.loading) return TranslationStripTexts::translating();
        if (s.failed()) return TranslationStripTexts::failed();
        if (s.sameLanguage) return TranslationStripTexts::sameLanguage();
        return s.translatedText;
    }
    QString footerText() const {
        const TranslationState& s = strip_.state;
        if (s.failed() || s.sameLanguage) return {};
        // Without a known source language the footer names the target instead.
        return s.sourceLang.isEmpty() ? TranslationStripTexts::translatedTo(langName(strip_.target))
                                      : TranslationStripTexts::translatedFrom(langName(s.sourceLang));
    }
    QColor boxFill() const { return strip_.own ? QColor(0xFFEFF6FF) : QColor(0xFFF8FAFC); }
    QString actionText() const {
        return strip_.state.failed() ? TranslationStripTexts::retry() : TranslationStripTexts::seeOriginal();
    }

    void layoutBox(double width) {
        const bool own = strip_.own;
        const double left = own ? 48 : 40;
        const double right = own ? 4 : 48;
        // The floor of 80 applies to narrow views: a received message at width 150 has 150 - 40 -
        // 48 = 62 left and gets 80.
        const double maxW = qMax(80.0, qMin(width - left - right, bubbleMaxWidth(width) + 88));
        const QFontMetricsF body(uiFont(13));
        // The 20 px make room for the 12 px progress arc and a gap of 8.
        const double textMax = maxW - 2 * kStripPad - (strip_.state.loading ? 20 : 0);
        const QRectF textBox =
            body.boundingRect(QRectF(0, 0, textMax, 1e6), Qt::TextWordWrap | Qt::AlignLeft, bodyText());
        double contentW = textBox.width() + (strip_.state.loading ? 20 : 0);
        if (!strip_.state.loading) {
            const QFontMetricsF small(uiFont(11));
            const QFontMetricsF link(uiFont(11, 600));
            const QString foot = footerText();
            // A short translation must not squeeze its footer. With text 30, footer 90 and action
            // 60 wide, the footer needs 16 + 98 + 60 = 174, and the box becomes 194 if maxW
            // allows.
            const double footW = 16 + (foot.isEmpty() ? 0 : small.horizontalAdvance(foot) + 8) + link.horizontalAdvance(actionText());
            contentW = qMax(contentW, footW);
        }
        const double boxW = qMin(maxW, contentW + 2 * kStripPad);
        // For a text 32 px high this is 10 + 32 + 20 + 10 - 2 = 70, or 50 while loading, when
        // there is no footer.
        const double boxH = kStripPad + textBox.height() + (strip_.state.loading ? 0 : kStripFooter) + kStripPad - 2;
        const double x = own ? width - right - boxW : left;
        box_ = QRectF(x, top_ + 4, boxW, boxH);
        text_ = QRectF(box_.left() + kStripPad + (strip_.state.loading ? 20 : 0), box_.top() + kStripPad,
                       boxW - 2 * kStripPad - (strip_.state.loading ? 20 : 0), textBox.height());
        if (!strip_.state.loading) {
            const QFontMetricsF link(uiFont(11, 600));
            const double aw = link.horizontalAdvance(actionText()) + 4;
            action_ = QRectF(box_.right() - kStripPad - aw, text_.bottom() + 2, aw, kStripFooter - 2);
        }
        height_ = box_.bottom() + 4;
    }

    void paintBox(QPainter& p) const {
        const bool own = strip_.own;
        p.setPen(QPen(own ? QColor(0xFFDBEAFE) : QColor(0xFFE2E8F0), 1));
        p.setBrush(boxFill());
        // The half-pixel inset centres the 1 px border on pixels, so it stays sharp and inside the
        // box.
        p.drawRoundedRect(box_.adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        const TranslationState& s = strip_.state;
        if (s.loading) {
            p.setPen(QPen(Tone::accent, 2, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            // Qt counts angles in sixteenths of a degree: the arc starts at the top and runs 270
            // degrees counterclockwise.
            p.drawArc(QRectF(box_.left() + kStripPad, text_.center().y() - 6, 12, 12), 90 * 16, 270 * 16);
        }
        p.setFont(uiFont(13));
        p.setPen(s.failed() ? Tone::danger : (s.sameLanguage || s.loading ? Tone::slate500 : Tone::ink));
        p.drawText(text_, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, bodyText());
        // layoutBox reserves no footer and sets no action_ while loading, so there is no place to
        // draw either.
        if (s.loading) return;
        const double fy = text_.bottom() + 2;
        paintIcon(p, QRectF(box_.left() + kStripPad, fy + 3, 12, 12), QStringLiteral("translate"), Tone::slate400, 12);
        const QString foot = footerText();
        if (!foot.isEmpty()) {
            p.setFont(uiFont(11));
            p.setPen(Tone::slate500);
            // Starts behind the icon and ends 4 px before the action: 26 px in from the left, with
            // 30 taken off the width. When maxW has cut the box, the footer is elided and the
            // action keeps its full text.
            const QRectF footBox(box_.left() + kStripPad + 16, fy, action_.left() - box_.left() - kStripPad - 20, kStripFooter - 2);
            p.drawText(footBox, Qt::AlignLeft | Qt::AlignVCenter,
                       QFontMetricsF(uiFont(11)).elidedText(foot, Qt::ElideRight, footBox.width()));
        }
        p.setFont(uiFont(11, 600));
        p.setPen(Tone::accent);
        p.drawText(action_, Qt::AlignRight | Qt::AlignVCenter, actionText());
    }

    std::shared_ptr<const MessageRowLayout> row_;
    TranslationStripView strip_;
    double top_ = 0;
    QRectF link_;
    QRectF box_;
    QRectF text_;
    QRectF action_;
};

}  // namespace

// With nothing to show, the same row is handed back without a wrapper. `width` matters only to the
// box, as the link has a fixed left edge.
std::shared_ptr<const MessageRowLayout> withTranslationStrip(std::shared_ptr<const MessageRowLayout> row,
                                                             const TranslationStripView& strip, double width) {
    if (strip.kind == TranslationStripView::Kind::None) return row;
    return std::make_shared<TranslatedRowLayout>(std::move(row), strip, width);
}

}  // namespace quilta
