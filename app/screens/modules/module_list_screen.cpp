/*
 * Lists the records of one module, building on PagedListPage for the search field, refresh button
 * and paging. This class gives the base its controller and title, adds the scope chips, and
 * supplies the rows, empty block and failure text through overrides. A tapped row opens a detail
 * page and waits for its result, and the list reloads only if that result is true. Quotes also get
 * a floating create button, shown when the controller permits creation and a form builder is
 * installed. With an unknown module key there is no controller, and the constructor stops before
 * wiring anything.
 */
#include "screens/modules/module_list_screen.h"

#include "api/modules/quote_create_records.h"
#include "core/base/fire_and_forget.h"
#include "core/text/i18n.h"
#include "core/text/theme.h"
#include "screens/modules/module_controllers.h"
#include "screens/modules/module_detail_screen.h"
#include "shell/routes.h"
#include "widgets/app_bar.h"
#include "widgets/business/module_widgets.h"
#include "widgets/controls.h"
#include "widgets/escape_layers.h"
#include "widgets/icons.h"
#include "widgets/business/module_error_text.h"
#include "widgets/surfaces.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// One list row, painted: the status edge, title and status pill, then up to two tags, the meta
// line and the attachment count.
class ModuleRowTile : public QWidget {
public:
    // The row is owned by the tile, so painting does not depend on the controller's list. Meta
    // text and height are settled here once, and a changed row therefore needs a new tile.
    ModuleRowTile(ModuleRow row, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), row_(std::move(row)), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("module-row"));
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint on enter and leave, which the underMouse() background in paintEvent()
        // relies on.
        setAttribute(Qt::WA_Hover);
        meta_ = ModuleListScreen::rowMeta(row_);
        secondLine_ = !meta_.isEmpty() || !row_.tags.isEmpty() || row_.fileCount > 0;
        setFixedHeight(secondLine_ ? 62 : 44);
        setAccessibleName(row_.title);
    }
    const ModuleRow& row() const { return row_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        p.fillRect(rect(), underMouse() ? Tone::slate50 : QColor(Qt::white));
        p.fillRect(QRect(0, 0, 3, height()), K::tone(row_.statusTone.fg, Tone::accent));
        p.fillRect(QRect(0, height() - 1, width(), 1), Tone::slate100);
        const double left = 15, right = width() - 14;
        const QFont titleFont = uiFont(14, 600);
        double pillW = 0;
        const QFont pillFont = uiFont(11, 600);
        // The pill takes its text width plus 18 but at most half the content width. On a tile 360
        // wide the content runs from 15 to 346, so the limit is 165.5.
        if (!row_.statusLabel.isEmpty()) pillW = std::min(textWidth(pillFont, row_.statusLabel) + 18, (right - left) / 2);
        const double titleTop = secondLine_ ? 9 : 11;
        // The title gets what the pill and an 8-pixel gap leave: with 331 available and a pill of
        // 60, that is 263.
        const double titleMax = right - left - (pillW > 0 ? pillW + 8 : 0);
        const QString title = elide(titleFont, row_.title, titleMax);
        p.setFont(titleFont);
        p.setPen(Tone::ink);
        const double titleH = lineHeight(titleFont);
        p.drawText(QRectF(left, titleTop, titleMax, titleH), Qt::AlignLeft | Qt::AlignVCenter, title);
        if (pillW > 0) {
            // The pill follows the end of the elided title instead of sitting at the right edge.
            // Since that text is no wider than titleMax, the pill still ends within `right`.
            const QRectF pill(left + textWidth(titleFont, title) + 8, titleTop + (titleH - 20) / 2, pillW, 20);
            capsule(p, pill, row_.statusLabel, pillFont, K::tone(row_.statusTone.fg, StatusPill::kFallbackFg),
                    K::tone(row_.statusTone.bg, StatusPill::kFallbackBg));
        }
        if (!secondLine_) return;
        double x = left;
        const double y = titleTop + titleH + 5;
        const QFont tagFont = uiFont(10, 600);
        // Tags beyond the second are not drawn. Each is at most 110 wide, and capsule() shortens a
        // label that does not fit.
        for (int i = 0; i < std::min<qsizetype>(2, row_.tags.size()); ++i) {
            const ModuleTag& tag = row_.tags.at(i);
            const double w = std::min(textWidth(tagFont, tag.label) + 14, 110.0);
            capsule(p, QRectF(x, y, w, 17), tag.label, tagFont, K::tone(tag.tone.fg, TagChip::kFallbackFg),
                    K::tone(tag.tone.bg, TagChip::kFallbackBg));
            x += w + 5;
        }
        QString files;
        double filesW = 0;
        const QFont metaFont = uiFont(11);
        if (row_.fileCount > 0) {
            files = QString::number(row_.fileCount);
            // Icon, gap and number, reserved before the meta text is laid out so that the count
            // stays visible when the text is long.
            filesW = 14 + 3 + textWidth(metaFont, files);
        }
        // capsule() leaves its own font and pen on the painter, so both are set again before plain
        // text is drawn.
        p.setFont(metaFont);
        p.setPen(Tone::slate500);
        // Two tags of full width move x from 15 to 245. With `right` at 346 and filesW 29, 64
        // remain for the text; the lower bound of 0 covers tiles too narrow for any.
        const double metaW = std::max(0.0, right - x - (filesW > 0 ? filesW + 8 : 0));
        p.drawText(QRectF(x, y, metaW, 17), Qt::AlignLeft | Qt::AlignVCenter, elide(metaFont, meta_, metaW));
        if (filesW > 0) {
            const double fx = right - filesW;
            paintIcon(p, QRectF(fx, y + 1.5, 14, 14), QStringLiteral("attach_file"), Tone::slate400, 14);
            p.drawText(QRectF(fx + 17, y, filesW - 17, 17), Qt::AlignLeft | Qt::AlignVCenter, files);
        }
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    }

