#pragma once
// The signed-in user's own business card as the company prints it, front and back, with the ways
// to hand it on: the QR code, the public profile, the company's PDF and the share sheet. Shows
// MyCardController's state; reloads whenever any card changes.
#include "app_export.h"
#include "screens/partners/my_card_state.h"

#include <QtWidgets/QWidget>

class QLabel;

namespace quilta {

class BusinessCardBack;
class BusinessCardFront;
class IconBtn;
class KAppBar;
class KButton;
class PartnersStatusBlock;
class RefreshArea;
class Spinner;

// The light panel holding both faces under their captions: side by side from 760 wide (each at
// most 560, 26 apart), else one above the other (each at most 520, 18 apart).
class QUILTA_APP_EXPORT MyCardFacesPanel : public QWidget {
    Q_OBJECT
public:
    explicit MyCardFacesPanel(QWidget* parent = nullptr);
    void setData(const BusinessCardData& data, const QStringList& divisionIcons);
    bool sideBySide() const { return sideBySide_; }
    BusinessCardFront* front() const { return front_; }
    BusinessCardBack* back() const { return back_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place(int width);
    QLabel* frontCaption_;
    QLabel* backCaption_;
    BusinessCardFront* front_;
    BusinessCardBack* back_;
    bool sideBySide_ = false;
};

class QUILTA_APP_EXPORT MyCardScreen : public QWidget {
    Q_OBJECT
public:
    explicit MyCardScreen(QWidget* parent = nullptr);

    MyCardController* controller() const { return controller_; }
    // The page's parts, for tests.
    IconBtn* editButton() const { return edit_; }
    MyCardFacesPanel* faces() const { return faces_; }
    KButton* qrButton() const { return qr_; }
    KButton* profileButton() const { return profile_; }
    KButton* pdfButton() const { return pdf_; }
    KButton* shareButton() const { return share_; }
    QLabel* hint() const { return hint_; }
    PartnersStatusBlock* statusBlock() const { return status_; }
    QWidget* actionsColumn() const { return actions_; }

    void showQr();
    void share();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void placeActions();

    MyCardController* controller_;
    KAppBar* bar_;
    IconBtn* edit_;
    PartnersStatusBlock* status_;
    Spinner* spinner_;
    RefreshArea* refresh_;
    MyCardFacesPanel* faces_;
    QWidget* actions_;
    KButton* qr_;
    KButton* profile_;
    KButton* pdf_;
    KButton* share_;
    QLabel* hint_;
};

}  // namespace quilta
