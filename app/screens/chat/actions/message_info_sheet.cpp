// The message info sheet's widgets: the preview card, the receipts and the error box.
#include "screens/chat/actions/message_info.h"

#include "chat/engine/message_preview.h"
#include "core/base/fire_and_forget.h"
#include "core/net/app_config.h"
#include "core/text/format.h"
#include "core/text/i18n.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/avatar.h"
#include "widgets/controls.h"
#include "screens/chat/bodies/body_facts.h"
#include "widgets/icons.h"
#include "widgets/image_cache.h"
#include "widgets/net_image.h"
#include "widgets/overlay.h"
#include "widgets/ui_style.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

#include <QCoroTask>

namespace quilta {

namespace {

// maxLines works as a switch: 1 turns word wrap off, the default 0 or another value lets the text
// wrap. The text is not cut to that many lines; a caller that wants a limit sets a maximum height,
// as previewCard does.
QLabel* infoLabel(const QString& text, double px, int weight, const QString& color, QWidget* parent, int maxLines = 0) {
    auto* l = new QLabel(text, parent);
    l->setFont(uiFont(px, weight));
    l->setWordWrap(maxLines != 1);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}

// The 64 px square beside the card's text: a picture's preview or a video's poster (under a video
// mark), else the kind's icon on its tint, the extension under a file.
class InfoThumb : public QWidget {
public:
    explicit InfoThumb(const Message& m, QWidget* parent) : QWidget(parent), message_(m), picture_(infoThumbPicture(m)) {
        setObjectName(QStringLiteral("info-thumb"));
        setFixedSize(64, 64);
        // The cache's signal asks for a repaint, and paintEvent then looks the picture up again,
        // so the square turns from icon to picture without keeping a loading state of its own.
        // qOverload<> picks the update() without arguments.
        if (picture_) connect(&ImageCache::I(), &ImageCache::updated, this, qOverload<>(&QWidget::update));
    }
    // Whether a picture is drawn now (for tests).
    bool showsPicture() const { return readyPicture().state == ImageCache::State::Ready; }

protected:
    // Decides which image is drawn, for both paintEvent and showsPicture. Without a picture it
    // answers Failed, so callers can test the state without looking at picture_ first.
    ImageCache::Result readyPicture() const {
        if (!picture_) return {ImageCache::State::Failed, {}, {}};
        const int width = 128;  // decoded small: the square is 64 px
        ImageCache::Result r = ImageCache::I().get(picture_->url, width, true);
        // The full image is asked for once the preview has failed, not while it is still loading.
        // An empty fallback, or one equal to the preview, is skipped because it would repeat the
        // same request.
        if (r.state == ImageCache::State::Failed && !picture_->fallbackUrl.isEmpty() && picture_->fallbackUrl != picture_->url)
            r = ImageCache::I().get(picture_->fallbackUrl, width, true);
        return r;
    }

