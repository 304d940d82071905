/*
 * Draws one announcement as a single column of widgets, and draws it from scratch again when the
 * language or the read state changes. showAnnouncementDetail makes the sheet, puts it into the
 * scroll area of an AnnSheetLayer and ties the close button, the controller's change signal and
 * the returned Pending to them. The sheet shares the record with its caller instead of copying it,
 * so a mark-read that alters it is picked up through itemChanged. The layer turns drags of the
 * handle into a fraction of its height, which layoutPanel converts into the panel's place.
 */
#include "screens/announcements/announcement_detail_sheet.h"

#include "api/announcements/announcements_api.h"
#include "core/base/json.h"
#include "core/text/i18n.h"
#include "screens/announcements/ann_widgets.h"
#include "shell/routes.h"
#include "widgets/avatar.h"
#include "widgets/controls.h"
#include "widgets/gy_chip.h"
#include "widgets/net_image.h"
#include "widgets/sheet_grip.h"
#include "widgets/ui_style.h"
#include "widgets/wrap_layout.h"

#include <QtCore/QJsonArray>
#include <QtCore/QPointer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace quilta {

namespace {

// A picture of a block or the attachment: the full width, fitted without cropping, no
// credentials; a click opens the viewer.
class AnnPicture : public NetImage {
public:
    AnnPicture(const QString& url, std::function<void()> onTap, QWidget* parent) : NetImage(url, parent), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("ann-picture"));
        setFit(ImageFit::Contain);
        setAuth(false);
        setMinimumHeight(180);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && onTap_) onTap_();
    }

private:
    std::function<void()> onTap_;
};

}  // namespace

// `item` must not be null, since it is dereferenced here and in rebuild; showAnnouncementDetail
// checks that first. The language and the column have to be set before rebuild, which reads both.
AnnouncementDetailSheet::AnnouncementDetailSheet(AnnItem item, QJsonObject labels, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent), item_(std::move(item)), labels_(std::move(labels)), onClose_(std::move(onClose)) {
    setObjectName(QStringLiteral("ann-detail"));
    lang_ = annInitialLang(*item_);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(20, 4, 20, 24);
    column_->setSpacing(10);
    rebuild();
}

void AnnouncementDetailSheet::setLang(const QString& code) {
    lang_ = code;
    rebuild();
}

QString AnnouncementDetailSheet::shownTitle() const { return annShownTitle(*item_, lang_); }

QList<QJsonObject> AnnouncementDetailSheet::shownBlocks() const { return annShownBlocks(*item_, lang_); }

// Pictures and the attachment button both end here. An address that annOpenableUrl refuses makes
// the click do nothing, without a message.
void AnnouncementDetailSheet::openAddress(const QString& address, const QString& name) {
    // Only web addresses named by the reply are opened.
    if (!annOpenableUrl(address)) return;
    Routes::openAttachment(this, address.trimmed(), name);
}

// The controller also signals changes that do not touch this record, so the sheet is rebuilt only
// when the count or the read state differs from what is drawn. Marking an item with 4 readers
// emits twice: at the start both values are unchanged and nothing happens, at the end 5 and true
// lead to one rebuild.
void AnnouncementDetailSheet::itemChanged() {
    if (!item_) return;
    if (asInt(item_->value(QStringLiteral("readers"))) == shownReaders_ && asBool(item_->value(QStringLiteral("read_by_me"))) == shownRead_)
        return;
    rebuild();
}