private:
    // The inset of 7 on each side matches the 14 subtracted for eliding, so the shortened text
    // fits the area it is centred in.
    static void capsule(QPainter& p, const QRectF& r, const QString& text, const QFont& font, const QColor& fg, const QColor& bg) {
        p.setPen(Qt::NoPen);
        p.setBrush(bg);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setFont(font);
        p.setPen(fg);
        p.drawText(r.adjusted(7, 0, -7, 0), Qt::AlignCenter, elide(font, text, r.width() - 14));
    }

    ModuleRow row_;
    std::function<void()> onTap_;
    QString meta_;
    bool secondLine_ = false;
};

}  // namespace

// One builder shared by all list screens, returned by reference so that other code can install it.
// It is created on first use and starts empty, which refreshView() and newQuote() treat as having
// no form.
std::function<QWidget*()>& ModuleListScreen::quoteFormBuilder() {
    static std::function<QWidget*()> builder;
    return builder;
}

// The order matters: the constructor opens the first entry, so each kind's default scope has to
// stay in front. It does not depend on canManageAll, which only adds an entry at the end for
// reports.
QList<QPair<QString, QString>> ModuleListScreen::scopesFor(ModuleKind kind, bool canManageAll) {
    const auto scope = [](const char* value, const char* key) {
        return QPair<QString, QString>(QString::fromLatin1(value), s(QString::fromLatin1(key)));
    };
    switch (kind) {
    case ModuleKind::quotes:
        return {scope("all", "module_scope_all"), scope("not_ordered", "module_scope_not_ordered"),
                scope("awaiting_reply", "module_scope_awaiting_reply"), scope("ordered", "module_scope_ordered")};
    case ModuleKind::tickets:
        return {scope("open", "module_scope_open"), scope("mine", "module_scope_mine"), scope("all", "module_scope_all")};
    case ModuleKind::reports: {
        QList<QPair<QString, QString>> out{scope("mine", "module_scope_mine"), scope("awaiting", "module_scope_awaiting_me")};
        if (canManageAll) out << scope("all", "module_scope_all");
        return out;
    }
    }
    return {};
}

