/*
 * Presents the user's card with its hand-on actions, driven by one controller whose changed signal
 * calls render. The render step shows exactly one of three areas sharing the column (status block,
 * spinner, refreshable content), and card data is copied into the faces and buttons only when the
 * content is shown. Face sizes come from one pure function used by both the panel's height query
 * and its placement, so the two agree. The screen fixes the panel's size itself, on each resize
 * and after each render of a card. Click handlers read the controller at click time, so a reload
 * needs no rewiring.
 */
#include "screens/partners/my_card_screen.h"

#include "core/base/fire_and_forget.h"
#include "core/text/i18n.h"
#include "screens/partners/business_card_face.h"
#include "screens/partners/partner_widgets.h"
#include "screens/partners/partners_screen.h"
#include "shell/routes.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/plain_label.h"
#include "widgets/qr_code.h"
#include "widgets/refresh_area.h"
#include "widgets/share_sheet.h"
#include "widgets/ui_style.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

QLabel* myCardLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    return plainLabel(text, font, color, {}, false, parent);
}

constexpr int kPanelPad = 16;
constexpr int kCaptionH = 22;
constexpr double kFacePad = 14;  // the face view's shadow room on each side

// Finishes once no load is running or the controller is gone. The changed signal also fires when a
// load starts, and a superseded load ends without emitting it, so the loading flag is tested again
// after each wake-up. The pointer is taken by value because the coroutine needs its own copy
// across suspensions.
QCoro::Task<void> waitForMyCardLoad(QPointer<MyCardController> controller) {
    while (controller && controller->state().loading) co_await qCoro(controller.data(), &MyCardController::changed);
}

}  // namespace

// ---- MyCardFacesPanel ----

MyCardFacesPanel::MyCardFacesPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("my-card-faces"));
    frontCaption_ = myCardLabel(s(QStringLiteral("my_card_front")), uiFont(12, 700), Tone::slate500, this);
    backCaption_ = myCardLabel(s(QStringLiteral("my_card_back")), uiFont(12, 700), Tone::slate500, this);
    front_ = new BusinessCardFront(this);
    back_ = new BusinessCardBack(this);
    setMaximumWidth(1240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void MyCardFacesPanel::setData(const BusinessCardData& data, const QStringList& divisionIcons) {
    front_->setData(data, divisionIcons);
    back_->setData(data);
}

namespace {

struct FacesLayout {
    bool side = false;
    double faceW = 0;  // the card's own width
    int height = 0;
};

// Pure function of the width. At 1240 the inner width is 1208, each half offers (1208 - 26) / 2 -
// 28 = 563, and the cap makes the face 560. At 759 the faces stack, and min(520, 727 - 28) gives
// 520.
FacesLayout facesLayoutFor(int width) {
    FacesLayout l;
    const double inner = width - 2 * kPanelPad;
    l.side = myCardFacesSideBySide(width);
    const double cardH = [&] {
        if (l.side) l.faceW = std::min(560.0, (inner - 26) / 2 - 2 * kFacePad);
        else l.faceW = std::min(520.0, inner - 2 * kFacePad);
        // A very narrow panel would give a negative face width (width 0 gives -32 - 28 = -60), so
        // 40 is the floor.
        l.faceW = std::max(40.0, l.faceW);
        return l.faceW * kCardCanvasH / kCardCanvasW + 2 * kFacePad;
    }();
    const double block = kCaptionH + cardH;
    // Side by side the captions and faces share one block's height; stacked, two blocks and their
    // 18 gap add up. Rounding up keeps a fractional last pixel inside the panel.
    l.height = int(std::ceil(2 * kPanelPad + (l.side ? block : 2 * block + 18)));
    return l;
}

}  // namespace

int MyCardFacesPanel::heightForWidth(int width) const { return facesLayoutFor(width).height; }

// The width matches the maximum set in the constructor, and the height has to be derived from that
// same width.
QSize MyCardFacesPanel::sizeHint() const { return QSize(1240, heightForWidth(1240)); }

void MyCardFacesPanel::resizeEvent(QResizeEvent*) { place(width()); }

// The children sit in no layout, so this sets every position by hand. The arrangement flag is
// stored here, so sideBySide() tells the last real placement, not a width merely asked about
// through heightForWidth.
void MyCardFacesPanel::place(int width) {
    const FacesLayout l = facesLayoutFor(width);
    sideBySide_ = l.side;
    const int faceBox = int(std::ceil(l.faceW + 2 * kFacePad));
    // Each card is rounded up here, while facesLayoutFor rounds the total once. Stacked cards can
    // therefore end one pixel lower than planned, which the bottom padding absorbs.
    const int cardH = int(std::ceil(l.faceW * kCardCanvasH / kCardCanvasW + 2 * kFacePad));
    front_->setMaxWidth(l.faceW);
    back_->setMaxWidth(l.faceW);
    if (l.side) {
        const int total = 2 * faceBox + 26;
        // Centres the pair: at 1240 each box is 588 wide, the total is 1202 and the left edge is
        // 19. Captions start a further 14 in, to line up with the card's edge and not with its
        // shadow room.
        const int x0 = (width - total) / 2;
        frontCaption_->setGeometry(x0 + int(kFacePad), kPanelPad, faceBox, kCaptionH);
        front_->setGeometry(x0, kPanelPad + kCaptionH, faceBox, cardH);
        backCaption_->setGeometry(x0 + faceBox + 26 + int(kFacePad), kPanelPad, faceBox, kCaptionH);
        back_->setGeometry(x0 + faceBox + 26, kPanelPad + kCaptionH, faceBox, cardH);
    } else {
        const int x0 = (width - faceBox) / 2;
        frontCaption_->setGeometry(x0 + int(kFacePad), kPanelPad, faceBox, kCaptionH);
        front_->setGeometry(x0, kPanelPad + kCaptionH, faceBox, cardH);
        const int y2 = kPanelPad + kCaptionH + cardH + 18;
        backCaption_->setGeometry(x0 + int(kFacePad), y2, faceBox, kCaptionH);
        back_->setGeometry(x0, y2 + kCaptionH, faceBox, cardH);
    }
}

void MyCardFacesPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Tone::slate50);
    p.drawRoundedRect(QRectF(rect()), 16, 16);
}

