#pragma once
// The shared components of the business record pages:
// - ModuleBlock: a section of a record page on a white, bordered, 12 px rounded box;
// - BlockHeader: a section title with its icon and an optional trailing view;
// - StatusBlock: the centred state of a whole page (empty, forbidden, failed, not found);
// - StatusPill and TagChip: a record's status and tags in the server's colours;
// - MoneyCard: the money summary of a quote;
// - forbiddenBody: the explanation under a no-permission title.
#include "api/modules/module_records.h"
#include "app_export.h"
#include "widgets/surfaces.h"

#include <QtCore/QMargins>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

#include <functional>

class QLabel;

namespace quilta {

class KButton;

// The server's message when it is not blank, else the built-in explanation.
QUILTA_APP_EXPORT QString forbiddenBody(const QString& message = {});

class QUILTA_APP_EXPORT ModuleBlock : public KCard {
    Q_OBJECT
public:
    explicit ModuleBlock(QWidget* child, const QMargins& padding = QMargins(14, 14, 14, 14), QWidget* parent = nullptr);
};

class QUILTA_APP_EXPORT BlockHeader : public QWidget {
    Q_OBJECT
public:
    BlockHeader(const QString& title, const QString& icon, QWidget* trailing = nullptr, QWidget* parent = nullptr);
    QString title() const;

private:
    QLabel* title_;
};

class QUILTA_APP_EXPORT StatusBlock : public QWidget {
    Q_OBJECT
public:
    // The button shows only when both a label and an action are given.
    StatusBlock(const QString& icon, const QString& title, const QString& message = {}, const QString& actionLabel = {},
                std::function<void()> action = {}, QWidget* parent = nullptr);
    QString title() const { return title_; }
    QString message() const { return message_; }
    KButton* actionButton() const { return button_; }

private:
    QString title_;
    QString message_;
    KButton* button_ = nullptr;
};

// A capsule with a one-line label in tone colours (fallbacks for empty or invalid texts).
class QUILTA_APP_EXPORT ToneCapsule : public QWidget {
    Q_OBJECT
public:
    ToneCapsule(const QString& label, const QColor& fg, const QColor& bg, double fontPx, int maxWidth, QWidget* parent);
    QString label() const { return label_; }
    QColor foreground() const { return fg_; }
    QColor background() const { return bg_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label_;
    QColor fg_;
    QColor bg_;
    double fontPx_;
    int maxWidth_;
};

class QUILTA_APP_EXPORT StatusPill : public ToneCapsule {
    Q_OBJECT
public:
    static constexpr QColor kFallbackFg{0x0A, 0x58, 0xCA};
    static constexpr QColor kFallbackBg{0xEF, 0xF6, 0xFF};
    StatusPill(const QString& label, const ModuleTone& tone, QWidget* parent = nullptr);
};

class QUILTA_APP_EXPORT TagChip : public ToneCapsule {
    Q_OBJECT
public:
    static constexpr QColor kFallbackFg{0x47, 0x55, 0x69};
    static constexpr QColor kFallbackBg{0xF1, 0xF5, 0xF9};
    explicit TagChip(const ModuleTag& tag, int maxWidth = 0, QWidget* parent = nullptr);
};

class QUILTA_APP_EXPORT MoneyCard : public QWidget {
    Q_OBJECT
public:
    explicit MoneyCard(const QuoteMoney& money, QWidget* parent = nullptr);
    // The rows as shown (label, amount text), top to bottom, without the divider and note.
    QList<QPair<QString, QString>> rows() const { return rows_; }

private:
    void addRow(const QString& label, double amount, bool emphasised);
    QList<QPair<QString, QString>> rows_;
};

}  // namespace quilta
