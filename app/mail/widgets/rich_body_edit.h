#pragma once
// The composer's body input: a QPlainTextEdit that mirrors a RichBodyController. Every edit is
// handed to the model (which re-aligns its flags and links), and the changed lines are drawn
// from the model's runs: bold, italic, underline, links underlined in the accent colour. The
// input method's preedit keeps its own underlined run. Ctrl+B, Ctrl+I and Ctrl+U toggle styles.
#include "app_export.h"
#include "mail/widgets/rich_body_controller.h"

#include <QtCore/QPointer>
#include <QtGui/QTextLayout>
#include <QtWidgets/QPlainTextEdit>

namespace lettra {

class QUILTA_APP_EXPORT RichBodyEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit RichBodyEdit(RichBodyController& model, QWidget* parent = nullptr);

    RichBodyController& model() const { return *model_; }
    // The formats the editor draws for a line (block) of the text.
    static QList<QTextLayout::FormatRange> lineFormats(RichBodyController& model, int from, int to, const QColor& linkColor);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void onContentsChange(int position, int removed, int added);
    void onCursor();
    void reload();
    void formatBlocks(int from, int to);
    void formatAll();
    QColor linkColor() const;

    QPointer<RichBodyController> model_;
    bool applying_ = false;
};

}  // namespace lettra
