/*
 * Edits an HTML signature as source text, with templates and tag buttons writing into one editor
 * and a preview and a save reading from it. Each text change restarts a delay timer that ends in
 * paintPreview(), while changes of mode, picked template or saving state go through redraw(). Both
 * functions, and restyleEditor(), use the child widgets directly, so the constructor calls them
 * only after building everything. Prompts and the save request can outlast the page, which is why
 * their continuations hold a QPointer to it.
 */
#include "mail/screens/settings/signature_screen.h"

#include "core/base/clock.h"
#include "core/base/fire_and_forget.h"
#include "mail/core/app_state.h"
#include "mail/core/icons.h"
#include "mail/core/mail_api.h"
#include "mail/core/theme.h"
#include "mail/core/util.h"
#include "mail/l10n/l.h"
#include "mail/screens/settings/settings_blocks.h"
#include "mail/widgets/common.h"
#include "mail/widgets/mail_body_view.h"
#include "mail/widgets/message_bar_view.h"
#include "mail/widgets/mail_style.h"
#include "widgets/controls.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QFontDatabase>
#include <QtGui/QTextBlock>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace lettra {

namespace {
// Ends with the body tag still open; previewDocument() adds the source and the closing tags. The
// colours are fixed, so this page stays white under any theme.
const QString kSigHead = QStringLiteral(
    "<!doctype html><html><head>\n"
    "<meta name=\"viewport\" content=\"width=device-width,initial-scale=1\">\n"
    "<style>html,body{margin:0;padding:12px;background:#fff;color:#202124;\n"
    "font:13px/1.5 Arial,Helvetica,sans-serif;word-break:break-word}\n"
    "img{max-width:100%;height:auto}</style></head><body>");

// QColor::name() gives #rrggbb, so an alpha in argb does not reach the style sheets.
QString sigCss(quint32 argb) { return mailColor(argb).name(); }

// Links in the preview lead nowhere: their addresses move to another attribute.
QString sigInertLinks(const QString& html) {
    // The whitespace before href keeps an existing data-href from matching, and the word boundary
    // keeps out tags such as abbr. The captured group is put back, so <a class="x" href="u">
    // becomes <a class="x" data-href="u">.
    static const QRegularExpression href(QStringLiteral("(<a\\b[^>]*?\\s)href\\s*="), QRegularExpression::CaseInsensitiveOption);
    QString out = html;
    out.replace(href, QStringLiteral("\\1data-href="));
    return out;
}

// A template tile whose selected state is fixed at construction, so redraw() makes new cards
// instead of updating old ones.
class SigCard : public QAbstractButton {
public:
    SigCard(const SignatureTemplate& t, bool selected, QWidget* parent) : QAbstractButton(parent), t_(t), selected_(selected) {
        setFixedSize(168, 92);
        setCursor(Qt::PointingHandCursor);
        setToolTip(t.name);
    }

protected:
    // QAbstractButton draws nothing itself, so frame, title and sample text are all painted here.
    void paintEvent(QPaintEvent*) override {
        const KTokens& k = lettraTheme().tokens;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(mailColor(selected_ ? k.accent : k.divider), 1));
        p.setBrush(mailColor(selected_ ? k.accentWeak : k.background));
        // The half-pixel inset centres the 1 px pen on whole pixels, so the border is neither
        // blurred nor cut off at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
        QFont f = font();
        f.setPixelSize(13);
        f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(mailColor(selected_ ? k.accentInk : k.text));
        const QRect inner = rect().adjusted(10, 8, -10, -8);
        p.drawText(QRect(inner.left(), inner.top(), inner.width(), 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetrics(f).elidedText(t_.name, Qt::ElideRight, inner.width()));
        f.setPixelSize(11);
        f.setWeight(QFont::Normal);
        p.setFont(f);
        p.setPen(mailColor(k.muted));
        const QFontMetrics fm(f);
        // The sample shows the template's words without its tags, one elided row per text line and
        // three rows at most.
        const QStringList lines = htmlToText(t_.html).split(QLatin1Char('\n'));
        // The title row takes 18 px from inner.top(), so with a top of 8 it ends at 26 and the
        // sample starts at 30.
        int y = inner.top() + 22;
        for (int i = 0; i < lines.size() && i < 3; ++i, y += fm.lineSpacing())
            p.drawText(QRect(inner.left(), y, inner.width(), fm.lineSpacing()), Qt::AlignLeft,
                       fm.elidedText(lines.at(i), Qt::ElideRight, inner.width()));
    }

private:
    SignatureTemplate t_;
    bool selected_;
};

// The theme colours are written into the style sheet here, once. Callers may append further rules
// to it, as the bold, italic and underline buttons do.
QPushButton* sigToolButton(const QString& text, const QString& icon, const QString& tip, QWidget* parent) {
    const KTokens& k = lettraTheme().tokens;
    auto* b = new QPushButton(text, parent);
    b->setFixedSize(44, 44);
    b->setToolTip(tip);
    b->setCursor(Qt::PointingHandCursor);
    if (!icon.isEmpty()) b->setIcon(KIcon::icon(icon, 18, mailColor(k.text)));
    b->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 8px; color: %1; font-size: 16px; }"
                                    " QPushButton:hover { background: %2; }")
                         .arg(sigCss(k.text), sigCss(k.highlight)));
    return b;
}
}  // namespace

