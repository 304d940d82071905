#pragma once
// The storage box of the account tab: one GET "quota" per box, a 7-px bar (running without a fill
// when the mailbox has no limit) and the usage line. The whole box is one tap target that opens the
// mailbox's plan page.
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtWidgets/QAbstractButton>

#include <exception>
#include <optional>

class QTimer;

namespace lettra {

// What the box shows of a "quota" reply.
struct QUILTA_APP_EXPORT QuotaBoxFigures {
    qint64 used = 0;
    qint64 limit = 0;
    bool unlimited = true;
    double ratio = 0;  // 0…1, only when limited

    // Reads the reply's "quota" map: whole bytes (fractions cut), unlimited when the map is
    // missing, says so, or the limit is below 1.
    static QuotaBoxFigures fromReply(const QJsonObject& reply);
    // Red above 0.9, amber above 0.75, else `accent`.
    quint32 colour(quint32 accent) const;
    // "<used><quota_used> · <app_quota_unlimited>" or "<used><quota_of><limit><quota_used>".
    QString line() const;
};

class QUILTA_APP_EXPORT QuotaBox : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr quint32 kRed = 0xFFD93025;
    static constexpr quint32 kAmber = 0xFFF9AB00;

    explicit QuotaBox(QWidget* parent = nullptr);
    ~QuotaBox() override;

    // The request starts with the first build (showing) of the box and is never repeated.
    void start();
    bool answered() const { return figures_.has_value(); }
    bool failed() const { return bool(error_); }
    const std::optional<QuotaBoxFigures>& figures() const { return figures_; }
    // The line under the title or the bar: loading, error or usage.
    QString lineText() const;
    // The running bar (no limit) is moving.
    bool running() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent*) override;

private:
    QCoro::Task<void> fetch();

    bool started_ = false;
    std::optional<QuotaBoxFigures> figures_;
    std::exception_ptr error_;
    QTimer* tick_ = nullptr;
    int phase_ = 0;
};

}  // namespace lettra
