#pragma once
// The own business card as the company prints it: a front (logo, name block, contact rows,
// divisions, slogan, QR codes of the person's web links) and a back (wordmark emblem, wordmark,
// tagline), each laid out on a fixed 910 × 550 canvas (91 × 55 mm at 10 units per millimetre)
// that is scaled as a whole. The painted picture is kept per size and redrawn when the data or
// one of its images changes.
#include "app_export.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>

class QPainter;

namespace quilta {

inline constexpr double kCardCanvasW = 910;
inline constexpr double kCardCanvasH = 550;
// Design pixels (96 per inch) to canvas units: 10 units per mm × 0.26458 mm per pixel.
inline constexpr double kCardPx = 2.6458;

// The build's own neutral texts for a company without a template.
QUILTA_APP_EXPORT QString defaultCardNameMark();
QUILTA_APP_EXPORT QString defaultCardCompanyName();
QUILTA_APP_EXPORT QString defaultCardSlogan();

struct QUILTA_APP_EXPORT BusinessCardData {
    QString name, romajiName, department, title;
    QString mobile, email, linkedinUrl, instagramUrl;
    QString companyName, postal, address, phone, fax, siteUrl;
    QString tagline, slogan, logoUrl, wordmarkUrl;
    QStringList divisions;

    // More than 8 code points once every white space and U+3000 is removed.
    bool compactName() const;
    // Department and title (the non-blank ones, trimmed) joined by " · ".
    QString role() const;
    bool operator==(const BusinessCardData&) const = default;
};

// One contact row of the front: its icon and its text.
struct QUILTA_APP_EXPORT CardContactRow {
    QString icon;
    QString text;
    bool operator==(const CardContactRow&) const = default;
};
// The front's contact rows, in order, only those with text.
QUILTA_APP_EXPORT QList<CardContactRow> cardContactRows(const BusinessCardData& d);
// The front's QR entries (label, address as stored) in the order LinkedIn, site, Instagram.
QUILTA_APP_EXPORT QList<QPair<QString, QString>> cardQrEntries(const BusinessCardData& d);
// The icon of a division keyword: gear/cog, truck, bullhorn, network, else a default.
QUILTA_APP_EXPORT QString cardDivisionIcon(const QString& keyword);

// Painters of the whole canvas (910 × 550 units, the painter already scaled to it).
// `images` answers the picture of an address at a decode width: loaded, still loading (null image,
// not failed) or failed.
struct QUILTA_APP_EXPORT CardPicture {
    QImage image;
    bool failed = false;
};
using CardImageSourceFn = std::function<CardPicture(const QString& url, int decodeWidth)>;
QUILTA_APP_EXPORT void paintCardFront(QPainter& p, const BusinessCardData& d, const QStringList& divisionIcons,
                                      const CardImageSourceFn& images);
QUILTA_APP_EXPORT void paintCardBack(QPainter& p, const BusinessCardData& d, const CardImageSourceFn& images);

// The box of the card inside `area` (aspect 910 : 550, centred, as large as fits).
QUILTA_APP_EXPORT QRectF cardFrameRect(const QRectF& area);

// One face in its frame: a soft shadow below a box of the card's aspect, the canvas scaled into it.
class QUILTA_APP_EXPORT BusinessCardFaceView : public QWidget {
    Q_OBJECT
public:
    explicit BusinessCardFaceView(QWidget* parent = nullptr);
    void setMaxWidth(double maxWidth);
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    // The picture as painted at `size` (device pixels), from the cache when it is there.
    QImage picture(const QSize& size, double dpr = 1.0);
    int cachedPictures() const { return int(cache_.size()); }

protected:
    virtual void paintCanvas(QPainter& p) = 0;
    void invalidate();
    void paintEvent(QPaintEvent* event) override;
    CardPicture imageFor(const QString& url, int decodeWidth);

private:
    void onImageUpdated(const QString& key);
    QHash<QString, QImage> cache_;
    QStringList watched_;
    double maxWidth_ = 560;
};

class QUILTA_APP_EXPORT BusinessCardFront : public BusinessCardFaceView {
    Q_OBJECT
public:
    explicit BusinessCardFront(QWidget* parent = nullptr);
    void setData(const BusinessCardData& data, const QStringList& divisionIcons);
    const BusinessCardData& data() const { return data_; }

protected:
    void paintCanvas(QPainter& p) override;

private:
    BusinessCardData data_;
    QStringList icons_;
};

class QUILTA_APP_EXPORT BusinessCardBack : public BusinessCardFaceView {
    Q_OBJECT
public:
    explicit BusinessCardBack(QWidget* parent = nullptr);
    void setData(const BusinessCardData& data);
    const BusinessCardData& data() const { return data_; }

protected:
    void paintCanvas(QPainter& p) override;

private:
    BusinessCardData data_;
};

}  // namespace quilta