// ---- MyCardScreen ----

MyCardScreen::MyCardScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("my-card-screen"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    controller_ = new MyCardController(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    bar_ = new KAppBar(s(QStringLiteral("my_card_title")), this);
    edit_ = new IconBtn(QStringLiteral("edit"), bar_);
    edit_->setObjectName(QStringLiteral("my-card-edit"));
    edit_->setToolTip(s(QStringLiteral("common_edit")));
    // The id is read at the click, not when connecting, because a reload may have replaced the
    // card since then.
    connect(edit_, &QAbstractButton::clicked, this, [this] {
        if (controller_->state().card.id > 0) openPartnerDetail(this, controller_->state().card.id);
    });
    bar_->addAction(edit_);
    column->addWidget(bar_);

    status_ = new PartnersStatusBlock(this);
    // The status block, spinner and refresh area all take stretch 1. Only one is visible at a
    // time, so whichever render shows gets the whole space under the bar.
    column->addWidget(status_, 1);
    spinner_ = new Spinner(28, QColor(), this);
    column->addWidget(spinner_, 1, Qt::AlignCenter);

    refresh_ = new RefreshArea(this);
    QPointer<MyCardController> ctl(controller_);
    // load() sets the loading flag before it returns, so the wait that follows sees the new load
    // and the refresh lasts until it ends. The lambda is no coroutine itself: it hands its pointer
    // over by value, so nothing depends on its captures afterwards.
    refresh_->setOnRefresh([ctl]() -> QCoro::Task<void> {
        if (ctl) ctl->load();
        return waitForMyCardLoad(ctl);
    });
    auto* content = new QWidget();
    content->setAutoFillBackground(true);
    content->setPalette(pal);
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(16, 16, 16, 24);
    body->setSpacing(16);
    faces_ = new MyCardFacesPanel(content);
    body->addWidget(faces_, 0, Qt::AlignHCenter);
    faces_->setMinimumWidth(0);
    actions_ = new QWidget(content);
    actions_->setObjectName(QStringLiteral("my-card-actions"));
    auto* actions = new QVBoxLayout(actions_);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(10);
    qr_ = new KButton(s(QStringLiteral("vesto_qr_code")), KButton::Kind::Outlined, actions_);
    qr_->setIconName(QStringLiteral("qr_code"));
    connect(qr_, &QAbstractButton::clicked, this, &MyCardScreen::showQr);
    profile_ = new KButton(s(QStringLiteral("vesto_public_profile")), KButton::Kind::Outlined, actions_);
    profile_->setIconName(QStringLiteral("public"));
    connect(profile_, &QAbstractButton::clicked, this, [this] { openExternal(controller_->state().card.publicProfileUrl); });
    // The namespace is spelled out because a plain tr inside this class would find QObject::tr
    // instead.
    pdf_ = new KButton(quilta::tr("Baixar PDF", "PDFダウンロード", "Download PDF"), KButton::Kind::Outlined, actions_);
    pdf_->setIconName(QStringLiteral("download"));
    connect(pdf_, &QAbstractButton::clicked, this, [this] { openExternal(controller_->pdfUrl()); });
    share_ = new KButton(s(QStringLiteral("my_card_share")), KButton::Kind::Filled, actions_);
    share_->setIconName(QStringLiteral("share"));
    connect(share_, &QAbstractButton::clicked, this, &MyCardScreen::share);
    hint_ = myCardLabel(QString(), uiFont(12.5), Tone::slate500, actions_);
    hint_->setWordWrap(true);
    hint_->setAlignment(Qt::AlignHCenter);
    // Expanding lets each item fill the column whose side margins placeActions sets; Fixed keeps
    // the heights at their hints.
    for (QWidget* w : {static_cast<QWidget*>(qr_), static_cast<QWidget*>(profile_), static_cast<QWidget*>(pdf_),
                       static_cast<QWidget*>(share_), static_cast<QWidget*>(hint_)}) {
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        actions->addWidget(w);
    }
    body->addWidget(actions_);
    body->addStretch(1);
    refresh_->setContent(content);
    column->addWidget(refresh_, 1);

    // The order matters: all widgets exist by now, the signal is connected before open() emits it
    // for the first load, and the direct render shows the initial spinner state.
    connect(controller_, &MyCardController::changed, this, &MyCardScreen::render);
    render();
    controller_->open();
}

void MyCardScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeActions();
}

