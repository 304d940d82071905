/*
 * Builds the page of one card and keeps it in step with a PartnerDetailController, which holds the
 * state, while this code holds only widgets. Clicks and typing go to the controller; its changed
 * signal runs render(), which rebuilds the whole content, and editsChanged runs the lighter
 * renderEdits(). The inputs of edit mode are the exception to the rebuilding: they are made once
 * per edit, wait in the hidden stash_ during a rebuild and are then put back by buildFields().
 * Dialogs, navigation, toasts and sharing reach the controller as hooks, set before the first
 * open().
 */
#include "screens/partners/partner_detail_screen.h"

#include "api/partners/partners_api.h"
#include "core/base/fire_and_forget.h"
#include "core/text/i18n.h"
#include "screens/partners/partner_card_list.h"
#include "screens/partners/partner_company_view.h"
#include "screens/partners/partner_detail_faces.h"
#include "screens/partners/partner_photo_picker.h"
#include "screens/partners/partner_widgets.h"
#include "screens/partners/partners_screen.h"
#include "shell/routes.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/icons.h"
#include "widgets/pill.h"
#include "widgets/refresh_area.h"
#include "widgets/rows.h"
#include "widgets/text_block.h"
#include "widgets/toast.h"
#include "widgets/ui_style.h"
#include "widgets/wrap_layout.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

constexpr int kDetailColumnMax = 760;

// Chip rows: as wide as their widest chip, hidden chips stay in the row, a long chip runs over.
constexpr WrapLayout::Options kChipFlow = WrapLayout::HintIsMinimum | WrapLayout::KeepHidden | WrapLayout::NoClamp;

// The bar's button box: room for three buttons whatever is shown (the bar places its actions by
// their size hints).
class DetailBarBox : public QWidget {
public:
    using QWidget::QWidget;
    // Comes to 108 + 6 + 8 = 122 by 40, and stays so while buttons come and go, so the bar never
    // has to place the box anew.
    QSize sizeHint() const override { return QSize(3 * 36 + 3 * 2 + 8, 40); }
};

QLabel* detailLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);  // server text is never read as markup
    l->setFont(font);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

// The pixmap is made for the parent's pixel ratio, or for 1.0 when the parent is null, as it is
// for icons handed to a SlimRow. The label is 2 larger than the icon each way: 18 gives 20.
QLabel* detailIcon(const QString& icon, double px, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setPixmap(iconPixmap(icon, px, color, parent ? parent->devicePixelRatioF() : 1.0));
    l->setFixedSize(int(px) + 2, int(px) + 2);
    return l;
}

void fitDetailNotes(QPlainTextEdit* edit) {
    const double line = lineHeight(edit->font());
    // For a plain text edit the document's height is counted in lines, not pixels. With a line
    // height of 20, an empty note takes 3 lines and 76 pixels, five lines take 116, and anything
    // beyond eight stays at 176 and scrolls.
    const int lines = std::clamp(int(edit->document()->size().height()), 3, 8);
    edit->setFixedHeight(int(std::ceil(line * lines + 16)));
}

// The arguments are taken by value because the coroutine goes on after its caller has returned;
// references could be dead by the time the dialog is answered.
QCoro::Task<bool> confirmCardDelete(QPointer<QWidget> context, QString title, QString text) {
    ConfirmOptions options;
    options.confirm = s(QStringLiteral("common_delete"));
    options.danger = true;
    const QString message = title + QStringLiteral("\n\n") + text;
    const bool yes = co_await confirmDialog(context, message, options);
    co_return yes;
}

QCoro::Task<std::optional<QString>> pickDetailPhoto(QPointer<QWidget> context) {
    // With the page already gone there is nothing to open the picker over, and the answer is the
    // same as for no photo.
    if (!context) co_return std::nullopt;
    const std::optional<QString> file = co_await pickCardPhoto(context, askImageSource());
    co_return file;
}

// A pull on the card list: a quiet reload, over when the page has its answer.
QCoro::Task<void> quietDetailReload(QPointer<PartnerDetailController> ctl) {
    if (!ctl) co_return;
    ctl->open(true);
    // The first changed signal ends the wait, whatever caused it, and 30 seconds end it without
    // one, so the refresh can't hang on a load that gets no answer.
    co_await qCoro(ctl.data(), &PartnerDetailController::changed, std::chrono::seconds(30));
}

}  // namespace

