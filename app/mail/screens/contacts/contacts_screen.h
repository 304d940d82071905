#pragma once
// The mailbox's address book (ContactsScreen): the app bar (new contact, import and export menu,
// refresh, also F5), the search field, five filter chips with their counts and the list grouped
// under initial letters with the letter rail. The contact pages and the composer open over it on
// its own page stack; closed() asks the host to take the page away.
#include "app_export.h"
#include "mail/screens/contacts/contacts_state.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QAbstractButton;
class QLineEdit;
class QProgressBar;
class QStackedWidget;
class QMenu;

namespace lettra {

class ContactListModel;
class ContactListView;
class KChip;
class LetterRail;
class PageStack;

class QUILTA_APP_EXPORT ContactsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ContactsScreen(QWidget* parent = nullptr);
    ~ContactsScreen() override;

    ContactsState* state() const { return state_; }
    PageStack* stack() const { return stack_; }
    ContactListView* listView() const { return list_; }
    ContactListModel* listModel() const { return model_; }
    LetterRail* rail() const { return rail_; }
    QLineEdit* searchField() const { return search_; }
    QList<KChip*> chips() const { return chips_; }
    QAbstractButton* newButton() const { return new_; }
    QMenu* menu() const { return menu_; }
    QProgressBar* progressBar() const { return progress_; }
    // "loading", "error", "list" or "empty".
    QString bodyCase() const { return bodyCase_; }
    QString emptyText() const { return emptyText_; }

    // The actions.
    QCoro::Task<void> reload();
    void openDetail(const Contact& contact);
    void compose(const Contact& contact);
    void newContact();
    QCoro::Task<void> importContacts();
    QCoro::Task<void> exportContacts(QString format);

Q_SIGNALS:
    void closed();

private:
    QWidget* buildMain();
    QWidget* buildToolbar(QWidget* parent);
    void follow();

    ContactsState* state_;
    PageStack* stack_ = nullptr;
    QWidget* main_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* spinner_ = nullptr;
    QWidget* errorHost_ = nullptr;
    QWidget* content_ = nullptr;
    QStackedWidget* listArea_ = nullptr;
    QWidget* listBox_ = nullptr;
    QWidget* emptyHost_ = nullptr;
    ContactListModel* model_ = nullptr;
    ContactListView* list_ = nullptr;
    LetterRail* rail_ = nullptr;
    QLineEdit* search_ = nullptr;
    QAction* clear_ = nullptr;
    QList<KChip*> chips_;
    QAbstractButton* new_ = nullptr;
    QMenu* menu_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QString bodyCase_;
    QString emptyText_;
    std::exception_ptr shownError_;
    int shownRevision_ = -1;
};

}  // namespace lettra