// Returns a reference to one static flag, so callers can assign to it. Only the constructor reads
// it, so a change affects screens made afterwards.
bool& SignatureScreen::webPreview() {
    static bool on = true;
    return on;
}

// The static starts as an empty std::function, which tests false and makes askUrl() open its own
// dialog.
SignatureScreen::UrlPrompt& SignatureScreen::urlPrompt() {
    static UrlPrompt prompt;
    return prompt;
}

// Tests the address alone and changes nothing; link() calls it before any text is inserted.
bool SignatureScreen::linkAllowed(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    // These two schemes carry no host, so the path must be filled instead: "tel:123" passes and
    // "tel:" does not. Other schemes fall through to the host check in imageAllowed().
    if (scheme == QLatin1String("mailto") || scheme == QLatin1String("tel")) return !url.path().isEmpty();
    return imageAllowed(address);
}

bool SignatureScreen::imageAllowed(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// The source goes in unescaped because it is markup to be rendered.
QString SignatureScreen::previewDocument(const QString& source) { return kSigHead + source.trimmed() + QStringLiteral("</body></html>"); }

// The order of the returned list matters: its positions are the indexes used by the cards, picked_
// and useTemplate(). Adding or removing an entry also means changing the bound in useTemplate().
QList<SignatureTemplate> SignatureScreen::templatesFor(const Settings& s, const std::optional<Me>& me, const Brand& brand) {
    // The profile's address wins, then the signed-in user's; with neither, the address stays
    // empty.
    const QString email = !s.email.isEmpty() ? s.email : (me ? me->email : QString());
    // Without a display name, the part before the first @ stands in, so an address starting with
    // "ann@" gives "ann".
    const QString name = !s.displayName.isEmpty() ? s.displayName : email.section(QLatin1Char('@'), 0, 0);
    // Profile text is escaped once here, so the pieces below can be joined as markup without
    // escaping again.
    const QString N = escapeHtml(name), E = escapeHtml(email), P = escapeHtml(s.phone), C = escapeHtml(s.company),
                  J = escapeHtml(s.jobTitle);
    const QString A = Brand::s(brand.accent), K = Brand::s(brand.accentInk);
    const QString dot = QStringLiteral(" · ");
    QList<SignatureTemplate> out;

    out.append({L::t(QStringLiteral("app_sig_tpl_min")),
                QStringLiteral("<div style=\"font-family:Arial,sans-serif;font-size:13px;color:#202124\"><b>") + N +
                    QStringLiteral("</b><br>") + E + QStringLiteral("</div>")});

    QString corp = QStringLiteral("<table style=\"font-family:Arial,sans-serif;font-size:13px;color:#202124\"><tr><td style=\"border-left:3px solid ") +
                   A + QStringLiteral(";padding-left:12px\"><b style=\"font-size:15px\">") + N + QStringLiteral("</b><br>");
    // Title and company share one line, joined by the dot; a title alone gets no dot. Without a
    // title the whole line is left out, company included.
    if (!J.isEmpty()) corp += J + (C.isEmpty() ? QString() : dot + C) + QStringLiteral("<br>");
    corp += QStringLiteral("<a href=\"mailto:") + E + QStringLiteral("\" style=\"color:") + K + QStringLiteral(";text-decoration:none\">") + E +
            QStringLiteral("</a>");
    if (!P.isEmpty()) corp += QStringLiteral("<br>") + P;
    corp += QStringLiteral("</td></tr></table>");
    out.append({L::t(QStringLiteral("app_sig_tpl_corp")), corp});

    // Each optional part adds its own separator, so an empty field leaves no stray dash, dot or
    // line break. With only a name and an address, the result is the bold name, a break and the
    // address.
    QString job = QStringLiteral("<div style=\"font-family:Arial,sans-serif;font-size:13px;color:#202124\"><b>") + N + QStringLiteral("</b>");
    if (!J.isEmpty()) job += QStringLiteral(" — ") + J;
    job += QStringLiteral("<br>");
    if (!C.isEmpty()) job += C + QStringLiteral("<br>");
    job += E;
    if (!P.isEmpty()) job += dot + P;
    job += QStringLiteral("</div>");
    out.append({L::t(QStringLiteral("app_sig_tpl_job")), job});

    // The name is white on the brand accent; the details sit in an inner block with their own
    // grey, so the outer div sets no text colour.
    QString badge = QStringLiteral("<div style=\"font-family:Arial,sans-serif;font-size:13px\"><span style=\"display:inline-block;background:") + A +
                    QStringLiteral(";color:#fff;padding:2px 10px;border-radius:12px;font-weight:600\">") + N +
                    QStringLiteral("</span><div style=\"margin-top:6px;color:#5f6368\">");
    if (!J.isEmpty()) badge += J + QStringLiteral("<br>");
    badge += E;
    if (!P.isEmpty()) badge += dot + P;
    badge += QStringLiteral("</div></div>");
    out.append({L::t(QStringLiteral("app_sig_tpl_badge")), badge});

    // The greeting is translated text and is escaped like the profile fields. This template uses
    // neither the job title nor the phone.
    QString kind = QStringLiteral("<div style=\"font-family:Georgia,serif;font-size:13px;color:#202124\">") +
                   escapeHtml(L::t(QStringLiteral("app_sig_regards"))) + QStringLiteral("<br><b>") + N + QStringLiteral("</b>");
    if (!C.isEmpty()) kind += QStringLiteral("<br>") + C;
    kind += QStringLiteral("<br>") + E + QStringLiteral("</div>");
    out.append({L::t(QStringLiteral("app_sig_tpl_kind")), kind});
    return out;
}

// Computed anew on each call, so a changed user or brand shows at the next redraw(), while
// settings_ remains the copy taken at construction.
QList<SignatureTemplate> SignatureScreen::templates() const {
    return templatesFor(settings_, AppState::instance().me(), AppState::instance().brand());
}

// Builds the page from top to bottom, then loads the stored text, and only then styles and paints.
SignatureScreen::SignatureScreen(const Settings& settings, QWidget* parent) : QWidget(parent), settings_(settings) {
    setObjectName(QStringLiteral("lettra-signature"));
    applyLettraStyle(this);
    const KTokens& k = lettraTheme().tokens;
    // A plain QWidget does not fill its own background, so this flag is needed for the palette
    // colour below to show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, mailColor(k.surface));
    setPalette(pal);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(pageBar(this, L::t(QStringLiteral("set_tab_assinatura"))));
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* body = new QWidget;
    auto* list = new QVBoxLayout(body);
    list->setContentsMargins(16, 8, 16, 20);
    list->setSpacing(0);
    list->addWidget(mutedLine(htmlToText(L::t(QStringLiteral("set_sig_hint"))), 12.5, body));
    list->addWidget(new Label(L::t(QStringLiteral("app_sig_templates")), 16));
    auto* cardScroll = new QScrollArea(body);
    cardScroll->setFrameShape(QFrame::NoFrame);
    cardScroll->setWidgetResizable(true);
    // 92 repeats the fixed height of SigCard, so the two must change together; the rest is room
    // below the cards.
    cardScroll->setFixedHeight(92 + 14);
    cardScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Its layout must be a QHBoxLayout, because redraw() casts it to that type without a check.
    cards_ = new QWidget;
    cards_->setObjectName(QStringLiteral("lettra-sig-cards"));
    auto* cardRow = new QHBoxLayout(cards_);
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->setSpacing(10);
    cardScroll->setWidget(cards_);
    list->addWidget(cardScroll);
    list->addSpacing(12);

    seg_ = new QWidget(body);
    seg_->setObjectName(QStringLiteral("lettra-sig-seg"));
    auto* segRow = new QHBoxLayout(seg_);
    segRow->setContentsMargins(0, 0, 0, 0);
    segRow->setSpacing(0);
    const QStringList segLabels{L::t(QStringLiteral("app_sig_mode_rich")), L::t(QStringLiteral("app_sig_mode_html"))};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(segLabels.at(i), seg_);
        // redraw() finds the two mode buttons by this name, so both places must use the same
        // pattern.
        b->setObjectName(QStringLiteral("lettra-sig-seg-%1").arg(i));
        b->setCheckable(true);
        b->setMinimumHeight(36);
        b->setCursor(Qt::PointingHandCursor);
        // A click toggles a checkable button by itself. setHtmlMode() ends in redraw(), which sets
        // both checked states again, so clicking the active mode does not leave it unchecked.
        connect(b, &QPushButton::clicked, this, [this, i] { setHtmlMode(i == 1); });
        segRow->addWidget(b);
    }
    segRow->addStretch();
    list->addWidget(seg_);
    list->addSpacing(8);

    toolbar_ = new QWidget(body);
    toolbar_->setObjectName(QStringLiteral("lettra-sig-toolbar"));
    auto* bar = new QHBoxLayout(toolbar_);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(2);
    auto* bold = sigToolButton(QStringLiteral("B"), {}, L::t(QStringLiteral("app_sig_bold")), toolbar_);
    // The rule is appended so that the base look from sigToolButton() stays in force.
    bold->setStyleSheet(bold->styleSheet() + QStringLiteral(" QPushButton { font-weight: 900; }"));
    auto* italic = sigToolButton(QStringLiteral("I"), {}, L::t(QStringLiteral("cp_italic")), toolbar_);
    italic->setStyleSheet(italic->styleSheet() + QStringLiteral(" QPushButton { font-style: italic; }"));
    auto* under = sigToolButton(QStringLiteral("U"), {}, L::t(QStringLiteral("app_sig_underline")), toolbar_);
    under->setStyleSheet(under->styleSheet() + QStringLiteral(" QPushButton { text-decoration: underline; }"));
    auto* linkB = sigToolButton({}, QStringLiteral("external"), L::t(QStringLiteral("app_sig_link")), toolbar_);
    auto* imgB = sigToolButton({}, QStringLiteral("paperclip"), L::t(QStringLiteral("app_sig_img_url")), toolbar_);
    auto* clearB = sigToolButton({}, QStringLiteral("x"), L::t(QStringLiteral("cp_clearfmt")), toolbar_);
    bold->setObjectName(QStringLiteral("lettra-sig-bold"));
    italic->setObjectName(QStringLiteral("lettra-sig-italic"));
    under->setObjectName(QStringLiteral("lettra-sig-underline"));
    linkB->setObjectName(QStringLiteral("lettra-sig-link"));
    imgB->setObjectName(QStringLiteral("lettra-sig-image"));
    clearB->setObjectName(QStringLiteral("lettra-sig-clear"));
    // Without a focus policy the buttons do not take keyboard focus on a click, so the editor
    // keeps it while its selection is being formatted.
    for (QPushButton* b : {bold, italic, under, linkB, imgB}) {
        b->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(b);
    }
    bar->addStretch();
    clearB->setFocusPolicy(Qt::NoFocus);
    bar->addWidget(clearB);
    connect(bold, &QPushButton::clicked, this, [this] { wrap(QStringLiteral("<b>"), QStringLiteral("</b>")); });
    connect(italic, &QPushButton::clicked, this, [this] { wrap(QStringLiteral("<i>"), QStringLiteral("</i>")); });
    connect(under, &QPushButton::clicked, this, [this] { wrap(QStringLiteral("<u>"), QStringLiteral("</u>")); });
    connect(linkB, &QPushButton::clicked, this, &SignatureScreen::link);
    connect(imgB, &QPushButton::clicked, this, &SignatureScreen::image);
    connect(clearB, &QPushButton::clicked, this, &SignatureScreen::clearFormat);
    list->addWidget(toolbar_);

    editor_ = new QPlainTextEdit(body);
    editor_->setObjectName(QStringLiteral("lettra-sig-source"));
    editor_->setPlaceholderText(L::t(QStringLiteral("set_sig_empty")));
    list->addWidget(editor_);
    modeNote_ = mutedLine(L::t(QStringLiteral("app_sig_mode_hint")), 12, body);
    modeNote_->setContentsMargins(0, 6, 0, 0);
    list->addWidget(modeNote_);

    list->addWidget(new Label(L::t(QStringLiteral("set_sig_preview")) + QStringLiteral(" · ") + L::t(QStringLiteral("app_sig_preview_sub")), 18));
    previewBox_ = new QFrame(body);
    previewBox_->setObjectName(QStringLiteral("lettra-sig-preview"));
    previewBox_->setFixedHeight(190);
    previewBox_->setStyleSheet(QStringLiteral("QFrame#lettra-sig-preview { background: #ffffff; border: 1px solid %1; border-radius: 12px; }")
                                   .arg(sigCss(k.divider)));
    auto* pcol = new QVBoxLayout(previewBox_);
    pcol->setContentsMargins(2, 2, 2, 2);
    // Just one of preview_ and plainPreview_ is created; the other stays null, and paintPreview()
    // and redraw() choose their path by that.
    if (webPreview()) {
        preview_ = new MailBodyView(QString(), QString(), [](const QString&) {}, previewBox_);
        preview_->setObjectName(QStringLiteral("lettra-sig-web"));
        auto* previewScroll = new QScrollArea(previewBox_);
        previewScroll->setFrameShape(QFrame::NoFrame);
        previewScroll->setWidgetResizable(true);
        previewScroll->setStyleSheet(QStringLiteral("background: #ffffff;"));
        previewScroll->setWidget(preview_);
        pcol->addWidget(previewScroll);
    } else {
        plainPreview_ = new QLabel(previewBox_);
        plainPreview_->setObjectName(QStringLiteral("lettra-sig-plain"));
        // Plain format stops QLabel from guessing that text which looks like tags is rich text.
        plainPreview_->setTextFormat(Qt::PlainText);
        plainPreview_->setAlignment(Qt::AlignCenter);
        plainPreview_->setWordWrap(true);
        plainPreview_->setStyleSheet(QStringLiteral("font-size: 13px; color: #202124; background: transparent; border: none;"));
        pcol->addWidget(plainPreview_);
    }
    list->addWidget(previewBox_);
    list->addStretch();
    // The body was made without a parent; setWidget() hands it to the scroll area, after its
    // layout has been filled.
    scroll->setWidget(body);
    col->addWidget(scroll, 1);

    const SaveFoot foot = saveFoot(this, L::t(QStringLiteral("save")), QStringLiteral("lettra-sig-save"));
    save_ = foot.button;
    ring_ = foot.ring;
    col->addWidget(foot.foot);
    QPointer<SignatureScreen> self(this);
    // A click handler cannot await, so the coroutine is started detached. The saving_ test avoids
    // starting a second one while a save runs.
    connect(save_, &QPushButton::clicked, this, [self] {
        if (self && !self->saving_) quilta::fireAndForget(self->save());
    });

    // Opening: the stored signature, the caret at its end, then every change repaints later.
    editor_->setPlainText(settings_.signature);
    editor_->moveCursor(QTextCursor::End);
    // Connected after the stored text is loaded, so loading starts no timer; paintPreview() below
    // paints that text at once.
    connect(editor_, &QPlainTextEdit::textChanged, this, &SignatureScreen::schedulePreview);
    restyleEditor();
    redraw();
    paintPreview();
}