PartnerDetailScreen::PartnerDetailScreen(qint64 id, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("partner-detail"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    controller_ = new PartnerDetailController(id, this);
    // The hooks hold this guarded pointer instead of `this`. It turns null when the page is
    // destroyed, and a hook that runs late, after a dialog or a request, then finds that out
    // before it touches the page.
    QPointer<QWidget> self(this);
    PartnerDetailController::Hooks hooks;
    hooks.confirmDelete = [self](QString title, QString text) { return confirmCardDelete(self, title, text); };
    hooks.pickPhoto = [self]() { return pickDetailPhoto(self); };
    hooks.openCard = [self](qint64 other) {
        if (self) openPartnerDetail(self, other);
    };
    hooks.openCompany = [self](const QString& company) {
        if (!self) return;
        PageArgs args;
        args.text = company;
        push(self, Routes::build(QStringLiteral("partners"), args), QStringLiteral("partners/company"));
    };
    hooks.close = [self] {
        if (!self) return;
        // The page closes itself only while it is on top; with another page above it, such as the
        // photo viewer, a pop would take away the wrong one.
        if (Navigator* nav = Navigator::of(self); nav && nav->top() == self) nav->maybePop();
    };
    hooks.toast = [](const QString& text) { toast(text); };
    hooks.share = [self](const ShareContent& content) {
        if (self) fireAndForget(showShareSheet(self, content));
    };
    controller_->setHooks(std::move(hooks));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new KAppBar(s(QStringLiteral("partners_detail_title")), this);
    star_ = new IconBtn(QStringLiteral("star_border"), bar_);
    star_->setObjectName(QStringLiteral("detail-star"));
    star_->setToolTip(s(QStringLiteral("vesto_filter_favorite")));
    connect(star_, &QAbstractButton::clicked, controller_, &PartnerDetailController::toggleFavorite);
    edit_ = new IconBtn(QStringLiteral("edit"), bar_);
    edit_->setObjectName(QStringLiteral("detail-edit"));
    edit_->setToolTip(s(QStringLiteral("common_edit")));
    connect(edit_, &QAbstractButton::clicked, controller_, &PartnerDetailController::startEdit);
    barSpinner_ = new Spinner(20, QColor(), bar_);
    save_ = new IconBtn(QStringLiteral("check"), bar_);
    save_->setObjectName(QStringLiteral("detail-save"));
    save_->setToolTip(s(QStringLiteral("common_save")));
    connect(save_, &QAbstractButton::clicked, this, [this] {
        // Losing the focus makes Qt commit text that an input method is still composing. Its
        // textChanged then reaches setFieldText() before save() is called; the other way round,
        // the last word could be left out.
        if (QWidget* focused = focusWidget()) focused->clearFocus();
        controller_->save();
    });
    vesto_ = new IconBtn(QStringLiteral("open_in_new"), bar_);
    vesto_->setObjectName(QStringLiteral("detail-vesto"));
    vesto_->setToolTip(quilta::tr("Abrir no Vesto", "Vestoで開く", "Open in Vesto"));
    connect(vesto_, &QAbstractButton::clicked, this, [this] {
        // The optional is tested first because reading an empty one is undefined; the address is
        // looked up at the click, so it is that of the detail now loaded.
        if (controller_->state().detail) openExternal(controller_->state().detail->webLink);
    });
    // One box for the bar's buttons, so that hidden ones leave no gap: they gather at its right.
    auto* barBox = new DetailBarBox(bar_);
    auto* barRow = new QHBoxLayout(barBox);
    barRow->setContentsMargins(0, 0, 0, 0);
    barRow->setSpacing(2);
    // The stretch stands before the buttons and takes up the free width, which pushes whichever
    // are visible to the right edge.
    barRow->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(star_), static_cast<QWidget*>(edit_), static_cast<QWidget*>(barSpinner_),
                       static_cast<QWidget*>(save_), static_cast<QWidget*>(vesto_)}) {
        w->setParent(barBox);
        barRow->addWidget(w, 0, Qt::AlignVCenter);
    }
    bar_->addAction(barBox);
    bar_->setOnBack([this] {
        // In edit mode the back arrow leaves the edit, not the page, so leaving takes a second
        // press. mayPop() keeps the same rule for its callers; change the two together.
        if (controller_->state().editing) {
            controller_->cancelEdit();
            return;
        }
        if (Navigator* nav = Navigator::of(this); nav && nav->top() == this) nav->maybePop();
    });
    column->addWidget(bar_);

    status_ = new PartnersStatusBlock(this);
    // Status block, spinner and card area each have stretch 1 and fill the same space by turns:
    // render() picks among them by the controller's body().
    column->addWidget(status_, 1);
    spinner_ = new Spinner(28, QColor(), this);
    column->addWidget(spinner_, 1, Qt::AlignCenter);
    banner_ = new PartnersErrorBanner(this);
    connect(banner_, &PartnersErrorBanner::closeClicked, controller_, &PartnerDetailController::clearError);
    column->addWidget(banner_);
    auto* line = new QProgressBar(this);
    // An empty range of 0 to 0 makes Qt show a moving bar with no percentage, fit for work of
    // unknown length.
    line->setRange(0, 0);
    line->setTextVisible(false);
    line->setFixedHeight(3);
    busyLine_ = line;
    column->addWidget(busyLine_);
    refresh_ = new RefreshArea(this);
    QPointer<PartnerDetailController> ctl(controller_);
    refresh_->setOnRefresh([ctl]() -> QCoro::Task<void> { return quietDetailReload(ctl); });
    column->addWidget(refresh_, 1);
    // A hidden parent for inputs that are not in the content at the moment. As a child of the page
    // it also deletes those left in it when the page goes.
    stash_ = new QWidget(this);
    stash_->hide();

    // Typing must not go through render(): a rebuild moves the input in use to another parent,
    // which hides it and takes its focus. That is why edits have a signal of their own.
    connect(controller_, &PartnerDetailController::changed, this, &PartnerDetailScreen::render);
    connect(controller_, &PartnerDetailController::editsChanged, this, &PartnerDetailScreen::renderEdits);
    // Drawn once from the starting state, then opened. The signals are connected before open(), so
    // no answer from the load can be missed.
    render();
    controller_->open();
}