// Depends on the screen's current width, so it runs on resize and again when a card is rendered.
// At width 1000 the margin is 220 and 204 is added to the content's own 16, leaving a 560 wide
// column; at 720 nothing is added.
void MyCardScreen::placeActions() {
    const int margin = int(std::round(myCardActionMargin(width())));
    // The content already has 16 on each side.
    const int extra = std::max(0, margin - 16);
    if (auto* l = actions_->layout()) l->setContentsMargins(extra, 0, extra, 0);
    // The 32 is the content's left and right margin. Fixing the width resizes the panel at once,
    // so the height on the next line is computed for the new width; swapping the two would use the
    // old one.
    faces_->setFixedWidth(std::max(0, std::min(1240, width() - 32)));
    faces_->setFixedHeight(faces_->heightForWidth(faces_->width()));
}

// Safe to repeat for any state, since it sets every area's visibility anew. It runs at the start
// of a load as well as at its end.
void MyCardScreen::render() {
    const MyCardState& st = controller_->state();
    const MyCardBody body = controller_->body();
    edit_->setVisible(st.card.id > 0);
    status_->setVisible(body == MyCardBody::Forbidden || body == MyCardBody::Failed);
    spinner_->setVisible(body == MyCardBody::Spinner);
    refresh_->setVisible(body == MyCardBody::Card);
    if (body == MyCardBody::Forbidden) {
        status_->set(QStringLiteral("lock"), s(QStringLiteral("module_forbidden_title")), s(QStringLiteral("module_forbidden_body")));
    } else if (body == MyCardBody::Failed) {
        QPointer<MyCardController> ctl(controller_);
        // The error text can be absent here, as loadTask records none for a 401, hence the empty
        // fallback. The retry handler holds a guarded pointer because the status block keeps it
        // beyond this call.
        status_->set(QStringLiteral("error_outline"), s(QStringLiteral("module_error_title")), st.error.value_or(QString()),
                     s(QStringLiteral("common_retry")), [ctl] {
                         if (ctl) ctl->load();
                     });
    }
    // The other states leave the faces and buttons with their earlier contents, which are hidden
    // along with the refresh area.
    if (body != MyCardBody::Card) return;
    faces_->setData(controller_->data(), controller_->divisionIcons());
    qr_->setVisible(!controller_->qrPayload().isEmpty());
    profile_->setVisible(controller_->showsPublicProfile());
    pdf_->setVisible(!controller_->pdfUrl().isEmpty());
    hint_->setText(st.nfcAvailable ? s(QStringLiteral("my_card_hint")) : s(QStringLiteral("my_card_hint_no_nfc")));
    placeActions();
}

