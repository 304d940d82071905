/*
 * Shows a board of purchases with tabs, filters, a date range and rows, and the detail of one
 * purchase either in a side pane or on a page of its own. Each control passes its choice to
 * PurchaseBoardState, and refreshView() writes the state back to the controls. The filter bar and
 * the pane are rebuilt only when a text made from their inputs differs from the one kept from the
 * last build. Because a rebuild deletes the controls that may have caused it, the filter controls
 * hand their choice on through the event queue.
 */
#include "screens/purchases/my_purchases_screen.h"

#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/text/app_lang.h"
#include "core/text/i18n.h"
#include "core/text/theme.h"
#include "desktop/desktop_pane.h"
#include "kits/calendar/kcal_picker.h"
#include "shell/routes.h"
#include "widgets/app_bar.h"
#include "widgets/business/gy_pieces.h"
#include "widgets/controls.h"
#include "widgets/escape_layers.h"
#include "widgets/icons.h"
#include "widgets/net_image.h"
#include "widgets/ui_style.h"

#include <QtCore/QDate>
#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

const QColor kPbInk{0x0F, 0x17, 0x2A};
const QColor kPbGrey{0x64, 0x74, 0x8B};

QLabel* pbText(const QString& text, double px, int weight, const QColor& color, bool selectable = false) {
    QLabel* l = gyText(text, px, weight, color);
    if (selectable) l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Reads a field as text and treats the word "null" as no text, so that it never shows up as a
// value on the page.
QString pbStr(const QJsonObject& o, const char* key) {
    const QString v = asStr(o.value(QLatin1String(key)));
    return v == QLatin1String("null") ? QString() : v;
}

// Joins only the parts that have text: "A", "" and "B" give "A · B", and a list of empty parts
// gives "".
QString pbJoin(const QStringList& parts) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.isEmpty()) kept << p;
    return kept.join(QStringLiteral(" · "));
}

// The first key present in the object, even when its text is empty.
QString pbFirstPresent(const QJsonObject& o, std::initializer_list<const char*> keys) {
    // Presence decides, not content: with an empty "name" and a filled "person_name" the result is
    // "", because "name" is found first.
    for (const char* k : keys)
        if (o.contains(QLatin1String(k))) return pbStr(o, k);
    return {};
}

// Empties a layout for a rebuild. takeAt() hands over the item, so it is deleted here, while its
// widget is only marked with deleteLater() because it may still be handling the event that led to
// the rebuild. A nested layout is emptied before it is deleted as an item itself. The layout
// passed in stays usable.
void pbClear(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        if (item->layout()) pbClear(item->layout());
        delete item;
    }
}


}  // namespace

// ---- detail ---------------------------------------------------------------------------------

QString PurchaseDetailView::withdrawalLine(const QJsonObject& w) {
    // Makes one line from who, how much, the unit and the time. A quantity of 2 with the unit
    // "box", and neither a name nor a time, gives "2 · box".
    return pbJoin({pbFirstPresent(w, {"performed_by_name", "name", "person_name"}), pbFirstPresent(w, {"quantity", "total_quantity"}),
                   pbStr(w, "unit"), pbStr(w, "last_at")});
}

