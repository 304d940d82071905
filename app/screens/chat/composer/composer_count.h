#pragma once
// The small line under the composer that warns when a text nears or passes the server's message
// limits: how many characters it has, how many messages it will become, or that it is too long.
#include "app_export.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QLabel>

class QPlainTextEdit;

namespace quilta {

struct QUILTA_APP_EXPORT ComposerCountLine {
    enum class Tone { Hidden, Plain, Long, TooLong };
    Tone tone = Tone::Hidden;
    QString text;
    int parts = 0;
    bool operator==(const ComposerCountLine&) const = default;
};

// What the line shows for the field's text (read against MessageLimits now).
QUILTA_APP_EXPORT ComposerCountLine composerCountLine(const QString& text);
// A non-negative number with thousands separators: "." in Portuguese, "," otherwise.
QUILTA_APP_EXPORT QString formatThousands(qint64 n);
QUILTA_APP_EXPORT QColor composerCountColor(ComposerCountLine::Tone tone);

// The label itself: follows a text field and hides itself for ordinary short texts.
class QUILTA_APP_EXPORT ComposerCount : public QLabel {
    Q_OBJECT
public:
    explicit ComposerCount(QPlainTextEdit* field, QWidget* parent = nullptr);
    const ComposerCountLine& line() const { return line_; }
    // Reads the field again (the field's changes call it).
    void refresh();

private:
    QPointer<QPlainTextEdit> field_;
    ComposerCountLine line_;
};

}  // namespace quilta
