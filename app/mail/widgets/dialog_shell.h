#pragma once
// The look every mail dialog shares: the dialog drawn as a card (the theme's surface, a thin
// border, rounded corners) with a soft shadow around it, and a scrim that dims the window behind
// while the dialog is shown. Put on a dialog once, after its layout is set:
//     MailDialogShell::dress(dialog);
// The shell widens the layout's margins by the shadow's room and removes the scrim when the
// dialog is hidden or destroyed.
#include "app_export.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QDialog;
class QWidget;

namespace lettra {

class QUILTA_APP_EXPORT MailDialogShell : public QObject {
    Q_OBJECT
public:
    static constexpr int kShadow = 18;  // room around the card for its shadow
    static constexpr int kRadius = 14;

    static MailDialogShell* dress(QDialog* dialog);
    static MailDialogShell* of(const QDialog* dialog);

    // The dimmed cover over the window behind, while the dialog is shown (else null).
    QWidget* scrim() const { return scrim_.data(); }
    // The card's rectangle inside the dialog.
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
