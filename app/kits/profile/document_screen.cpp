/*
 * Shows one document with a tile per side and an editor per field, and sends it for review. A tap
 * on a tile runs capture(), which opens CaptureScreen, uploads the photo at once and fills the
 * editors with what was read from it. submit() later sends only the field values, and success
 * makes open() return true. busyText_ is both the text on the busy card and the lock that blocks
 * taps, closing and sending. State changes end in refresh(), which copies the state into the
 * widgets, so new state needs its line there.
 */
#include "kits/profile/document_screen.h"

#include "core/base/fire_and_forget.h"
#include "kits/profile/capture_screen.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/text_block.h"
#include "widgets/ui_style.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

// The dimming layer with the busy card; it takes every click while shown.
class DocumentBusyLayer : public QWidget {
public:
    explicit DocumentBusyLayer(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("kp_doc_busy"));
        spinner_ = new Spinner(28, uiTheme().scheme.primary, this);
        hide();
    }
    // The card is as wide as its text, so the spinner has to be placed again along with it.
    void setText(const QString& text) {
        text_ = text;
        place();
        update();
    }
    const QString& text() const { return text_; }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        p.fillRect(rect(), QColor(0, 0, 0, int(0.38 * 255)));
        const QRectF card = cardRect();
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(card, 12, 12);
        p.setPen(Tone::ink);
        p.setFont(uiFont(14, 500));
        p.drawText(card.adjusted(60, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft, text_);
    }
    // An empty handler leaves the press accepted. The base version would ignore it and pass it on
    // to the page below.
    void mousePressEvent(QMouseEvent*) override {}

private:
    QRectF cardRect() const {
        // 60 is the spinner's column (18 before it, 28 for the spinner, 14 after) and 28 the space
        // behind the text. Text 100 wide gives a card of 188. The limit keeps at least 24 free on
        // each side of the layer.
        const double w = std::min(double(width()) - 48, 60 + textWidth(uiFont(14, 500), text_) + 28);
        return QRectF((width() - w) / 2, (height() - 72) / 2.0, w, 72);
    }
    void place() {
        const QRectF card = cardRect();
        // The spinner is 28 high, so 14 above the card's centre line centres it.
        spinner_->move(int(card.left() + 18), int(card.center().y() - 14));
    }
    Spinner* spinner_;
    QString text_;
};