PartnerDetailScreen::~PartnerDetailScreen() = default;

// Not a plain question: during an edit it also asks the controller to cancel, and refuses the pop.
// Calling it just to look would therefore disturb the edit.
bool PartnerDetailScreen::mayPop() {
    if (!controller_->state().editing) return true;
    controller_->cancelEdit();
    return false;
}

QWidget* PartnerDetailScreen::content() const { return refresh_->content(); }

QWidget* PartnerDetailScreen::part(const QString& objectName) const {
    QWidget* c = content();
    if (!c) return nullptr;
    // findChild() searches below a widget but never returns the widget itself, so the root needs a
    // test of its own.
    if (c->objectName() == objectName) return c;
    return c->findChild<QWidget*>(objectName);
}

QStringList PartnerDetailScreen::shownFieldLabels() const {
    QStringList labels;
    QWidget* block = part(QStringLiteral("detail-fields"));
    if (!block) return labels;
    // Relies on buildFields() setting the "fieldLabel" property on info lines and on captions;
    // dividers and inputs lack it and are passed over. isHidden() looks at the widget's own flag,
    // so labels count even while the page isn't on screen.
    for (QWidget* w : block->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w->property("fieldLabel").isValid() && !w->isHidden()) labels.append(w->property("fieldLabel").toString());
    return labels;
}

void PartnerDetailScreen::renderBar() {
    const PartnerDetailState& st = controller_->state();
    const PartnerDetailControls c = controller_->controls();
    // Controls may be granted by the controller while there is no detail yet or access is refused;
    // the buttons stay hidden in both cases.
    const bool loaded = st.detail.has_value() && !st.forbidden;
    bar_->setSubtitle(st.detail ? st.detail->row.name : QString());
    star_->setVisible(loaded && c.star);
    const bool favourite = st.detail && st.detail->row.favorite;
    star_->setIconName(favourite ? QStringLiteral("star") : QStringLiteral("star_border"));
    // An empty optional hands the colour back to the button's default, so the star loses its amber
    // when the card stops being a favourite.
    star_->setColor(favourite ? std::optional<QColor>(kPartnerAmber) : std::nullopt);
    star_->setEnabled(!st.busy);
    edit_->setVisible(loaded && c.edit);
    // Spinner and save button share one condition and differ only in busy, so one takes the
    // other's place and they never show together.
    barSpinner_->setVisible(loaded && c.save && st.busy);
    save_->setVisible(loaded && c.save && !st.busy);
    vesto_->setVisible(loaded && c.openInVesto);
    renderEdits();
}

// Brings the save button and the dots in line with the pending edits without rebuilding anything,
// so it can run on every key press. With a single edited field, that field's dot shows, the others
// hide and saving is enabled; with none, all dots hide and saving is disabled.
void PartnerDetailScreen::renderEdits() {
    const PartnerDetailState& st = controller_->state();
    save_->setEnabled(!st.edits.isEmpty());
    save_->setActive(!st.edits.isEmpty());
    for (auto it = dots_.cbegin(); it != dots_.cend(); ++it)
        if (it.value()) it.value()->setVisible(st.edits.contains(it.key()));
}

void PartnerDetailScreen::dropEditors() {
    // An input may sit in the stash or in the content; deleting it takes it out of either parent.
    // The table is cleared straight after, since render() walks it and would otherwise touch dead
    // widgets.
    for (QWidget* e : std::as_const(editors_)) delete e;
    editors_.clear();
}

