#pragma once
// One case (or one quote, which the server keeps as a case) on the business server. The case and
// its ticket load together and show only together; then each product with files loads its file
// list side by side. Sections the application draws itself are native tabs (the board, the basic
// information, the products and, for a quote, its amounts); every other section is a web tab
// that sends the user to the web site. Files open in the document viewer. Never changes the case.
#include "api/modules/module_records.h"
#include "app_export.h"

#include <QCoro/QCoroTask>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtWidgets/QWidget>

#include <exception>
#include <optional>

class QStackedWidget;
class QTabBar;

namespace quilta {

class KAppBar;

class QUILTA_APP_EXPORT VudizuCaseScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCentreFrom = 980;
    static constexpr int kColumnWidth = 940;

    // With a quote row the page is in quote mode; `labels` are the quote list's labels.
    VudizuCaseScreen(qint64 caseId, std::optional<QJsonObject> caseRow = {}, std::optional<QJsonObject> quoteRow = {},
                     QJsonObject labels = {}, QWidget* parent = nullptr);

    bool quoteMode() const { return quoteRow_.has_value(); }
    // The tab keys in order: the case's "tabs", else the defaults of the mode.
    QStringList tabKeys() const;
    bool isNative(const QString& key) const;
    // The tab's own web address (even when empty), else the case's.
    QString tabUrl(const QString& key) const;
    QString titleText() const;
    // The side margin of the page column for an available width.
    static int sideMargin(int width);

    bool loading() const { return loading_; }
    std::exception_ptr error() const { return error_; }
    const std::optional<QJsonObject>& caseData() const { return caseData_; }
    QTabBar* tabBar() const { return tabs_; }
    QString currentTab() const;
    const QHash<qint64, QList<AttachmentEntry>>& productFiles() const { return files_; }

    QCoro::Task<void> load();
    // Opens one file of a product (as a tap on its row).
    void openFile(const AttachmentEntry& entry, qint64 productId);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> loadFiles(qint64 productId);
    void rebuild();
    void rebuildPages();
    QWidget* page(const QList<QWidget*>& children);
    QWidget* tabPage(const QString& key);
    QWidget* board();
    QWidget* basic();
    QWidget* productsPage();
    QWidget* quoteMoney();
    QWidget* webHint(const QString& key, bool big);
    QWidget* block(const QString& title, const QList<QWidget*>& children, QWidget* trailing = nullptr);
    QWidget* kv(const QString& label, const QString& value, std::optional<QColor> color = {});
    QWidget* fileList(const QJsonObject& product);
    QString label(const QString& key, const QString& fallback) const;

    qint64 caseId_;
    std::optional<QJsonObject> caseRow_;
    std::optional<QJsonObject> quoteRow_;
    QJsonObject labels_;
    QJsonObject initialRow_;
    std::optional<QJsonObject> caseData_;
    std::optional<QJsonObject> ticket_;
    std::exception_ptr error_;
    bool loading_ = true;
    QHash<qint64, QList<AttachmentEntry>> files_;
    QHash<qint64, std::exception_ptr> fileErrors_;
    bool tabsShown_ = false;

    KAppBar* bar_;
    QWidget* refreshBtn_ = nullptr;
    QWidget* webBtn_ = nullptr;
    QTabBar* tabs_;
    QStackedWidget* body_;
    QList<QWidget*> pages_;
    QStringList pageKeys_;
};

}  // namespace quilta