void AnnouncementDetailSheet::rebuild() {
    // Taking an item out of a layout deletes neither it nor its widget, so both are disposed of
    // here. Widgets go through deleteLater because the language chip whose click caused the
    // rebuild is still running its handler. Nested layouts are emptied one level deep, enough for
    // the top row; anything deeper belongs in a widget of its own, like the chips and the viewers.
    // The closing stretch has neither widget nor layout.
    while (QLayoutItem* it = column_->takeAt(0)) {
        if (QWidget* w = it->widget()) w->deleteLater();
        else if (QLayout* l = it->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (QWidget* w2 = inner->widget()) w2->deleteLater();
                delete inner;
            }
        }
        delete it;
    }
    const QJsonObject& a = *item_;
    // The handlers hold a guarded pointer, as the callback stored in a picture has no connection
    // that Qt could cut when the sheet goes away.
    QPointer<AnnouncementDetailSheet> self(this);

    auto* top = new QHBoxLayout();
    top->addWidget(annScopeTag(asBool(a.value(QStringLiteral("individual"))), asStr(a.value(QStringLiteral("scope_label"))), this));
    top->addStretch(1);
    auto* closeBtn = new IconBtn(QStringLiteral("close"), this);
    closeBtn->setObjectName(QStringLiteral("ann-close"));
    closeBtn->setToolTip(annLabel(labels_, QStringLiteral("close"), quilta::tr("Fechar", "閉じる", "Close")));
    connect(closeBtn, &QAbstractButton::clicked, this, [self] {
        if (self && self->onClose_) self->onClose_();
    });
    top->addWidget(closeBtn);
    column_->addLayout(top);

    const QList<QJsonObject> langs = annTranslations(a);
    if (langs.size() >= 2) {
        auto* chips = new QWidget(this);
        auto* flow = new WrapLayout(chips, 8, 8, WrapLayout::HintIsMinimum);
        for (const QJsonObject& t : langs) {
            const QString code = asStr(t.value(QStringLiteral("lang")));
            auto* chip = new GyChip(asStr(t.value(QStringLiteral("label"))), chips);
            chip->setObjectName(QStringLiteral("ann-lang-") + code);
            chip->setSelected(code == lang_);
            connect(chip, &QAbstractButton::clicked, this, [self, code] {
                if (self) self->setLang(code);
            });
            flow->addWidget(chip);
        }
        column_->addWidget(chips);
    }

    auto* title = annTextLabel(shownTitle(), uiFont(20, 700), Tone::ink, this);
    title->setObjectName(QStringLiteral("ann-detail-title"));
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column_->addWidget(title);
    // Empty parts are dropped before joining, so a missing date leaves just the author with no
    // dangling dot.
    QStringList meta;
    for (const char* key : {"creator", "created_at"}) {
        const QString v = asStr(a.value(QLatin1String(key)));
        if (!v.isEmpty()) meta << v;
    }
    if (!meta.isEmpty()) column_->addWidget(annTextLabel(meta.join(QStringLiteral(" · ")), uiFont(12), Tone::slate500, this));

    // An image block is opened under the announcement's shown title. The handler copies address
    // and title, because the block is gone by the time of the click.
    const QString shown = shownTitle();
    for (const QJsonObject& block : shownBlocks()) {
        if (asStr(block.value(QStringLiteral("type"))) == QLatin1String("image")) {
            const QString url = asStr(block.value(QStringLiteral("url")));
            column_->addWidget(new AnnPicture(url, [self, url, shown] { if (self) self->openAddress(url, shown); }, this));
        } else {
            // Every type other than "image" lands here, a missing one included, and shows whatever
            // its text holds.
            auto* text = annTextLabel(asStr(block.value(QStringLiteral("text"))), uiFont(14), Tone::ink, this);
            text->setObjectName(QStringLiteral("ann-block-text"));
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            column_->addWidget(text);
        }
    }

    const QString attachment = asStr(a.value(QStringLiteral("attachment_url")));
    if (!attachment.isEmpty()) {
        // One server label serves both as the heading and as the fallback for a missing file name;
        // only the built-in texts differ, plural here and singular below.
        const QString label = annLabel(labels_, QStringLiteral("attachment"), quilta::tr("Anexos", "添付ファイル", "Attachments"));
        column_->addWidget(annTextLabel(label.toUpper(), uiFont(11, 700, 0.6), Tone::slate500, this));
        QString name = asStr(a.value(QStringLiteral("attachment_name")));
        if (name.isEmpty()) name = annLabel(labels_, QStringLiteral("attachment"), quilta::tr("Anexo", "添付", "Attachment"));
        if (asBool(a.value(QStringLiteral("attachment_is_image")))) {
            column_->addWidget(new AnnPicture(attachment, [self, attachment, name] { if (self) self->openAddress(attachment, name); }, this));
        } else {
            auto* button = new KButton(name, KButton::Kind::Outlined, this);
            button->setObjectName(QStringLiteral("ann-attachment"));
            button->setIconName(QStringLiteral("attach_file"));
            connect(button, &QAbstractButton::clicked, this, [self, attachment, name] {
                if (self) self->openAddress(attachment, name);
            });
            column_->addWidget(button, 0, Qt::AlignLeft);
        }
    }
    const QString expires = asStr(a.value(QStringLiteral("expires_at")));
    if (!expires.isEmpty()) {
        const QString until = annLabel(labels_, QStringLiteral("expires"), quilta::tr("Válido até", "掲載期限", "Until"));
        column_->addWidget(annTextLabel(until + QStringLiteral(": ") + expires, uiFont(13), Tone::slate700, this));
    }
    const QString responsible = asStr(a.value(QStringLiteral("responsible")));
    if (!responsible.isEmpty()) {
        const QString head = annLabel(labels_, QStringLiteral("responsible"), quilta::tr("Responsável", "担当者", "Responsible"));
        column_->addWidget(annTextLabel(head + QStringLiteral(": ") + responsible, uiFont(13), Tone::slate700, this));
    }
    const QJsonArray secondary = asList(a.value(QStringLiteral("secondary")));
    if (!secondary.isEmpty()) {
        QStringList names;
        for (const QJsonValue& v : secondary) names << asStr(v);
        const QString head = annLabel(labels_, QStringLiteral("secondary"), quilta::tr("Secundários", "サブ担当者", "Secondary"));
        column_->addWidget(annTextLabel(head + QStringLiteral(": ") + names.join(QStringLiteral(", ")), uiFont(13), Tone::slate700, this));
    }
    auto* line = new QWidget(this);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #E2E8F0;"));
    column_->addWidget(line);
    // Entries that are not objects are dropped up front, so the seen-by line and the people below
    // it work from the same list.
    QJsonArray viewers;
    for (const QJsonValue& v : asList(a.value(QStringLiteral("viewers"))))
        if (v.isObject()) viewers.append(v);
    // Notes what is about to be drawn for itemChanged to compare with; left stale, these values
    // would make later signals rebuild the sheet for nothing.
    shownReaders_ = asInt(a.value(QStringLiteral("readers")));
    shownRead_ = asBool(a.value(QStringLiteral("read_by_me")));
    column_->addWidget(new AnnSeenBy(viewers, shownReaders_, asInt(a.value(QStringLiteral("audience"))), 0, labels_, this));
    if (!viewers.isEmpty()) {
        auto* people = new QWidget(this);
        people->setObjectName(QStringLiteral("ann-viewers"));
        auto* flow = new WrapLayout(people, 12, 8, WrapLayout::HintIsMinimum);
        for (const QJsonValue& v : viewers) {
            const QJsonObject o = v.toObject();
            // Avatar and name share one widget so that the wrap layout moves them to the next row
            // together.
            auto* group = new QWidget(people);
            auto* gl = new QHBoxLayout(group);
            gl->setContentsMargins(0, 0, 0, 0);
            gl->setSpacing(6);
            AvatarSpec look;
            look.avatarUrl = asStr(o.value(QStringLiteral("photo")));
            look.name = asStr(o.value(QStringLiteral("name")));
            look.size = AvatarSize::sm;
            gl->addWidget(new Avatar(look, group));
            auto* name = annTextLabel(look.name, uiFont(12), Tone::slate700, group);
            name->setWordWrap(false);
            gl->addWidget(name);
            flow->addWidget(group);
        }
        column_->addWidget(people);
    }
    const QString web = asStr(a.value(QStringLiteral("web_url")));
    if (!web.isEmpty()) {
        auto* open = new KButton(quilta::tr("Abrir no DORVEX", "DORVEXで開く", "Open in DORVEX"), KButton::Kind::Text, this);
        open->setObjectName(QStringLiteral("ann-open-web"));
        open->setIconName(QStringLiteral("open_in_new"));
        connect(open, &QAbstractButton::clicked, this, [web] { openExternal(web); });
        column_->addWidget(open, 0, Qt::AlignLeft);
    }
    // Takes up the spare height, so a short announcement stays at the top of the sheet.
    column_->addStretch(1);
}

