#pragma once
// The story editor (route "story_editor"): one to ten picked photos and videos, one shown at a
// time on a dark canvas, with its tools (turn and crop, filters, pen, text, shapes, pixelation,
// emoji, stickers, HD), a caption per item, the thumbnails, the audience button and the send
// button. Sending hands one draft per item to the stories store and closes at once; an edited
// photo is rendered and encoded later by its draft's preparation step, which owns the item.
#include "api/stories/story_records.h"
#include "app_export.h"
#include "screens/stories/compose/story_edit_model.h"
#include "screens/stories/compose/story_edit_painter.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QAudioOutput;
class QHBoxLayout;
class QLabel;
class QMediaPlayer;
class QVBoxLayout;

namespace quilta {

class StoryEditCanvas;
class StoryLimitedEdit;

enum class StoryTool { None, Crop, Filter, Draw, Text, Shape, Mosaic };

// The palette of pen, shape and text colours.
QUILTA_APP_EXPORT const QList<QColor>& storyEditPalette();

// The text entry over the editor: text, colour and background box of a text overlay.
struct StoryTextResult {
    QString text;
    QColor color;
    bool background = false;
};

class QUILTA_APP_EXPORT StoryEditorScreen : public QWidget {
    Q_OBJECT
public:
    explicit StoryEditorScreen(QList<StoryPick> picks, QWidget* parent = nullptr);
    ~StoryEditorScreen() override;

    // ---- State (tests read it) ----
    const QList<StoryEditItemPtr>& items() const { return items_; }
    int index() const { return index_; }
    StoryEditItemPtr current() const;
    StoryTool tool() const { return tool_; }
    bool hd() const { return hd_; }
    QColor penColor() const { return penColor_; }
    double penWidth() const { return penWidth_; }
    double mosaicWidth() const { return mosaicWidth_; }
    QString shape() const { return shape_; }
    StoryOverlayPtr selected() const { return selected_; }
    bool sending() const { return sending_; }
    bool closed() const { return closed_; }
    bool muted() const { return muted_; }
    QMediaPlayer* video() const { return video_; }
    StoryEditCanvas* canvas() const { return canvas_; }
    StoryLimitedEdit* captionField() const { return caption_; }
    // Whether a top-bar button is enabled, by its key ("story-tool-crop" …, "undo").
    bool toolEnabled(const QString& key) const;

    // ---- Operations (the buttons call these) ----
    void select(int i);
    void remove(int i);
    // Adds picks as "Add more" does after the picker answered.
    void addPicks(const QList<StoryPick>& picks);
    void addMore();
    void setTool(StoryTool tool);
    void setHd(bool on);
    void setPenColor(const QColor& c);
    void setPenWidth(double w);
    void setMosaicWidth(double w);
    void setShape(const QString& shape);
    void setFilter(const QString& name);
    void rotate();
    void resetCrop();
    void undo();
    void setMuted(bool muted);
    void send();
    void close();
    void setSelected(StoryOverlayPtr overlay);
    // Overlay controls.
    void setSelectedSize(double size);
    void rotateSelected();
    // Text overlays: opens the entry (none: a new text); applyText is what the entry's "Done" does.
    void editText(StoryOverlayPtr overlay);
    void applyText(StoryOverlayPtr overlay, const std::optional<StoryTextResult>& result);
    // Emoji and stickers.
    void openEmoji(const QString& kind);
    void addEmojiOrSticker(const QString& emoji, const QString& stickerUrl);
    // The drafts "Send" would hand over now (tests).
    QList<StoryDraft> buildDrafts() const;
    // The video's length once its player is ready (tests may set it).
    std::optional<qint64> videoDurationMs() const;
    void setVideoDurationForTest(std::optional<qint64> ms) { videoDurationOverride_ = ms; }

    // Called by the canvas after each change of the edit.
    void canvasChanged();
    // A photo's decode finished (none: it cannot be decoded).
    void itemDecoded(const StoryEditItemPtr& item, const std::optional<QImage>& image);

    // The preparation step of a ready photo's draft: renders and encodes it.
    static StoryPrepare prepareFor(StoryEditItemPtr item, StoryDraft base, bool hd);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void decode(StoryEditItemPtr item);
    void onCurrent();
    void releaseVideo();
    void rebuild();
    void buildTopBar();
    void buildStage();
    void buildOptions();
    void buildBottom();
    void loadCaption();

    QList<StoryEditItemPtr> items_;
    int index_ = 0;
    StoryTool tool_ = StoryTool::None;
    bool hd_ = false;
    QColor penColor_ = QColor(0xEF, 0x44, 0x44);
    double penWidth_ = 0.012;
    double mosaicWidth_ = 0.06;
    QString shape_ = QStringLiteral("rect");
    StoryOverlayPtr selected_;
    QMediaPlayer* video_ = nullptr;
    QAudioOutput* audio_ = nullptr;
    bool videoReady_ = false;
    std::optional<qint64> videoDurationOverride_;
    QImage videoFrame_;
    bool muted_ = true;
    bool sending_ = false;
    bool closed_ = false;
    bool shownOnce_ = false;
    int wideMode_ = -1;

    QVBoxLayout* root_ = nullptr;
    QWidget* topBar_ = nullptr;
    QWidget* stage_ = nullptr;
    QWidget* options_ = nullptr;
    QWidget* captionRow_ = nullptr;
    QWidget* bottom_ = nullptr;
    StoryEditCanvas* canvas_ = nullptr;
    QWidget* videoView_ = nullptr;
    StoryLimitedEdit* caption_ = nullptr;
    QHash<QString, QWidget*> toolButtons_;
    QPointer<QWidget> textEntry_;
};

// The canvas of a decoded photo: paints the edit and turns pointer input into strokes, overlay
// moves, scaling and turning, and crop changes.
class QUILTA_APP_EXPORT StoryEditCanvas : public QWidget {
    Q_OBJECT
public:
    explicit StoryEditCanvas(StoryEditorScreen* editor, QWidget* parent = nullptr);
    StoryGeo geo() const;
    QSizeF canvasSize() const;
    // The topmost overlay whose last drawn area holds p.
    StoryOverlayPtr hitOverlay(const QPointF& p) const;
    // The gesture steps (mouse, touchpad pinch and rotate, tests).
    void gestureStart(const QPointF& focal, int pointers);
    void gestureUpdate(const QPointF& focal, double scale, double rotation, int pointers);
    void gestureEnd();
    void tap(const QPointF& p);
    void doubleTap(const QPointF& p);
    void wheelBy(double dy);
    // Crop mode.
    void cropDown(const QPointF& p);
    void cropMove(const QPointF& p);
    void cropUp();
    int cropHandle() const { return handle_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool cropMode() const;
    StoryEditorScreen* editor_;
    StoryEditPainter painter_;  // the unchanged parts of the edit, kept as pictures
    int stroke_ = -1;  // index of the stroke being drawn
    QPointF dragStart_;
    QPointF startPos_;
    double startSize_ = 1;
    double startRotation_ = 0;
    double pinchScale_ = 1;
    double pinchRotation_ = 0;
    bool pressed_ = false;
    bool moved_ = false;
    QPointF pressAt_;
    int handle_ = -1;
    QRectF startCrop_;
    QPointF startPoint_;
};

// A sticker picture: an SVG rendered 512 px on its longer side, or a raster's first frame within
// 20 s; none on any failure and for addresses that are not http(s).
QUILTA_APP_EXPORT QCoro::Task<std::optional<QImage>> loadStorySticker(QString url);

}  // namespace quilta
