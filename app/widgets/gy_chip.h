#pragma once
// GyChip: a rounded filter chip of the business modules: an optional icon (or a coloured dot
// when only a colour is given), the label on one line and, when given, a count after it. The
// selected chip is bold and tinted. GyChipSep: the thin separator between groups of chips.
#include "app_export.h"

#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>

#include <optional>

namespace quilta {

class QUILTA_APP_EXPORT GyChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit GyChip(const QString& label = {}, QWidget* parent = nullptr);
    void setLabel(const QString& label);
    QString label() const { return label_; }
    void setCount(std::optional<qint64> count);
    std::optional<qint64> count() const { return count_; }
    void setColor(std::optional<QColor> color);
    void setIconName(const QString& icon);
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    // The text shown: the label, then the count when given.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString label_;
    std::optional<qint64> count_;
    std::optional<QColor> color_;
    QString icon_;
    bool selected_ = false;
    bool hovered_ = false;
};

class QUILTA_APP_EXPORT GyChipSep : public QWidget {
    Q_OBJECT
public:
    explicit GyChipSep(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(13, 20); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quilta
