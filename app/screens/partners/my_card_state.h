#pragma once
// The own business card's state without pixels: the card record of the card server and the
// company's card template of the business server, loaded together; what the faces show; the QR
// payload; the permission and failure states; sharing the card as its server-made vCard text.
// Loads carry a request number, so an older reply never replaces a newer one.
#include "api/partners/partners_records.h"
#include "app_export.h"
#include "screens/partners/business_card_face.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>

#include <functional>
#include <optional>

namespace quilta {

struct QUILTA_APP_EXPORT MyCardState {
    MyCard card;
    QJsonObject templ;
    bool loading = true;
    bool forbidden = false;
    std::optional<QString> error;
    bool nfcAvailable = false;
    bool nfcOn = false;
};

// What the body shows, decided in this order.
enum class MyCardBody { Forbidden, Spinner, Card, Failed };
QUILTA_APP_EXPORT MyCardBody myCardBody(const MyCardState& s);

// The faces' data from the card and the template (see the fallbacks in the source).
QUILTA_APP_EXPORT BusinessCardData myCardData(const MyCard& card, const QJsonObject& templ);
// The icon keywords of the template's divisions, parallel to the labels.
QUILTA_APP_EXPORT QStringList myCardDivisionIcons(const QJsonObject& templ);
// The trimmed public profile address, else the vCard text.
QUILTA_APP_EXPORT QString myCardQrPayload(const MyCard& card);
// The actions' side margins: (width − 560) / 2 above 720, else 16.
QUILTA_APP_EXPORT double myCardActionMargin(double windowWidth);
// Faces side by side from a panel of 760.
QUILTA_APP_EXPORT bool myCardFacesSideBySide(double panelWidth);

class QUILTA_APP_EXPORT MyCardController : public QObject {
    Q_OBJECT
public:
    explicit MyCardController(QObject* parent = nullptr);

    // Starts the first load and follows PartnersApi::revision from now on.
    void open();
    void load();
    const MyCardState& state() const { return s_; }
    MyCardBody body() const { return myCardBody(s_); }
    BusinessCardData data() const { return myCardData(s_.card, s_.templ); }
    QStringList divisionIcons() const { return myCardDivisionIcons(s_.templ); }
    QString qrPayload() const { return myCardQrPayload(s_.card); }
    bool showsPublicProfile() const;
    QString pdfUrl() const;
    // Writes "my_card.vcf" into the share folder; its path, or none (the failure was shown).
    std::optional<QString> prepareShareFile();
    int loadsStarted() const { return requestNo_; }

signals:
    void changed();

private:
    QCoro::Task<void> loadTask(int number);
    MyCardState s_;
    int requestNo_ = 0;
};

}  // namespace quilta