// Defined here because the header only forward-declares ClockTimer, and unique_ptr needs the
// complete type to delete it.
SignatureScreen::~SignatureScreen() { debounce_.reset(); }

QString SignatureScreen::source() const { return editor_->toPlainText(); }

// setPlainText() also clears the undo history and emits textChanged, so a preview is scheduled as
// well.
void SignatureScreen::setSource(const QString& text) {
    editor_->setPlainText(text);
    editor_->moveCursor(QTextCursor::End);
}

// Both modes edit the same source; switching changes fonts, hints and visible tools, never the
// text.
void SignatureScreen::setHtmlMode(bool on) {
    htmlMode_ = on;
    restyleEditor();
    redraw();
}

// Limits the editor to between 6 and 14 lines plus 20 px: 122 to 258 px in HTML mode, 140 to 300
// px otherwise.
void SignatureScreen::restyleEditor() {
    const KTokens& k = lettraTheme().tokens;
    const int line = htmlMode_ ? 17 : 20;
    editor_->setMinimumHeight(line * 6 + 20);
    editor_->setMaximumHeight(line * 14 + 20);
    // Starts from the page's font and not the editor's, so leaving HTML mode does not keep the
    // fixed-width face.
    QFont f = htmlMode_ ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : font();
    f.setPixelSize(htmlMode_ ? 13 : 14);
    editor_->setFont(f);
    editor_->setInputMethodHints(htmlMode_ ? (Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase) : Qt::ImhMultiLine);
    editor_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 10px; padding: 8px; color: %3; }")
                               .arg(sigCss(k.background), sigCss(k.divider), sigCss(k.text)));
}

