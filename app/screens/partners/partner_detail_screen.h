#pragma once
// The page of one business card: its photos, name block, fields (viewed or edited), the actions
// its permissions allow, sharing and its history in the business server. Shows the state of
// PartnerDetailController. While editing, the first back leaves edit mode and the second leaves
// the page.
#include "app_export.h"
#include "screens/partners/partner_detail_state.h"
#include "shell/navigator.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QLabel;

namespace quilta {

class IconBtn;
class KAppBar;
class PartnerInfoLine;
class PartnersErrorBanner;
class PartnersStatusBlock;
class RefreshArea;
class Spinner;

class QUILTA_APP_EXPORT PartnerDetailScreen : public QWidget, public PopGuard {
    Q_OBJECT
public:
    explicit PartnerDetailScreen(qint64 id, QWidget* parent = nullptr);
    ~PartnerDetailScreen() override;

    bool mayPop() override;

    PartnerDetailController* controller() const { return controller_; }
    // Parts, for tests.
    KAppBar* appBar() const { return bar_; }
    IconBtn* starButton() const { return star_; }
    IconBtn* editButton() const { return edit_; }
    IconBtn* saveButton() const { return save_; }
    IconBtn* vestoButton() const { return vesto_; }
    PartnersStatusBlock* statusBlock() const { return status_; }
    PartnersErrorBanner* banner() const { return banner_; }
    QWidget* busyLine() const { return busyLine_; }
    QWidget* content() const;
    QWidget* editorFor(const QString& key) const { return editors_.value(key); }
    // The labels of the information lines now shown, in order.
    QStringList shownFieldLabels() const;
    // The widget named `objectName` inside the card content (rows, chips, faces).
    QWidget* part(const QString& objectName) const;

private:
    void render();
    void renderBar();
    void renderEdits();
    QWidget* buildContent();
    QWidget* buildFaces(const PartnerDetail& d, QWidget* parent);
    QWidget* buildPhotoChips(const PartnerDetail& d, QWidget* parent);
    QWidget* buildShareRow(const PartnerDetail& d, QWidget* parent);
    QWidget* buildHeader(const PartnerDetail& d, QWidget* parent);
    QWidget* buildFields(const PartnerDetail& d, QWidget* parent);
    QWidget* buildActions(const PartnerDetail& d, QWidget* parent);
    QWidget* buildDorvex(const PartnerDetail& d, QWidget* parent);
    void makeEditors(const PartnerDetail& d);
    void dropEditors();
    void openViewer(const QString& url);

    PartnerDetailController* controller_;
    KAppBar* bar_;
    IconBtn* star_;
    IconBtn* edit_;
    IconBtn* save_;
    Spinner* barSpinner_;
    IconBtn* vesto_;
    PartnersStatusBlock* status_;
    Spinner* spinner_;
    PartnersErrorBanner* banner_;
    QWidget* busyLine_;
    RefreshArea* refresh_;
    QWidget* stash_;
    QHash<QString, QWidget*> editors_;
    QHash<QString, QWidget*> dots_;
    bool editorsLive_ = false;
};

}  // namespace quilta