    // A ready picture is drawn and ends the function. While it is loading, has failed or does not
    // exist, the coloured tile with the kind's icon is drawn instead.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        smooth(p);
        const ImageCache::Result picture = readyPicture();
        if (picture.state == ImageCache::State::Ready) {
            QPainterPath clip;
            clip.addRoundedRect(QRectF(rect()), 10, 10);
            p.setClipPath(clip);
            const bool video = message_.isVideo();
            // The backing shows where the picture leaves the square open: dark under a video,
            // light grey around a contained sticker or GIF, nothing for the rest. picture_ is set
            // at this point, since readyPicture reports Ready only when there is one.
            p.fillRect(rect(), video ? QColor(0x1E, 0x29, 0x3B) : (picture_->contain ? QColor(Tone::slate100) : QColor(Qt::transparent)));
            paintPicture(p, QRectF(rect()), picture, picture_->contain ? ImageFit::Contain : ImageFit::Cover);
            if (video) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(0, 0, 0, 110));
                // Disc and icon share the centre of the square, 32: 18 + 28 / 2 for the disc, 22 +
                // 20 / 2 for the icon.
                p.drawEllipse(QRectF(18, 18, 28, 28));
                paintIcon(p, QRectF(22, 22, 20, 20), QStringLiteral("videocam"), Qt::white, 20);
            }
            return;
        }
        // These defaults are the look of a plain file, and the branches below replace them for
        // other kinds. A PDF keeps the file icon and changes just the two colours.
        QColor fill = Tone::accentTint;
        QColor ink = Tone::accent;
        QString icon = QStringLiteral("insert_drive_file");
        const QString ext = attachmentExtension(message_);
        if (message_.mediaType() == QLatin1String("location")) {
            fill = Tone::dangerTint, ink = Tone::danger, icon = QStringLiteral("location_on");
        } else if (message_.isImage()) {
            fill = Tone::slate100, ink = Tone::slate500, icon = QStringLiteral("image");
        } else if (message_.isVideo()) {
            fill = QColor(0x1E, 0x29, 0x3B), ink = Qt::white, icon = QStringLiteral("videocam");
        } else if (message_.isAudio()) {
            fill = QColor(0xF3, 0xE8, 0xFF), ink = QColor(0x7C, 0x3A, 0xED), icon = QStringLiteral("audiotrack");
        } else if (ext == QLatin1String("PDF")) {
            fill = Tone::dangerTint, ink = Tone::danger;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        const bool file = !message_.isImage() && !message_.isVideo() && !message_.isAudio() &&
                          message_.mediaType() != QLatin1String("location");
        // With an extension the icon moves up, taking 12 to 36, and the text box below takes 38 to
        // 54. Without one the icon starts at 20, which leaves 20 px above and below its 24 px.
        paintIcon(p, QRectF(20, file && !ext.isEmpty() ? 12 : 20, 24, 24), icon, ink, 24);
        if (file && !ext.isEmpty()) {
            p.setPen(ink);
            p.setFont(uiFont(10, 700));
            p.drawText(QRectF(0, 38, 64, 16), Qt::AlignCenter, ext);
        }
    }

private:
    Message message_;
    std::optional<InfoThumbPicture> picture_;
};

}  // namespace

// Picks the addresses; the lookup in the cache happens in InfoThumb::readyPicture. An empty answer
// makes the thumbnail show the kind's icon.
std::optional<InfoThumbPicture> infoThumbPicture(const Message& m) {
    if (m.isImage()) {
        const BodyValues v = bodyValues(m, 0);
        // Without an address for the full image, a preview is not used either.
        if (v.absoluteUrl.isEmpty()) return std::nullopt;
        const bool contain = m.mediaType() == QLatin1String("sticker") || m.mediaType() == QLatin1String("gif");
        // A missing preview, or one equal to the full image, gives the full image with an empty
        // fallback, so readyPicture does not try the same address twice.
        if (v.previewUrl.isEmpty() || v.previewUrl == v.absoluteUrl) return InfoThumbPicture{v.absoluteUrl, {}, contain};
        return InfoThumbPicture{v.previewUrl, v.absoluteUrl, contain};
    }
    if (m.isVideo()) {
        const std::optional<AttachmentMedia>& am = m.attachmentMediaInfo();
        if (!am || am->posterUrl.isEmpty()) return std::nullopt;
        // A poster has no second source: when it fails to load, the thumbnail stays with the video
        // icon.
        return InfoThumbPicture{AppConfig::absChat(am->posterUrl), {}, false};
    }
    return std::nullopt;
}