// Brings cards, mode buttons, tools and the save button in line with picked_, htmlMode_ and
// saving_. It does not touch the source, so it can be called after any change of state.
void SignatureScreen::redraw() {
    const KTokens& k = lettraTheme().tokens;
    auto* cardRow = static_cast<QHBoxLayout*>(cards_->layout());
    // takeAt() passes ownership of the layout item to this loop but not of the widget inside. The
    // trailing stretch has no widget, so only its item is deleted.
    while (QLayoutItem* item = cardRow->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // This can run inside the click of one of these cards, through useTemplate() and
            // applyTemplate(). Deleting at once would destroy the sender, so the card is hidden
            // now and deleted later.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    const QList<SignatureTemplate> all = templates();
    for (int i = 0; i < all.size(); ++i) {
        // picked_ starts at -1, which matches no card, so none is highlighted until a template is
        // applied.
        auto* card = new SigCard(all.at(i), i == picked_, cards_);
        card->setObjectName(QStringLiteral("lettra-sig-card-%1").arg(i));
        connect(card, &QAbstractButton::clicked, this, [this, i] { useTemplate(i); });
        cardRow->addWidget(card);
    }
    cardRow->addStretch();
    for (int i = 0; i < 2; ++i) {
        auto* b = seg_->findChild<QPushButton*>(QStringLiteral("lettra-sig-seg-%1").arg(i));
        // Button 0 is on when htmlMode_ is false and button 1 when it is true.
        const bool on = (i == 1) == htmlMode_;
        b->setChecked(on);
        // Only the outer corners are rounded: the left button gets 18 and 0, the right one 0 and
        // 18, so they join into one control.
        b->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 0 16px; font-size: 13.5px;"
                                        " border-top-left-radius: %4px; border-bottom-left-radius: %4px; border-top-right-radius: %5px;"
                                        " border-bottom-right-radius: %5px; }")
                             .arg(on ? sigCss(k.accentWeak) : sigCss(k.background), on ? sigCss(k.accentInk) : sigCss(k.text),
                                  on ? sigCss(k.accent) : sigCss(k.divider))
                             .arg(i == 0 ? 18 : 0)
                             .arg(i == 1 ? 18 : 0));
    }
    toolbar_->setVisible(!htmlMode_);
    modeNote_->setVisible(!htmlMode_);
    save_->setEnabled(!saving_);
    save_->setText(saving_ ? QString() : L::t(QStringLiteral("save")));
    ring_->setVisible(saving_);
    // Refreshes the label as paintPreview() does, but without adding to paints_.
    if (plainPreview_) {
        const QString text = htmlToText(source());
        plainPreview_->setText(text.isEmpty() ? L::t(QStringLiteral("set_sig_empty")) : text);
    }
}

