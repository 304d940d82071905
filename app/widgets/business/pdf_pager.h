#pragma once
// The PDF view of the document viewer: every page one below the other (8 px apart, painted over
// white on the dark page), zoomed from the fitted width (1) up to 12 times it. Ctrl+wheel zooms
// around the pointer, a double-click zooms in to 2.5 around the click or back to the fitted
// width, each move animated over 200 ms. Only the visible part of a page is rendered, so deep
// zooms of large pages stay small in memory.
//
// PdfPager adds the bottom bar: previous and next page with the page counter (documents of more
// than one page) and the zoom button that shows the zoom and returns to the fitted width.
#include "app_export.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariantAnimation>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QWidget>

#include <optional>

class QPdfDocument;
class QLabel;

namespace quilta {

class IconBtn;
class KButton;

class QUILTA_APP_EXPORT PdfPageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr double kMinZoom = 1;
    static constexpr double kMaxZoom = 12;
    static constexpr int kGap = 8;
    static constexpr int kMoveMs = 200;

    explicit PdfPageView(QWidget* parent = nullptr);
    ~PdfPageView() override;

    // Opens the file; loaded() or failed() follows.
    void open(const QString& path);
    QPdfDocument* document() const { return document_; }
    int pageCount() const;
    bool isLoaded() const { return pageCount() > 0; }
    // 1-based page at the middle of the view.
    int currentPage() const { return current_; }
    // The zoom relative to the fitted width.
    double zoom() const { return zoom_; }
    // Pixels per PDF point at the fitted width.
    double fitScale() const;

    void goToPage(int page);
    // Moves the zoom to `target` keeping the view point `anchor` still (animated unless off).
    void moveZoom(double target, QPointF anchor);
    void setZoomNow(double target, QPointF anchor);
    void resetZoom();
    // What a double-click at `point` does.
    void toggleZoomAt(QPointF point);

    // Renders the part `clip` (in page pixels at `scale`) of a page over white.
    static QImage renderClip(QPdfDocument* document, int pageIndex, double scale, const QRect& clip);

signals:
    void loaded(int pageCount);
    void failed(const QString& text);
    void pageChanged(int page);
    void zoomChanged(double zoom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void relayout();
    QRectF pageRect(int index) const;  // in content coordinates
    void followCurrentPage();

    QPdfDocument* document_;
    double zoom_ = 1;
    int current_ = 1;
    QList<double> pageTops_;
    double contentWidth_ = 0;
    QVariantAnimation anim_;
    QPointF animAnchor_;
    struct Tile {
        int page = -1;
        double scale = 0;
        QRect clip;
        QImage image;
    };
    QList<Tile> tiles_;
};

class QUILTA_APP_EXPORT PdfPager : public QWidget {
    Q_OBJECT
public:
    explicit PdfPager(const QString& path, QWidget* parent = nullptr);
    PdfPageView* view() const { return view_; }
    // The zoom button's text ("100%" …) and the page counter ("Page 1 of 3", empty for one page).
    QString zoomText() const;
    QString counterText() const;
    IconBtn* previousButton() const { return prev_; }
    IconBtn* nextButton() const { return next_; }
    KButton* zoomButton() const { return zoomBtn_; }
    std::optional<QString> errorText() const { return error_; }

private:
    void refreshBar();

    PdfPageView* view_;
    QWidget* bar_;
    IconBtn* prev_;
    IconBtn* next_;
    QLabel* counter_;
    KButton* zoomBtn_;
    std::optional<QString> error_;
};

}  // namespace quilta