// Makes one input for each field that can be written, filled from the stored card. render() calls
// it only on entering edit mode: run during an edit, it would replace what has been typed with the
// stored values.
void PartnerDetailScreen::makeEditors(const PartnerDetail& d) {
    dropEditors();
    for (const PartnerFieldDef& f : partnerFieldTable()) {
        if (f.readOnly) continue;
        const QString key = QString::fromLatin1(f.key);
        const QString link = QString::fromLatin1(f.link);
        const QString value = partnerFieldValue(d, key);
        QWidget* editor = nullptr;
        if (f.multiline) {
            auto* edit = new QPlainTextEdit(stash_);
            edit->setFont(uiFont(14));
            // Tab moves on to the next input, as in the single-line fields, instead of putting a
            // tab into the note.
            edit->setTabChangesFocus(true);
            // The text is set before textChanged is connected, here and for the line edits below.
            // In the other order, filling the form would itself be reported to the controller as
            // an edit.
            edit->setPlainText(value);
            fitDetailNotes(edit);
            connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, key] {
                // Refitted on each change, so the box grows and shrinks with the note within its 3
                // to 8 lines.
                fitDetailNotes(edit);
                controller_->setFieldText(key, edit->toPlainText());
            });
            editor = edit;
        } else {
            auto* edit = new QLineEdit(stash_);
            edit->setFont(uiFont(14));
            edit->setMinimumHeight(36);
            edit->setText(value);
            // Setting the text leaves the cursor at the end, which would scroll a long value to
            // its tail; at 0 its beginning shows.
            edit->setCursorPosition(0);
            // These hints only steer an on-screen keyboard towards suitable keys. They don't check
            // the text, so any characters can still arrive in setFieldText().
            if (link == QLatin1String("tel")) edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
            if (link == QLatin1String("mail")) edit->setInputMethodHints(Qt::ImhEmailCharactersOnly);
            if (link == QLatin1String("web")) edit->setInputMethodHints(Qt::ImhUrlCharactersOnly);
            connect(edit, &QLineEdit::textChanged, this, [this, key](const QString& t) { controller_->setFieldText(key, t); });
            editor = edit;
        }
        // The name is "edit-" followed by the field's key, which lets part() find an input while
        // it sits in the content.
        editor->setObjectName(QStringLiteral("edit-") + key);
        editors_.insert(key, editor);
    }
}

void PartnerDetailScreen::render() {
    const PartnerDetailState& st = controller_->state();
    const PartnerDetailBody body = controller_->body();
    // The bar is brought up to date for every body, before the return below, so its buttons also
    // disappear when the card does.
    renderBar();
    status_->setVisible(body == PartnerDetailBody::Forbidden || body == PartnerDetailBody::Failed);
    spinner_->setVisible(body == PartnerDetailBody::Spinner);
    const bool card = body == PartnerDetailBody::Card;
    banner_->setVisible(card && st.error.has_value());
    banner_->setMessage(st.error.value_or(QString()));
    busyLine_->setVisible(card && st.busy && !st.editing);
    refresh_->setVisible(card);
    if (body == PartnerDetailBody::Forbidden) {
        status_->set(QStringLiteral("lock"), s(QStringLiteral("module_forbidden_title")), s(QStringLiteral("module_forbidden_body")));
    } else if (body == PartnerDetailBody::Failed) {
        QPointer<PartnerDetailController> ctl(controller_);
        // The retry passes no argument to open(), unlike the quiet reload of a pull. The guarded
        // pointer covers a click handled after the controller has gone.
        status_->set(QStringLiteral("error_outline"), s(QStringLiteral("module_error_title")), st.error.value_or(QString()),
                     s(QStringLiteral("common_retry")), [ctl] {
                         if (ctl) ctl->open();
                     });
    }
    // Without a card, the previous content and its inputs stay where they are, hidden with
    // refresh_. From here on st.detail is dereferenced unchecked, here and in buildContent(), so
    // the controller may report Card only with a detail loaded.
    if (!card) return;
    if (st.editing && !editorsLive_) makeEditors(*st.detail);
    // Remembers the mode for the next render. The inputs are thus made on the step from reading to
    // editing and kept through later renders of that edit; the next edit starts with fresh ones
    // from the card as it is then.
    editorsLive_ = st.editing;
    // The inputs outlive the content they sit in; they wait in the stash while it is rebuilt.
    for (QWidget* e : std::as_const(editors_)) e->setParent(stash_);
    // The old dots go away with the old content, so their entries are dropped before
    // buildContent() adds the new ones.
    dots_.clear();
    refresh_->setContent(buildContent(), true);
    // Needed although renderBar() has already called it: the dots have only just been made, and
    // all of them would show until their visibility is set from the edits.
    renderEdits();
}

