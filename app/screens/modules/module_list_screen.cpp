#include "screens/modules/module_list_screen.h"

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
#include "widgets/refresh_area.h"
#include "widgets/surfaces.h"
#include "widgets/ui_style.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// One list row, painted: the status edge, title and status pill, then up to two tags, the meta
// line and the attachment count.
class ModuleRowTile : public QWidget {
public:
    ModuleRowTile(ModuleRow row, std::function<void()> onTap, QWidget* parent)
        : QWidget(parent), row_(std::move(row)), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("module-row"));
        setCursor(Qt::PointingHandCursor);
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
        if (!row_.statusLabel.isEmpty()) pillW = std::min(textWidth(pillFont, row_.statusLabel) + 18, (right - left) / 2);
        const double titleTop = secondLine_ ? 9 : 11;
        const double titleMax = right - left - (pillW > 0 ? pillW + 8 : 0);
        const QString title = elide(titleFont, row_.title, titleMax);
        p.setFont(titleFont);
        p.setPen(Tone::ink);
        const double titleH = lineHeight(titleFont);
        p.drawText(QRectF(left, titleTop, titleMax, titleH), Qt::AlignLeft | Qt::AlignVCenter, title);
        if (pillW > 0) {
            const QRectF pill(left + textWidth(titleFont, title) + 8, titleTop + (titleH - 20) / 2, pillW, 20);
            capsule(p, pill, row_.statusLabel, pillFont, K::tone(row_.statusTone.fg, StatusPill::kFallbackFg),
                    K::tone(row_.statusTone.bg, StatusPill::kFallbackBg));
        }
        if (!secondLine_) return;
        double x = left;
        const double y = titleTop + titleH + 5;
        const QFont tagFont = uiFont(10, 600);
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
            filesW = 14 + 3 + textWidth(metaFont, files);
        }
        p.setFont(metaFont);
        p.setPen(Tone::slate500);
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

QLabel* listText(const QString& text, double px, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(uiFont(px));
    label->setTextFormat(Qt::PlainText);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    return label;
}

}  // namespace

std::function<QWidget*()>& ModuleListScreen::quoteFormBuilder() {
    static std::function<QWidget*()> builder;
    return builder;
}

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

QString ModuleListScreen::rowMeta(const ModuleRow& row) {
    QStringList parts;
    for (const QString& part : {row.highlight, row.subtitle, row.person, row.typeLabel, row.date})
        if (!part.trimmed().isEmpty()) parts << part;
    return parts.join(QStringLiteral(" · "));
}