// Indexes outside 0 to 4 are ignored; the bound matches the five entries of templatesFor().
void SignatureScreen::useTemplate(int index) {
    if (index < 0 || index >= 5) return;
    if (source().trimmed().isEmpty()) {
        applyTemplate(index);
        return;
    }
    // The answer arrives in a callback, and the page may be gone by then. A "no" leaves the source
    // as it is.
    QPointer<SignatureScreen> self(this);
    MailConfirm::ask(this, L::t(QStringLiteral("app_sig_use_tpl")), L::t(QStringLiteral("app_sig_use_tpl_m")),
                     L::t(QStringLiteral("app_sig_use_tpl")), false, [self, index](bool yes) {
                         if (yes && self) self->applyTemplate(index);
                     });
}

// Expects an index already checked by useTemplate(), since all.at() does not tolerate one out of
// range.
void SignatureScreen::applyTemplate(int index) {
    const QList<SignatureTemplate> all = templates();
    picked_ = index;
    setSource(all.at(index).html);
    // setSource() has just started the delay timer through textChanged. It is dropped after that
    // call, not before, because the preview is painted right here.
    debounce_.reset();
    paintPreview();
    redraw();
}

// Each call replaces the timer held in debounce_, so the delay counts from the last change: edits
// at 0 and 300 ms lead to one paint at 720 ms.
void SignatureScreen::schedulePreview() {
    QPointer<SignatureScreen> self(this);
    debounce_ = quilta::Clock::I().startTimer(kPreviewDelayMs, [self] {
        if (self) self->paintPreview();
    });
}

