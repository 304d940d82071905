// The composer's ways for files to reach a conversation: the attach menu with the file picker,
// pasting, and the batch entry that opens the attachment preview.
#include "attach_preview.h"
#include "attachment_delivery.h"
#include "chat/engine/chat_controller.h"
#include "composer.h"
#include "composer_field.h"
#include "composer_texts.h"
#include "core/media/clipboard_attachments.h"
#include "core/media/picture_folder.h"
#include "core/text/i18n.h"
#include "widgets/adaptive_menu.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/controls.h"
#include "widgets/icons.h"
#include "widgets/toast.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace quilta {

namespace {

// What one attach kind shows, whichever form the menu takes. The sheet uses all four fields, while
// the desktop menu leaves the subtitle out.
struct AttachEntry {
    QString id;
    QString icon;
    QString title;
    QString subtitle;
};

// Maps a kind id to its icon name and translated texts. The location entry is the fallthrough, so
// an id added to attachMenuIds without a branch here would appear as a location.
AttachEntry entryFor(const QString& id) {
    if (id == QLatin1String("gallery"))
        return {id, QStringLiteral("image"), s(QStringLiteral("chat_attach_gallery")),
                s(QStringLiteral("chat_attach_gallery_sub"))};
    if (id == QLatin1String("file"))
        return {id, QStringLiteral("description"), s(QStringLiteral("chat_attach_document")),
                s(QStringLiteral("chat_attach_document_sub"))};
    if (id == QLatin1String("audio"))
        return {id, QStringLiteral("audiotrack"), s(QStringLiteral("chat_attach_audio")),
                s(QStringLiteral("chat_attach_audio_sub"))};
    return {id, QStringLiteral("location_on"), ComposerTexts::location(), ComposerTexts::locationSub()};
}

// Builds the phone-style list with one button per id, in the order given. The content has no
// parent here, so whoever receives it from the builder takes it over.
QWidget* attachSheet(const QStringList& ids, const SheetCloser& close) {
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("attach-sheet"));
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(16, 8, 16, 16);
    col->setSpacing(4);
    auto* heading = new QLabel(s(QStringLiteral("chat_attach_title")), content);
    heading->setStyleSheet(QStringLiteral("color: #1E293B; font-size: 16px; font-weight: 600; padding: 4px 0 8px 0;"));
    col->addWidget(heading);
    for (const QString& id : ids) {
        const AttachEntry e = entryFor(id);
        auto* row = new QPushButton(content);
        // The name carries the id, for example "attach-kind-gallery", so a single row can be found
        // by name.
        row->setObjectName(QStringLiteral("attach-kind-") + id);
        row->setFlat(true);
        row->setFixedHeight(56);
        row->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; border-radius: 10px; }"
                                          "QPushButton:hover { background: #F1F5F9; }"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(8, 4, 8, 4);
        line->setSpacing(12);
        auto* icon = new QLabel(row);
        icon->setPixmap(iconPixmap(e.icon, 22, QColor(0x0D, 0x6E, 0xFD), content->devicePixelRatioF()));
        auto* texts = new QVBoxLayout();
        texts->setSpacing(1);
        auto* title = new QLabel(e.title, row);
        title->setStyleSheet(QStringLiteral("color: #1E293B; font-size: 14px;"));
        auto* sub = new QLabel(e.subtitle, row);
        sub->setStyleSheet(QStringLiteral("color: #64748B; font-size: 12px;"));
        // The icon and labels cover most of the button, so they let mouse events through and the
        // whole row hovers and clicks as one.
        for (QWidget* wdg : {static_cast<QWidget*>(icon), static_cast<QWidget*>(title), static_cast<QWidget*>(sub)})
            wdg->setAttribute(Qt::WA_TransparentForMouseEvents);
        texts->addWidget(title);
        texts->addWidget(sub);
        line->addWidget(icon);
        line->addLayout(texts, 1);
        // Both are captured by value because the click comes long after this function has
        // returned. The id handed to close becomes the sheet's result.
        QObject::connect(row, &QPushButton::clicked, row, [close, id] { close(id); });
        col->addWidget(row);
    }
    return content;
}