ModuleListScreen::ModuleListScreen(QString moduleKey, QString label, QWidget* parent)
    : QWidget(parent), moduleKey_(std::move(moduleKey)), label_(std::move(label)), kind_(ModuleKinds::fromKey(moduleKey_)) {
    setObjectName(QStringLiteral("module-list"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Tone::slate50);
    setPalette(pal);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (!kind_) {
        bar_ = new KAppBar(label_.isEmpty() ? s(QStringLiteral("module_detail_title")) : label_, this);
        col->addWidget(bar_);
        col->addWidget(new StatusBlock(QStringLiteral("search_off"), s(QStringLiteral("module_not_found")), {}, {}, {}, this), 1);
        bodyState_ = QStringLiteral("not_found");
        return;
    }
    bar_ = new KAppBar(label_.trimmed().isEmpty() ? ModuleKinds::defaultTitle(*kind_) : label_, this);
    searchBtn_ = new IconBtn(QStringLiteral("search"), bar_);
    searchBtn_->setObjectName(QStringLiteral("module-search-toggle"));
    searchBtn_->setToolTip(s(QStringLiteral("module_search")));
    auto* refreshBtn = new IconBtn(QStringLiteral("refresh"), bar_);
    refreshBtn->setObjectName(QStringLiteral("module-refresh"));
    refreshBtn->setToolTip(s(QStringLiteral("common_refresh")));
    bar_->addAction(searchBtn_);
    bar_->addAction(refreshBtn);
    col->addWidget(bar_);

    auto* band = new QWidget(this);
    band->setAutoFillBackground(true);
    QPalette white = band->palette();
    white.setColor(QPalette::Window, Qt::white);
    band->setPalette(white);
    auto* bandCol = new QVBoxLayout(band);
    bandCol->setContentsMargins(0, 0, 0, 0);
    bandCol->setSpacing(0);
    searchRow_ = new QWidget(band);
    auto* searchLayout = new QHBoxLayout(searchRow_);
    searchLayout->setContentsMargins(12, 8, 12, 4);
    searchField_ = new SearchField(s(QStringLiteral("module_search")), searchRow_);
    searchField_->setObjectName(QStringLiteral("module-search"));
    clearBtn_ = new IconBtn(QStringLiteral("close"), searchRow_);
    clearBtn_->setObjectName(QStringLiteral("module-search-clear"));
    clearBtn_->setVisible(false);
    searchLayout->addWidget(searchField_, 1);
    searchLayout->addWidget(clearBtn_);
    searchRow_->setVisible(false);
    bandCol->addWidget(searchRow_);
    chips_ = new FilterChips(scopesFor(*kind_, false), QString(), band);
    chips_->setObjectName(QStringLiteral("module-scopes"));
    bandCol->addWidget(chips_);
    auto* divider = new QFrame(band);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background:#E2E8F0;border:none;"));
    bandCol->addWidget(divider);
    col->addWidget(band);

    stack_ = new QStackedWidget(this);
    stateHost_ = new QWidget(stack_);
    auto* hostLayout = new QVBoxLayout(stateHost_);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    rowsArea_ = new RefreshArea(stack_);
    stack_->addWidget(stateHost_);
    stack_->addWidget(rowsArea_);
    col->addWidget(stack_, 1);

    controller_ = new ModuleListController(*kind_, this);
    // Looked at from the event loop, once the rows are laid out.
    fillCheck_.setSingleShot(true);
    fillCheck_.setInterval(0);
    connect(&fillCheck_, &QTimer::timeout, this, [this] { fillIfShort(); });
    connect(searchBtn_, &QAbstractButton::clicked, this, [this] { toggleSearch(); });
    connect(refreshBtn, &QAbstractButton::clicked, this, [this] { fireAndForget(controller_->retry()); });
    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) {
        clearBtn_->setVisible(!text.isEmpty());
        if (controller_) controller_->typeSearch(text);
    });
    connect(searchField_, &QLineEdit::returnPressed, this, [this] {
        if (controller_) controller_->search(searchField_->text());
    });
    connect(clearBtn_, &QAbstractButton::clicked, this, [this] {
        const QSignalBlocker block(searchField_);
        searchField_->clear();
        clearBtn_->setVisible(false);
        if (controller_) controller_->search(QString());
    });
    // Escape closes an open search row (emptying it) before it may leave the page.
    EscapeLayers::install(searchRow_, [this] {
        if (!controller_ || !controller_->searchOpen()) return false;
        toggleSearch();
        return true;
    });
    connect(chips_, &FilterChips::chosen, this, [this](const QString& value) { controller_->changeScope(value); });
    QPointer<ModuleListController> ctl = controller_;
    rowsArea_->setOnRefresh([ctl]() -> QCoro::Task<void> {
        if (ctl) return ctl->retry();
        return []() -> QCoro::Task<void> { co_return; }();
    });
    if (*kind_ == ModuleKind::quotes) {
        fab_ = new KButton(s(QStringLiteral("quote_new")), KButton::Kind::Filled, this);
        fab_->setObjectName(QStringLiteral("module-new-quote"));
        fab_->setIconName(QStringLiteral("add"));
        fab_->setVisible(false);
        connect(fab_, &QAbstractButton::clicked, this, [this] { fireAndForget(newQuote()); });
    }
    connect(controller_, &PagedListState::changed, this, [this] { refresh(); });
    controller_->open(scopesFor(*kind_, false).first().first);
    refresh();
}

ModuleListScreen::~ModuleListScreen() {
    fillCheck_.stop();
    if (controller_) controller_->dispose();
}

bool ModuleListScreen::searchOpen() const { return controller_ && controller_->searchOpen(); }

void ModuleListScreen::toggleSearch() {
    if (!controller_) return;
    controller_->toggleSearch();
    if (controller_ && controller_->searchOpen()) searchField_->setFocus();
}