namespace {

// Runs on each rebuild, so also while the receipts are loading or after they failed. data is empty
// when nothing has been loaded, and the card is then filled from the message alone.
QWidget* previewCard(const Message& m, const std::optional<MessageInfoData>& data, QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("info-card"));
    card->setStyleSheet(QStringLiteral("#info-card { background: #F8FAFC; border: 1px solid #E2E8F0; border-radius: 12px; }"));
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(12, 10, 12, 10);
    col->setSpacing(6);
    // A loaded name or avatar wins when it is not empty, each judged by itself: a loaded name with
    // an empty avatar address still goes with the message's own avatar.
    const QString name = data && !data->senderName.isEmpty() ? data->senderName : m.senderName();
    const QString avatar = data && !data->senderAvatarUrl.isEmpty() ? data->senderAvatarUrl : m.senderAvatarUrl();
    auto* who = new QHBoxLayout;
    who->setSpacing(8);
    AvatarSpec look;
    look.name = name;
    look.avatarUrl = avatar;
    look.size = AvatarSize::sm;
    who->addWidget(new Avatar(look, card));
    const QString shown = m.isMine() ? QString(quilta::tr("Você", "あなた", "You") + QStringLiteral(" · ") + name) : name;
    auto* sender = infoLabel(shown, 13, 600, QStringLiteral("#1E293B"), card, 1);
    sender->setObjectName(QStringLiteral("info-sender"));
    who->addWidget(sender, 1);
    col->addLayout(who);
    auto* content = new QHBoxLayout;
    content->setSpacing(10);
    // A location is also recognised by its media type, so it gets a thumbnail even if the message
    // reports no attachment.
    if (m.hasAttachment() || m.mediaType() == QLatin1String("location")) content->addWidget(new InfoThumb(m, card), 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    const QString line = usefulPreviewLine(m.body(), 240);
    const QString kind = messageKindLabel(m);
    // The kind label stands in for missing text: a photo sent with text shows that text below, one
    // without shows the label.
    if (line.isEmpty() && !kind.isEmpty()) {
        auto* k = infoLabel(kind, 13, 700, QStringLiteral("#1E293B"), card);
        k->setObjectName(QStringLiteral("info-kind"));
        text->addWidget(k);
    }
    const QString friendly = friendlyAttachmentName(m);
    if (!friendly.isEmpty()) {
        auto* f = infoLabel(friendly, 12, 400, QStringLiteral("#334155"), card);
        f->setObjectName(QStringLiteral("info-file-name"));
        text->addWidget(f);
    }
    // The size is left out for images, and for other kinds when no positive size is known.
    if (m.hasAttachment() && m.attachmentSizeBytes() > 0 && !m.isImage())
        text->addWidget(infoLabel(formatBytes(m.attachmentSizeBytes()), 11, 400, QStringLiteral("#64748B"), card));
    if (!line.isEmpty()) {
        auto* l = infoLabel(line, 13, 400, QStringLiteral("#1E293B"), card);
        l->setObjectName(QStringLiteral("info-text"));
        // Room for four lines plus 2 px; what goes beyond is cut off by the label's height. With a
        // line spacing of 17 px the limit is 70 px.
        l->setMaximumHeight(QFontMetrics(l->font()).lineSpacing() * 4 + 2);
        text->addWidget(l);
    } else if (m.isDeleted() && kind.isEmpty()) {
        text->addWidget(infoLabel(messagePreview(m), 13, 400, QStringLiteral("#64748B"), card));
    }
    content->addLayout(text, 1);
    col->addLayout(content);
    // Loaded data supplies the sending time once it is there, before that the message does. A time
    // that cannot be read gives an empty stamp, and the whole line is dropped.
    const QString stamp = messageInfoStamp(data ? data->sentAt : m.createdAt());
    if (!stamp.isEmpty()) {
        auto* sent = infoLabel(quilta::tr("Enviada", "送信", "Sent") + QStringLiteral(" · ") + stamp, 11, 400,
                               QStringLiteral("#64748B"), card, 1);
        sent->setObjectName(QStringLiteral("info-sent"));
        col->addWidget(sent);
    }
    return card;
}

QWidget* sectionHeader(const QString& icon, const QString& title, int count, const QColor& tint, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 8, 0, 2);
    h->setSpacing(6);
    auto* i = new QLabel(row);
    i->setPixmap(iconPixmap(icon, 16, tint, row->devicePixelRatioF()));
    h->addWidget(i);
    h->addWidget(infoLabel(title, 13, 700, QStringLiteral("#1E293B"), row, 1));
    auto* pill = infoLabel(QString::number(count), 11, 600, QStringLiteral("#475569"), row, 1);
    // setStyleSheet replaces the sheet infoLabel has just set, so the text colour has to be
    // repeated here.
    pill->setStyleSheet(QStringLiteral("color: #475569; background: #F1F5F9; border-radius: 8px; padding: 1px 7px;"));
    h->addWidget(pill);
    h->addStretch(1);
    return row;
}

// Serves both lists: dimmed stands for a person who has not read the message, so that row has no
// read time.
QWidget* personRow(const MessageReader& r, bool dimmed, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 4, 0, 4);
    h->setSpacing(10);
    AvatarSpec look;
    look.name = r.name;
    look.avatarUrl = r.avatarUrl;
    look.size = AvatarSize::md;
    auto* avatar = new Avatar(look, row);
    if (dimmed) {
        // setGraphicsEffect hands the effect to the avatar, which deletes it. It fades the avatar
        // alone; the name is dimmed by its lighter colour.
        auto* effect = new QGraphicsOpacityEffect(avatar);
        effect->setOpacity(0.55);
        avatar->setGraphicsEffect(effect);
    }
    h->addWidget(avatar);
    h->addWidget(infoLabel(r.name, 13, 500, dimmed ? QStringLiteral("#94A3B8") : QStringLiteral("#1E293B"), row, 1), 1);
    if (!dimmed) h->addWidget(infoLabel(messageInfoStamp(r.readAt), 11, 400, QStringLiteral("#64748B"), row, 1));
    return row;
}

