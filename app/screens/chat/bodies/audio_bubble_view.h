#pragma once
// An AudioBubble as a widget of its own, for players that live outside the painted message list
// (the audio form of a link media card): it paints the bubble and hands it clicks, drags along
// the waveform and the speed chip.
#include "app_export.h"
#include "screens/chat/bodies/audio_bubble.h"

#include <QtWidgets/QWidget>

namespace quilta {

class QUILTA_APP_EXPORT AudioBubbleView : public QWidget {
    Q_OBJECT
public:
    explicit AudioBubbleView(AudioBubbleInputs inputs, QWidget* parent = nullptr);

    AudioBubble* bubble() const { return bubble_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AudioBubble* bubble_;
    AudioBubble::Zone pressed_ = AudioBubble::Zone::None;
};

}  // namespace quilta
