#include "screens/home/home_pages.h"

#include "screens/home/unavailable_page.h"

#include <QtCore/QLoggingCategory>
#include <QtGui/QDesktopServices>
#include <QtWidgets/QStackedLayout>

namespace quilta {

Q_LOGGING_CATEGORY(lcHomePages, "quilta-home")

HomePages::HomePages(QWidget* panes, QWidget* parent) : QWidget(parent), panes_(panes) {
    setObjectName(QStringLiteral("rail-pages"));
    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    if (!panes_) {
        panes_ = new QWidget();
        panes_->setObjectName(QStringLiteral("chats"));
    }
    stack_->addWidget(panes_);
    opener_ = [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

void HomePages::setPageFactory(const QString& key, PageFactory factory) { factories_.insert(key, std::move(factory)); }

QWidget* HomePages::shownWidget() const { return stack_->currentWidget(); }

void HomePages::openItem(const MenuItemData& item) {
    pendingTitle_ = navItemLabel(item);
    openNavTarget(*this, item);
    pendingTitle_.clear();
}

void HomePages::selectTab(HomeTab tab) {
    if (tab_ == tab) return;
    tab_ = tab;
    emit tabChanged(tab);
}

void HomePages::openPage(const QString& key) {
    if (!pages_.contains(key)) {
        const QString title = pendingTitle_.isEmpty() ? key : pendingTitle_;
        const QString factoryKey = key.section(QLatin1Char('/'), 0, 0);
        const PageFactory factory = factories_.value(factoryKey);
        QWidget* page = factory ? factory(key, title) : nullptr;
        if (!page) page = new UnavailablePage(key, title);
        pages_.insert(key, page);
        stack_->addWidget(page);
    }
    showKey(key);
}

void HomePages::closePage() { showKey(std::nullopt); }

void HomePages::showKey(const std::optional<QString>& key) {
    QWidget* target = key ? pages_.value(*key) : panes_.data();
    if (!target) return;
    stack_->setCurrentWidget(target);
    if (shown_ == key) return;
    shown_ = key;
    emit pageChanged(key);
}

bool HomePages::isOpenableAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (!url.isValid()) return false;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) return !url.host().isEmpty();
    return scheme == QLatin1String("mailto") || scheme == QLatin1String("tel");
}

void HomePages::openExternal(const QString& address) {
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!isOpenableAddress(url)) {
        qCInfo(lcHomePages) << "an address with another scheme is not opened";
        emit externalRefused(address);
        return;
    }
    if (opener_) opener_(url);
}

void HomePages::openReport(qint64 id) { openPage(QStringLiteral("report/") + QString::number(id)); }

void HomePages::openVudizuCase(qint64 id) { openPage(QStringLiteral("vudizu_case/") + QString::number(id)); }

void HomePages::openModule(const QString& moduleKey, const QString& label) {
    const QString saved = pendingTitle_;
    if (!label.isEmpty()) pendingTitle_ = label;
    openPage(QStringLiteral("screen:") + moduleKey);
    pendingTitle_ = saved;
}

void HomePages::dropRetainedPage(const QString& key) {
    QWidget* page = pages_.take(key);
    if (!page) return;
    if (shown_ == key) showKey(std::nullopt);
    stack_->removeWidget(page);
    page->deleteLater();
}

}  // namespace quilta