// The handle sits above the scroll area, not in it, and so stays in reach while the text scrolls.
// The scroll area takes ownership of `content` and resizes it to the space available.
AnnSheetLayer::AnnSheetLayer(QWidget* window, QWidget* content)
    : Overlay(window, Options{true, true, Tone::scrim, 16, true, 12, 180, 120}) {
    setObjectName(QStringLiteral("ann-sheet-layer"));
    auto* layout = new QVBoxLayout(panel());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* grip = new SheetGrip([this](double dy) { dragBy(dy); }, [this] { dragEnd(); }, panel());
    grip->setObjectName(QStringLiteral("ann-sheet-handle"));
    layout->addWidget(grip);
    scroll_ = new QScrollArea(panel());
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(content);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, Qt::white);
    content->setPalette(pal);
    content->setAutoFillBackground(true);
    layout->addWidget(scroll_);
}

// `dy` is a total, so the fraction is worked out from start_ each time instead of being added up.
// With a height of 1000, a start of 0.92 and a `dy` of 100 it becomes 0.82. The height counts as
// at least 1 to avoid dividing by zero.
void AnnSheetLayer::dragBy(double dy) {
    drag_ = dy;
    const double H = std::max(1, height());
    fraction_ = std::clamp(start_ - dy / H, kMin, kMax);
    layoutPanel();
}