// Counts every call in paints_, then fills whichever preview exists. The label path returns early,
// so painted_ stays empty there.
void SignatureScreen::paintPreview() {
    ++paints_;
    if (plainPreview_) {
        const QString text = htmlToText(source());
        plainPreview_->setText(text.isEmpty() ? L::t(QStringLiteral("set_sig_empty")) : text);
        return;
    }
    if (!preview_) return;
    // Kept for paintedDocument(); the view below receives the bare source and not this wrapped
    // page.
    painted_ = previewDocument(source());
    // Only this copy has its links changed; the editor and the saved text keep their href
    // attributes.
    const QString shown = sigInertLinks(source().trimmed());
    preview_->setBody(shown, htmlToText(shown));
    if (MailBodyView::hasRemote(shown)) preview_->allowRemote();
}

// Puts tags around the selection and leaves the caret before the closing tag. In "Hi Ann" with
// "Ann" selected (3 to 6), <b> gives "Hi <b>Ann</b>" and the caret goes to 3 + 3 + 3 = 9. With no
// selection it lands between the tags, ready for typing.
void SignatureScreen::wrap(const QString& open, const QString& close) {
    QTextCursor c = editor_->textCursor();
    const int start = c.selectionStart(), end = c.selectionEnd();
    // Cursor positions match indexes in the plain text, as each line break counts as one character
    // in both. Taking the text from source() keeps "\n", where selectedText() would give paragraph
    // separators.
    const QString selected = source().mid(start, end - start);
    // Groups the replacement into a single undo step.
    c.beginEditBlock();
    c.insertText(open + selected + close);
    c.endEditBlock();
    c.setPosition(start + int(open.size() + selected.size()));
    editor_->setTextCursor(c);
    editor_->setFocus();
}

