/*
 * Shows the release history as a list that grows in steps. The constructor sets up the bar, a
 * spinner and a hidden scroll area, then starts loadAll(), which fills state_, settles the
 * language and has buildBody() replace the spinner with the list. From then on the button or
 * scrolling near the end leads to showMore(), which raises the visible count in state_ and appends
 * the new releases. The counting, filtering and month headings live in WhatsNewHistory, free of
 * widgets; built_ records how many releases already have widgets.
 */
#include "kits/release_notes/whats_new_screen.h"

#include "core/base/fire_and_forget.h"
#include "kits/release_notes/vareno_whats_new.h"
#include "kits/release_notes/whats_new_controls.h"
#include "kits/release_notes/whats_new_image.h"
#include "kits/release_notes/whats_new_image_cache.h"
#include "kits/release_notes/whats_new_look.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace quilta::whatsnew {

namespace {

QLabel* wnText(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

// Takes the colour by value, so the caller's colour keeps its own alpha.
QColor wnFaded(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

// The switch row: a title, a subtitle and the switch; a click anywhere on it flips the switch.
class WnSwitchRow : public QWidget {
public:
    WnSwitchRow(const QString& title, const QString& subtitle, WhatsNewSwitch* sw, QWidget* parent) : QWidget(parent), switch_(sw) {
        const WhatsNewLook look = whatsNewLook();
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 8, 16, 8);
        row->setSpacing(16);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel* t = wnText(title, WnType::body(), look.onSurface, this);
        t->setWordWrap(true);
        QLabel* s = wnText(subtitle, WnType::bodySmall(), look.muted, this);
        s->setWordWrap(true);
        texts->addWidget(t);
        texts->addWidget(s);
        row->addLayout(texts, 1);
        // The switch arrives without a parent; from here on the row owns it.
        sw->setParent(this);
        row->addWidget(sw, 0, Qt::AlignVCenter);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // A release outside the row cancels the click. click() makes the switch emit clicked()
        // just as a direct press does, so both ways end in the same handler.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) switch_->click();
    }

private:
    WhatsNewSwitch* switch_;
};

}  // namespace

// ---- The state ----------------------------------------------------------------------------------

QList<WhatsNewRelease> WhatsNewHistory::listed() const {
    // Keeps the document's order and leaves out releases without notes and those newer than the
    // running version. The list is rebuilt on each call, so callers that index into it take one
    // copy first.
    QList<WhatsNewRelease> out;
    if (!document) return out;
    for (const WhatsNewRelease& r : document->releases)
        if (!r.items.isEmpty() && compareVersions(r.version, versionBase) <= 0) out.append(r);
    return out;
}

// visible may run past the end of the list, so it is capped here: with visible at 10 and 7
// releases listed, 7 are shown and hiddenCount() is 0.
int WhatsNewHistory::shownCount() const { return std::min(visible, int(listed().size())); }

int WhatsNewHistory::hiddenCount() const { return std::max(0, int(listed().size()) - visible); }

bool WhatsNewHistory::grow() {
    // False tells showMore() that there is nothing to append, which also ends the growth driven by
    // scrolling.
    if (hiddenCount() <= 0) return false;
    visible += kStep;
    return true;
}

QStringList WhatsNewHistory::languages() const {
    // Goes through the listed releases, hidden ones included, so the language chosen at load time
    // need not change as the list grows. Codes come out once each, in the order first met.
    QStringList codes;
    for (const WhatsNewRelease& r : listed())
        for (const WhatsNewItem& item : r.items)
            for (const QString& code : item.text.languages())
                if (!codes.contains(code)) codes << code;
    return codes;
}

QList<std::optional<QString>> WhatsNewHistory::headings(const WhatsNewStrings& strings) const {
    // One entry per shown release, at the same index: the month where it differs from the release
    // before, otherwise none. Releases from May, May and April give May, none, April.
    QList<std::optional<QString>> out;
    const QList<WhatsNewRelease> all = listed();
    std::optional<QString> previous;
    for (int i = 0; i < shownCount(); ++i) {
        const QString month = strings.month(all.at(i).date);
        if (i == 0 || month != previous) out.append(month);
        else out.append(std::nullopt);
        previous = month;
    }
    return out;
}

QStringList WhatsNewHistory::prefetchList(const VarenoWhatsNew& controller) const {
    // Covers the shown releases and keeps only https references; other kinds are left out. A
    // picture used by two notes appears twice.
    QStringList out;
    const QList<WhatsNewRelease> all = listed();
    for (int i = 0; i < shownCount(); ++i)
        for (const WhatsNewItem& item : all.at(i).items)
            if (std::optional<QString> ref = controller.imageRef(item); ref && ref->startsWith(QLatin1String("https://")))
                out << *ref;
    return out;
}

// ---- The screen ---------------------------------------------------------------------------------

VarenoWhatsNewScreen::VarenoWhatsNewScreen(VarenoWhatsNew* controller, QWidget* parent)
    : QWidget(parent), controller_(controller), strings_(controller ? controller->resolveLanguage() : QStringLiteral("ja")) {
    // strings_ starts with a provisional language, chosen before the document is known, so that
    // the bar has text while loading. loadAll() replaces it and sets the bar's texts again.
    setObjectName(QStringLiteral("whats-new-screen"));
    setFocusPolicy(Qt::StrongFocus);
    const WhatsNewLook look = whatsNewLook();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The app bar.
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("whats-new-app-bar"));
    bar->setFixedHeight(56);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(6, 0, 16, 0);
    barRow->setSpacing(6);
    backButton_ = new WhatsNewButton(WhatsNewButton::Kind::Icon, strings_.t(QStringLiteral("close")), bar);
    backButton_->setObjectName(QStringLiteral("whats-new-screen-back"));
    backButton_->setIconName(QStringLiteral("arrow_back"));
    backButton_->setEdge(44);
    connect(backButton_, &QAbstractButton::clicked, this, &VarenoWhatsNewScreen::back);
    barRow->addWidget(backButton_, 0, Qt::AlignVCenter);
    title_ = wnText(strings_.t(QStringLiteral("screen")), whatsNewFont(17, 600), look.onSurface, bar);
    title_->setObjectName(QStringLiteral("whats-new-screen-title"));
    barRow->addWidget(title_, 1, Qt::AlignVCenter);
    column->addWidget(bar);
    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette linePal = line->palette();
    linePal.setColor(QPalette::Window, look.outline);
    line->setPalette(linePal);
    column->addWidget(line);

