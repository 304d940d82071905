#pragma once
// Live widgets inside message bubbles. The message list is painted, but a few bodies need a real
// widget (a video that plays, a file card with its own buttons, a link card). The list asks a
// `MessageEmbeds` what each message shows, reserves that box in the row without building
// anything, and creates the widget only while the row is in view (plus a margin); widgets of rows
// that leave the view are deleted.
#include "app_export.h"
#include "core/models/message.h"
#include "screens/chat/message_bubble.h"

#include <QtCore/QObject>

#include <optional>

class QWidget;

namespace quilta {

class QUILTA_APP_EXPORT MessageEmbeds : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The box a message shows in a bubble whose content may be `maxWidth` wide; none for no widget.
    virtual std::optional<RowEmbedSlot> slotFor(const Message& message, double maxWidth) const = 0;
    // A new widget for the message; the list owns it. Its sizeHint() is the box it fills; when the
    // size changes it calls updateGeometry() and the row is laid out again.
    virtual QWidget* create(const Message& message, double maxWidth, QWidget* parent) = 0;
    // The message changed while its widget lives: true when the widget took the change, false
    // when it must be made anew.
    virtual bool update(QWidget* widget, const Message& message, double maxWidth) {
        Q_UNUSED(widget);
        Q_UNUSED(message);
        Q_UNUSED(maxWidth);
        return false;
    }

    // The message's row is in view (or near it): the moment to ask for what its slot depends on,
    // such as a link preview. Called again while the row stays there.
    virtual void rowShown(const Message& message) { Q_UNUSED(message); }

    // The engine's preview of the message's first link, once it arrived (none: nothing to draw).
    virtual std::optional<LinkPreview> linkPreviewFor(const Message& message) const {
        Q_UNUSED(message);
        return std::nullopt;
    }
    // The user started the message's painted video: its live widget takes over and plays (and,
    // with `fullscreen`, opens its full-screen page once playback has begun).
    virtual void activate(const Message& message, bool fullscreen = false) {
        Q_UNUSED(message);
        Q_UNUSED(fullscreen);
    }

signals:
    // What messages show may have changed (a preview arrived, a download rule changed).
    void slotsChanged();
};

}  // namespace quilta