// Builds the whole detail once from the item and the labels and keeps neither, so a changed
// purchase needs a new view. The labels shown and the withdrawal lines are also collected in
// fields_ and withdrawals_, in the order in which they appear.
PurchaseDetailView::PurchaseDetailView(const QJsonObject& item, const QJsonObject& labels, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("purchase-detail"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* content = new QWidget;
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(16, 14, 16, 16);
    l->setSpacing(8);
    const auto lab = [&labels](const char* key) { return purchaseLabel(labels, QString::fromLatin1(key)); };
    l->addWidget(pbText(QStringLiteral("#") + pbStr(item, "id") + QStringLiteral(" · ") + pbStr(item, "title"), 17, 600, kPbInk, true));
    // Adds a caption and its value, or nothing at all when the value is blank. The caption is
    // recorded in fields_ only when the pair is really shown.
    const auto field = [&](const char* key, const QString& value) {
        if (value.trimmed().isEmpty()) return;
        fields_ << lab(key);
        l->addWidget(pbText(lab(key), 11.5, 600, kPbGrey));
        l->addWidget(pbText(value.trimmed(), 13.5, 400, kPbInk, true));
    };
    field("stage", pbStr(item, "stage_label"));
    // pbJoin() drops a missing part, then the separator becomes a space: "3" and "kg" give "3 ·
    // kg" and then "3 kg", while "3" without a unit stays "3".
    field("qty", pbJoin({pbStr(item, "quantity"), pbStr(item, "unit")}).replace(QStringLiteral(" · "), QStringLiteral(" ")));
    field("person", pbStr(item, "requester"));
    field("requested_at", pbStr(item, "created_at"));
    field("expected", pbStr(item, "expected_at"));
    field("case", pbStr(item, "case_label"));
    field("supplier", pbStr(item, "supplier"));
    field("where", pbStr(item, "where"));
    const QString decided = pbStr(item, "decided_by");
    // A purchase without a decision gets the "not_decided" text here, where the other fields would
    // simply be left out.
    field("decided_by", decided.trimmed().isEmpty() ? lab("not_decided") : decided);
    field("reason", pbStr(item, "reason"));
    // The notes have no caption and are not recorded in fields_.
    if (!pbStr(item, "notes").isEmpty()) l->addWidget(pbText(pbStr(item, "notes"), 13.5, 400, kPbInk, true));
    const auto divider = [&] {
        auto* rule = new QWidget;
        rule->setFixedHeight(1);
        rule->setAttribute(Qt::WA_StyledBackground);
        rule->setStyleSheet(QStringLiteral("background:#E2E8F0;"));
        l->addSpacing(4);
        l->addWidget(rule);
    };
    divider();
    l->addWidget(pbText(lab("timeline"), 14, 600, kPbInk));
    for (const QJsonObject& ev : purchaseMaps(item.value(QStringLiteral("timeline")))) {
        auto* row = new QHBoxLayout;
        auto* icon = new QLabel;
        icon->setPixmap(iconPixmap(QStringLiteral("check_circle"), 18, K::accent));
        row->addWidget(icon, 0, Qt::AlignTop);
        auto* col = new QVBoxLayout;
        col->setSpacing(2);
        col->addWidget(pbText(pbStr(ev, "label"), 13, 600, kPbInk));
        // Time and name share one line; if only one of them is known it stands without a
        // separator, and if both are missing the line is left out.
        const QString when = pbJoin({pbStr(ev, "at"), pbStr(ev, "by")});
        if (!when.isEmpty()) col->addWidget(pbText(when, 11.5, 400, kPbGrey));
        if (!pbStr(ev, "note").isEmpty()) col->addWidget(pbText(pbStr(ev, "note"), 12.5, 400, kPbInk, true));
        row->addLayout(col, 1);
        l->addLayout(row);
    }
    divider();
    l->addWidget(pbText(lab("my_withdrawals"), 14, 600, kPbInk));
    const QList<QJsonObject> withdrawals = purchaseMaps(item.value(QStringLiteral("withdrawals")));
    // The heading above is shown in any case, so an empty list gets a line of its own to say so.
    if (withdrawals.isEmpty()) l->addWidget(pbText(lab("withdrawals_none"), 13, 400, kPbGrey));
    for (const QJsonObject& w : withdrawals) {
        withdrawals_ << withdrawalLine(w);
        l->addWidget(pbText(withdrawals_.last(), 13, 400, kPbInk));
    }
    l->addStretch(1);
    // Set last, when the content already has its layout: a scroll area does not show a widget
    // properly if its layout is added after this call. The scroll area owns the content from here
    // on.
    scroll->setWidget(content);
}

// ---- board ----------------------------------------------------------------------------------

std::function<QString(QWidget*, const QString&, const QString&)>& MyPurchasesScreen::datePicker() {
    // Returned by reference, so the function can be replaced as a whole. The contract is the same
    // for any replacement: it gets a "yyyy-MM-dd" text or "" and returns the chosen day in that
    // form, or "" when nothing was chosen.
    static std::function<QString(QWidget*, const QString&, const QString&)> picker = [](QWidget* parent, const QString& current,
                                                                                          const QString& title) -> QString {
        // An empty or unreadable text gives an invalid date, and the dialog then starts at today.
        const QDate start = QDate::fromString(current, QStringLiteral("yyyy-MM-dd"));
        const KCalLabels& labels =
            AppLang::current() == QLatin1String("tl") ? KCalLabels::of(QStringLiteral("tl")) : KCalLabels::of(AppLang::baseCode());
        // The window may close while the dialog runs, and it takes its child dialog along.
        QPointer<KCalPickerDialog> dialog(KCalPickerDialog::forDate(parent ? parent->window() : nullptr, title, labels,
                                                                    start.isValid() ? start : QDate::currentDate(), QDate(2000, 1, 1),
                                                                    QDate(2100, 1, 1), s(QStringLiteral("common_ok")),
                                                                    s(QStringLiteral("common_cancel"))));
        // exec() runs an event loop of its own, so anything can happen to the window before it
        // returns; the pointer is checked before the dialog is used again.
        const int result = dialog->exec();
        if (!dialog) return {};
        const QDate chosen = dialog->chosenDate();
        // The dialog would otherwise live on as a child of the window. The date is read before
        // this line because it comes from the dialog.
        delete dialog.data();
        if (result != QDialog::Accepted) return {};
        return chosen.toString(QStringLiteral("yyyy-MM-dd"));
    };
    return picker;
}

// The state object is created here and handed to the base page. The cast back to
// PurchaseBoardState is valid because pagedState() is taken to return that same object, so the two
// lines must be changed together.
MyPurchasesScreen::MyPurchasesScreen(QWidget* parent)
    : PagedListPage(new PurchaseBoardState,
                    Look{.name = QStringLiteral("purchases"),
                         .pullToRefresh = true,
                         .numberedPager = true,
                         .searchAlwaysShown = true,
                         .failureRow = true,
                         .busyBar = true,
                         .forbiddenCoversAll = true,
                         .paneFrom = kWideFrom},
                    parent),
      state_(static_cast<PurchaseBoardState*>(&pagedState())) {
    setObjectName(QStringLiteral("purchases-screen"));
    // The back button is only added when the desktop pane is not in wide mode at the time the page
    // is built.
    if (!DesktopPane::I().wide) {
        auto* back = new IconBtn(QStringLiteral("arrow_back"), bar());
        back->setToolTip(quilta::tr("Voltar", "戻る", "Back"));
        connect(back, &QAbstractButton::clicked, this, [] { DesktopPane::I().closePage(); });
        bar()->setLeading(back);
    }

    // Above the search: the tabs; under it the filters and the dates.
    QWidget* header = headerLayout()->parentWidget();
    auto* tabs = new QWidget(header);
    auto* tl = new QHBoxLayout(tabs);
    tl->setContentsMargins(12, 10, 12, 2);
    mine_ = new QPushButton(tabs);
    mine_->setObjectName(QStringLiteral("purchases-mine"));
    team_ = new QPushButton(tabs);
    team_->setObjectName(QStringLiteral("purchases-team"));
    for (QPushButton* b : {mine_, team_}) {
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #CBD5E1;border-radius:14px;padding:5px 10px;background:white;}"
                                        "QPushButton:checked{background:#EFF6FF;border-color:#0A58CA;color:#0A58CA;font-weight:600;}"));
        tl->addWidget(b, 1);
    }
    connect(mine_, &QPushButton::clicked, this, [this] { state_->chooseTab(QStringLiteral("mine")); });
    connect(team_, &QPushButton::clicked, this, [this] { state_->chooseTab(QStringLiteral("team")); });
    // Inserted at index 0 to stand above the search field; the filter and date rows are appended
    // and so come below it. Both rows stay empty until rebuildFilters() fills them.
    headerLayout()->insertWidget(0, tabs);
    filterRow_ = new QWidget(header);
    auto* fl = new QHBoxLayout(filterRow_);
    fl->setContentsMargins(12, 2, 12, 2);
    headerLayout()->addWidget(filterRow_);
    dateRow_ = new QWidget(header);
    auto* dl = new QHBoxLayout(dateRow_);
    dl->setContentsMargins(12, 2, 12, 8);
    headerLayout()->addWidget(dateRow_);

    // Escape closes the detail shown in the pane before it closes the page.
    EscapeLayers::install(this, [this] { return state_->wide() && state_->clearSelection(); });
    // Wraps the same PurchaseDetailView that the pane uses in a page with its own title bar. The
    // item and labels come with the signal, so the page does not follow later changes of the
    // selection.
    connect(state_, &PurchaseBoardState::detailPage, this, [this](const QJsonObject& item, const QJsonObject& labels) {
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("purchase-detail-page"));
        auto* l = new QVBoxLayout(page);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        l->addWidget(new KAppBar(state_->label(QStringLiteral("item")), page));
        l->addWidget(new PurchaseDetailView(item, labels, page), 1);
        push(this, page, QStringLiteral("purchase_detail"));
    });
    // The state learns the width before the first load starts, so that it already knows which
    // layout applies when rows arrive.
    state_->setWide(width() >= kWideFrom);
    start();
}

