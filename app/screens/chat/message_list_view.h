#pragma once
// The message list widget: paints the rows of a MessageListModel, newest at the bottom, measuring
// only the rows it shows (the others are measured a few at a time while the list is idle). It keeps
// the visible message in place while rows arrive above or below it, follows new messages while it
// stands at the bottom, and tells when the view comes within 400 px of the oldest loaded message.
#include "app_export.h"
#include "screens/chat/message_bubble.h"
#include "screens/chat/message_embeds.h"
#include "screens/chat/message_list_model.h"
#include "screens/chat/row_pictures.h"
#include "screens/chat/translation_strip.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractScrollArea>

#include <memory>

class QLabel;

namespace quilta {

class AudioBubble;

// The horizontal drag that makes a message the reply target: the bubble follows the pointer to
// the right only, at most 72 px; released beyond 56 px it replies.
struct QUILTA_APP_EXPORT SwipeToReply {
    static constexpr double kMax = 72;
    static constexpr double kTrigger = 56;
    double offset = 0;

    void drag(double delta) { offset = std::clamp(offset + delta, 0.0, kMax); }
    bool iconVisible() const { return offset > 8; }
    double iconOpacity() const { return std::clamp(offset / kTrigger, 0.0, 1.0); }
    // Ends the drag (the offset returns to 0); true when it replies.
    bool release() {
        const bool reply = offset > kTrigger;
        offset = 0;
        return reply;
    }
};

class QUILTA_APP_EXPORT MessageListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr double kNearOldest = 400;
    static const QColor kBackground;

    explicit MessageListView(QWidget* parent = nullptr);
    ~MessageListView() override;

    void setModel(MessageListModel* model);
    MessageListModel* model() const { return model_; }

    // Live widgets of rows that need one (see MessageEmbeds); the list does not own the provider.
    static constexpr double kEmbedMargin = 300;  // px above and below the view kept alive
    void setEmbeds(MessageEmbeds* embeds);
    // The live widget of a row, if it is alive now.
    QWidget* embedWidget(const QString& key) const;
    int liveEmbedCount() const;
    // The most live widgets held at once since the model was set.
    int peakLiveEmbeds() const { return peakLive_; }

    // The laid-out row of a key as the list paints it now (none for a key not in the list).
    std::shared_ptr<const MessageRowLayout> rowLayout(const QString& key) const;

    // Side padding: (width − 1120) / 2 kept within 12 … 4000 px; rows are the rest of the width.
    static double sidePadding(double viewportWidth);
    double rowWidth() const;

    // Scrolling. The distance from the bottom is what a page stores to come back to the same place.
    // A view at the end, or within this many pixels of it, follows the newest message whatever
    // the rows above do to their heights; the user's own send brings it back to the end.
    static constexpr double kFollowSlack = 4;
    bool isAtBottom() const;
    // Whether the view follows the newest message now.
    bool followsNewest() const { return stickBottom_; }
    double distanceFromBottom() const;
    // Rows below the target are measured first, so a stored distance brings back the same place.
    // Before the view has its size the distance is kept and applied on the first resize.
    void setDistanceFromBottom(double distance);
    // Within 400 px of the oldest loaded message (the top of the list).
    bool isNearOldest() const;
    void scrollToBottom();
    void scrollToKey(const QString& key);

    // Rows and their places in viewport coordinates.
    int rowAt(const QPoint& viewportPos) const;
    QRect visualRect(int row) const;
    QList<int> visibleRows() const;
    // What lies under a point of the viewport.
    RowHit hitTest(const QPoint& viewportPos) const { return hitAt(viewportPos, nullptr); }
    // Selectable text (a translation) under a point, its box in viewport coordinates. A press on it
    // puts a real text widget over it, which a person selects and copies from; it goes away with a
    // press elsewhere or when the row leaves the list.
    std::optional<SelectableTextBox> selectableTextAt(const QPoint& viewportPos) const;
    QLabel* selectableText() const;
    // The row at the top edge of the viewport (the one the view keeps in place).
    QString anchorKey() const { return anchorKey_; }
    // Rows measured so far (the others have estimated heights).
    int measuredRows() const;
    // Measures every row now (normally done bit by bit while idle).
    void measureAll();

