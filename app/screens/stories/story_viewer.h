#pragma once
// The story viewer: walks a list of authors and, within each, their stories, each with a timed
// progress; showing a story marks it seen. Other people's stories offer a reply field and a
// report; one's own show the viewers, the time left and a delete, and one's own uploads their
// progress or a retry panel. Opened as a full page (openStoryViewer) or embedded in the status
// tab's right-hand pane (with onClose and onAuthor).
//
// Time comes from Clock::I(): one progress value (start time, duration, paused part) drives the
// header's segments and the move to the next story.
#include "api/stories/story_records.h"
#include "app_export.h"
#include "core/base/clock.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QMediaPlayer;
class QPushButton;
class QTimer;
class QToolButton;
class QVideoFrame;

namespace quilta {

class QUILTA_APP_EXPORT StoryViewerScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kShowMs = 6000;
    static constexpr qint64 kFailMs = 4000;
    static constexpr qint64 kImageLimitMs = 40000;
    static constexpr qint64 kVideoInitMs = 25000;

    StoryViewerScreen(QList<StoryAuthorPtr> authors, int startIndex, bool embedded, std::function<void()> onClose = {},
                      std::function<void(qint64 userId)> onAuthor = {}, QWidget* parent = nullptr);
    ~StoryViewerScreen() override;

    // ---- State ----
    const QList<StoryAuthorPtr>& authors() const { return authors_; }
    int authorIndex() const { return a_; }
    int storyIndex() const { return storyIndex_; }
    StoryAuthorPtr currentAuthor() const;
    QList<StoryItemPtr> items() const;
    StoryItemPtr current() const;
    double progress() const;
    qint64 durationMs() const { return durationMs_; }
    bool running() const { return running_; }
    bool paused() const { return paused_; }
    bool loading() const { return loading_; }
    bool loadFailed() const { return loadFailed_; }
    bool closed() const { return closed_; }
    const QString& imageFile() const { return imageFile_; }
    QMediaPlayer* video() const { return video_; }
    // A frame of the video has come and is what the story shows.
    bool hasVideoFrame() const { return !frame_.isNull(); }
    int showGeneration() const { return showGeneration_; }
    bool wideLayout() const;
    QRectF storyColumn() const;
    QLineEdit* replyField() const { return reply_; }

    // ---- Operations (as the inputs do) ----
    void next();
    void prev();
    void close();
    void pause();
    void resume();
    void togglePause();
    QCoro::Task<void> sendReply();
    QCoro::Task<void> showViewers();
    QCoro::Task<void> report();
    QCoro::Task<void> deleteCurrent();
    // The report with its reason chosen already (the sheet's answer).
    QCoro::Task<void> reportWith(QString reason);
    // Deleting a server story once confirmed.
    QCoro::Task<void> deleteConfirmed();
    // Embedded: a new start index or a list of another length starts again.
    void setStart(QList<StoryAuthorPtr> authors, int startIndex);

    // Tests: the choices a sheet or dialog would give (none: dismissed); unset shows them.
    static void setReportChooserForTest(std::function<std::optional<QString>()> chooser);
    static void setConfirmForTest(std::function<bool()> confirm);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildChrome();
    void relayoutChrome();
    void syncChrome();
    void placeStart();
    void show_();
    QCoro::Task<void> showImage(StoryItemPtr story, int generation);
    void onImageKnown(int generation, std::optional<QString> file);
    void showVideo(const StoryItemPtr& story, int generation);
    void onVideoReady(int generation);
    void onVideoFailed(int generation);
    void prefetchNext();
    QCoro::Task<void> cacheIfUnmetered(qint64 id, QString url);
    QCoro::Task<void> prefetchWhenUnmetered(qint64 id, QString url);
    void onStore();
    void onDone();
    void runProgress(qint64 durationMs, bool fromZero);
    void stopProgress();
    void releaseVideo();
    void moveAfterRemoval();
    void paintContent(QPainter& p, const QRectF& col);
    void paintHeader(QPainter& p, const QRectF& col);
    void paintBlurThumb(QPainter& p, const QRectF& area, const StoryItem& story);
    void paintPoster(QPainter& p, const QRectF& area, const StoryItem& story);
    QString sendingText(const StoryItem& story) const;

    QList<StoryAuthorPtr> authors_;
    int startIndex_ = 0;
    bool embedded_ = false;
    std::function<void()> onClose_;
    std::function<void(qint64)> onAuthor_;

    int a_ = 0;
    int storyIndex_ = 0;
    double progressBase_ = 0;
    qint64 runStartMs_ = 0;
    qint64 durationMs_ = kShowMs;
    bool running_ = false;
    bool paused_ = false;
    bool loading_ = false;
    bool loadFailed_ = false;
    bool closed_ = false;
    bool shownOnce_ = false;
    bool longPress_ = false;
    QString imageFile_;
    QImage image_;
    QImage frame_;
    QImage blurCache_;
    qint64 blurCacheId_ = -1;
    QString blurCacheKey_;
    int showGeneration_ = 0;
    QString lastStatus_;
    QMediaPlayer* video_ = nullptr;
    std::unique_ptr<ClockTimer> doneTimer_;
    std::unique_ptr<ClockTimer> limitTimer_;
    QTimer* repaint_ = nullptr;
    QTimer* longPressTimer_ = nullptr;

    // Chrome.
    QWidget* header_ = nullptr;
    QPushButton* deleteBtn_ = nullptr;
    QPushButton* reportBtn_ = nullptr;
    QToolButton* pauseBtn_ = nullptr;
    QToolButton* closeBtn_ = nullptr;
    QToolButton* leftArrow_ = nullptr;
    QToolButton* rightArrow_ = nullptr;
    QWidget* footerOwn_ = nullptr;
    QPushButton* viewersBtn_ = nullptr;
    QWidget* footerOther_ = nullptr;
    QLineEdit* reply_ = nullptr;
    QToolButton* sendBtn_ = nullptr;
    QWidget* failPanel_ = nullptr;
    QPushButton* retryBtn_ = nullptr;
    QPushButton* discardBtn_ = nullptr;
};

}  // namespace quilta