QWidget* PartnerDetailScreen::buildContent() {
    const PartnerDetailState& st = controller_->state();
    const PartnerDetail& d = *st.detail;
    const PartnerDetailControls c = controller_->controls();
    // Made without a parent, as it is handed to the refresh area by render(). Anything built below
    // hangs under it and goes with it at the next rebuild.
    auto* outer = new QWidget();
    outer->setObjectName(QStringLiteral("detail-content"));
    outer->setAutoFillBackground(true);
    outer->setPalette(palette());
    auto* centre = new QHBoxLayout(outer);
    centre->setContentsMargins(0, 0, 0, 0);
    auto* col = new QWidget(outer);
    // In a wider window the layout centres a widget that has reached its maximum: at 1000 wide,
    // 120 stay free on either side.
    col->setMaximumWidth(kDetailColumnMax);
    centre->addWidget(col, 1);
    auto* l = new QVBoxLayout(col);
    l->setContentsMargins(16, 16, 16, 24);
    l->setSpacing(12);
    l->addWidget(buildFaces(d, col));
    if (c.photoChips) l->addWidget(buildPhotoChips(d, col));
    // Sharing, actions and history are left out during an edit, so the page then offers nothing
    // that leads away from unsaved text; the photo chips have their own control and may remain.
    if (!st.editing) {
        if (QWidget* share = buildShareRow(d, col)) l->addWidget(share);
    }
    l->addWidget(buildHeader(d, col));
    // Tops the layout's spacing up to 10 and never takes any away. With the spacing of 12 set
    // above, 10 - 12 is negative, so 0 is added.
    l->addSpacing(10 - l->spacing() > 0 ? 10 - l->spacing() : 0);
    if (QWidget* fields = buildFields(d, col)) {
        if (st.editing) l->addSpacing(6);
        l->addWidget(fields);
        if (st.editing) l->addSpacing(6);
    }
    if (!st.editing) {
        if (QWidget* actions = buildActions(d, col)) l->addWidget(actions);
        if (c.dorvexHistory) l->addWidget(buildDorvex(d, col));
    }
    // Takes the spare height, so a short card stays at the top instead of spreading its parts over
    // the window.
    l->addStretch(1);
    return outer;
}

QWidget* PartnerDetailScreen::buildFaces(const PartnerDetail& d, QWidget* parent) {
    auto* w = new PartnerFacesColumn(parent);
    w->setObjectName(QStringLiteral("detail-faces"));
    auto* front = new PartnerDetailFace(d.row, false, QString(), w);
    // The address is asked of the face at the tap. Holding the bare pointer is fine, since the
    // face is also the sender and the connection ends with it.
    connect(front, &PartnerDetailFace::tapped, this, [this, front] { openViewer(front->photoUrl()); });
    if (partnerHasBack(d)) {
        auto* back = new PartnerDetailFace(d.row, true, partnerBackUrl(d), w);
        connect(back, &PartnerDetailFace::tapped, this, [this, back] { openViewer(back->photoUrl()); });
    }
    return w;
}

void PartnerDetailScreen::openViewer(const QString& url) {
    // Faces without a photo give an empty address and open nothing. The detail is tested because
    // its name becomes the viewer's title.
    if (url.isEmpty() || !controller_->state().detail) return;
    push(this, new PartnerCardImageViewer(url, controller_->state().detail->row.name), QStringLiteral("card_image"));
}

QWidget* PartnerDetailScreen::buildPhotoChips(const PartnerDetail& d, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("detail-photo-chips"));
    auto* l = new WrapLayout(w, 8, 8, kChipFlow);
    const bool busy = controller_->state().busy;
    const QString replace = s(QStringLiteral("vesto_replace_image")) + QStringLiteral(" · ");
    const QString frontLabel = s(QStringLiteral("vesto_front_image"));
    const QString backLabel = s(QStringLiteral("vesto_back_image"));
    // Shared by all the chips: each is switched off while the controller is busy, so a second
    // photo change can't start during the first. `run` is a template parameter, which lets each
    // call pass its own lambda straight to connect().
    auto add = [&](const QString& name, const QString& icon, const QString& label, bool danger, auto run) {
        auto* chip = new PartnerActionChip(icon, label, danger, w);
        chip->setObjectName(name);
        chip->setEnabled(!busy);
        connect(chip, &QAbstractButton::clicked, controller_, run);
        l->addWidget(chip);
    };
    const bool back = partnerHasBack(d);
    // The upload chips are there with or without a photo, and only icon and label change: with a
    // front photo, the label is the replace text, " · " and the front label; without one, the
    // front label alone. The delete chips appear only for a photo that exists.
    add(QStringLiteral("chip-upload-front"), d.row.hasCard ? QStringLiteral("find_replace") : QStringLiteral("upload"),
        d.row.hasCard ? replace + frontLabel : frontLabel, false, [this] { controller_->replaceImage(false); });
    add(QStringLiteral("chip-upload-back"), back ? QStringLiteral("find_replace") : QStringLiteral("upload"),
        back ? replace + backLabel : backLabel, false, [this] { controller_->replaceImage(true); });
    if (d.row.hasCard)
        add(QStringLiteral("chip-delete-front"), QStringLiteral("delete_outline"), frontLabel, true, [this] { controller_->deleteImage(false); });
    if (back)
        add(QStringLiteral("chip-delete-back"), QStringLiteral("delete_outline"), backLabel, true, [this] { controller_->deleteImage(true); });
    return w;
}