    // The keyboard's mark: the message Up and Down move over and Return opens (see
    // message_list_keys.cpp); empty before the list first had the focus.
    QString currentKey() const { return currentKey_; }
    void setCurrentKey(const QString& key);

    // View state of rows.
    void setToolExpanded(const QString& key, bool expanded);
    bool toolExpanded(const QString& key) const { return toolExpanded_.contains(key); }
    void setUploadStage(const QString& clientMsgId, const QString& stage);
    void setNoteExpanded(const QString& key, bool expanded);
    bool noteExpanded(const QString& key) const { return noteExpanded_.contains(key); }
    // The engine's upload progress by client message id (0..1), shown by voice notes being sent.
    void setUploadProgress(const QHash<QString, double>& progress);
    // The signed-in user (for notification photos); default: the session's user.
    void setUserId(qint64 userId);
    // The conversation whose translation strips the message rows show (0: none, the default).
    void setTranslationConversation(qint64 conversationId);
    qint64 translationConversation() const { return translationConversation_; }
    // What the strip under a message shows now, worked out as the row is laid out.
    TranslationStripView translationStripFor(const Message& message) const;
    // The voice-note player of a row, once its row was laid out.
    AudioBubble* audioBubble(const QString& key) const { return audio_.value(key).bubble; }

signals:
    void nearOldest();
    void actionsRequested(const quilta::Message& message);
    void reactRequested(const quilta::Message& message, const QString& emoji);
    void retryRequested(const quilta::Message& message);
    void replyRequested(const quilta::Message& message);
    void linkActivated(const QString& url);
    void openAttachmentRequested(const QString& url, const QString& name, const quilta::Message& message);
    void toggleSelectRequested(const quilta::Message& message);
    // Escape in the list: the focus goes back to the composer.
    void leaveRequested();
    // A file card (or a file row of an album) was clicked; the page asks about unsafe files first.
    void fileOpenRequested(const quilta::Message& message);
    // A tile of an album was clicked: the viewer opens on `index` over all the album's messages.
    void albumOpenRequested(const QList<quilta::Message>& messages, int index);
    void albumForwardAllRequested(const QList<quilta::Message>& messages);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // keyboard (message_list_keys.cpp)
    void setupKeyboard();
    int currentRow() const;
    int lastMessageRow() const;
    void moveCurrent(int step);
    void revealRow(int row);
    void paintCurrentMark(QPainter& p);
    // The mark shows while the list has the focus and the user moves by keyboard.
    bool marksByKeyboard() const;

    void onRowsAboutToBeRemoved(int first, int last);
    void onRowsInserted(int first, int last);
    // Whether inserted rows hold the user's own message just sent, as the newest of the list.
    bool ownSendAtEnd(int first, int last) const;
    void onRowsRemoved(int first, int last);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void onReset();
    void onImageUpdated();

