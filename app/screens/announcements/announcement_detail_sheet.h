#pragma once
// One announcement in full: its scope, title, author and date, the content in the language the
// reader picks among the translations, pictures and the attachment, validity, responsible
// people, who has seen it and the link to the business platform. Shown in a sheet that opens at
// 92 % of the window's height and can be dragged between 50 % and 97 %.
#include "app_export.h"
#include "screens/announcements/announcements_state.h"
#include "widgets/overlay.h"

#include <QtWidgets/QWidget>

class QScrollArea;
class QVBoxLayout;

namespace quilta {

class AnnouncementDetailSheet : public QWidget {
    Q_OBJECT
public:
    AnnouncementDetailSheet(AnnItem item, QJsonObject labels, std::function<void()> onClose, QWidget* parent = nullptr);

    const QString& lang() const { return lang_; }
    // Chooses a translation (the language chips do this).
    void setLang(const QString& code);
    QString shownTitle() const;
    QList<QJsonObject> shownBlocks() const;
    // The record changed (a mark-read that finished while the sheet was open): who has seen it
    // is shown anew, so the sheet and the card behind it count alike.
    void itemChanged();
    qint64 shownReaders() const { return shownReaders_; }

private:
    void rebuild();
    void openAddress(const QString& address, const QString& name);

    AnnItem item_;
    QJsonObject labels_;
    std::function<void()> onClose_;
    QString lang_;
    QVBoxLayout* column_;
    qint64 shownReaders_ = -1;
    bool shownRead_ = false;
};

// The layer that holds the sheet: 92 % high at first, dragged by its handle between 50 % and
// 97 %; dragging it well below half closes it, as do a click outside and Escape.
class QUILTA_APP_EXPORT AnnSheetLayer : public Overlay {
    Q_OBJECT
public:
    static constexpr double kInitial = 0.92;
    static constexpr double kMin = 0.50;
    static constexpr double kMax = 0.97;

    AnnSheetLayer(QWidget* window, QWidget* content);
    double fraction() const { return fraction_; }
    // A drag of the handle by `dy` pixels from where it started (down is positive).
    void dragBy(double dy);
    void dragEnd();

protected:
    void layoutPanel() override;

private:
    QScrollArea* scroll_;
    double fraction_ = kInitial;
    double start_ = kInitial;
    double drag_ = 0;
};

// Shows the sheet for `item`; completes when it closes. With `changes`, the sheet follows the
// record whenever the controller reports a change.
QUILTA_APP_EXPORT Pending<QVariant> showAnnouncementDetail(QWidget* context, AnnItem item, const QJsonObject& labels,
                                                           AnnouncementsController* changes = nullptr);

}  // namespace quilta