// Blank parts are dropped before joining, so no stray separators appear: subtitle "A" and type "B"
// with the rest empty give "A · B".
QString ModuleListScreen::rowMeta(const ModuleRow& row) {
    QStringList parts;
    for (const QString& part : {row.highlight, row.subtitle, row.person, row.typeLabel, row.date})
        if (!part.trimmed().isEmpty()) parts << part;
    return parts.join(QStringLiteral(" · "));
}

namespace {

// A given label wins. A known module with a blank label uses its default title, and an unknown key
// with an empty label uses the general one.
QString moduleListTitle(const QString& moduleKey, const QString& label) {
    const std::optional<ModuleKind> kind = ModuleKinds::fromKey(moduleKey);
    if (!kind) return label.isEmpty() ? s(QStringLiteral("module_detail_title")) : label;
    return label.trimmed().isEmpty() ? ModuleKinds::defaultTitle(*kind) : label;
}

// Returns null for an unknown key, which matches the constructor's early return on an empty kind_.
ModuleListController* moduleListState(const QString& moduleKey) {
    const std::optional<ModuleKind> kind = ModuleKinds::fromKey(moduleKey);
    return kind ? new ModuleListController(*kind) : nullptr;
}

}  // namespace

// The base is initialised before the members, so moduleKey and label are still intact when its
// arguments read them. After the move, kind_ has to read the member and not the emptied parameter.
ModuleListScreen::ModuleListScreen(QString moduleKey, QString label, QWidget* parent)
    : PagedListPage(moduleListState(moduleKey),
                    Look{.name = QStringLiteral("module"),
                         .title = moduleListTitle(moduleKey, label),
                         .pullToRefresh = true,
                         .moreButton = true,
                         .searchClearButton = true,
                         .endSpace = 88},
                    parent),
      moduleKey_(std::move(moduleKey)),
      label_(std::move(label)),
      kind_(ModuleKinds::fromKey(moduleKey_)) {
    setObjectName(QStringLiteral("module-list"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Tone::slate50);
    setPalette(pal);
    if (!kind_) return;
    // The cast relies on the base handing back the object that moduleListState() created for it.
    controller_ = static_cast<ModuleListController*>(&pagedState());
    searchField()->setHint(s(QStringLiteral("module_search")));
    searchButton()->setToolTip(s(QStringLiteral("module_search")));
    refreshButton()->setToolTip(s(QStringLiteral("common_refresh")));

    QWidget* band = headerLayout()->parentWidget();
    // Starts with the scopes that need no special right; refreshView() puts in the full set once
    // the controller reports canManageAll().
    chips_ = new FilterChips(scopesFor(*kind_, false), QString(), band);
    chips_->setObjectName(QStringLiteral("module-scopes"));
    headerLayout()->addWidget(chips_);
    auto* divider = new QFrame(band);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:#E2E8F0;border:none;"));
    headerLayout()->addWidget(divider);
    connect(chips_, &FilterChips::chosen, this, [this](const QString& value) { controller_->changeScope(value); });
    if (*kind_ == ModuleKind::quotes) {
        fab_ = new KButton(s(QStringLiteral("quote_new")), KButton::Kind::Filled, this);
        fab_->setObjectName(QStringLiteral("module-new-quote"));
        fab_->setIconName(QStringLiteral("add"));
        fab_->setVisible(false);
        connect(fab_, &QAbstractButton::clicked, this, [this] { fireAndForget(newQuote()); });
    }
    controller_->open(scopesFor(*kind_, false).first().first);
}

ModuleListScreen::~ModuleListScreen() {
    if (controller_) controller_->dispose();
}

// Brings the bar, chips and create button in line with the controller. It uses controller_ and
// chips_ without a test, so it needs a known module kind.
void ModuleListScreen::refreshView() {
    const ModuleListController& c = *controller_;
    // The subtitle pairs the number of rows loaded so far with the total, for example 20 and 57,
    // and stays empty before the first load or when nothing matches.
    bar()->setSubtitle(c.loaded() && c.total() > 0 ? s(QStringLiteral("module_total_count"), {qint64(c.items().size()), c.total()}) : QString());
    // Options are set before the selection, so that a scope such as "all" for reports already has
    // its chip when it is selected.
    chips_->setOptions(scopesFor(*kind_, c.canManageAll()));
    chips_->setSelected(c.scope());
    if (fab_) {
        fab_->setVisible(c.canCreate() && bool(quoteFormBuilder()));
        placeFab();
    }
}

// A null error gives an empty text and is tested first, so the other calls receive only real
// errors.
QString ModuleListScreen::failureText(std::exception_ptr error) const {
    // An ended session says nothing here: the sign-out that follows is the answer.
    return !error || isUnauthorizedError(error) ? QString() : moduleErrorText(error);
}

QWidget* ModuleListScreen::emptyBlock() {
    auto* block = new QWidget();
    auto* col = new QVBoxLayout(block);
    col->setContentsMargins(0, 60, 0, 0);
    // The icon separates an empty list from a search without matches; the text and the reload
    // action are the same for both.
    col->addWidget(new StatusBlock(controller_->query().isEmpty() ? QStringLiteral("inbox") : QStringLiteral("search_off"),
                                   s(QStringLiteral("module_empty")), {}, s(QStringLiteral("common_refresh")),
                                   [this] { fireAndForget(controller_->retry()); }, block));
    return block;
}

QWidget* ModuleListScreen::rowWidget(int index, const QJsonObject&) {
    QPointer<ModuleListScreen> self(this);
    const ModuleRow& row = controller_->items().at(index);
    // The id is copied because `row` refers into the controller's list, which can be replaced
    // before the tile is tapped.
    const qint64 id = row.id;
    return new ModuleRowTile(row, [self, id] {
        if (self) fireAndForget(self->openDetail(id));
    }, nullptr);
}

// Stays suspended until the detail page closes. A missing or false result leaves the rows and
// scroll position alone.
QCoro::Task<void> ModuleListScreen::openDetail(qint64 id) {
    if (!kind_) co_return;
    QPointer<ModuleListScreen> self(this);
    auto* page = new ModuleDetailScreen(ModuleKinds::key(*kind_), id);
    const QString name = ModuleKinds::key(*kind_) + QLatin1Char('/') + QString::number(id);
    const std::optional<QVariant> result = co_await push(this, page, name);
    // The list may have been destroyed while the detail page was open, so it is tested before any
    // member is used.
    if (!self || !self->controller_) co_return;
    if (result && result->toBool()) co_await self->controller_->retry();
}

QCoro::Task<void> ModuleListScreen::newQuote() {
    if (!quoteFormBuilder()) co_return;
    QPointer<ModuleListScreen> self(this);
    QWidget* page = quoteFormBuilder()();
    if (!page) co_return;
    const QString name = QString::fromLatin1("quote_create");
    const std::optional<QVariant> result = co_await push(this, page, name);
    if (!self || !self->controller_) co_return;
    // No result, or a null one, means that nothing was created and nothing reloads. Any other
    // value reloads the list, but the toast below appears only if it converts to QuoteCreated.
    if (!result || !result->isValid() || result->isNull()) co_return;
    co_await self->controller_->retry();
    // Said once the rows are back, so that no message of the reload takes its place.
    if (self && result->canConvert<QuoteCreated>()) {
        const QuoteCreated created = result->value<QuoteCreated>();
        toast(s(QStringLiteral("quote_created_title")) + QStringLiteral(" · ") +
              s(QStringLiteral("quote_created_body"), {created.id, created.itemCount}));
    }
}

// The button belongs to no layout, so its place is computed by hand, 20 pixels from the right and
// bottom edges. On a 360 by 640 page, a 120 by 40 button goes to (220, 580). raise() keeps it
// above the list.
void ModuleListScreen::placeFab() {
    if (!fab_) return;
    const QSize hint = fab_->sizeHint();
    fab_->resize(hint);
    fab_->move(width() - hint.width() - 20, height() - hint.height() - 20);
    fab_->raise();
}

void ModuleListScreen::resizeEvent(QResizeEvent* event) {
    PagedListPage::resizeEvent(event);
    placeFab();
}

}  // namespace quilta