void AnnSheetLayer::dragEnd() {
    const double H = std::max(1, height());
    // Pulled well below the lowest stop: the reader wants it gone.
    const bool away = start_ - drag_ / H < kMin - 0.15;
    start_ = fraction_;
    drag_ = 0;
    if (away) {
        dismiss();
        return;
    }
    layoutPanel();
}

// The panel stands on the bottom edge, centred and at most 720 wide. A layer of 1000 by 1000 at
// 0.92 gives a panel of 720 by 920 at x 140, y 80.
void AnnSheetLayer::layoutPanel() {
    const double W = width(), H = height();
    const int w = int(std::min(W, 720.0));
    const int h = int(H * fraction_);
    panel()->setGeometry(int((W - w) / 2), int(H - h), w, h);
    update();
}

// Without a host window or an item nothing is shown, and the result is already complete on return.
Pending<QVariant> showAnnouncementDetail(QWidget* context, AnnItem item, const QJsonObject& labels, AnnouncementsController* changes) {
    Pending<QVariant> result;
    QWidget* window = hostWindowFor(context);
    if (!window || !item) {
        result.complete(std::nullopt);
        return result;
    }
    // The sheet is built before the layer that holds it, so its close callback gets a shared slot
    // that is filled once the layer exists. The QPointer in it turns null when the layer is
    // destroyed, and a late close is then ignored.
    auto layer = std::make_shared<QPointer<AnnSheetLayer>>();
    auto* sheet = new AnnouncementDetailSheet(std::move(item), labels, [layer] {
        if (*layer) (*layer)->close();
    });
    if (changes) QObject::connect(changes, &AnnouncementsController::changed, sheet, &AnnouncementDetailSheet::itemChanged);
    auto* l = new AnnSheetLayer(window, sheet);
    *layer = l;
    QObject::connect(l, &Overlay::finished, l, [result] { result.complete(std::nullopt); });
    l->open();
    return result;
}

}  // namespace quilta