// Replaces the selection if there is one, and puts the caret after the snippet: 10 characters
// inserted at 5 leave it at 15.
void SignatureScreen::insert(const QString& snippet) {
    QTextCursor c = editor_->textCursor();
    const int start = c.selectionStart();
    c.insertText(snippet);
    c.setPosition(start + int(snippet.size()));
    editor_->setTextCursor(c);
    editor_->setFocus();
}

// Returns the trimmed address, or nothing when the prompt is cancelled or left blank. It does not
// judge the address; link() and image() do that.
std::optional<QString> SignatureScreen::askUrl(const QString& title, const QString& label) {
    std::optional<QString> answer;
    if (urlPrompt()) {
        answer = urlPrompt()(this, title, label);
    } else {
        // The dialog lives on the stack and owns its children, so leaving this block frees them
        // all. exec() blocks here until it is closed.
        QDialog dialog(this);
        dialog.setWindowTitle(title);
        auto* col = new QVBoxLayout(&dialog);
        col->addWidget(new Label(label, 0, &dialog));
        auto* field = new QLineEdit(QStringLiteral("https://"), &dialog);
        field->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
        field->setMinimumWidth(360);
        col->addWidget(field);
        auto* row = new QHBoxLayout;
        row->addStretch();
        auto* cancel = new QPushButton(L::t(QStringLiteral("cancel")), &dialog);
        auto* ok = new QPushButton(L::t(QStringLiteral("cp_link_ok")), &dialog);
        ok->setDefault(true);
        row->addWidget(cancel);
        row->addWidget(ok);
        col->addLayout(row);
        connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        connect(field, &QLineEdit::returnPressed, &dialog, &QDialog::accept);
        field->setFocus();
        if (dialog.exec() == QDialog::Accepted) answer = field->text();
    }
    if (!answer) return std::nullopt;
    const QString text = answer->trimmed();
    if (text.isEmpty() || text == QLatin1String("https://")) return std::nullopt;
    return text;
}

