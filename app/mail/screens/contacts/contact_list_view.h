#pragma once
// The address book's list: a model over the display list (letter headers 34 px, contact rows
// 64 px), a view that paints them and tells a row's tap from a tap on its compose button, and
// the letter rail that jumps to a letter's header.
#include "app_export.h"
#include "mail/screens/contacts/contact_rules.h"

#include <QtCore/QAbstractListModel>
#include <QtWidgets/QListView>
#include <QtWidgets/QWidget>

namespace lettra {

class QUILTA_APP_EXPORT ContactListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { HeaderRole = Qt::UserRole + 1, ContactRole };
    using QAbstractListModel::QAbstractListModel;
    // `sections` items point into `contacts`.
    void setList(QList<Contact> contacts, contacts::Sections sections);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The contact of a list row; none for a header.
    const Contact* contactAt(int row) const;
    QString headerAt(int row) const;
    const contacts::Sections& sections() const { return sections_; }
    const QList<Contact>& visible() const { return visible_; }

private:
    QList<Contact> visible_;
    contacts::Sections sections_;
};

class QUILTA_APP_EXPORT ContactListView : public QListView {
    Q_OBJECT
public:
    explicit ContactListView(ContactListModel* model, QWidget* parent = nullptr);
    ContactListModel* contactModel() const { return model_; }
    // The compose button's box in a contact row.
    static QRect sendRect(const QRect& row);
    // Jumps to a letter's header without animation, clamped to the scroll range.
    void jumpTo(const QString& letter);
    int maxScroll() const;

Q_SIGNALS:
    void openRequested(const Contact& contact);
    void composeRequested(const Contact& contact);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    ContactListModel* model_;
};

// The 24 px letter column beside the list.
class QUILTA_APP_EXPORT LetterRail : public QWidget {
    Q_OBJECT
public:
    explicit LetterRail(QWidget* parent = nullptr);
    void setLetters(const QStringList& letters);
    QStringList letters() const { return letters_; }
    // The letter under a vertical position (clamped), empty when none.
    QString letterAt(double y) const;

Q_SIGNALS:
    void picked(const QString& letter);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    QStringList letters_;
};

}  // namespace lettra
