#pragma once
// Small views shared by the story editor and the text composer, and the notification card of
// the settings:
// - StorySendButton: the round blue send button with a count badge above one item.
// - StoryPrivacyButton: the compact audience pill on dark backgrounds; opens the privacy sheet.
// - StoryPushSwitchCard: "Notify me when someone posts a story", read from "story_prefs" and
//   saved with "story_prefs_save"; on until the first answer and not operable before it; a
//   failed save turns it back with a toast.
#include "app_export.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace quilta {

class QUILTA_APP_EXPORT StorySendButton : public QAbstractButton {
    Q_OBJECT
public:
    StorySendButton(std::function<void()> onTap, int count, QWidget* parent = nullptr);
    void setCount(int count);
    int count() const { return count_; }
    bool badgeShown() const { return count_ > 1; }
    QSize sizeHint() const override { return QSize(64, 62); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int count_;
};

class QUILTA_APP_EXPORT StoryPrivacyButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit StoryPrivacyButton(QWidget* parent = nullptr);
    QString label() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class QUILTA_APP_EXPORT StoryPushSwitchCard : public QWidget {
    Q_OBJECT
public:
    explicit StoryPushSwitchCard(QWidget* parent = nullptr);
    std::optional<bool> pushEnabled() const { return pushEnabled_; }
    bool busy() const { return busy_; }
    // What the switch shows and whether it can be operated.
    bool switchOn() const { return pushEnabled_.value_or(true); }
    bool operable() const { return pushEnabled_.has_value() && !busy_; }
    // Turns the switch as a click does (ignored while not operable).
    void toggle();

signals:
    void stateChanged();

private:
    void refresh();
    static void loadInto(StoryPushSwitchCard* card);
    static void saveFrom(StoryPushSwitchCard* card, bool value);
    std::optional<bool> pushEnabled_;
    bool busy_ = false;
    QAbstractButton* switch_ = nullptr;
};

}  // namespace quilta
