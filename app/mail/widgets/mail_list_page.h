#pragma once
// The body of a mail list page below its bar: a small turning progress mark before the first
// answer, the failure with Retry, the empty state, or the page's own content (a list, or a
// column around one). The scheduled-send, search and folder pages show their lists this way.
#include "app_export.h"

#include <QtCore/QTimer>
#include <QtWidgets/QStackedWidget>

#include <exception>
#include <functional>

class QScrollArea;

namespace lettra {

class QUILTA_APP_EXPORT PageSpinner : public QWidget {
    Q_OBJECT
public:
    explicit PageSpinner(int size = 22, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {size_, size_}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    int size_;
    int phase_ = 0;
    QTimer timer_;
};

class QUILTA_APP_EXPORT MailListPage : public QStackedWidget {
    Q_OBJECT
public:
    explicit MailListPage(QWidget* parent = nullptr);

    // The page takes both widgets.
    void setContent(QWidget* content);
    void setEmpty(QWidget* empty);
    // A line under the progress mark ("Searching the server…").
    void setLoadingCaption(QWidget* caption);
    // Lays the failure card edge to edge instead of inside the usual margins.
    void setErrorFlush();

    void showLoading();
    void showEmpty();
    void showContent();
    // The failure card (object name `name`) with Retry running `retry`; it is built again only
    // when `error` is not the one already shown.
    void showError(std::exception_ptr error, std::function<void()> retry, const QString& name);

    QWidget* content() const { return content_; }

private:
    QWidget* loading_;
    QWidget* errorHolder_;
    QWidget* empty_ = nullptr;
    QWidget* content_ = nullptr;
    std::exception_ptr shownError_;
};

// A scroll area without a frame or a sideways bar over a body (the area's widget(), object name
// `bodyName`) filled with `background`, a colour of the theme.
QUILTA_APP_EXPORT QScrollArea* mailScrollList(const QString& bodyName, quint32 background, QWidget* parent);

}  // namespace lettra
