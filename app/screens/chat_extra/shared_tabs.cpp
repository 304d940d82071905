/*
 * Draws the tab strip and the three-column grid of shared pictures and videos, and derives names,
 * details and addresses of shared items from their JSON. The model keeps the visual items and
 * works out their picture addresses once, on setItems(). The delegate asks the image cache for
 * them at paint time, and a cache update repaints the viewport, which makes it ask again. A click
 * goes back from the row to its item through the model and leaves as itemActivated. The grid has
 * its scroll bars off and takes the height of all its rows instead.
 */
#include "screens/chat_extra/shared_tabs.h"

#include "core/base/fire_and_forget.h"
#include "core/base/json.h"
#include "core/media/attachment_files.h"
#include "core/models/message.h"
#include "core/models/person_info.h"
#include "core/net/app_config.h"
#include "core/text/format.h"
#include "core/text/i18n.h"
#include "shell/routes.h"
#include "widgets/adaptive_menu.h"
#include "widgets/copy_text.h"
#include "widgets/icons.h"
#include "widgets/image_cache.h"
#include "widgets/ui_style.h"

#include <QCoro/QCoroTask>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyledItemDelegate>

#include <algorithm>
#include <cmath>

namespace quilta {

namespace {

// Split in halves: each cell is inset by 2 px per side and the viewport has a 2 px margin, which
// makes 4 px both between pictures and at the outer edge.
constexpr int kMediaGap = 4;

// Lower-cased here, so the prefix tests that use it need not care about case.
QString sharedKindOf(const QJsonObject& item) { return asStr(item.value(QStringLiteral("attachment_kind"))).toLower(); }

// Paints one cell: the picture (cover) or the video mark on light grey.
class SharedMediaDelegate : public QStyledItemDelegate {
public:
    // The view is the parent, which owns the delegate, and also the source of the cell size in
    // sizeHint().
    explicit SharedMediaDelegate(QListView* view) : QStyledItemDelegate(view), view_(view) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QRectF cell = QRectF(option.rect).adjusted(kMediaGap / 2.0, kMediaGap / 2.0, -kMediaGap / 2.0, -kMediaGap / 2.0);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(cell, 4, 4);
        p->setClipPath(clip);
        p->fillRect(cell, Tone::slate100);
        if (index.data(SharedMediaModel::VideoRole).toBool()) {
            paintIcon(*p, cell, QStringLiteral("videocam"), Tone::slate500, 28);
        } else {
            // The cache is asked for device pixels: a 96 px wide cell at a ratio of 1.5 asks for
            // 144, so the picture stays sharp on dense screens.
            const double dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
            const int width = int(std::lround(cell.width() * dpr));
            QImage picture;
            // The preview comes first. The full picture is asked for only when the preview has no
            // address, or is not loading and gave no image.
            for (const int role : {int(SharedMediaModel::PreviewRole), int(SharedMediaModel::FullRole)}) {
                const QString url = index.data(role).toString();
                if (url.isEmpty()) continue;
                const bool auth = AttachmentFiles::sendsCredentials(QUrl(url));
                const ImageCache::Result got = ImageCache::I().get(url, width, auth);
                if (got.state == ImageCache::State::Ready && !got.image.isNull()) {
                    picture = got.image;
                    break;
                }
                if (got.state == ImageCache::State::Loading) break;  // wait for it before any fallback
            }
            if (!picture.isNull()) {
                // Fills the cell without distortion: a 200 × 100 picture in a 96 × 96 cell is
                // drawn at 192 × 96, centred, and the clip path cuts 48 px off each side.
                const QSizeF size = QSizeF(picture.size()).scaled(cell.size(), Qt::KeepAspectRatioByExpanding);
                const QRectF target(cell.center().x() - size.width() / 2, cell.center().y() - size.height() / 2,
                                    size.width(), size.height());
                p->drawImage(target, picture);
            } else {
                paintIcon(*p, cell, QStringLiteral("image"), Tone::slate300, 24);
            }
        }
        // Painted last, so the hover tint lies over the picture or icon.
        if (option.state & QStyle::State_MouseOver) p->fillRect(cell, QColor(15, 23, 42, 20));
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return view_->gridSize(); }

private:
    QListView* view_;
};

}  // namespace