namespace {

// One side of the document: the photo of this visit, else the stored picture, else a placeholder.
class DocumentSideTile : public QWidget {
public:
    DocumentSideTile(DocumentScreen* page, const ProfileCtx& ctx, QString side, const QString& stored)
        : QWidget(page), page_(page), side_(std::move(side)) {
        setObjectName(QStringLiteral("kp_side_") + side_);
        setCursor(Qt::PointingHandCursor);
        // A tile without a stored path has no image child and paints its own content in
        // paintEvent().
        if (!stored.isEmpty()) {
            image_ = new PrivateImage(ctx, stored, this);
            image_->setCornerRadius(12);
        }
        chip_ = new QLabel(ctx.s().side(side_), this);
        chip_->setFont(uiFont(11, 600));
        chip_->setStyleSheet(QStringLiteral("color: white; background: rgba(0,0,0,140); border-radius: 8px; padding: 2px 8px;"));
        // The label is in no layout, so it must take its size from its text here.
        chip_->adjustSize();
        chip_->move(8, 8);
    }
    PrivateImage* image() const { return image_; }
    void refresh() {
        // The new photo is painted by the tile itself, and child widgets lie above that painting.
        // The stored picture must therefore be hidden or it would cover the new one.
        if (image_) image_->setVisible(!page_->hasLocalPhoto(side_));
        // The image child fills the whole tile, so the label is lifted above it again.
        chip_->raise();
        update();
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        if (image_) image_->setGeometry(rect());
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        // A clip in paintEvent() would not reach the image child. The mask cuts the tile and its
        // children to the rounded shape, and clicks in the cut corners miss the tile too.
        setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QPainterPath shape;
        shape.addRoundedRect(box, 12, 12);
        p.fillPath(shape, Tone::slate50);
        if (page_->hasLocalPhoto(side_)) {
            p.save();
            p.setClipPath(shape);
            profilePaintImage(p, box, page_->localPhoto(side_));
            p.restore();
        } else if (!image_) {
            // A side listed in the record's files with an empty path counts as sent but has no
            // picture to show. It gets the review status and a tick instead of the prompt to add a
            // photo.
            const bool sent = page_->sent().contains(side_);
            const ProfileStrings s = page_->strings();
            const QString text = sent ? s.status(QStringLiteral("in_review")) : s.t(QStringLiteral("tap_to_add"));
            // Shrinks icon, gap and text together in tiles lower than 90: at 60 high the scale is
            // 0.67, the icon 20 and the font 8. Higher tiles keep the full size.
            const double scale = std::min(1.0, box.height() / 90.0);
            const QColor color = sent ? QColor::fromRgba(0xFF2E7D32) : Tone::slate500;
            const double icon = 30 * scale;
            p.setFont(uiFont(12 * scale));
            const double total = icon + 6 * scale + lineHeight(p.font());
            // Icon, gap and text line are centred as one block.
            const double top = box.center().y() - total / 2;
            paintIcon(p, QRectF(box.left(), top, box.width(), icon), sent ? QStringLiteral("check_circle") : QStringLiteral("add_a_photo"),
                      color, icon);
            p.setPen(color);
            p.drawText(QRectF(box.left() + 4, top + icon + 6 * scale, box.width() - 8, lineHeight(p.font())),
                       Qt::AlignHCenter | Qt::AlignTop, elide(p.font(), text, box.width() - 8));
        }
        p.setPen(QPen(Tone::slate200, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shape);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release outside the tile cancels the tap, as with a normal button.
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
        if (page_->readOnly() || page_->busyText()) return;
        fireAndForget(page_->capture(side_));
    }

private:
    DocumentScreen* page_;
    QString side_;
    PrivateImage* image_ = nullptr;
    QLabel* chip_;
};

}  // namespace

// The side tiles side by side, equal widths (at most kMaxTile each, the row centred), each 1.586
// times as wide as it is high.
class DocumentSideRow : public QWidget {
public:
    DocumentSideRow(DocumentScreen* page, const ProfileCtx& ctx, const DocRecord& record) : QWidget(page) {
        for (const QString& side : record.sides)
            tiles_.append(new DocumentSideTile(page, ctx, side, profileMapValue(record.files, side)));
        // The tiles were created as children of the page, which they also keep as page_ for its
        // state. Here they move into the row, so their positions are relative to it.
        for (DocumentSideTile* t : tiles_) t->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Makes the surrounding layout ask heightForWidth(), so the row's height follows its
        // width.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // Two tiles in a 400 wide row are (400 - 12) / 2 = 194 wide, and 194 / 1.586 = 122.3 is
    // rounded up to 123. resizeEvent() uses the same formula, so the tiles fit the height the
    // layout gave.
    int heightForWidth(int w) const override { return int(std::ceil(tileWidth(w) / 1.586)); }
    QSize sizeHint() const override { return QSize(400, heightForWidth(400)); }
    void refresh() {
        for (DocumentSideTile* t : tiles_) t->refresh();
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        const double w = tileWidth(width());
        const int n = int(tiles_.size());
        // Only matters once the tiles reach their limit: in a 1000 wide row two tiles take 380 +
        // 12 + 380 = 772, so the first starts at 114. Below the limit they fill the row and left
        // is 0.
        const double left = (width() - (n * w + (n - 1) * kGap)) / 2;
        for (int i = 0; i < n; ++i)
            tiles_[i]->setGeometry(int(left + i * (w + kGap)), 0, int(w), int(std::ceil(w / 1.586)));
    }

private:
    static constexpr int kGap = 12;
    static constexpr double kMaxTile = 380;
    double tileWidth(int w) const {
        // Counts at least one tile, so a record without sides does not divide by zero.
        const int n = std::max<int>(1, int(tiles_.size()));
        return std::min(kMaxTile, (w - kGap * (n - 1)) / double(n));
    }
    QList<DocumentSideTile*> tiles_;
};

QCoro::Task<bool> DocumentScreen::open(QWidget* context, ProfileCtx ctx, DocRecord record, bool readOnly) {
    auto* page = new DocumentScreen(std::move(ctx), std::move(record), readOnly);
    // The shared wait is taken before suspending, since the page is gone or about to go when the
    // result arrives. Only a completed submit() yields true.
    std::shared_ptr<ProfileWait> result = page->result();
    ProfilePages::push(context, page);
    const QVariant submitted = co_await ProfileWait::until(result);
    co_return submitted.toBool();
}

DocumentScreen::DocumentScreen(ProfileCtx ctx, DocRecord record, bool readOnly, QWidget* parent)
    : QWidget(parent), ctx_(std::move(ctx)), record_(std::move(record)), readOnly_(readOnly) {
    setObjectName(QStringLiteral("kp_document"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, uiTheme().pageBackground);
    setPalette(pal);
    // Sides stored before this visit count as sent, so a document with a front picture can be
    // confirmed without taking a new one.
    for (const auto& entry : record_.files) sent_.insert(entry.first);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new KAppBar(ctx_.s().doc(record_.type), this);
    auto* back = new IconBtn(QStringLiteral("arrow_back"));
    back->setObjectName(QStringLiteral("kp_back"));
    connect(back, &QAbstractButton::clicked, this, [this] { requestClose(); });
    bar_->setLeading(back);
    column->addWidget(bar_);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(profileCentered(buildBody()));
    column->addWidget(scroll, 1);
    // Created after the scroll area, so it lies above it, and before refresh(), which uses it
    // without a null test.
    busyLayer_ = new DocumentBusyLayer(this);
    refresh();
}

// Wakes the waiter in open() with false if the page is destroyed before finishWith() ran, for
// example together with its parent.
DocumentScreen::~DocumentScreen() { result_->finish(false); }

QWidget* DocumentScreen::notice(const QString& icon, const QColor& color, const QString& text) {
    QColor tint = color;
    tint.setAlphaF(0.08);
    auto* box = new ProfileTintBox(tint, 10);
    box->setObjectName(QStringLiteral("kp_notice"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto* glyph = new QLabel;
    glyph->setPixmap(iconPixmap(icon, 18, color, devicePixelRatioF()));
    glyph->setFixedSize(18, 18);
    row->addWidget(glyph, 0, Qt::AlignTop);
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setFont(uiFont(13));
    // buildBody() looks the label up by this name to change the text of the reading notice later.
    label->setObjectName(QStringLiteral("kp_notice_text"));
    row->addWidget(label, 1);
    return box;
}

QWidget* DocumentScreen::buildBody() {
    const ProfileStrings s = ctx_.s();
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    head->addWidget(new StatusChip(record_.status, s));
    auto* need = new QLabel(s.t(record_.required ? QStringLiteral("required") : QStringLiteral("optional")));
    need->setFont(uiFont(12));
    need->setStyleSheet(QStringLiteral("color: #64748B;"));
    head->addWidget(need);
    head->addStretch();
    column->addLayout(head);

    // The reviewer's note is shown only while the status is rejected, and only if it has text.
    if (record_.status == ProfileStatus::rejected && record_.reviewNote && !record_.reviewNote->isEmpty()) {
        notices_.append(s.t(QStringLiteral("review_note")) + QStringLiteral(": ") + *record_.reviewNote);
        column->addWidget(notice(QStringLiteral("undo"), profileErrorColor(), notices_.last()));
    }
    // Both ends count: 0 and 30 days show the warning, 31 does not, and a negative number shows
    // none.
    if (record_.daysToExpire && *record_.daysToExpire >= 0 && *record_.daysToExpire <= 30) {
        notices_.append(s.t(QStringLiteral("expiring"), {{QStringLiteral("n"), QString::number(*record_.daysToExpire)}}));
        column->addWidget(notice(QStringLiteral("schedule"), QColor::fromRgba(0xFFB26A00), notices_.last()));
    }
    if (record_.type == QLatin1String("my_number_card")) {
        notices_.append(s.t(QStringLiteral("guide_mynumber")));
        column->addWidget(notice(QStringLiteral("privacy_tip"), QColor::fromRgba(0xFF1565C0), notices_.last()));
    }
    auto* guide = new QLabel(s.t(readOnly_ ? QStringLiteral("doc_files") : QStringLiteral("guide_card")));
    guide->setWordWrap(true);
    guide->setFont(uiFont(12));
    guide->setStyleSheet(QStringLiteral("color: #475569;"));
    column->addWidget(guide);
    sides_ = new DocumentSideRow(this, ctx_, record_);
    column->addWidget(sides_);
    // Built once with no text; refresh() shows it and fills it in when ocrNote_ is set. It is not
    // added to notices_, so noticeTexts() leaves it out.
    ocrNotice_ = notice(QStringLiteral("auto_awesome"), uiTheme().scheme.primary, QString());
    ocrNotice_->setObjectName(QStringLiteral("kp_doc_ocr_note"));
    ocrNoticeText_ = ocrNotice_->findChild<QLabel*>(QStringLiteral("kp_notice_text"));
    column->addWidget(ocrNotice_);
    for (const DocField& field : record_.fields) column->addWidget(fieldEditor(field));
    // A read-only page gets no submit button, hence the null test in refresh().
    if (!readOnly_) {
        submit_ = new KButton(s.t(QStringLiteral("confirm_send")), KButton::Kind::Filled);
        submit_->setIconName(QStringLiteral("send"));
        submit_->setObjectName(QStringLiteral("kp_doc_submit"));
        submit_->setMinimumHeight(44);
        connect(submit_, &QAbstractButton::clicked, this, [this] {
            // Asked again at the click, as the button only reflects the state at the last
            // refresh().
            if (canSubmit()) fireAndForget(submit());
        });
        column->addSpacing(4);
        column->addWidget(submit_);
    }
    column->addStretch();
    return body;
}

QWidget* DocumentScreen::fieldEditor(const DocField& field) {
    const ProfileStrings s = ctx_.s();
    const QString key = field.key;
    const bool locked = readOnly_ || key == QLatin1String("my_number_masked");
    // Each field has a line edit that holds its value, even when a combo box is what the user
    // sees. submit(), applyRead() and pickDate() can therefore work with editors_ alone.
    auto* editor = new QLineEdit(profileMapValue(record_.values, key));
    editors_.append({key, editor});
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = new QLabel(s.field(key));
    label->setFont(uiFont(12, 600));
    label->setStyleSheet(QStringLiteral("color: #334155;"));
    column->addWidget(label);
    // A locked field, or a select without options, falls through to the plain line edit.
    if (field.kind == QLatin1String("select") && !field.options.isEmpty() && !locked) {
        auto* combo = new QComboBox;
        combo->setObjectName(QStringLiteral("kp_doc_") + key);
        combo->addItems(field.options);
        // A stored value that is not among the options gives -1, which leaves the combo without a
        // selection and does not alter the value in the line edit.
        combo->setCurrentIndex(int(field.options.indexOf(editor->text())));
        combo->setMinimumHeight(40);
        // The hidden line edit is in no layout, so it needs the parent to be deleted with the box.
        editor->setParent(box);
        editor->hide();
        // activated is emitted for a choice by the user only, so setting the index in code does
        // not mark the document as changed.
        connect(combo, &QComboBox::activated, this, [this, editor, combo](int index) {
            editor->setText(index >= 0 ? combo->itemText(index) : QString());
            changed_ = true;
            refresh();
        });
        column->addWidget(combo);
    } else {
        editor->setObjectName(QStringLiteral("kp_doc_") + key);
        editor->setReadOnly(locked);
        editor->setMinimumHeight(40);
        if (field.kind == QLatin1String("date")) editor->setInputMethodHints(Qt::ImhDate);
        // textEdited reports typing but not setText(). Code that fills the field itself, as
        // applyRead() and pickDate() do, therefore needs changed_ to be set separately.
        connect(editor, &QLineEdit::textEdited, this, [this] {
            changed_ = true;
            refresh();
        });
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(editor, 1);
        if (field.kind == QLatin1String("date") && !locked) {
            auto* pick = new IconBtn(QStringLiteral("calendar_today"));
            pick->setObjectName(QStringLiteral("kp_doc_date_") + key);
            connect(pick, &QAbstractButton::clicked, this, [this, key] { fireAndForget(pickDate(key)); });
            row->addWidget(pick);
        }
        column->addLayout(row);
    }
    auto* hint = new QLabel;
    hint->setFont(uiFont(11));
    hint->setStyleSheet(QStringLiteral("color: #64748B;"));
    hint->setWordWrap(true);
    hints_.insert(key, hint);
    column->addWidget(hint);
    return box;
}

QLineEdit* DocumentScreen::editor(const QString& key) const {
    for (const auto& [k, e] : editors_)
        if (k == key) return e;
    // Null tells the callers that this document has no such field. A reading can contain such
    // keys, and applyRead() skips them.
    return nullptr;
}

// The first match wins: a date that was filled from a photo shows "OCR" and no longer the format
// hint. An empty result makes refresh() hide the label.
QString DocumentScreen::hintOf(const QString& key) const {
    const ProfileStrings s = ctx_.s();
    if (key == QLatin1String("my_number_masked")) return s.t(QStringLiteral("mynumber_masked"));
    if (ocrKeys_.contains(key)) return QStringLiteral("OCR");
    for (const DocField& f : record_.fields)
        if (f.key == key && f.kind == QLatin1String("date")) return s.t(QStringLiteral("date_hint"));
    return {};
}

QStringList DocumentScreen::noticeTexts() const { return notices_; }

bool DocumentScreen::canSubmit() const {
    // Needs a photo of the front; a missing other side does not block sending. A document already
    // in review can be sent again only after a change: untouched it gives false, and after one
    // edited character it gives true.
    return !readOnly_ && !busyText_ && sent_.contains(QStringLiteral("front")) &&
           !(!changed_ && record_.status == ProfileStatus::inReview);
}

void DocumentScreen::refresh() {
    for (auto it = hints_.begin(); it != hints_.end(); ++it) {
        const QString hint = hintOf(it.key());
        it.value()->setText(hint);
        it.value()->setVisible(!hint.isEmpty());
    }
    if (ocrNotice_) {
        ocrNotice_->setVisible(ocrNote_.has_value());
        if (ocrNoticeText_) ocrNoticeText_->setText(ocrNote_.value_or(QString()));
    }
    if (submit_) submit_->setEnabled(canSubmit());
    if (sides_) sides_->refresh();
    // An absent text means not busy, and the layer is hidden. While busy it is also raised, so
    // that it covers everything else on the page.
    busyLayer_->setText(busyText_.value_or(QString()));
    busyLayer_->setGeometry(rect());
    busyLayer_->setVisible(busyText_.has_value());
    if (busyText_) busyLayer_->raise();
    // Emitted last, so a listener finds the widgets already matching the new state.
    emit stateChanged();
}

void DocumentScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The layer is in no layout and has to follow the page's size by hand.
    busyLayer_->setGeometry(rect());
}

void DocumentScreen::setBusy(std::optional<QString> text) {
    busyText_ = std::move(text);
    refresh();
}

void DocumentScreen::keyPressEvent(QKeyEvent* event) {
    // Escape and the back key behave like the arrow in the bar. The key is used up even when the
    // page refuses to close.
    if (event->key() == Qt::Key_Escape || (event->key() == Qt::Key_Back)) {
        requestClose();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool DocumentScreen::requestClose() {
    // Refuses while an upload or a confirmation is running, and once the page is already closing.
    // The result tells the caller whether the page really closes.
    if (busyText_ || closing_) return false;
    finishWith(false);
    return true;
}

void DocumentScreen::finishWith(bool submitted) {
    closing_ = true;
    result_->finish(submitted);
    hide();
    // Deletion waits for the event loop, because this can run inside a click handler or the page's
    // own submit() coroutine, which still have to return.
    deleteLater();
}

QCoro::Task<void> DocumentScreen::pickDate(QString key) {
    QPointer<DocumentScreen> self(this);
    QLineEdit* field = editor(key);
    if (!field) co_return;
    const QDate today = QDate::currentDate();
    QDate initial = QDate::fromString(field->text().trimmed(), Qt::ISODate);
    // An empty or unreadable text opens the picker at today.
    if (!initial.isValid()) initial = today;
    const QDate first(1920, 1, 1);
    // The last day offered is 1 January twenty years ahead: at any time in 2030 that is
    // 2050-01-01.
    const QDate last(today.year() + 20, 1, 1);
    const std::optional<QDate> picked = co_await profilePickDate(this, initial, first, last);
    // The test also covers field, since the editors live as long as the page.
    if (!self || !picked) co_return;
    // Written in the ISO form that the parsing above expects, so opening the picker again starts
    // at this date.
    field->setText(picked->toString(QStringLiteral("yyyy-MM-dd")));
    self->changed_ = true;
    self->refresh();
}

void DocumentScreen::applyRead(const QString& side, const ProfileTextMap& fields) {
    const bool myNumber = record_.type == QLatin1String("my_number_card");
    for (const auto& [key, read] : fields) {
        QLineEdit* field = editor(key);
        // An empty reading is skipped, so it cannot wipe a value that is already there.
        if (!field || read.isEmpty()) continue;
        // The front overrules what is in the fields; another side only fills gaps. If the front
        // gave a name, one read from the back is dropped, but an address still empty is taken
        // over.
        if (!field->text().isEmpty() && side != QLatin1String("front")) continue;
        // On this type each value taken from the reading passes through maskMyNumber() before it
        // is shown, and so before submit() can send it.
        field->setText(myNumber ? maskMyNumber(read) : read);
        ocrKeys_.insert(key);
    }
}

QCoro::Task<void> DocumentScreen::capture(QString side) {
    QPointer<DocumentScreen> self(this);
    // Repeats the tile's test, because this method can also be called from elsewhere.
    if (readOnly_ || busyText_) co_return;
    // A local copy, as the texts are still needed after waits during which the page may be
    // destroyed.
    const ProfileStrings s = ctx_.s();
    QString hint = s.t(QStringLiteral("guide_card"));
    if (record_.type == QLatin1String("my_number_card")) hint = s.t(QStringLiteral("guide_mynumber")) + QLatin1Char('\n') + hint;
    const QString title = s.doc(record_.type) + QStringLiteral(" · ") + s.side(side);
    const std::optional<QString> path = co_await CaptureScreen::open(this, ctx_, CaptureGuide::card, title, hint);
    if (!path) co_return;
    // An accepted photo belongs to this coroutine from now on, so it is deleted here if the page
    // has gone in the meantime.
    if (!self || self->closing_) {
        ProfileFiles::discard(*path);
        co_return;
    }
    self->setBusy(s.t(QStringLiteral("reading")));
    // The client and the type are copied to locals, so the upload does not depend on members of a
    // page that may be destroyed while it runs.
    std::shared_ptr<VarenoProfileClient> client = ctx_.client;
    const QString type = record_.type;
    std::optional<ProfileTextMap> read;
    std::exception_ptr failure;
    try {
        read = co_await client->uploadDocument(type, side, *path);
    } catch (...) {
        // Kept instead of handled here, so that success and failure both pass through the deletion
        // of the file below.
        failure = std::current_exception();
    }
    // Must be loaded before the file is deleted. After a failed upload no picture is needed.
    const QImage shown = read ? profileLoadImage(*path) : QImage();
    // Comes before the test of self, so the file is deleted even if the page was destroyed during
    // the upload.
    ProfileFiles::discard(*path);
    if (!self) co_return;
    if (read) {
        self->sent_.insert(side);
        self->localPhotos_.insert(side, shown);
        // Set for the photo itself, even if nothing was read from it, so that a document in review
        // can be sent again.
        self->changed_ = true;
        self->applyRead(side, *read);
        self->ocrNote_ = s.t(read->isEmpty() ? QStringLiteral("ocr_empty") : QStringLiteral("ocr_done"));
        for (const auto& entry : self->record_.files) PrivateImage::forget(entry.second);
    } else {
        // After a failure sent_, the tiles and the fields stay as they were, and the user can tap
        // the tile again.
        showInfo(self, errorText(failure, s));
    }
    // Lifts the lock in both cases; its refresh() also brings the new photo, hints and notice to
    // the screen.
    self->setBusy(std::nullopt);
}

// Does not test canSubmit() itself; the caller has to, as the submit button does.
QCoro::Task<void> DocumentScreen::submit() {
    QPointer<DocumentScreen> self(this);
    const ProfileStrings s = ctx_.s();
    // Set before the first wait: canSubmit() is false while busy, so a second click cannot start
    // another confirmation.
    setBusy(s.t(QStringLiteral("uploading")));
    ProfileTextMap values;
    // Sends every field, including locked and unchanged ones, with spaces at both ends removed.
    // The list is complete before the wait, so it does not need the editors afterwards.
    for (const auto& [key, field] : editors_) values.append({key, field->text().trimmed()});
    std::shared_ptr<VarenoProfileClient> client = ctx_.client;
    const QString type = record_.type;
    std::exception_ptr failure;
    try {
        co_await client->confirmDocument(type, values);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return;
    if (failure) {
        showInfo(self, errorText(failure, s));
        // After an error the page stays open and unlocked with its input intact, so the user can
        // try again.
        self->setBusy(std::nullopt);
        co_return;
    }
    showInfo(self, s.t(QStringLiteral("sent_review")));
    self->setBusy(std::nullopt);
    // Only this path reports true, which open() passes on to its caller.
    self->finishWith(true);
}

}  // namespace quilta