// Builds up to three parts: the summary with its bar, the readers, and the people who have not
// read. The first and the last need nonReadersKnown; the list of readers is shown without it.
void addGroupReceipts(QVBoxLayout* col, const MessageInfoData& d, QWidget* parent) {
    const int r = int(d.readers.size());
    const int t = d.recipientCount;
    // A count of zero is kept out too: QProgressBar shows a busy animation for the range 0 to 0,
    // and 0 of 0 would pass the r >= t test below as read by everyone.
    if (d.nonReadersKnown && t > 0) {
        auto* line = new QHBoxLayout;
        auto* tick = new QLabel(parent);
        // With 3 readers of 5 the tick is grey, the text is "3/5 read" and the bar stands at 3 of
        // 5. With 5 of 5 the tick takes the accent colour and the green note follows.
        tick->setPixmap(iconPixmap(QStringLiteral("done_all"), 18, r < t ? Tone::slate400 : Tone::accent, parent->devicePixelRatioF()));
        line->addWidget(tick);
        const QString rs = QString::number(r);
        const QString ts = QString::number(t);
        auto* summary = infoLabel(quilta::tr(rs + QStringLiteral("/") + ts + QStringLiteral(" leram"),
                                             rs + QStringLiteral("/") + ts + QStringLiteral("人が既読"),
                                             rs + QStringLiteral("/") + ts + QStringLiteral(" read")),
                                  13, 600, QStringLiteral("#1E293B"), parent, 1);
        summary->setObjectName(QStringLiteral("info-summary"));
        line->addWidget(summary);
        if (r >= t) {
            auto* all = infoLabel(quilta::tr("Todos leram", "全員既読", "Everyone read"), 12, 600, QStringLiteral("#16A34A"), parent, 1);
            all->setObjectName(QStringLiteral("info-everyone-read"));
            line->addWidget(all);
        }
        line->addStretch(1);
        col->addLayout(line);
        auto* bar = new QProgressBar(parent);
        bar->setObjectName(QStringLiteral("info-progress"));
        bar->setRange(0, t);
        // QProgressBar ignores a value outside its range, so 6 readers for 5 recipients are capped
        // at 5 to give a full bar.
        bar->setValue(qMin(r, t));
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        bar->setStyleSheet(QStringLiteral("QProgressBar { background: #E2E8F0; border: none; border-radius: 3px; } "
                                          "QProgressBar::chunk { background: #0D6EFD; border-radius: 3px; }"));
        col->addWidget(bar);
    }
    col->addWidget(sectionHeader(QStringLiteral("done_all"), quilta::tr("Lida por", "既読", "Read by"), r, Tone::accent, parent));
    if (d.readers.isEmpty())
        col->addWidget(infoLabel(quilta::tr("Ninguém leu ainda.", "まだ誰も読んでいません。", "Nobody has read it yet."), 12, 400,
                                 QStringLiteral("#64748B"), parent));
    for (const MessageReader& reader : d.readers) col->addWidget(personRow(reader, false, parent));
    // Unknown non-readers must not reach the lines below, where an empty list is worded as
    // everyone having read the message.
    if (!d.nonReadersKnown) return;
    col->addWidget(sectionHeader(QStringLiteral("schedule"), quilta::tr("Ainda não leu", "未読", "Not read yet"),
                                 int(d.nonReaders.size()), Tone::slate400, parent));
    if (d.nonReaders.isEmpty())
        col->addWidget(infoLabel(quilta::tr("Todos já leram.", "全員が既読です。", "Everyone has read it."), 12, 400,
                                 QStringLiteral("#64748B"), parent));
    for (const MessageReader& reader : d.nonReaders) col->addWidget(personRow(reader, true, parent));
}