void MyPurchasesScreen::resizeEvent(QResizeEvent* event) {
    PagedListPage::resizeEvent(event);
    // The limit is the same kWideFrom that the base page gets as paneFrom, so the pane and the
    // state agree on when the window is wide. Changing only one of them would break that.
    state_->setWide(width() >= kWideFrom);
}

// Writes the state to the fixed controls, then lets the filter bar and the pane decide for
// themselves whether they need a rebuild.
void MyPurchasesScreen::refreshView() {
    const PurchaseBoardState& st = *state_;
    bar()->setTitle(st.label(QStringLiteral("title")));
    refreshButton()->setEnabled(!st.reloading());
    mine_->setText(st.label(QStringLiteral("tab_mine")));
    team_->setText(st.label(QStringLiteral("tab_team")));
    // Both marks are derived from the state's tab. A click also toggles a checkable button by
    // itself, and this sets it to match the state.
    mine_->setChecked(st.tab() == QLatin1String("mine"));
    team_->setChecked(st.tab() == QLatin1String("team"));
    team_->setVisible(st.teamTab());
    searchField()->setHint(st.label(QStringLiteral("search")));
    rebuildFilters();
    rebuildPane();
}

// The notice comes from purchaseBadgeNotice() and not from the reply's labels, unlike the text of
// emptyBlock().
QWidget* MyPurchasesScreen::forbiddenBlock() {
    QLabel* notice = pbText(purchaseBadgeNotice(), 14, 500, kPbGrey);
    notice->setObjectName(QStringLiteral("purchases-badge-required"));
    notice->setAlignment(Qt::AlignCenter);
    notice->setContentsMargins(24, 24, 24, 24);
    return notice;
}