UnderlineTabs::UnderlineTabs(QStringList labels, int selected, std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent), labels_(std::move(labels)), selected_(selected), onSelect_(std::move(onSelect)) {
    setObjectName(QStringLiteral("underline-tabs"));
    setFixedHeight(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

// Does not call onSelect_, so the callback may call this without starting a loop.
void UnderlineTabs::setSelected(int index) {
    if (selected_ == index) return;
    selected_ = index;
    update();
}

// Gives -1 for a point outside the strip or with no labels. At 320 px with three labels each share
// is about 106.7 px, so x = 250 gives 250 / 106.7 = 2.3, tab 2. The clamp keeps a rounding error
// at the right edge from giving an index past the end.
int UnderlineTabs::tabAt(const QPoint& point) const {
    if (labels_.isEmpty() || !rect().contains(point)) return -1;
    const double share = double(width()) / labels_.size();
    return std::clamp(int(point.x() / share), 0, int(labels_.size()) - 1);
}

QSize UnderlineTabs::sizeHint() const { return {320, 40}; }

void UnderlineTabs::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.fillRect(QRectF(0, height() - 1, width(), 1), Tone::slate200);
    if (labels_.isEmpty()) return;
    // The same division as in tabAt(); the two have to agree, or a click would land on another tab
    // than the one drawn there.
    const double share = double(width()) / labels_.size();
    const QFont font = uiFont(12, 600, 0.5);
    p.setFont(font);
    const QFontMetricsF metrics(font);
    for (int i = 0; i < labels_.size(); ++i) {
        const QRectF box(i * share, 0, share, height());
        const bool on = i == selected_;
        p.setPen(on ? Tone::accent : Tone::slate500);
        // Upper-cased before measuring, as capitals are wider. The 12 px held back leave at least
        // 6 px free on each side of the centred text.
        const QString text = metrics.elidedText(labels_[i].toUpper(), Qt::ElideRight, box.width() - 12);
        p.drawText(box, Qt::AlignCenter, text);
        if (on) p.fillRect(QRectF(box.left(), height() - 2, box.width(), 2), Tone::accent);
    }
}

// A click only reports the tab and leaves selected_ alone; the highlight moves when setSelected()
// is called. A release outside the strip is dropped, which lets the user drag off to cancel.
void UnderlineTabs::mouseReleaseEvent(QMouseEvent* event) {
    const int index = tabAt(event->position().toPoint());
    if (index < 0) return;
    if (onSelect_) onSelect_(index);
}

// Tests the beginning only, so "image" and "image/png" both count.
bool isVisualItem(const QJsonObject& item) {
    const QString kind = sharedKindOf(item);
    return kind.startsWith(QLatin1String("image")) || kind.startsWith(QLatin1String("video"));
}

bool isVideoItem(const QJsonObject& item) { return sharedKindOf(item).startsWith(QLatin1String("video")); }

// Entries that are not objects and references to pack media are left out. An answer without an
// "items" array gives an empty list.
QList<QJsonObject> sharedMediaItems(const QJsonObject& answer) {
    QList<QJsonObject> out;
    const QJsonValue items = answer.value(QStringLiteral("items"));
    if (!items.isArray()) return out;
    for (const QJsonValue& v : items.toArray()) {
        if (!v.isObject()) continue;
        const QJsonObject item = v.toObject();
        if (isPackMediaRef(asStr(item.value(QStringLiteral("media_type"))), asStr(item.value(QStringLiteral("attachment_url")))))
            continue;
        out.append(item);
    }
    return out;
}

// Unlike the media list, this keeps each object in the answer, with no filter on pack media.
QList<QJsonObject> sharedLinkItems(const QJsonObject& answer) {
    QList<QJsonObject> out;
    const QJsonValue items = answer.value(QStringLiteral("items"));
    if (!items.isArray()) return out;
    for (const QJsonValue& v : items.toArray())
        if (v.isObject()) out.append(v.toObject());
    return out;
}

QString sharedFileName(const QJsonObject& item) {
    const QString name = asStr(item.value(QStringLiteral("attachment_name")));
    return name.isEmpty() ? QStringLiteral("...") : name;
}

// Unknown parts are left out along with their separator: a size that is missing or 0 with a
// readable date gives the date alone.
QString sharedFileDetail(const QJsonObject& item) {
    QStringList parts;
    const qint64 size = asInt(item.value(QStringLiteral("attachment_size_bytes")));
    if (size > 0) parts.append(formatBytes(size));
    const QJsonValue created = item.value(QStringLiteral("created_at"));
    const QString date = shortDate(created);
    // A date that cannot be read comes back as its own text: no date then.
    if (!date.isEmpty() && date != asStr(created)) parts.append(date);
    return parts.join(QStringLiteral(" · "));
}

QString sharedLinkTitle(const QString& url) {
    const QString host = QUrl(url).host();
    if (host.isEmpty()) return url;
    static const QRegularExpression www(QStringLiteral("^www\\."));
    return QString(host).remove(www);
}

// The presence of the download key decides, not its content; items without that key use the
// ordinary address for downloads too.
QString sharedItemAddress(const QJsonObject& item, bool download) {
    if (download && item.contains(QStringLiteral("attachment_download_url")))
        return asStr(item.value(QStringLiteral("attachment_download_url")));
    return asStr(item.value(QStringLiteral("attachment_url")));
}

void openSharedItem(QWidget* context, const QJsonObject& item, bool download) {
    const QString address = sharedItemAddress(item, download);
    if (address.isEmpty()) return;
    Routes::openAttachment(context, address, asStr(item.value(QStringLiteral("attachment_name"))),
                           asStr(item.value(QStringLiteral("attachment_mime"))));
}

namespace {

QWidget* linkSheetHeader(const QString& shown) {
    auto* label = new QLabel(shown);
    label->setObjectName(QStringLiteral("link-sheet-address"));
    label->setWordWrap(true);
    label->setFont(uiFont(12));
    // The address comes from a message, and QLabel would otherwise guess the format and might
    // render markup in it.
    label->setTextFormat(Qt::PlainText);
    // Room for three lines plus the 8 px margins above and below: with a line spacing of 15 px
    // that is 61 px. A longer address is cut off, so the menu entries stay within reach.
    label->setMaximumHeight(QFontMetrics(label->font()).lineSpacing() * 3 + 16);
    label->setContentsMargins(16, 8, 16, 8);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Tone::slate500);
    label->setPalette(pal);
    return label;
}

// The ids are what showLinkSheet() compares the answer with, so a new entry needs a branch there
// as well.
QList<MenuEntry> linkSheetEntries() {
    MenuEntry open;
    open.id = QStringLiteral("open");
    open.label = quilta::tr("Abrir link", "リンクを開く", "Open link");
    open.icon = QStringLiteral("open_in_new");
    MenuEntry copy;
    copy.id = QStringLiteral("copy");
    copy.label = quilta::tr("Copiar link", "リンクをコピー", "Copy link");
    copy.icon = QStringLiteral("content_copy");
    return {open, copy};
}

}  // namespace

