/*
 * Turns the answer of a media picker into at most ten usable picks for a new status.
 * pickStoryMedia awaits the picker held in the slot that storyMediaPicker returns, drops non-local
 * addresses, labels each file by its extension and passes the list to filterStoryPicks with the
 * limits read from StoriesStore. Failures and oversized files end in a toast; the caller just gets
 * a shorter or empty list, so cancelling and failing look alike to it.
 */
#include "screens/stories/compose/story_pick.h"

#include "api/stories/stories_store.h"
#include "core/media/picture_folder.h"
#include "core/text/i18n.h"
#include "widgets/toast.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QFileDialog>

namespace quilta {

using namespace Qt::Literals::StringLiterals;

QString storyPickKind(const QString& name) {
    static const QStringList videos{u"mp4"_s, u"mov"_s, u"m4v"_s, u"webm"_s, u"3gp"_s, u"mkv"_s, u"avi"_s};
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "clip.MP4" gives "mp4" and so a video; a name without a dot is compared whole.
    const QString ext = (dot < 0 ? name : name.mid(dot + 1)).toLower();
    return videos.contains(ext) ? u"video"_s : u"image"_s;
}

StoryPickFilter filterStoryPicks(const QList<StoryPick>& picks, int imageMb, int videoMb,
                                 const std::function<qint64(const QString&)>& sizeOf) {
    StoryPickFilter out;
    constexpr qint64 kMiB = 1048576;
    const qint64 videoMax = qint64(videoMb) * kMiB;
    const qint64 imageMax = 3 * qint64(imageMb) * kMiB;
    // The cap counts picks looked at, not picks kept: of 12 picks with 2 of the first ten too
    // large, 8 are kept, and the last two are neither kept nor counted in tooLarge.
    for (int i = 0; i < picks.size() && i < kStoryMaxPicks; ++i) {
        const StoryPick& p = picks.at(i);
        const qint64 size = sizeOf ? sizeOf(p.file) : 0;
        // A file exactly at its limit passes. With imageMb 10 an image may have 31457280 bytes;
        // without sizeOf the size counts as 0.
        const bool over = p.kind == QLatin1String("video") ? size > videoMax : size > imageMax;
        if (over) ++out.tooLarge;
        else out.kept.append(p);
    }
    return out;
}

QString storyTooLargeText(int count, int videoMb) {
    const QString n = QString::number(count);
    const QString mb = QString::number(videoMb);
    return quilta::tr(n + u" arquivo(s) grande(s) demais ficaram de fora (vídeo até "_s + mb + u" MB)."_s,
                      n + u"件のファイルは大きすぎるため除外しました（動画は"_s + mb + u" MBまで）。"_s,
                      n + u" file(s) too large were left out (video up to "_s + mb + u" MB)."_s);
}

namespace {

QCoro::Task<StoryPickerAnswer> storyDialogPicker(QWidget* parent) {
    const QString filter = quilta::tr("Fotos e vídeos", "写真と動画", "Photos & videos") +
                           u" (*.jpg *.jpeg *.png *.webp *.gif *.bmp *.heic *.heif *.avif *.tif *.tiff "
                           "*.mp4 *.mov *.m4v *.webm *.3gp *.mkv *.avi *.JPG *.JPEG *.PNG *.HEIC *.MP4 *.MOV)"_s;
    const QList<QUrl> urls = QFileDialog::getOpenFileUrls(parent, quilta::tr("Novo status", "新しいストーリー", "New status"),
                                                          QUrl::fromLocalFile(PictureFolder::start()), filter);
    // A cancelled dialog gives no URLs, so the remembered folder stays and the answer goes back
    // without an error.
    if (!urls.isEmpty() && urls.first().isLocalFile()) PictureFolder::remember(urls.first().toLocalFile());
    StoryPickerAnswer answer;
    for (const QUrl& u : urls) answer.urls.append(u.toString());
    co_return answer;
}

}  // namespace

StoryMediaPicker& storyMediaPicker() {
    // One instance for the whole process, returned by reference, so assigning to it swaps the
    // picker for later calls.
    static StoryMediaPicker picker = [](QWidget* parent) { return storyDialogPicker(parent); };
    return picker;
}

QCoro::Task<QList<StoryPick>> pickStoryMedia(QWidget* parent) {
    QPointer<QWidget> guard(parent);
    // The copy keeps the callable, and whatever it captured, alive across the co_await even if the
    // slot is reassigned meanwhile.
    StoryMediaPicker picker = storyMediaPicker();
    StoryPickerAnswer answer;
    try {
        answer = co_await picker(guard.data());
    } catch (const std::exception& e) {
        answer.error = QString::fromUtf8(e.what());
    }
    if (!answer.error.isEmpty()) {
        toast(answer.error);
        co_return QList<StoryPick>();
    }
    QList<StoryPick> picks;
    for (const QString& address : answer.urls) {
        const QUrl url(address);
        if (!url.isLocalFile()) continue;
        const QString file = url.toLocalFile();
        const QString name = QFileInfo(file).fileName();
        picks.append(StoryPick{file, name, storyPickKind(name)});
    }
    const StoriesStore& store = StoriesStore::I();
    // The limits are read after the picker has answered, so they are the store's values at that
    // moment.
    const StoryPickFilter filtered = filterStoryPicks(picks, store.maxUploadImageMb(), store.maxUploadVideoMb(),
                                                      [](const QString& f) { return QFileInfo(f).size(); });
    if (filtered.tooLarge > 0) toast(storyTooLargeText(filtered.tooLarge, store.maxUploadVideoMb()));
    co_return filtered.kept;
}

}  // namespace quilta