// first alone decides between read and delivered, in the frame, tick and texts. person just
// supplies the face at the right, which can be there for an unread message as well.
void addDirectReceipt(QVBoxLayout* col, const MessageInfoData& d, QWidget* parent) {
    const std::optional<MessageReader> first = d.readers.isEmpty() ? std::nullopt : std::optional<MessageReader>(d.readers.first());
    std::optional<MessageReader> person = first;
    // The face is the reader's, else the peer's, else that of the first non-reader. With none of
    // them the box has no avatar.
    if (!person) person = d.peer;
    if (!person && !d.nonReaders.isEmpty()) person = d.nonReaders.first();
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("info-direct"));
    box->setStyleSheet(first ? QStringLiteral("#info-direct { background: #EFF6FF; border: 1px solid #0D6EFD; border-radius: 12px; }")
                             : QStringLiteral("#info-direct { background: white; border: 1px solid #E2E8F0; border-radius: 12px; }"));
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(12, 10, 12, 10);
    h->setSpacing(10);
    auto* tick = new QLabel(box);
    tick->setPixmap(iconPixmap(first ? QStringLiteral("done_all") : QStringLiteral("check"), 20,
                               first ? Tone::accent : Tone::slate400, box->devicePixelRatioF()));
    h->addWidget(tick);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* status = infoLabel(first ? quilta::tr("Lida", "既読", "Read") : quilta::tr("Entregue", "配信済み", "Delivered"), 13, 700,
                             QStringLiteral("#1E293B"), box, 1);
    status->setObjectName(QStringLiteral("info-direct-status"));
    texts->addWidget(status);
    texts->addWidget(infoLabel(first ? messageInfoStamp(first->readAt)
                                     : quilta::tr("Ainda não lida", "まだ読まれていません", "Not read yet"),
                               11, 400, QStringLiteral("#64748B"), box, 1));
    h->addLayout(texts, 1);
    if (person) {
        AvatarSpec look;
        look.name = person->name;
        look.avatarUrl = person->avatarUrl;
        look.size = AvatarSize::md;
        auto* avatar = new Avatar(look, box);
        avatar->setObjectName(QStringLiteral("info-direct-avatar"));
        avatar->setToolTip(person->name);
        h->addWidget(avatar);
    }
    col->addWidget(box);
}

}  // namespace

// Builds the fixed head and an empty body, then starts the first load, so a caller need not call
// reload(). That call comes last because it fills body_.
MessageInfoSheet::MessageInfoSheet(Message message, std::optional<bool> hint, std::function<void()> close, QWidget* parent)
    : QWidget(parent), message_(std::move(message)), hint_(hint), close_(std::move(close)) {
    setObjectName(QStringLiteral("message-info-sheet"));
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 12, 16);
    col->setSpacing(10);
    auto* top = new QHBoxLayout;
    top->addWidget(infoLabel(quilta::tr("Dados da mensagem", "メッセージ情報", "Message info"), 16, 700, QStringLiteral("#1E293B"),
                             this, 1),
                   1);
    auto* closeBtn = new IconBtn(QStringLiteral("close"), this);
    closeBtn->setObjectName(QStringLiteral("info-close"));
    closeBtn->setToolTip(quilta::tr("Fechar", "閉じる", "Close"));
    // The callback is empty by default, and calling an empty std::function throws, so the button
    // then does nothing.
    connect(closeBtn, &QAbstractButton::clicked, this, [this] {
        if (close_) close_();
    });
    top->addWidget(closeBtn);
    col->addLayout(top);
    // The changing parts have a host of their own, so rebuild() can replace them and leave the
    // title and the close button alone.
    auto* bodyHost = new QWidget(this);
    body_ = new QVBoxLayout(bodyHost);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(8);
    col->addWidget(bodyHost, 1);
    reload();
}

// Also runs on "Try again". data_ is kept, so a reload after a successful load still shows the
// loaded name and avatar on the card beside the spinner.
void MessageInfoSheet::reload() {
    // Must be set before runLoad: a QCoro task starts running when it is called, and a load that
    // ended without suspending would have set its final phase already.
    phase_ = QStringLiteral("loading");
    errorText_.clear();
    rebuild();
    fireAndForget(runLoad(QPointer<MessageInfoSheet>(this), ++generation_, message_, hint_));
}

// Static, with its arguments by value, because the coroutine can outlive the sheet. Its frame
// holds its own message and a QPointer that becomes null when the sheet is destroyed.
QCoro::Task<void> MessageInfoSheet::runLoad(QPointer<MessageInfoSheet> self, int generation, Message message,
                                            std::optional<bool> hint) {
    std::optional<MessageInfoData> data;
    QString error;
    // A failed load becomes text here, whatever was thrown, and data stays empty, which showResult
    // takes as the error phase.
    try {
        data = co_await loadMessageInfo(message, hint);
    } catch (...) {
        error = messageInfoErrorText(std::current_exception());
    }
    // Null is tested first, since the generation is read through self. If reload() is called while
    // load 1 is running, generation_ becomes 2 and the answer of load 1 is dropped, even when it
    // arrives last.
    if (!self || generation != self->generation_) co_return;
    self->showResult(data, error);
}

