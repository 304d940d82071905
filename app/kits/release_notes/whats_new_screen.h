#pragma once
// The history of release notes: every version up to the installed one with at least one note,
// newest first under month headings, 12 at a time (12 more by the button at the end or as soon
// as the end of the list comes into view), and the switch that turns the dialog after updates on
// or off. Opening it asks the feed again; offline it lists the stored and built-in notes.
#include "app_export.h"
#include "kits/release_notes/whats_new_data.h"
#include "kits/release_notes/whats_new_strings.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quilta::whatsnew {

class VarenoWhatsNew;
class WhatsNewButton;
class WhatsNewSwitch;

// What the history screen shows, without pixels.
struct QUILTA_APP_EXPORT WhatsNewHistory {
    static constexpr int kStep = 12;

    std::optional<WhatsNewData> document;  // none until loaded
    QString versionBase;                   // the installed version without its build number
    bool optedOut = false;
    int visible = kStep;

    bool loaded() const { return document.has_value(); }
    // Releases with at least one note, not newer than the installed version, newest first.
    QList<WhatsNewRelease> listed() const;
    int shownCount() const;
    int hiddenCount() const;
    // 12 more when some are hidden; false when nothing was hidden.
    bool grow();
    // The languages the listed notes are written in (their texts, not their titles).
    QStringList languages() const;
    // For each shown release, its month heading, or none when it shares the month of the release
    // shown before it.
    QList<std::optional<QString>> headings(const WhatsNewStrings& strings) const;
    // The "https://" pictures of the shown releases, to fetch ahead of display.
    QStringList prefetchList(const VarenoWhatsNew& controller) const;
};

class QUILTA_APP_EXPORT VarenoWhatsNewScreen : public QWidget {
    Q_OBJECT
public:
    explicit VarenoWhatsNewScreen(VarenoWhatsNew* controller, QWidget* parent = nullptr);
    ~VarenoWhatsNewScreen() override;

    const WhatsNewHistory& state() const { return state_; }
    const WhatsNewStrings& strings() const { return strings_; }
    bool isLoading() const { return !state_.loaded(); }

    // What leaving the screen does (set by whoever shows it).
    void setOnBack(std::function<void()> onBack) { onBack_ = std::move(onBack); }
    void back();

    // The parts as shown now (tests).
    QScrollArea* list() const { return list_; }
    WhatsNewSwitch* optOutSwitch() const { return switch_; }
    WhatsNewButton* moreButton() const { return more_; }
    bool moreShown() const;
    WhatsNewButton* backButton() const { return backButton_; }
    QString headerText() const;
    QString countText() const;
    QStringList headingTexts() const;
    QStringList releaseTitles() const;
    QString emptyText() const;

    // The switch: on shows the notes after updates. Stores the choice, then moves the switch.
    void setShowOnUpdate(bool on);
    // Shows 12 more releases (the button, or the end of the list in view).
    void showMore();

signals:
    void loaded();
    void grew();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QCoro::Task<void> loadAll();
    void buildBody();
    void appendReleases(int from, int to);
    void updateMore();
    void checkEnd();
    void prefetch();

    QPointer<VarenoWhatsNew> controller_;
    WhatsNewHistory state_;
    WhatsNewStrings strings_;
    std::function<void()> onBack_;
    QLabel* title_ = nullptr;
    WhatsNewButton* backButton_ = nullptr;
    QWidget* spinner_ = nullptr;
    QScrollArea* list_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* rows_ = nullptr;
    QLabel* header_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* empty_ = nullptr;
    WhatsNewSwitch* switch_ = nullptr;
    QWidget* moreRow_ = nullptr;
    WhatsNewButton* more_ = nullptr;
    QList<QLabel*> headings_;
    QList<QLabel*> releaseTitles_;
    int built_ = 0;  // releases with a section in the list
    bool endCheckQueued_ = false;
};

}  // namespace quilta::whatsnew