QWidget* PartnerDetailScreen::buildShareRow(const PartnerDetail& d, QWidget* parent) {
    const PartnerDetailControls c = controller_->controls();
    // Null tells buildContent() to add nothing; an empty row would still cost the spacing of 12
    // around it.
    if (!c.shareImage && !c.shareContact && !c.publicProfile) return nullptr;
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("detail-share-row"));
    auto* l = new WrapLayout(w, 8, 8, kChipFlow);
    if (c.shareImage) {
        auto* chip = new PartnerActionChip(QStringLiteral("image"), s(QStringLiteral("vesto_share_image")), false, w);
        chip->setObjectName(QStringLiteral("chip-share-image"));
        connect(chip, &QAbstractButton::clicked, controller_, &PartnerDetailController::shareImage);
        l->addWidget(chip);
    }
    if (c.shareContact) {
        auto* chip = new PartnerActionChip(QStringLiteral("contacts"), s(QStringLiteral("vesto_share_vcard")), false, w);
        chip->setObjectName(QStringLiteral("chip-share-contact"));
        connect(chip, &QAbstractButton::clicked, controller_, &PartnerDetailController::shareVcard);
        l->addWidget(chip);
    }
    if (c.publicProfile) {
        auto* chip = new PartnerActionChip(QStringLiteral("public"), s(QStringLiteral("vesto_public_profile")), false, w);
        chip->setObjectName(QStringLiteral("chip-public-profile"));
        // Copied, because `d` refers to the controller's state and a reload may have replaced it
        // by the time of the click.
        const QString url = d.publicProfileUrl;
        connect(chip, &QAbstractButton::clicked, this, [url] { openExternal(url); });
        l->addWidget(chip);
    }
    return w;
}

QWidget* PartnerDetailScreen::buildHeader(const PartnerDetail& d, QWidget* parent) {
    const PartnerDetailControls c = controller_->controls();
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("detail-header"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 4, 0, 0);
    l->setSpacing(6);
    if (!d.nameKana.trimmed().isEmpty()) l->addWidget(detailLabel(d.nameKana, uiFont(12), Tone::slate500, w));
    // Wrapped inside a word too: a long name without spaces never pushes the page wider than the
    // window (it was cut at the right edge).
    auto* name = new TextBlock(partnerDash(d.row.name), [] { return uiFont(24, 800); }, Tone::ink, 0, 0, w);
    name->setObjectName(QStringLiteral("detail-name"));
    l->addWidget(name);
    if (c.companyLine) {
        // The icons get no parent here because the row they are meant for is still being
        // constructed.
        auto* row = new SlimRow(detailIcon(QStringLiteral("apartment"), 18, Tone::accent, nullptr), d.row.company, w);
        row->setObjectName(QStringLiteral("detail-company"));
        if (c.companyCountPill)
            row->setPill(PillSpec{QString::number(d.companyCount), Tone::accentStrong, Tone::accentTint});
        row->setTrailing(detailIcon(QStringLiteral("chevron_right"), 18, Tone::slate400, nullptr));
        const QString company = d.row.company;
        connect(row, &SlimRow::tapped, this, [this, company] {
            PageArgs args;
            args.text = company;
            push(this, Routes::build(QStringLiteral("partners"), args), QStringLiteral("partners/company"));
        });
        l->addWidget(row);
    }
    const QStringList chips = partnerChips(d);
    if (!chips.isEmpty()) {
        auto* box = new QWidget(w);
        box->setObjectName(QStringLiteral("detail-chips"));
        auto* fl = new WrapLayout(box, 6, 6, kChipFlow);
        for (const QString& chip : chips) fl->addWidget(new Pill(PillSpec{chip, Tone::slate700, Tone::slate100}, box));
        l->addWidget(box);
    }
    const QString meta = partnerMetaLine(d);
    if (!meta.isEmpty()) {
        auto* row = new QWidget(w);
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->setSpacing(6);
        // Only "team" gets the group icon; any other visibility, an empty one included, is shown
        // with the lock.
        rl->addWidget(detailIcon(d.row.visibilityState == QLatin1String("team") ? QStringLiteral("group") : QStringLiteral("lock"),
                                 14, Tone::slate500, row));
        auto* text = detailLabel(meta, uiFont(12.5), Tone::slate500, row);
        text->setObjectName(QStringLiteral("detail-meta"));
        rl->addWidget(text, 1);
        l->addWidget(row);
    }
    return w;
}