// Works on copies of the payload and name: the sheet is built and shown independently of this
// call, and a reload may replace the controller's card meanwhile. An empty payload opens nothing,
// the same test that hides the button in render.
void MyCardScreen::showQr() {
    const QString payload = controller_->qrPayload();
    if (payload.isEmpty()) return;
    const QString name = controller_->state().card.name;
    SheetBuilder builder = [payload, name](const SheetCloser& close) -> QWidget* {
        auto* w = new QWidget();
        w->setObjectName(QStringLiteral("my-card-qr"));
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(20, 18, 20, 16);
        l->setSpacing(12);
        l->addWidget(myCardLabel(s(QStringLiteral("vesto_qr_code")), uiFont(17, 700), Tone::ink, w));
        auto* box = new QWidget(w);
        box->setObjectName(QStringLiteral("qr-box"));
        box->setStyleSheet(QStringLiteral("#qr-box { background: white; border: 1px solid #E2E8F0; border-radius: 12px; }"));
        auto* bl = new QVBoxLayout(box);
        bl->setContentsMargins(16, 16, 16, 16);
        // The 250 code with 16 of padding and 20 of sheet margin on each side needs 322 before the
        // border, which fits the 360 limit set below.
        auto* code = new QrView(payload, 250, box);
        code->setFixedSize(250, 250);
        code->setFailureText(s(QStringLiteral("vesto_share_error")));
        bl->addWidget(code, 0, Qt::AlignCenter);
        l->addWidget(box, 0, Qt::AlignHCenter);
        auto* caption = myCardLabel(name, uiFont(14, 600), Tone::slate700, w);
        caption->setAlignment(Qt::AlignHCenter);
        l->addWidget(caption);
        auto* closeBtn = new KButton(s(QStringLiteral("common_close")), KButton::Kind::Text, w);
        closeBtn->setObjectName(QStringLiteral("qr-close"));
        // The closer arrives by reference, so the handler captures a copy that is still there when
        // the button is clicked.
        QObject::connect(closeBtn, &QAbstractButton::clicked, w, [close] { close(QVariant()); });
        l->addWidget(closeBtn, 0, Qt::AlignRight);
        return w;
    };
    SheetOptions options;
    options.maxWidth = 360;
    fireAndForget(showAdaptiveSheet(this, std::move(builder), options));
}

void MyCardScreen::share() {
    const std::optional<QString> file = controller_->prepareShareFile();
    // prepareShareFile has already shown the error toast, so a missing path simply ends the
    // action.
    if (!file) return;
    ShareContent content;
    content.text = controller_->state().card.vcard;
    content.title = controller_->state().card.name;
    content.subject = controller_->state().card.name;
    content.suggestedName = QStringLiteral("my_card.vcf");
    fireAndForget(showShareSheet(this, std::move(content)));
}

}  // namespace quilta