    std::shared_ptr<const MessageRowLayout> layoutFor(int row) const;
    double estimateHeight(int row) const;
    bool measure(int row);
    void invalidateRow(int row);
    void ensureTops() const;
    double contentHeight() const;
    double maxScroll() const;
    int firstRowBelow(double y) const;  // first row whose bottom is below content y
    void relayout();
    void updateAnchor();
    void applyScroll(double top);
    void checkNearOldest();
    void idleMeasure();
    void syncAnimation();
    RowHit hitAt(const QPoint& viewportPos, int* rowOut, QPointF* localOut = nullptr) const;
    void paintEmpty(QPainter& p);
    // After a layout: moves the pixels of rows that only moved and repaints what came in or changed.
    void refreshViewport();
    void forgetShown();
    // A row's place widened to the view's width.
    QRect across(const QRect& rect) const;
    void syncEmbeds();
    double embedMaxWidth(const MessageListRow& row) const;
    void disposeEmbed(QWidget* widget);
    void onEmbedsChanged();
    void checkEmbedSizes();
    // Bodies: the parts of a row's state that come from outside the model, and the clicks on them.
    void fillBodyState(const MessageListRow& row, RowViewState& state) const;
    bool handleBodyHit(const RowHit& hit, const MessageListRow& row);
    void onMediaRulesChanged();
    void onAudioChanged(const QString& key);
    // translation strips (message_list_translations.cpp)
    std::shared_ptr<const MessageRowLayout> withStrip(const MessageListRow& row,
                                                      std::shared_ptr<const MessageRowLayout> layout) const;
    void onTranslationsChanged();
    void startVisibleAutoTranslations();
    void handleTranslateHit(const RowHit& hit, const MessageListRow& row);
    bool pressOnSelectableText(QMouseEvent* event);
    bool forwardToSelectableText(QMouseEvent* event);
    void placeSelectableText();
    void dropSelectableText();

    QPointer<MessageListModel> model_;
    QList<double> heights_;
    QList<bool> measured_;
    mutable QList<double> tops_;
    mutable bool topsDirty_ = true;
    double width_ = -1;
    QSize laidOutSize_;  // the viewport size of the last layout
    double scrollTop_ = 0;
    bool stickBottom_ = true;
    QString anchorKey_;
    double anchorOffset_ = 0;
    bool applyingScroll_ = false;
    bool nearArmed_ = true;
    double pendingDistance_ = -1;  // a distance from the bottom waiting for the first real size
    QString oldestKey_;
    double measuredSum_ = 0;
    int measuredCount_ = 0;
    mutable QHash<QString, std::shared_ptr<const MessageRowLayout>> layouts_;
    // Pictures of rows that paint only themselves.
    RowPictures pictures_;
    // The rows the window shows once the pending paints are done, with their places.
    QList<ShownRow> shown_;
    bool shownKnown_ = false;  // false: the next change paints the whole view
    QList<ShownRow> rowsInSight() const;
    QSet<QString> toolExpanded_;
    QSet<QString> noteExpanded_;
    qint64 userId_ = -1;  // -1: the session's user
    struct LiveAudio {
        AudioBubble* bubble = nullptr;
        Message message;
        double height = 0;
    };
    mutable QHash<QString, LiveAudio> audio_;
    QHash<QString, double> uploadProgress_;
    mutable QHash<QString, std::optional<LinkPreview>> previewsUsed_;  // the preview each laid-out row drew
    QHash<QString, QString> uploadStages_;
    QPointer<MessageEmbeds> embeds_;
    struct LiveEmbed {
        QPointer<QWidget> widget;
        Message message;
        double maxWidth = 0;
    };
    QHash<QString, LiveEmbed> live_;
    QHash<QString, QSizeF> embedSizes_;  // sizes the live widgets asked for, by row key
    mutable QHash<QString, std::optional<RowEmbedSlot>> slotsUsed_;  // the slot each laid-out row got
    QTimer embedRelayout_;
    QPointer<QLabel> selText_;
    QString selTextKey_;
    QRectF selTextRect_;  // row coordinates
    bool forwardingText_ = false;
    int peakLive_ = 0;
    bool syncingEmbeds_ = false;
    QTimer idle_;
    QTimer animation_;
    int idleCursor_ = -1;

    qint64 translationConversation_ = 0;
    mutable QHash<QString, TranslationStripView> stripsUsed_;  // the strip each laid-out row drew
    mutable QHash<QString, bool> worthCache_;                   // language judgement by translation key
    bool autoTranslateQueued_ = false;

    QString currentKey_;

    // pointer
    int pressRow_ = -1;
    QString pressKey_;
    QPoint pressPos_;
    QPoint lastPos_;
    bool swiping_ = false;
    bool seekingAudio_ = false;  // the press began on a voice note's waveform: a drag seeks
    SwipeToReply swipe_;
};

}  // namespace quilta