// Blocks in the system file dialog until it closes, and returns an empty list when the user
// cancels. The "file" kind leaves the filter empty, so it restricts nothing.
QStringList defaultPickFiles(QWidget* parent, const QString& kind) {
    QString filter;
    if (kind == QLatin1String("gallery"))
        filter = QStringLiteral("Media (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.heic *.heif *.tif *.tiff *.mp4 *.mov "
                                "*.m4v *.webm *.mkv *.avi)");
    else if (kind == QLatin1String("audio"))
        filter = QStringLiteral("Audio (*.mp3 *.m4a *.aac *.wav *.ogg *.oga *.opus *.flac *.weba)");
    // Photos and videos open in the Pictures folder (or where the user took the last ones); other
    // files in the home folder, never the process's working directory.
    const bool gallery = kind == QLatin1String("gallery");
    const QStringList chosen =
        QFileDialog::getOpenFileNames(parent, QString(), gallery ? PictureFolder::start() : QDir::homePath(), filter);
    if (gallery) PictureFolder::remember(chosen);
    return chosen;
}

}  // namespace

// Returns a reference to one function shared by the whole process, so assigning to it replaces the
// picker for every composer until it is set back.
std::function<QStringList(QWidget*, const QString&)>& Composer::pickFiles() {
    static std::function<QStringList(QWidget*, const QString&)> pick = defaultPickFiles;
    return pick;
}

std::function<QCoro::Task<std::optional<QString>>(Composer*, QStringList)>& Composer::chooseAttachKind() {
    static std::function<QCoro::Task<std::optional<QString>>(Composer*, QStringList)> choose =
        &Composer::defaultChooseAttachKind;
    return choose;
}

// Only ids from 1 to 1999999999 qualify. Within that range a conversation the engine does not have
// yet counts as allowed, while a known one is refused when it is a site conversation or has a
// non-empty external value.
bool Composer::canShareLocation(qint64 conversationId, const std::optional<Conversation>& conversation) {
    if (conversationId <= 0 || conversationId >= 2000000000) return false;
    if (!conversation) return true;
    if (conversation->isSite()) return false;
    if (!conversation->external().isEmpty()) return false;
    return true;
}

// These ids are the contract between the steps: entryFor turns them into texts, attach() compares
// the chosen one with "location", and the others go to the picker as its kind.
QStringList Composer::attachMenuIds(bool location) {
    QStringList ids{QStringLiteral("gallery"), QStringLiteral("file"), QStringLiteral("audio")};
    if (location) ids << QStringLiteral("location");
    return ids;
}

// Asks through a popup menu or a sheet, depending on the platform style, and gives the chosen id
// or nothing. The ids are taken by value so that they live in the coroutine while it is suspended.
QCoro::Task<std::optional<QString>> Composer::defaultChooseAttachKind(Composer* composer, QStringList ids) {
    QPointer<Composer> self(composer);
    if (useDesktopMenus(composer)) {
        QList<MenuEntry> entries;
        for (const QString& id : ids) {
            const AttachEntry e = entryFor(id);
            MenuEntry m;
            m.id = id;
            m.label = e.title;
            m.icon = e.icon;
            entries.append(m);
        }
        MenuOptions options;
        options.anchor = self ? self->attachBtn_ : nullptr;
        options.preferAbove = true;
        std::optional<QString> chosen = co_await showAdaptiveMenu(composer, entries, options);
        co_return chosen;
    }
    const SheetBuilder builder = [ids](const SheetCloser& close) { return attachSheet(ids, close); };
    const SheetOptions sheet;  // not the default {}: GCC 12 destroys a braced temporary in a co_await twice
    const std::optional<QVariant> picked = co_await showAdaptiveSheet(composer, builder, sheet);
    // A sheet closed without a choice has no value. Otherwise the variant holds the id that the
    // row passed to close.
    if (!picked) co_return std::nullopt;
    co_return picked->toString();
}