QWidget* MyPurchasesScreen::emptyBlock() {
    QLabel* empty = pbText(state_->label(QStringLiteral("empty")), 13, 400, kPbGrey);
    empty->setObjectName(QStringLiteral("purchases-empty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setContentsMargins(0, 40, 0, 0);
    return empty;
}

// The exception is ignored because the state already holds the text to show; without one the
// result is "".
QString MyPurchasesScreen::failureText(std::exception_ptr) const { return state_->errorText().value_or(QString()); }

// Covers the two things rowWidget() takes from the state and not from the row: the selected
// purchase, which decides the highlight, and the "expected" caption. The text therefore changes
// when either of them does.
QString MyPurchasesScreen::rowsKey() const {
    return QString::fromUtf8(QJsonDocument(state_->selected().value_or(QJsonObject())).toJson(QJsonDocument::Compact)) +
           state_->label(QStringLiteral("expected"));
}

// Rebuilds both combo boxes and the date row from the reply and the current choices. Anything
// these controls show must also be part of the signature below, or a change to it would not
// appear.
void MyPurchasesScreen::rebuildFilters() {
    const PurchaseBoardState& st = *state_;
    // The JSON text is comparable because QJsonObject keeps its keys sorted, so equal content
    // gives equal text whatever order it was filled in.
    const QString sig = QString::fromUtf8(QJsonDocument(QJsonObject{{"s", st.reply().value(QStringLiteral("stages"))},
                                                                    {"c", st.reply().value(QStringLiteral("cases"))},
                                                                    {"l", st.reply().value(QStringLiteral("labels"))}})
                                              .toJson(QJsonDocument::Compact)) +
                        st.stage() + QLatin1Char('|') + st.caseFilter() + QLatin1Char('|') + st.from() + QLatin1Char('|') + st.to() +
                        QLatin1Char('|') + (st.filtersSet() ? QLatin1Char('1') : QLatin1Char('0'));
    // With nothing changed the controls stay in place, which keeps the keyboard focus and an open
    // drop-down list through an ordinary refresh.
    if (sig == filtersSig_) return;
    filtersSig_ = sig;
    pbClear(filterRow_->layout());
    auto* stage = new QComboBox(filterRow_);
    stage->setObjectName(QStringLiteral("purchases-stage-") + st.stage());
    stage->setToolTip(st.label(QStringLiteral("status")));
    // The "all" entry carries an empty key, so choosing it passes "" to chooseStage().
    stage->addItem(st.label(QStringLiteral("all")), QString());
    // Each stage shows its count: the label "Ordered" with a count of 4 reads "Ordered (4)". The
    // key is kept as the entry's data and is what the state receives.
    for (const QJsonObject& s : purchaseMaps(st.reply().value(QStringLiteral("stages"))))
        stage->addItem(purchaseOptionText(s.value(QStringLiteral("label"))) + QStringLiteral(" (") +
                           QString::number(asInt(s.value(QStringLiteral("count")))) + QLatin1Char(')'),
                       purchaseOptionText(s.value(QStringLiteral("key"))));
    // findData() gives -1 for a stage that the reply no longer lists, and qMax turns that into 0,
    // the "all" entry.
    stage->setCurrentIndex(qMax(0, stage->findData(st.shownStage())));
    styleInputField(stage);
    // activated is sent only for a choice by the user, so setting the index above does not trigger
    // a new request.
    connect(stage, &QComboBox::activated, this, [this, stage](int i) {
        const QString v = stage->itemData(i).toString();
        // The choice may lead to a rebuild that removes this combo box, so its value is copied
        // first and the state is called after the signal has returned. With the screen as context
        // the call is dropped if the screen is destroyed before.
        QMetaObject::invokeMethod(this, [this, v] { state_->chooseStage(v); }, Qt::QueuedConnection);
    });
    auto* kase = new QComboBox(filterRow_);
    kase->setObjectName(QStringLiteral("purchases-case-") + st.caseFilter());
    kase->setToolTip(st.label(QStringLiteral("case")));
    kase->addItem(st.label(QStringLiteral("all")), QString());
    // A fixed entry with the key "none" stands for purchases without a case, which is different
    // from the empty key of "all".
    kase->addItem(purchaseLabel(st.labels(), QStringLiteral("no_case")), QStringLiteral("none"));
    for (const QJsonObject& c : purchaseMaps(st.reply().value(QStringLiteral("cases")))) {
        const QString id = purchaseOptionText(c.value(QStringLiteral("id")));
        bool ok = false;
        // Accepts whole numbers from 1 upwards: "12" is kept, while "0", "-3" and "abc" are
        // skipped. A case id can therefore not be confused with the keys "" and "none".
        if (id.toLongLong(&ok) < 1 || !ok) continue;
        kase->addItem(purchaseOptionText(c.value(QStringLiteral("label"))), id);
    }
    kase->setCurrentIndex(qMax(0, kase->findData(st.shownCase())));
    styleInputField(kase);
    connect(kase, &QComboBox::activated, this, [this, kase](int i) {
        const QString v = kase->itemData(i).toString();
        QMetaObject::invokeMethod(this, [this, v] { state_->chooseCase(v); }, Qt::QueuedConnection);
    });
    filterRow_->layout()->addWidget(stage);
    filterRow_->layout()->addWidget(kase);

    pbClear(dateRow_->layout());
    // The constructor gives dateRow_ a QHBoxLayout, which the cast relies on; addStretch() below
    // is not available on a plain QLayout.
    auto* dl = static_cast<QHBoxLayout*>(dateRow_->layout());
    // Makes the button for one end of the range, true for the start and false for the end. A date
    // that is not set shows as a dash.
    const auto dateButton = [&](bool fromEnd) {
        const QString value = fromEnd ? st.from() : st.to();
        auto* b = new KButton(st.label(fromEnd ? QStringLiteral("from") : QStringLiteral("to")) + QStringLiteral(": ") +
                                  (value.isEmpty() ? QStringLiteral("—") : value),
                              KButton::Kind::Outlined, dateRow_);
        b->setObjectName(fromEnd ? QStringLiteral("purchases-from") : QStringLiteral("purchases-to"));
        b->setIconName(QStringLiteral("calendar_today"));
        // Queued, so the click is finished before the picker opens its own event loop; a new date
        // may replace this very button.
        connect(b, &QAbstractButton::clicked, this, [this, fromEnd] { pickDate(fromEnd); }, Qt::QueuedConnection);
        dl->addWidget(b);
    };
    dateButton(true);
    dateButton(false);
    // The clear button exists only while a filter is set, which is why filtersSet() is part of the
    // signature.
    if (st.filtersSet()) {
        auto* clear = new KButton(st.label(QStringLiteral("clear")), KButton::Kind::Text, dateRow_);
        clear->setObjectName(QStringLiteral("purchases-clear"));
        connect(clear, &QAbstractButton::clicked, this, [this] { state_->clearFilters(); }, Qt::QueuedConnection);
        dl->addWidget(clear);
    }
    dl->addStretch(1);
}

// Asks for one end of the range and passes it to the state. The picker may run its own event loop,
// and the screen can be closed in that time, so self is checked before state_ is used. An empty
// day means nothing was chosen, and the current date stays.
void MyPurchasesScreen::pickDate(bool fromEnd) {
    QPointer<MyPurchasesScreen> self(this);
    const QString day = datePicker()(this, fromEnd ? state_->from() : state_->to(),
                                     state_->label(fromEnd ? QStringLiteral("from") : QStringLiteral("to")));
    if (!self || day.isEmpty()) return;
    state_->setDate(fromEnd, day);
}

QWidget* MyPurchasesScreen::rowWidget(int, const QJsonObject& row) {
    const QColor stageColor = purchaseStageColor(pbStr(row, "stage_color"), K::accent);
    // The tap handler keeps its own copy of the row, since the reference passed in may not outlive
    // this call.
    auto* w = new GyTapBox([this, row] { fireAndForget(state_->open(row)); });
    w->setObjectName(QStringLiteral("purchase-row-") + pbStr(row, "id"));
    // Compares the ids as JSON values, so the type counts too: the number 7 and the text "7" do
    // not match.
    const bool selected = state_->selected() && state_->selected()->value(QStringLiteral("id")) == row.value(QStringLiteral("id"));
    w->setAttribute(Qt::WA_StyledBackground);
    // The rule is bound to the row's object name. Without that selector the border and background
    // would also apply to the labels inside the row.
    w->setStyleSheet(QStringLiteral("#") + w->objectName() + QStringLiteral("{border-bottom:1px solid #E2E8F0;background:") +
                     (selected ? QStringLiteral("#EFF6FF") : QStringLiteral("white")) + QStringLiteral(";}"));
    w->setProperty("selected", selected);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(8, 6, 8, 6);
    l->setSpacing(10);
    const QString photo = pbStr(row, "photo");
    QColor faint = stageColor;
    faint.setAlphaF(0.1f);
    auto* icon = new QLabel;
    icon->setPixmap(iconPixmap(QStringLiteral("inventory_2"), 20, stageColor));
    icon->setAlignment(Qt::AlignCenter);
    icon->setFixedSize(36, 36);
    if (!photo.isEmpty()) {
        auto* img = new NetImage(purchasePhotoUrl(photo));
        img->setObjectName(QStringLiteral("purchase-photo"));
        img->setImageSize(36, 36);
        img->setFit(ImageFit::Cover);
        img->setAuth(purchasePhotoUsesAuth(photo));
        // With a photo the icon is not placed in the layout; it is handed to the image to stand in
        // if loading fails.
        img->setErrorWidget(icon);
        l->addWidget(img);
    } else {
        // An alpha of 26 out of 255 is about one tenth, a pale tint of the stage colour behind the
        // icon.
        icon->setStyleSheet(QStringLiteral("background:rgba(%1,%2,%3,26);border-radius:6px;")
                                .arg(stageColor.red())
                                .arg(stageColor.green())
                                .arg(stageColor.blue()));
        l->addWidget(icon);
    }
    auto* mid = new QVBoxLayout;
    mid->setSpacing(2);
    QLabel* title = pbText(QString(), 13, 600, kPbInk);
    // Wrapping is switched off before the text is set, so a long title stays on one line.
    title->setWordWrap(false);
    title->setText(QStringLiteral("#") + pbStr(row, "id") + QStringLiteral(" · ") + pbStr(row, "title"));
    mid->addWidget(title);
    // Quantity and unit belong together and are joined by a space, the rest by dots: "3 kg ·
    // requester · case". The case is added only if there is one.
    QString sub = pbStr(row, "quantity") + QLatin1Char(' ') + pbStr(row, "unit") + QStringLiteral(" · ") + pbStr(row, "requester");
    if (!pbStr(row, "case_label").isEmpty()) sub += QStringLiteral(" · ") + pbStr(row, "case_label");
    QLabel* subtitle = pbText(QString(), 11.5, 400, kPbGrey);
    subtitle->setWordWrap(false);
    subtitle->setText(sub);
    mid->addWidget(subtitle);
    l->addLayout(mid, 1);
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    QLabel* stage = pbText(pbStr(row, "stage_label"), 12, 600, stageColor);
    stage->setAlignment(Qt::AlignRight);
    right->addWidget(stage);
    const QString expected = pbStr(row, "expected_at");
    QLabel* exp = pbText(expected.isEmpty() ? QStringLiteral("—") : state_->label(QStringLiteral("expected")) + QStringLiteral(": ") + expected, 11,
                         400, kPbGrey);
    exp->setAlignment(Qt::AlignRight);
    right->addWidget(exp);
    auto* rightBox = new QWidget;
    // The fixed width lines up the stage and the expected date from row to row, whatever the
    // length of their texts.
    rightBox->setFixedWidth(130);
    rightBox->setLayout(right);
    l->addWidget(rightBox);
    return w;
}

// Shows the selected purchase in the pane, or the "sub" hint when nothing is selected. The
// signature holds the whole item and all labels, so an update to the selected purchase also
// rebuilds the detail, while a refresh without changes keeps its scroll position.
void MyPurchasesScreen::rebuildPane() {
    const PurchaseBoardState& st = *state_;
    const QString sig = QString::fromUtf8(QJsonDocument(st.selected().value_or(QJsonObject())).toJson(QJsonDocument::Compact)) +
                        QString::fromUtf8(QJsonDocument(st.labels()).toJson(QJsonDocument::Compact));
    QLayout* paneLayout = pane()->layout();
    // The count check makes sure that an empty pane is filled even if the signature has not
    // changed.
    if (sig == paneSig_ && paneLayout->count() > 0) return;
    paneSig_ = sig;
    pbClear(paneLayout);
    if (st.selected()) {
        paneLayout->addWidget(new PurchaseDetailView(*st.selected(), st.labels(), pane()));
    } else {
        QLabel* sub = pbText(st.label(QStringLiteral("sub")), 13, 400, kPbGrey);
        sub->setObjectName(QStringLiteral("purchases-sub"));
        sub->setAlignment(Qt::AlignCenter);
        paneLayout->addWidget(sub);
    }
}

}  // namespace quilta