// The address is taken by value, since the coroutine goes on after its caller's argument may be
// gone. After the wait only this copy is used, not the context widget, which may have been closed
// meanwhile.
QCoro::Task<void> showLinkSheet(QWidget* context, QString url) {
    MenuOptions options;
    const QString shown = url;
    options.header = [shown](const std::function<void(const QString&)>&) -> QWidget* { return linkSheetHeader(shown); };
    const QList<MenuEntry> entries = linkSheetEntries();
    const std::optional<QString> chosen = co_await showAdaptiveMenu(context, entries, options);
    if (!chosen) co_return;
    if (*chosen == QLatin1String("open")) openExternal(url);
    else if (*chosen == QLatin1String("copy")) copyText(url);
}

SharedMediaModel::SharedMediaModel(QObject* parent) : QAbstractListModel(parent) {}

// Row numbers count visual items only and so can differ from positions in the list passed in. The
// cells must be complete before endResetModel(), because the grid computes its height from
// rowCount() on that signal.
void SharedMediaModel::setItems(const QList<QJsonObject>& items) {
    beginResetModel();
    cells_.clear();
    for (const QJsonObject& item : items) {
        if (!isVisualItem(item)) continue;
        Cell cell;
        cell.item = item;
        cell.video = isVideoItem(item);
        // Videos keep both addresses empty; the delegate draws an icon for them and does not read
        // the addresses.
        if (!cell.video) {
            cell.preview = absAttachmentUrl(Message::fromJson(item).attachmentPreviewUrl());
            const QString full = absAttachmentUrl(asStr(item.value(QStringLiteral("attachment_url"))));
            // A full picture at the same address as the preview is blanked, so the delegate does
            // not ask for that address again after a failure.
            cell.full = full == cell.preview ? QString() : full;
        }
        cells_.append(cell);
    }
    endResetModel();
}