    // Until loaded: a spinner in the middle.
    spinner_ = new QWidget(this);
    auto* spinBox = new QVBoxLayout(spinner_);
    spinBox->addStretch(1);
    spinBox->addWidget(new WhatsNewSpinner(28, 3, spinner_), 0, Qt::AlignHCenter);
    spinBox->addStretch(1);
    column->addWidget(spinner_, 1);

    list_ = new QScrollArea(this);
    list_->setObjectName(QStringLiteral("whats-new-list"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setWidgetResizable(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the surface colour painted by paintEvent() show through behind the list.
    list_->viewport()->setAutoFillBackground(false);
    list_->hide();
    column->addWidget(list_, 1);
    QScrollBar* sb = list_->verticalScrollBar();
    // Both signals are needed: a list short enough to fit never scrolls, so valueChanged alone
    // would not ask for more, whereas its range changes as content is laid out.
    connect(sb, &QScrollBar::valueChanged, this, &VarenoWhatsNewScreen::checkEnd);
    connect(sb, &QScrollBar::rangeChanged, this, &VarenoWhatsNewScreen::checkEnd);

    // Must stay last: the coroutine runs at once up to its first suspension, and if the load is
    // already complete it goes straight on to buildBody(), which uses the widgets made above.
    fireAndForget(loadAll());
}

VarenoWhatsNewScreen::~VarenoWhatsNewScreen() = default;

void VarenoWhatsNewScreen::back() {
    // The host may have set no handler, and calling an empty std::function would throw.
    if (onBack_) onBack_();
}

QCoro::Task<void> VarenoWhatsNewScreen::loadAll() {
    // The screen or the controller may be destroyed while the load is awaited. These guards live
    // in the coroutine's own frame, so they can still be tested afterwards, when touching a member
    // might not be possible.
    QPointer<VarenoWhatsNewScreen> self(this);
    QPointer<VarenoWhatsNew> controller = controller_;
    if (!controller) co_return;
    // The version and the opt-out are at hand; the document asks the feed again.
    const QString version = controller->currentVersion();
    const bool optedOut = controller->optedOut();
    WhatsNewData document = co_await controller->load(true);
    if (!self || !controller) co_return;
    state_.document = std::move(document);
    state_.versionBase = versionBase(version);
    state_.optedOut = optedOut;
    // Needs document and versionBase in place first, since languages() walks listed(), which
    // filters by both.
    strings_ = WhatsNewStrings(controller->resolveLanguage(state_.languages()));
    title_->setText(strings_.t(QStringLiteral("screen")));
    backButton_->setToolTip(strings_.t(QStringLiteral("close")));
    buildBody();
    prefetch();
    // Emitted last, so a listener finds the body built and the first releases in the list.
    emit loaded();
}

void VarenoWhatsNewScreen::buildBody() {
    const WhatsNewLook look = whatsNewLook();
    body_ = new QWidget;
    body_->setObjectName(QStringLiteral("whats-new-body"));
    auto* outer = new QVBoxLayout(body_);
    outer->setContentsMargins(0, 0, 0, 24);
    outer->setSpacing(0);

    const QList<WhatsNewRelease> listed = state_.listed();
    // Some widgets are made only under a condition: the header needs a known version, the count at
    // least two listed releases, and the empty note an empty list. The text getters at the end
    // therefore test their pointers.
    if (!state_.versionBase.isEmpty()) {
        auto* header = new QWidget(body_);
        auto* row = new QHBoxLayout(header);
        row->setContentsMargins(16, 16, 16, 4);
        row->setSpacing(12);
        header_ = wnText(strings_.t(QStringLiteral("current"), {{QStringLiteral("v"), state_.versionBase}}), WnType::titleSmall(),
                         look.onSurface, header);
        header_->setObjectName(QStringLiteral("whats-new-current"));
        row->addWidget(header_, 1);
        if (listed.size() > 1) {
            // Counts the listed releases, including those still hidden behind the button.
            count_ = wnText(strings_.t(QStringLiteral("versions"), {{QStringLiteral("n"), QString::number(listed.size())}}),
                            WnType::bodySmall(), look.muted, header);
            count_->setObjectName(QStringLiteral("whats-new-count"));
            row->addWidget(count_);
        }
        outer->addWidget(header);
    }
    switch_ = new WhatsNewSwitch;
    switch_->setObjectName(QStringLiteral("whats-new-switch"));
    switch_->setOn(!state_.optedOut);
    // The handler asks for the opposite of the present position, and setShowOnUpdate() then moves
    // the switch and tells the controller.
    connect(switch_, &QAbstractButton::clicked, this, [this] { setShowOnUpdate(!switch_->isOn()); });
    outer->addWidget(new WnSwitchRow(strings_.t(QStringLiteral("show_on_update")), strings_.t(QStringLiteral("show_on_update_sub")),
                                     switch_, body_));
    auto* divider = new QWidget(body_);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dp = divider->palette();
    dp.setColor(QPalette::Window, look.outline);
    divider->setPalette(dp);
    outer->addWidget(divider);

    if (listed.isEmpty()) {
        empty_ = wnText(strings_.t(QStringLiteral("empty")), WnType::body(), look.muted, body_);
        empty_->setObjectName(QStringLiteral("whats-new-empty"));
        empty_->setAlignment(Qt::AlignCenter);
        empty_->setWordWrap(true);
        empty_->setContentsMargins(24, 24, 24, 24);
        outer->addWidget(empty_);
    }

    // The releases have a layout of their own, so that later batches land above the button row
    // instead of after it.
    rows_ = new QVBoxLayout;
    rows_->setSpacing(0);
    outer->addLayout(rows_);

    moreRow_ = new QWidget(body_);
    auto* moreBox = new QHBoxLayout(moreRow_);
    moreBox->setContentsMargins(16, 16, 16, 8);
    moreBox->addStretch(1);
    more_ = new WhatsNewButton(WhatsNewButton::Kind::Outlined, QString(), moreRow_);
    more_->setObjectName(QStringLiteral("whats-new-more"));
    more_->setIconName(QStringLiteral("expand_more"));
    connect(more_, &QAbstractButton::clicked, this, &VarenoWhatsNewScreen::showMore);
    moreBox->addWidget(more_);
    moreBox->addStretch(1);
    outer->addWidget(moreRow_);
    outer->addStretch(1);

    headings_.clear();
    releaseTitles_.clear();
    // Reset before the first batch, because appendReleases() adds to built_ and showMore() takes
    // it as the next start index.
    built_ = 0;
    appendReleases(0, state_.shownCount());
    updateMore();

    // The scroll area takes ownership of the body here, after its contents are complete.
    list_->setWidget(body_);
    body_->setAutoFillBackground(false);  // setWidget turns it on; the screen paints the surface
    spinner_->hide();
    list_->show();
}

void VarenoWhatsNewScreen::appendReleases(int from, int to) {
    const WhatsNewLook look = whatsNewLook();
    const QList<WhatsNewRelease> listed = state_.listed();
    // Worked out for the whole shown list and not just the new batch, so a batch that opens in the
    // month where the last one ended gets no second heading. headings() stops at shownCount(), so
    // state_ must have grown before this runs.
    const QList<std::optional<QString>> headings = state_.headings(strings_);
    for (int i = from; i < to && i < listed.size(); ++i) {
        const WhatsNewRelease& release = listed.at(i);
        if (i < headings.size() && headings.at(i)) {
            rows_->addSpacing(18);
            QLabel* heading = wnText(*headings.at(i), WnType::labelLarge(), look.muted, body_);
            heading->setObjectName(QStringLiteral("whats-new-month"));
            heading->setContentsMargins(16, 8, 16, 8);
            heading->setAutoFillBackground(true);
            QPalette hp = heading->palette();
            hp.setColor(QPalette::Window, wnFaded(look.surfaceContainerHighest, 0.55));
            heading->setPalette(hp);
            rows_->addWidget(heading);
            headings_.append(heading);
        }

        auto* section = new QWidget(body_);
        section->setObjectName(QStringLiteral("whats-new-release"));
        auto* sectionBox = new QVBoxLayout(section);
        sectionBox->setContentsMargins(0, 0, 0, 0);
        sectionBox->setSpacing(0);
        auto* headRow = new QHBoxLayout;
        headRow->setContentsMargins(16, 14, 16, 6);
        headRow->setSpacing(10);
        QLabel* version = wnText(strings_.t(QStringLiteral("version"), {{QStringLiteral("v"), release.version}}), WnType::titleMedium(),
                                 look.onSurface, section);
        version->setObjectName(QStringLiteral("whats-new-release-version"));
        headRow->addWidget(version, 0, Qt::AlignBaseline);
        releaseTitles_.append(version);
        // The date is optional and shown as written in the document; baseline alignment keeps the
        // small text level with the larger version number.
        if (release.date) headRow->addWidget(wnText(*release.date, WnType::bodySmall(), look.muted, section), 0, Qt::AlignBaseline);
        headRow->addStretch(1);
        sectionBox->addLayout(headRow);

        for (const WhatsNewItem& item : release.items) {
            auto* itemRow = new QHBoxLayout;
            itemRow->setContentsMargins(16, 6, 16, 6);
            itemRow->setSpacing(12);
            auto* texts = new QVBoxLayout;
            texts->setSpacing(0);
            texts->addWidget(new WhatsNewTypeChip(item.type, strings_, section), 0, Qt::AlignLeft);
            texts->addSpacing(6);
            // A missing title and one that resolves to empty text are treated alike: no label and
            // no gap.
            const QString title = item.title ? item.title->resolve(strings_.language()) : QString();
            if (!title.isEmpty()) {
                QLabel* t = wnText(title, WnType::titleSmall(), look.onSurface, section);
                t->setWordWrap(true);
                QSizePolicy fitTitle(QSizePolicy::Ignored, QSizePolicy::Preferred);
                fitTitle.setHeightForWidth(true);
                t->setSizePolicy(fitTitle);
                t->setMinimumWidth(1);
                texts->addWidget(t);
                texts->addSpacing(2);
            }
            QLabel* body = wnText(QString(), WnType::body(), look.onSurface, section);
            body->setTextFormat(Qt::RichText);
            // The paragraph is made after the label has its font, because whatsNewParagraph()
            // measures that font to work out the line height. It also escapes the note, so the
            // rich text format does not interpret markup in it.
            body->setText(whatsNewParagraph(item.text.resolve(strings_.language()), 1.4, body->font()));
            body->setWordWrap(true);
            // The texts take the width the row leaves beside the picture (a long word or address
            // wraps or is cut instead of pushing the picture past the right edge).
            QSizePolicy fit(QSizePolicy::Ignored, QSizePolicy::Preferred);
            fit.setHeightForWidth(true);
            body->setSizePolicy(fit);
            body->setMinimumWidth(1);
            texts->addWidget(body);
            texts->addStretch(1);
            itemRow->addLayout(texts, 1);
            if (const std::optional<QString> ref = controller_ ? controller_->imageRef(item) : std::nullopt) {
                // The whole picture, letterboxed in the tile: a screenshot cropped to its middle
                // loses what the note points at.
                auto* thumb = new WhatsNewImage(ref, item.type, WhatsNewImage::Fit::Contain, strings_.t(QStringLiteral("image_offline")), 252,
                                                section);
                thumb->setObjectName(QStringLiteral("whats-new-thumb"));
                thumb->setFixedSize(84, 120);
                thumb->setCornerRadius(10);
                thumb->setCursor(Qt::PointingHandCursor);
                // Copied for the lambda, which runs long after this loop and its local list are
                // gone.
                const QString src = *ref;
                const WhatsNewType type = item.type;
                connect(thumb, &WhatsNewImage::tapped, this, [this, src, type] {
                    fireAndForget(openWhatsNewPicture(this, src, type, strings_.t(QStringLiteral("close")),
                                                      strings_.t(QStringLiteral("image_offline"))));
                });
                itemRow->addWidget(thumb, 0, Qt::AlignTop);
            }
            sectionBox->addLayout(itemRow);
        }
        rows_->addWidget(section);
        // Counts releases, not notes or headings, to match the indexes of listed().
        ++built_;
    }
}

void VarenoWhatsNewScreen::updateMore() {
    // Run after each change of the visible count. With 12 releases listed and 5 visible, the
    // button offers 7 more; at 0 the whole row disappears, spacing included.
    const int hidden = state_.hiddenCount();
    moreRow_->setVisible(hidden > 0);
    more_->setText(strings_.t(QStringLiteral("more"), {{QStringLiteral("n"), QString::number(hidden)}}));
    more_->updateGeometry();
}

void VarenoWhatsNewScreen::showMore() {
    // Growing comes first, as appendReleases() relies on the raised count: the new range runs from
    // built_ up to the new shownCount().
    if (!state_.grow()) return;
    appendReleases(built_, state_.shownCount());
    updateMore();
    // Hands over the full shown list again, earlier pictures included, not just those of the new
    // batch.
    prefetch();
    emit grew();
}

void VarenoWhatsNewScreen::checkEnd() {
    // Layout and scrolling send these signals in bursts; the flag folds a burst into one queued
    // check.
    if (endCheckQueued_ || !state_.loaded() || state_.hiddenCount() <= 0) return;
    endCheckQueued_ = true;
    // After the frame that brought the end of the list into view.
    QTimer::singleShot(0, this, [this] {
        endCheckQueued_ = false;
        // Tested again because the screen may have been hidden, or the list grown by the button,
        // since the check was queued. A check dropped here is not repeated until the next scroll
        // or range change.
        if (!isVisible() || !list_->isVisible() || state_.hiddenCount() <= 0) return;
        const QScrollBar* sb = list_->verticalScrollBar();
        // With a maximum of 1000 and a value of 760, 240 px remain and the list grows. A list that
        // fits entirely has 0 left and grows too; the new range then brings another check, until
        // more than 250 px remain or nothing is hidden.
        if (sb->maximum() - sb->value() <= 250) showMore();
    });
}

void VarenoWhatsNewScreen::prefetch() {
    if (controller_) WhatsNewImageCache::instance().prefetch(state_.prefetchList(*controller_));
}

void VarenoWhatsNewScreen::setShowOnUpdate(bool on) {
    // Does nothing until buildBody() has made the switch, or once the controller is gone.
    if (!controller_ || !switch_) return;
    // The controller stores the opposite sense, opted out, so the value is inverted here and in
    // state_; the three must agree.
    controller_->setOptedOut(!on);
    state_.optedOut = !on;
    switch_->setOn(on);
}

// isHidden() reads the row's own flag, so the answer holds even while the screen itself is not on
// show, where isVisible() would be false.
bool VarenoWhatsNewScreen::moreShown() const { return moreRow_ && !moreRow_->isHidden(); }

QString VarenoWhatsNewScreen::headerText() const { return header_ ? header_->text() : QString(); }
QString VarenoWhatsNewScreen::countText() const { return count_ ? count_->text() : QString(); }
QString VarenoWhatsNewScreen::emptyText() const { return empty_ ? empty_->text() : QString(); }

QStringList VarenoWhatsNewScreen::headingTexts() const {
    QStringList out;
    for (QLabel* l : headings_) out << l->text();
    return out;
}

QStringList VarenoWhatsNewScreen::releaseTitles() const {
    QStringList out;
    for (QLabel* l : releaseTitles_) out << l->text();
    return out;
}

void VarenoWhatsNewScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), whatsNewLook().surface);
}

}  // namespace quilta::whatsnew