// Fills the same block in two ways. For reading, it shows the fields that have a value; for
// editing, every writable field, empty ones too, as a caption with its dot and the input from
// editors_. Both follow the order of partnerFieldTable().
QWidget* PartnerDetailScreen::buildFields(const PartnerDetail& d, QWidget* parent) {
    const bool editing = controller_->state().editing;
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("detail-fields"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(editing ? 4 : 0);
    int shown = 0;
    for (const PartnerFieldDef& f : partnerFieldTable()) {
        const QString key = QString::fromLatin1(f.key);
        const QString label = s(QString::fromLatin1(f.labelKey));
        const QString icon = QString::fromLatin1(f.icon);
        if (!editing) {
            const QString value = partnerFieldValue(d, key);
            if (value.trimmed().isEmpty()) continue;
            // The divider goes before a line and not after it, so skipped blanks leave no stray
            // ones: three shown fields get two dividers.
            if (shown > 0) {
                auto* divider = new QFrame(w);
                divider->setFrameShape(QFrame::HLine);
                divider->setStyleSheet(QStringLiteral("color: #E2E8F0; margin-left: 44px;"));
                l->addWidget(divider);
            }
            // Stays empty for a field without a link, which tells the line that a tap has nothing
            // to run.
            std::function<void()> onTap;
            const QString link = QString::fromLatin1(f.link);
            if (!link.isEmpty()) onTap = [link, value] { openPartnerLink(link, value); };
            auto* line = new PartnerInfoLine(icon, label, value, onTap, w);
            line->setObjectName(QStringLiteral("field-") + key);
            line->setProperty("fieldLabel", label);
            l->addWidget(line);
            ++shown;
            continue;
        }
        if (f.readOnly) continue;
        auto* caption = new QWidget(w);
        caption->setProperty("fieldLabel", label);
        auto* cl = new QHBoxLayout(caption);
        cl->setContentsMargins(0, 8, 0, 0);
        cl->setSpacing(6);
        cl->addWidget(detailIcon(icon, 16, Tone::slate500, caption));
        cl->addWidget(detailLabel(label, uiFont(12.5, 600), Tone::slate700, caption));
        auto* dot = new QLabel(caption);
        dot->setFixedSize(7, 7);
        dot->setStyleSheet(QStringLiteral("background: #0D6EFD; border-radius: 3px;"));
        dot->setObjectName(QStringLiteral("dot-") + key);
        // Kept by key for renderEdits(), which alone decides whether the dot is seen.
        dots_.insert(key, dot);
        cl->addWidget(dot);
        cl->addStretch(1);
        l->addWidget(caption);
        if (QWidget* editor = editors_.value(key)) {
            // Changing the parent hides a widget in Qt, so the show() after it is required:
            // without it the input would keep its place in editors_ but not appear.
            editor->setParent(w);
            l->addWidget(editor);
            editor->show();
        }
        ++shown;
    }
    // With nothing shown, the block holds no dot and no input, since both are added in a pass that
    // also counts. It can be deleted at once without leaving a pointer behind in dots_ or
    // editors_.
    if (shown == 0) {
        delete w;
        return nullptr;
    }
    return w;
}

QWidget* PartnerDetailScreen::buildActions(const PartnerDetail& d, QWidget* parent) {
    const PartnerDetailControls c = controller_->controls();
    if (!c.sourceCard && !c.privateCopy && !c.publish && !c.copyPrivate && !c.deleteCard) return nullptr;
    const bool busy = controller_->state().busy;
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("detail-actions"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 8, 0, 0);
    l->setSpacing(2);
    // `guarded` marks rows that change data: publish, copy and delete are disabled while the
    // controller is busy. The two rows that merely open another card stay usable.
    auto add = [&](const QString& name, const QString& icon, const QColor& colour, const QString& title, bool chevron,
                   bool guarded, const QString& subtitle, std::function<void()> run) {
        auto* row = new SlimRow(detailIcon(icon, 18, colour, nullptr), title, w);
        row->setObjectName(name);
        if (!subtitle.isEmpty()) row->setSubtitle(detailLabel(subtitle, uiFont(12), Tone::slate500, nullptr));
        if (chevron) row->setTrailing(detailIcon(QStringLiteral("chevron_right"), 18, Tone::slate400, nullptr));
        if (guarded) row->setEnabled(!busy);
        connect(row, &SlimRow::tapped, this, [row, run] {
            // Asked at the moment of the tap, so a disabled row runs nothing even if it still
            // reports the tap.
            if (row->isEnabled()) run();
        });
        l->addWidget(row);
    };
    if (c.sourceCard) {
        // The number is copied for the click, which may come after the detail has been replaced;
        // the same goes for the private copy's below.
        const qint64 source = d.row.sourceCardId;
        add(QStringLiteral("row-source"), QStringLiteral("link"), Tone::slate600,
            s(QStringLiteral("vesto_source_card")) + QStringLiteral(" #") + QString::number(source), true, false, {},
            [this, source] { openPartnerDetail(this, source); });
    }
    if (c.privateCopy) {
        const qint64 copy = d.privateCopyId;
        add(QStringLiteral("row-private-copy"), QStringLiteral("lock"), Tone::slate600,
            quilta::tr("Minha cópia privada", "自分の非公開コピー", "My private copy"), true, false, QStringLiteral("#") + QString::number(copy),
            [this, copy] { openPartnerDetail(this, copy); });
    }
    if (c.publish)
        add(QStringLiteral("row-publish"), QStringLiteral("public"), Tone::online, s(QStringLiteral("vesto_publish")), false, true, {},
            [this] { controller_->publish(); });
    if (c.copyPrivate)
        add(QStringLiteral("row-copy-private"), QStringLiteral("content_copy"), Tone::slate600, s(QStringLiteral("vesto_copy_private")),
            false, true, {}, [this] { controller_->copyPrivate(); });
    if (c.deleteCard)
        add(QStringLiteral("row-delete"), QStringLiteral("delete_outline"), Tone::danger, s(QStringLiteral("vesto_delete_card")), false,
            true, {}, [this] { controller_->deleteCard(); });
    return w;
}

QWidget* PartnerDetailScreen::buildDorvex(const PartnerDetail& d, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("detail-dorvex"));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 12, 0, 0);
    l->setSpacing(4);
    auto* heading = new QWidget(w);
    auto* hl = new QHBoxLayout(heading);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(6);
    hl->addWidget(detailIcon(QStringLiteral("history"), 18, Tone::slate600, heading));
    hl->addWidget(detailLabel(s(QStringLiteral("vesto_dorvex_history")), uiFont(15, 700), Tone::ink, heading));
    hl->addStretch(1);
    l->addWidget(heading);
    int n = 0;
    for (const DorvexLinkGroup& g : d.dorvexLinks) {
        // A group without items gets no title either, so no heading stands over nothing.
        if (g.items.isEmpty()) continue;
        l->addWidget(new SectionLabel(g.title, w));
        for (const DorvexLinkItem& item : g.items) {
            auto* row = new PartnerTapRow(w);
            // The count runs on across groups and isn't reset: groups of 2 and 3 items give the
            // names dorvex-row-0 to dorvex-row-4.
            row->setObjectName(QStringLiteral("dorvex-row-%1").arg(n++));
            auto* rl = new QHBoxLayout(row);
            rl->setContentsMargins(4, 6, 4, 6);
            rl->setSpacing(8);
            auto* date = detailLabel(item.date, uiFont(12), Tone::slate500, row);
            // One fixed width for all dates, so the texts to their right begin at the same place
            // in every row.
            date->setFixedWidth(82);
            rl->addWidget(date, 0, Qt::AlignTop);
            auto* texts = new QVBoxLayout();
            texts->setSpacing(2);
            // Trimmed first, so an address of blanks counts as none. The result decides the
            // label's colour here and, further down, the hand cursor and the tap; a row without an
            // address looks plain and does nothing.
            const QString url = item.url.trimmed();
            texts->addWidget(detailLabel(item.label, uiFont(13.5, 600), url.isEmpty() ? Tone::ink : Tone::accentStrong, row));
            if (!item.status.trimmed().isEmpty()) texts->addWidget(detailLabel(item.status, uiFont(12), Tone::slate500, row));
            rl->addLayout(texts, 1);
            if (!url.isEmpty()) {
                row->setCursor(Qt::PointingHandCursor);
                row->setProperty("dorvexUrl", url);
                // The lambda carries its own copy of the address, and with the row as both sender
                // and context the connection ends when a rebuild deletes the row.
                connect(row, &PartnerTapRow::tapped, row, [url] { openPartnerLink(QStringLiteral("dorvex"), url); });
            }
            l->addWidget(row);
        }
    }
    return w;
}

}  // namespace quilta