QCoro::Task<void> Composer::attach() {
    if (!canWrite_ || !engine_) co_return;
    // Takes the focus from whichever widget in the application has it, not just from this
    // composer's field.
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    QPointer<Composer> self(this);
    const bool location = canShareLocation(conversationId_, engine_->conversation(conversationId_));
    const QStringList ids = attachMenuIds(location);
    const std::optional<QString> chosen = co_await chooseAttachKind()(this, ids);
    // The composer may have been destroyed while the menu was open, so this check must come before
    // any member is used. An empty id counts as no choice.
    if (!self || !chosen || chosen->isEmpty()) co_return;
    if (*chosen == QLatin1String("location")) {
        emit locationRequested(conversationId_);
        co_return;
    }
    QStringList paths;
    try {
        // The dialog runs its own event loop, in which the composer can also go away. That is why
        // self is tested again both in the handler and after the block.
        paths = pickFiles()(this, *chosen);
    } catch (const std::exception& e) {
        if (self) say(ComposerTexts::couldNotOpen(QString::fromUtf8(e.what())));
        co_return;
    }
    if (!self) co_return;
    QList<PendingAttachment> files;
    // A path that yields no attachment is skipped without a message: with three files picked and
    // one of them refused, the preview opens with two.
    for (const QString& path : paths)
        if (auto item = PendingAttachment::fromPath(path, QFileInfo(path).fileName())) files.append(*item);
    if (files.isEmpty()) co_return;
    co_await attachFiles(files);
}

// Takes responsibility for the files, so a refused call deletes their temporary copies before
// returning.
QCoro::Task<void> Composer::attachFiles(QList<PendingAttachment> files) {
    if (files.isEmpty() || !canWrite_ || !engine_ || conversationId_ == 0) {
        for (const PendingAttachment& f : files) deleteTemporary(f);
        co_return;
    }
    QPointer<Composer> self(this);
    // The trimmed draft goes into the preview as the caption. A draft of spaces alone gives an
    // empty caption, and the field is then left untouched after sending.
    const QString caption = text().trimmed();
    // Bound to the conversation open at this moment. As a child of the composer it dies with it,
    // so the callbacks below reach it only through the guarded pointer.
    auto* delivery = new AttachmentDelivery(*engine_, conversationId_, this);
    QPointer<AttachmentDelivery> guard(delivery);
    const PreviewCancelFn cancel = [guard] {
        if (guard) guard->cancel();
    };
    const PreviewSendFn send = [guard](AttachPreviewResult result, AttachmentDelivery::StatusFn onStatus,
                                       AttachmentDelivery::CancelledFn isCancelled) -> QCoro::Task<void> {
        // Not a coroutine itself: hands back the delivery's own task.
        if (!guard) return []() -> QCoro::Task<void> { co_return; }();
        return guard->send(std::move(result), std::move(onStatus), std::move(isCancelled));
    };
    previewOpen_ = true;
    const std::optional<AttachPreviewResult> result = co_await showAttachPreview(this, caption, files, cancel, send);
    // If the composer is gone, the delivery went with it, so neither may be touched.
    if (!self) co_return;
    previewOpen_ = false;
    delivery->deleteLater();
    // Without a result the draft and its mentions stay as they were.
    if (!result) co_return;
    if (!caption.isEmpty()) {
        resetMentions();
        setFieldText(QString(), 0);
    }
    field_->setFocus(Qt::OtherFocusReason);
    rebuild();
}

QCoro::Task<void> Composer::pasteSmart(QClipboard::Mode mode) {
    // The flag stays set while attachFiles is awaited, so a second paste is ignored until the
    // preview of the first has closed.
    if (pasting_ || !canWrite_) co_return;
    pasting_ = true;
    QPointer<Composer> self(this);
    try {
        // Files or a picture win over text. No value and an empty list both lead to the text
        // branch.
        const std::optional<QList<PendingAttachment>> files = co_await ClipboardAttachments::read(mode);
        if (!self) co_return;
        if (files && !files->isEmpty()) {
            co_await attachFiles(*files);
        } else {
            const QClipboard* clipboard = QGuiApplication::clipboard();
            // The selection exists only on some platforms. Where it is unsupported, a
            // middle-button paste ends with empty text and inserts nothing.
            const bool has = clipboard && (mode != QClipboard::Selection || clipboard->supportsSelection());
            const QString text = has ? clipboard->text(mode) : QString();
            if (!text.isEmpty() && self) insertText(text);
        }
    } catch (...) {
        // Clears the flag before passing the error on, since otherwise every later paste would be
        // refused.
        if (self) self->pasting_ = false;
        throw;
    }
    if (self) pasting_ = false;
}

}  // namespace quilta