void ModuleListScreen::refresh() {
    if (!controller_) return;
    const ModuleListController& c = *controller_;
    bar_->setSubtitle(c.loaded() && c.total() > 0 ? s(QStringLiteral("module_total_count"), {qint64(c.items().size()), c.total()}) : QString());
    searchRow_->setVisible(c.searchOpen());
    searchBtn_->setActive(c.searchOpen() || !c.query().isEmpty());
    if (!c.searchOpen() && c.searchText().isEmpty() && !searchField_->text().isEmpty()) {
        const QSignalBlocker block(searchField_);
        searchField_->clear();
        clearBtn_->setVisible(false);
    }
    chips_->setOptions(scopesFor(*kind_, c.canManageAll()));
    chips_->setSelected(c.scope());
    if (fab_) {
        fab_->setVisible(c.canCreate() && bool(quoteFormBuilder()));
        placeFab();
    }
    loadMore_ = nullptr;
    QWidget* state = nullptr;
    const auto retry = [this] { fireAndForget(controller_->retry()); };
    if (c.forbidden()) {
        bodyState_ = QStringLiteral("forbidden");
        state = new StatusBlock(QStringLiteral("lock"), s(QStringLiteral("module_forbidden_title")), forbiddenBody(c.error().value_or(QString())));
    } else if (c.error() && c.items().isEmpty()) {
        bodyState_ = QStringLiteral("error");
        state = new StatusBlock(QStringLiteral("error_outline"), s(QStringLiteral("module_error_title")), *c.error(),
                                s(QStringLiteral("common_retry")), retry);
    } else if (c.loading() && c.items().isEmpty()) {
        bodyState_ = QStringLiteral("loading");
        state = new QWidget();
        auto* l = new QVBoxLayout(state);
        l->addWidget(new Spinner(24, QColor(), state), 0, Qt::AlignCenter);
    }
    if (state) {
        QLayout* host = stateHost_->layout();
        while (QLayoutItem* item = host->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        state->setParent(stateHost_);
        host->addWidget(state);
        stack_->setCurrentWidget(stateHost_);
        return;
    }
    bodyState_ = c.items().isEmpty() ? QStringLiteral("empty") : QStringLiteral("rows");
    rowsArea_->setContent(buildRows(), true);
    stack_->setCurrentWidget(rowsArea_);
    checkFilled();
}

void ModuleListScreen::checkFilled() { fillCheck_.start(); }

void ModuleListScreen::fillIfShort() {
    if (!controller_ || bodyState_ != QLatin1String("rows") || !rowsArea_->isVisible()) return;
    const ModuleListController& c = *controller_;
    // A failed next page waits for the button: it is not asked again and again by itself.
    if (!c.hasMore() || c.loading() || c.loadingMore() || c.error()) return;
    QScrollArea* area = rowsArea_->scrollArea();
    if (area->viewport()->height() <= 0) return;
    const QWidget* content = rowsArea_->content();
    if (!content || content->sizeHint().height() > area->viewport()->height()) return;
    controller_->loadMore();
}

QWidget* ModuleListScreen::buildRows() {
    const ModuleListController& c = *controller_;
    auto* column = new QWidget();
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (c.items().isEmpty()) {
        col->addSpacing(60);
        col->addWidget(new StatusBlock(c.query().isEmpty() ? QStringLiteral("inbox") : QStringLiteral("search_off"),
                                       s(QStringLiteral("module_empty")), {}, s(QStringLiteral("common_refresh")),
                                       [this] { fireAndForget(controller_->retry()); }, column));
        col->addStretch(1);
        footerText_.clear();
        return column;
    }
    QPointer<ModuleListScreen> self(this);
    for (const ModuleRow& row : c.items()) {
        const qint64 id = row.id;
        col->addWidget(new ModuleRowTile(row, [self, id] {
            if (self) fireAndForget(self->openDetail(id));
        }, column));
    }
    auto* footer = new QWidget(column);
    auto* f = new QVBoxLayout(footer);
    f->setContentsMargins(16, 14, 16, 14);
    f->setSpacing(8);
    if (c.error()) f->addWidget(new InlineError(*c.error(), footer));
    footerText_ = s(QStringLiteral("module_total_count"), {qint64(c.items().size()), c.total()});
    auto* count = listText(footerText_, 12, Tone::slate500, footer);
    count->setObjectName(QStringLiteral("module-footer-count"));
    f->addWidget(count, 0, Qt::AlignHCenter);
    if (c.hasMore()) {
        if (c.loadingMore()) {
            f->addWidget(new Spinner(20, QColor(), footer), 0, Qt::AlignHCenter);
        } else {
            loadMore_ = new KButton(s(QStringLiteral("module_load_more")), KButton::Kind::Outlined, footer);
            loadMore_->setObjectName(QStringLiteral("module-load-more"));
            connect(loadMore_, &QAbstractButton::clicked, this, [this] { controller_->loadMore(); });
            f->addWidget(loadMore_, 0, Qt::AlignHCenter);
        }
    }
    col->addWidget(footer);
    col->addSpacing(88);
    col->addStretch(1);
    return column;
}

QCoro::Task<void> ModuleListScreen::openDetail(qint64 id) {
    if (!kind_) co_return;
    QPointer<ModuleListScreen> self(this);
    auto* page = new ModuleDetailScreen(ModuleKinds::key(*kind_), id);
    const QString name = ModuleKinds::key(*kind_) + QLatin1Char('/') + QString::number(id);
    const std::optional<QVariant> result = co_await push(this, page, name);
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
    if (result && result->isValid() && !result->isNull()) co_await self->controller_->retry();
}

void ModuleListScreen::placeFab() {
    if (!fab_) return;
    const QSize hint = fab_->sizeHint();
    fab_->resize(hint);
    fab_->move(width() - hint.width() - 20, height() - hint.height() - 20);
    fab_->raise();
}

void ModuleListScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeFab();
    if (controller_) checkFilled();
}

}  // namespace quilta
