#pragma once
// The look every mail dialog shares: the dialog drawn as a card (the theme's surface, a thin
// border, rounded corners) and a scrim that dims the window behind while the dialog is shown,
// with the card's soft shadow painted on it. The shadow and the corners need no compositing
// desktop (the shadow lies on the scrim, the corners are the window's shape). Put on a dialog
// once, after it is built:
//     MailDialogShell::dress(dialog);
// The scrim goes when the dialog is hidden or destroyed.
#include "app_export.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QDialog;
class QWidget;

namespace lettra {

class QUILTA_APP_EXPORT MailDialogShell : public QObject {
    Q_OBJECT
public:
    static constexpr int kShadow = 18;  // how far the shadow reaches past the card
    static constexpr int kRadius = 14;

    static MailDialogShell* dress(QDialog* dialog);
    static MailDialogShell* of(const QDialog* dialog);

    // The dimmed cover over the window behind, while the dialog is shown (else null).
    QWidget* scrim() const { return scrim_.data(); }
    // The card's rectangle inside the dialog (the whole dialog).
    QRect cardRect() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MailDialogShell(QDialog* dialog);
    ~MailDialogShell() override;
    void showScrim();
    void hideScrim();
    void paintCard();

    QDialog* dialog_;
    QPointer<QWidget> scrim_;
};

}  // namespace lettra