void SignatureScreen::link() {
    // The cursor is saved before the prompt opens and put back afterwards, so the tag lands where
    // the user had selected.
    QTextCursor before = editor_->textCursor();
    const std::optional<QString> url = askUrl(L::t(QStringLiteral("app_sig_link")), L::t(QStringLiteral("app_sig_link_url")));
    if (!url) return;
    // A refused address gives a message and leaves the text unchanged.
    if (!linkAllowed(*url)) {
        MailMessageBar::I().toast(L::t(QStringLiteral("app_sig_url_refused")), true);
        return;
    }
    editor_->setTextCursor(before);
    // Escaped because it goes into a quoted attribute and, without a selection, also becomes the
    // visible link text.
    const QString esc = escapeHtml(*url);
    if (before.hasSelection()) wrap(QStringLiteral("<a href=\"") + esc + QStringLiteral("\">"), QStringLiteral("</a>"));
    else insert(QStringLiteral("<a href=\"") + esc + QStringLiteral("\">") + esc + QStringLiteral("</a>"));
}

// Follows the same steps as link(), with the narrower scheme check.
void SignatureScreen::image() {
    QTextCursor before = editor_->textCursor();
    const std::optional<QString> url = askUrl(L::t(QStringLiteral("app_sig_img_url")), L::t(QStringLiteral("app_sig_img_url_l")));
    if (!url) return;
    if (!imageAllowed(*url)) {
        MailMessageBar::I().toast(L::t(QStringLiteral("app_sig_url_refused")), true);
        return;
    }
    editor_->setTextCursor(before);
    // Goes through insert(), so selected text is replaced by the image and not wrapped.
    insert(QStringLiteral("<img src=\"") + escapeHtml(*url) + QStringLiteral("\" style=\"max-width:200px;height:auto\">"));
}

// Strips tags from the selection, or from the whole source when nothing is selected.
void SignatureScreen::clearFormat() {
    QTextCursor c = editor_->textCursor();
    if (!c.hasSelection()) c.select(QTextCursor::Document);
    const int start = c.selectionStart(), end = c.selectionEnd();
    QString plain = htmlToText(source().mid(start, end - start));
    // A bare newline would collapse to a space when rendered as HTML, so the line breaks are
    // written back as tags.
    plain.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    c.insertText(plain);
    c.setPosition(start + int(plain.size()));
    editor_->setTextCursor(c);
    editor_->setFocus();
}

// Runs as a coroutine that can be suspended at both awaits, so members may be used again only
// after the isShown() check.
QCoro::Task<void> SignatureScreen::save() {
    if (saving_) co_return;
    QPointer<SignatureScreen> self(this);
    saving_ = true;
    redraw();
    // Taken once before the first await, so the text sent is also the text handed back on closing,
    // even if the user types meanwhile.
    const QString text = source();
    MailApi api(AppState::instance());
    // The exception is stored so that success and failure both pass the same check on the page
    // before touching any widget.
    std::exception_ptr failure;
    try {
        const quilta::OrderedJsonObject body{{QStringLiteral("signature"), text}};
        // The order matters: the user is read again after the save, and the revision is bumped
        // last, once the new data is in. A throw skips the remaining steps.
        co_await api.saveSettings(body);
        co_await AppState::instance().refreshMe();
        AppState::instance().bump();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!isShown(QPointer<QWidget>(self.data()))) co_return;
    saving_ = false;
    // After a failure the page stays open with the typed text, and redraw() enables the save
    // button for another try.
    if (failure) {
        MailMessageBar::I().toast(errText(failure), true);
        redraw();
        co_return;
    }
    MailMessageBar::I().toast(L::t(QStringLiteral("set_saved")));
    redraw();
    // Comes last because nothing here may rely on the page once it has been closed.
    closePage(this, QVariant(text));
}

}  // namespace lettra