void MessageInfoSheet::showResult(const std::optional<MessageInfoData>& data, const QString& error) {
    data_ = data;
    errorText_ = error;
    // The order matters: a group shows its receipts whoever sent the message. "none" is left for a
    // direct message the viewer did not send, and rebuild() then adds nothing below the card.
    if (!data) phase_ = QStringLiteral("error");
    else if (data->isGroup) phase_ = QStringLiteral("group");
    else if (data->viewerIsSender) phase_ = QStringLiteral("direct");
    else phase_ = QStringLiteral("none");
    rebuild();
    // Emitted after a failure too, and after rebuild(), so a listener finds the new widgets and
    // phase in place.
    emit loaded();
}

// Draws from phase_, data_ and errorText_, so these have to be set before the call.
void MessageInfoSheet::rebuild() {
    while (QLayoutItem* item = body_->takeAt(0)) {
        // deleteLater is needed because "Try again" leads here from its own click: an immediate
        // delete would destroy the button while its signal is still being delivered.
        if (QWidget* w = item->widget()) w->deleteLater();
        else if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (QWidget* w2 = inner->widget()) w2->deleteLater();
                delete inner;
            }
        }
        delete item;
    }
    QWidget* host = body_->parentWidget();
    // The card is made anew in each phase, since loaded data can change the name, avatar and time
    // on it.
    body_->addWidget(previewCard(message_, data_, host));
    if (phase_ == QLatin1String("loading")) {
        auto* spin = new Spinner(22, Tone::accent, host);
        spin->setObjectName(QStringLiteral("info-loading"));
        body_->addWidget(spin, 0, Qt::AlignHCenter);
    } else if (phase_ == QLatin1String("error")) {
        auto* box = new QFrame(host);
        box->setObjectName(QStringLiteral("info-error"));
        box->setStyleSheet(QStringLiteral("#info-error { background: #FEF2F2; border: 1px solid #FECACA; border-radius: 12px; }"));
        auto* col = new QVBoxLayout(box);
        col->setContentsMargins(12, 10, 12, 10);
        auto* text = infoLabel(errorText_, 13, 400, QStringLiteral("#B91C1C"), box);
        text->setObjectName(QStringLiteral("info-error-text"));
        col->addWidget(text);
        auto* retry = new KButton(quilta::tr("Tentar de novo", "再試行", "Try again"), KButton::Kind::Text, box);
        retry->setObjectName(QStringLiteral("info-retry"));
        connect(retry, &QAbstractButton::clicked, this, &MessageInfoSheet::reload);
        col->addWidget(retry, 0, Qt::AlignLeft);
        body_->addWidget(box);
    } else if (phase_ == QLatin1String("group") && data_) {
        auto* col = new QVBoxLayout;
        col->setSpacing(4);
        addGroupReceipts(col, *data_, host);
        body_->addLayout(col);
    } else if (phase_ == QLatin1String("direct") && data_) {
        auto* col = new QVBoxLayout;
        addDirectReceipt(col, *data_, host);
        body_->addLayout(col);
    }
    // Takes the spare height, so the parts above stay together at the top.
    body_->addStretch(1);
}

QCoro::Task<void> showMessageInfo(QWidget* context, Message message, std::optional<bool> isGroup) {
    SheetOptions options;
    options.maxWidth = 460;
    QPointer<QWidget> ctx(context);
    // The builder keeps its own copy of the message, and the context as a QPointer, so it holds no
    // bare pointer to a widget that may be gone when it runs.
    const SheetBuilder builder = [message, isGroup, ctx](const SheetCloser& close) -> QWidget* {
        // The closer is copied into the callback: the reference belongs to the builder's call,
        // while the close button is pressed later.
        auto* sheet = new MessageInfoSheet(message, isGroup, [close] { close(QVariant()); });
        // the sheet stays within 78 % of the window's height and scrolls beyond that
        if (QWidget* window = hostWindowFor(ctx)) sheet->setMaximumHeight(int(window->height() * 0.78));
        return sheet;
    };
    co_await showAdaptiveSheet(context, builder, options);
}

}  // namespace quilta
