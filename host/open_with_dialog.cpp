/*
 * Shows a searchable list of applications and hands back the one picked. Each application row
 * stores its index into the dialog's own copy of the list, while headings store none, and that
 * difference decides what can be filtered, preselected or chosen. The Open button follows the same
 * test that yields the choice, so it is refreshed after selection and filter changes.
 */
#include "open_with_dialog.h"

#include <QtGui/QIcon>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace host {

namespace {

constexpr int kAppIndexRole = Qt::UserRole + 1;

QListWidgetItem* heading(const QString& text) {
    auto* item = new QListWidgetItem(text);
    // Without flags the row can be neither selected nor activated.
    item->setFlags(Qt::NoItemFlags);
    QFont f = item->font();
    f.setBold(true);
    item->setFont(f);
    return item;
}

}  // namespace

OpenWithDialog::OpenWithDialog(const QString& fileName, QList<ApplicationInfo> apps, int recommended, QWidget* parent)
    : QDialog(parent), apps_(std::move(apps)) {
    setObjectName(QStringLiteral("openWithDialog"));
    setWindowTitle(tr("Open With"));
    resize(420, 480);

    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("Choose an application to open “%1”.").arg(fileName), this);
    label->setWordWrap(true);
    // Plain text shows a file name such as "<b>x</b>.txt" literally instead of as markup.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);

    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("filter"));
    filter_->setPlaceholderText(tr("Search applications"));
    filter_->setClearButtonEnabled(true);
    layout->addWidget(filter_);

    list_ = new QListWidget(this);
    list_->setObjectName(QStringLiteral("applications"));
    list_->setIconSize(QSize(24, 24));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(list_, 1);

    // Clamped to the list size. With five applications and two recommended, headings precede
    // indexes 0 and 2, so the applications sit in rows 1, 2, 4, 5 and 6. With none recommended
    // there are no headings; with all recommended the second one never appears.
    const int recommendedCount = qBound(0, recommended, int(apps_.size()));
    for (int i = 0; i < apps_.size(); ++i) {
        if (i == 0 && recommendedCount > 0) list_->addItem(heading(tr("Recommended applications")));
        if (i == recommendedCount && recommendedCount > 0) list_->addItem(heading(tr("Other applications")));
        const ApplicationInfo& app = apps_.at(i);
        auto* item = new QListWidgetItem(QIcon::fromTheme(app.icon), app.name);
        // Row numbers are shifted by the headings, so the index is kept on the item.
        item->setData(kAppIndexRole, i);
        item->setToolTip(app.id);
        list_->addItem(item);
    }
    if (apps_.isEmpty()) list_->addItem(heading(tr("No applications found")));

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons_);

    connect(buttons_, &QDialogButtonBox::accepted, this, [this] { if (chosen()) accept(); });
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemSelectionChanged, this, &OpenWithDialog::updateButtons);
    connect(list_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        if (item && item->data(kAppIndexRole).isValid()) accept();
    });
    connect(filter_, &QLineEdit::textChanged, this, &OpenWithDialog::applyFilter);

    // Preselects the first application, skipping a heading in row 0.
    for (int row = 0; row < list_->count(); ++row) {
        if (list_->item(row)->data(kAppIndexRole).isValid()) { list_->setCurrentRow(row); break; }
    }
    // Needed for an empty list, where no selection change would ever disable Open.
    updateButtons();
    list_->setFocus();
}

std::optional<ApplicationInfo> OpenWithDialog::chosen() const {
    const QListWidgetItem* item = list_->currentItem();
    // A row hidden by the filter stays current, so being current is not enough: it must also be
    // visible and selected.
    if (!item || item->isHidden() || !item->isSelected()) return std::nullopt;
    const QVariant index = item->data(kAppIndexRole);
    if (!index.isValid()) return std::nullopt;
    return apps_.value(index.toInt());
}

void OpenWithDialog::applyFilter(const QString& text) {
    const QString needle = text.trimmed();
    for (int row = 0; row < list_->count(); ++row) {
        QListWidgetItem* item = list_->item(row);
        if (!item->data(kAppIndexRole).isValid()) {
            item->setHidden(!needle.isEmpty());  // headings only make sense for the full list
            continue;
        }
        // Matches anywhere in the displayed name, so "edit" finds "Text Editor"; the id is not
        // searched.
        item->setHidden(!needle.isEmpty() && !item->text().contains(needle, Qt::CaseInsensitive));
    }
    // Hiding a row does not change the selection and so sends no signal. Open goes off when the
    // selected row is filtered out and comes back when it reappears.
    updateButtons();
}

void OpenWithDialog::updateButtons() {
    buttons_->button(QDialogButtonBox::Open)->setEnabled(chosen().has_value());
}

}  // namespace host
