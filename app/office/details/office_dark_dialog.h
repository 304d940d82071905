#pragma once
// The small dark dialogs of the office's queue controls: centred over the window, the office's
// colours and font, closed with a value or without one (outside click, Escape).
#include "widgets/overlay.h"

#include <QtCore/QVariant>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace quilta::office {

// A centred dark panel at most `maxWidth` wide and 24 px clear of the window's edges.
class OfficeDarkDialog : public Overlay {
    Q_OBJECT
public:
    OfficeDarkDialog(QWidget* window, const QString& title, double titleSize, double maxWidth);

    // Where the content goes (under the title).
    QVBoxLayout* body() const { return body_; }
    // Closes with `value` (none: closed without a choice).
    void finish(std::optional<QVariant> value);
    // What the dialog closed with; awaited by the exchange that opened it.
    Pending<QVariant> result() const { return result_; }

    static QColor background() { return QColor(0x1C, 0x18, 0x28); }
    static QColor content() { return QColor(0xE6, 0xE2, 0xF0); }
    static QColor amber() { return QColor(0xFF, 0xCF, 0x5A); }
    static QColor grey() { return QColor(0xA7, 0xA1, 0xBD); }
    // A label in the office's font.
    static QLabel* label(const QString& text, double px, int weight, const QColor& colour, QWidget* parent = nullptr);
    // A text button in the dialog's look; `filled` for the confirming one.
    static QWidget* button(const QString& text, bool filled, std::function<void()> pressed, QWidget* parent = nullptr);

protected:
    void layoutPanel() override;

private:
    QVBoxLayout* body_ = nullptr;
    double maxWidth_;
    Pending<QVariant> result_;
};

}  // namespace quilta::office
