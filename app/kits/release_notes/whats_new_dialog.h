#pragma once
// The "What's new" dialog: pages through the notes of the releases it is given (one page per
// note, newest release first), with page dots, Back and Next, and "Got it" on the last page. A
// "Don't show again" box sets the flag that the close button and "Got it" return; any other way
// of closing returns nothing. The layout follows the window: wide (picture beside the text) when
// the window is wider than 1.3 times its height and lower than 560, narrow otherwise.
#include "app_export.h"
#include "kits/release_notes/whats_new_data.h"
#include "kits/release_notes/whats_new_strings.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <optional>

class QLabel;
class QVariantAnimation;
class QHBoxLayout;
class QVBoxLayout;

namespace quilta::whatsnew {

class VarenoWhatsNew;
class WhatsNewButton;
class WhatsNewCheckArea;
class WhatsNewImage;

struct QUILTA_APP_EXPORT WhatsNewDialogLayout {
    bool wide = false;
    int pagerHeight = 260;
    int maxWidth = 520;
    int marginH = 18;  // from the window's left and right edges
    int marginV = 24;  // from its top and bottom

    static WhatsNewDialogLayout forWindow(const QSize& window);
    bool operator==(const WhatsNewDialogLayout&) const = default;
};

class QUILTA_APP_EXPORT WhatsNewDialog : public QWidget {
    Q_OBJECT
public:
    struct Page {
        int release = 0;  // index into the releases
        int item = 0;     // index into that release's items
    };

    WhatsNewDialog(VarenoWhatsNew* controller, QList<WhatsNewRelease> releases, QString language, QWidget* parent = nullptr);
    ~WhatsNewDialog() override;

    const QList<Page>& pages() const { return pages_; }
    int pageCount() const { return int(pages_.size()); }
    int currentIndex() const { return index_; }
    bool dontShow() const { return dontShow_; }
    const WhatsNewStrings& strings() const { return strings_; }
    const WhatsNewDialogLayout& dialogLayout() const { return layout_; }
    // The pager's height as laid out (less than the layout's in a window too low for it).
    int pagerHeight() const;

    // The texts and controls as shown now.
    QString titleText() const;
    QString counterText() const;
    bool dotsShown() const;
    bool backShown() const;
    QString primaryText() const;
    // The version label beside the chip of page `index` (empty when not shown).
    QString versionLabel(int index) const;
    WhatsNewButton* closeButton() const { return closeButton_; }
    WhatsNewButton* backButton() const { return backButton_; }
    WhatsNewButton* primaryButton() const { return primaryButton_; }
    WhatsNewCheckArea* dontShowBox() const { return dontShowBox_; }
    // The picture view of page `index` (none while that page is not built).
    WhatsNewImage* pageImage(int index) const;

    // Lays the dialog out for a window of `size` (wide or narrow, pager height).
    void applyWindowSize(const QSize& size);
    // Where the dialog goes in a window of `size`.
    QRect placeIn(const QSize& size) const;

    void next();
    void back();
    // Makes page `index` current; buttons slide there in 260 ms.
    void goTo(int index, bool animate = true);
    // Closes with the don't-show flag as the result (the close button and "Got it").
    void finishWithFlag();

signals:
    void finished(std::optional<bool> result);
    void pageChanged(int index);

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    class Pager;
    class Dots;
    void buildPages();
    QWidget* buildPage(const Page& page);
    void refresh();

    QPointer<VarenoWhatsNew> controller_;
    QList<WhatsNewRelease> releases_;
    QString language_;
    WhatsNewStrings strings_;
    QList<Page> pages_;
    int index_ = 0;
    bool dontShow_ = false;
    bool finished_ = false;
    WhatsNewDialogLayout layout_;
    bool built_ = false;

    QVBoxLayout* root_ = nullptr;
    QHBoxLayout* header_ = nullptr;
    QHBoxLayout* footer_ = nullptr;
    QWidget* dotsRow_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* counter_ = nullptr;
    Pager* pager_ = nullptr;
    Dots* dots_ = nullptr;
    WhatsNewButton* closeButton_ = nullptr;
    WhatsNewButton* backButton_ = nullptr;
    WhatsNewButton* primaryButton_ = nullptr;
    WhatsNewCheckArea* dontShowBox_ = nullptr;
};

}  // namespace quilta::whatsnew