// A flat list: rows have no children, so a valid parent answers 0.
int SharedMediaModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(cells_.size()); }

QVariant SharedMediaModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= cells_.size()) return {};
    const Cell& cell = cells_[index.row()];
    switch (role) {
    case PreviewRole: return cell.preview;
    case FullRole: return cell.full;
    case VideoRole: return cell.video;
    case ItemRole: return cell.item;
    default: return {};
    }
}

// A row out of range gives an empty object instead of failing.
QJsonObject SharedMediaModel::itemAt(int row) const { return row >= 0 && row < cells_.size() ? cells_[row].item : QJsonObject(); }

SharedMediaGrid::SharedMediaGrid(QWidget* parent) : QListView(parent), model_(new SharedMediaModel(this)) {
    setObjectName(QStringLiteral("media-grid"));
    setModel(model_);
    setItemDelegate(new SharedMediaDelegate(this));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setUniformItemSizes(true);
    setSpacing(0);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setViewportMargins(kMediaGap / 2, kMediaGap / 2, kMediaGap / 2, kMediaGap / 2);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        emit itemActivated(model_->itemAt(index.row()));
    });
    // Whichever picture has arrived, the whole viewport is repainted and each visible cell asks
    // the cache again. With the viewport as receiver the connection ends together with the grid.
    connect(&ImageCache::I(), &ImageCache::updated, viewport(), qOverload<>(&QWidget::update));
    // A new list can change the number of rows without any resize, so the height is worked out
    // again here as well.
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        relayoutCells();
        updateGeometry();
    });
}

// A width of 320 gives (320 - 4) / 3 = 105, rounded down so that three cells fit side by side. The
// lower bound of 3 keeps the side at 1 or more before the grid has a real width. heightForWidth()
// must arrive at the same side.
int SharedMediaGrid::cellSide() const {
    const int inner = std::max(3, width() - kMediaGap);
    return inner / 3;
}

// Rounds the rows up: 7 items give (7 + 2) / 3 = 3 rows, at width 320 a height of 3 × 105 + 4 =
// 319. With no items only the 4 px of margins remain.
int SharedMediaGrid::heightForWidth(int width) const {
    const int side = std::max(1, (width - kMediaGap) / 3);
    const int rows = (model_->rowCount() + 2) / 3;
    return rows * side + kMediaGap;
}

// Before the first layout the width may be tiny, so the height is estimated for at least 300 px.
QSize SharedMediaGrid::sizeHint() const { return {width(), heightForWidth(std::max(width(), 300))}; }

void SharedMediaGrid::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    relayoutCells();
}

// Both values are set only when they differ. A new minimum height can bring another resize, which
// leads back here, and the comparison ends that round.
void SharedMediaGrid::relayoutCells() {
    const int side = cellSide();
    if (gridSize() != QSize(side, side)) setGridSize(QSize(side, side));
    const int wanted = heightForWidth(width());
    if (minimumHeight() != wanted) setMinimumHeight(wanted);
}

}  // namespace quilta
