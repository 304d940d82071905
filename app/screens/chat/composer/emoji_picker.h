#pragma once
// The emoji page of the composer's media panel: a search field, a row of section tabs and one
// painted grid of the catalogue in sections (the recent emoji as they were when the picker
// opened, the live favourites, then the catalogue's categories), or the search results.
#include "app_export.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtGui/QPixmap>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

class QLabel;
class QScrollArea;
class QStackedWidget;

namespace quilta {

class SearchField;
class Spinner;

struct QUILTA_APP_EXPORT EmojiSection {
    QString id;
    QStringList emoji;
    bool operator==(const EmojiSection&) const = default;
};

// The section title for an id; an id outside the table is its own title.
QUILTA_APP_EXPORT QString emojiSectionLabel(const QString& id);
// The section id of a catalogue category: the built-in catalogue names its categories after the
// Unicode emoji groups ("smileys_and_emotion", "food_and_drink" …), the tabs by short ids.
QUILTA_APP_EXPORT QString emojiSectionIdOf(const QString& categoryId);
// The ids of the eleven tabs, in their order.
QUILTA_APP_EXPORT const QStringList& emojiSectionIds();
// Columns of the section grid for a width: at least 4, else one per 44 px after 12 px of margins.
QUILTA_APP_EXPORT int emojiGridColumns(double width);
// The emoji shown as a 26 px glyph (drawn once, then kept).
QUILTA_APP_EXPORT QPixmap emojiGlyph(const QString& emoji, double dpr);

// One painted grid of emoji cells: the sections with their headers and hints, or a flat list of
// search results. Click picks, right click or a long press toggles the favourite.
class QUILTA_APP_EXPORT EmojiGrid : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Sections, Results };
    static constexpr int kHeader = 30;
    static constexpr int kRow = 40;
    static constexpr int kCell = 44;
    static constexpr int kMargin = 6;
    static constexpr int kEndGap = 8;
    static constexpr int kLongPressMs = 500;

    explicit EmojiGrid(Mode mode, QWidget* parent = nullptr);

    void setSections(const QList<EmojiSection>& sections);
    void setResults(const QStringList& emoji);
    // Lays the grid out for a width and takes the height it needs.
    void layoutFor(int width);

    int columns() const { return columns_; }
    // (section id, top offset) of the last layout.
    const QList<QPair<QString, int>>& offsets() const { return offsets_; }
    // The emoji under a point, or "".
    QString emojiAt(const QPoint& pos) const;
    // The first cell showing `emoji` (invalid when none).
    QRect cellRect(const QString& emoji) const;

signals:
    void picked(const QString& emoji);
    void favoriteToggled(const QString& emoji);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Cell {
        QRect rect;
        QString emoji;
    };
    struct Block {
        QString id;
        int top = 0;
        bool empty = false;
    };
    void rebuild(int width);

    Mode mode_;
    QList<EmojiSection> sections_;
    QStringList results_;
    int columns_ = 8;
    int width_ = 0;
    QList<QPair<QString, int>> offsets_;
    QList<Cell> cells_;
    QList<Block> blocks_;
    QTimer longPress_;
    QString pressed_;
    bool longFired_ = false;
};

// One section tab: the section's icon with a short bar under the current one.
class QUILTA_APP_EXPORT EmojiTab : public QAbstractButton {
    Q_OBJECT
public:
    EmojiTab(const QString& id, QWidget* parent = nullptr);
    QString id() const { return id_; }
    void setCurrent(bool current);
    bool isCurrent() const { return current_; }
    QSize sizeHint() const override { return QSize(28, 36); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString id_;
    bool current_ = false;
};

class QUILTA_APP_EXPORT EmojiPickerView : public QWidget {
    Q_OBJECT
public:
    // `onSystemPalette` may be empty: then no palette button is shown.
    EmojiPickerView(std::function<void(const QString&)> onEmoji, std::function<void()> onSystemPalette,
                    QWidget* parent = nullptr);
    ~EmojiPickerView() override;

    // The sections as shown now: recent snapshot, live favourites, then the categories.
    QList<EmojiSection> sections() const;
    const QStringList& recentSnapshot() const { return recentSnapshot_; }
    bool snapshotTaken() const { return snapshotTaken_; }
    // The current section ("" while searching).
    QString currentSection() const;
    SearchField* searchField() const { return search_; }
    EmojiGrid* grid() const { return grid_; }
    EmojiGrid* results() const { return results_; }
    QScrollArea* gridScroll() const { return gridScroll_; }
    QLabel* noResults() const { return noResults_; }
    EmojiTab* tab(const QString& id) const;

    // A tab click: leaves the search, makes the section current and scrolls to it after the frame.
    void jump(const QString& id);
    // A click on a cell: hands the emoji over and marks it used.
    void pick(const QString& emoji);
    // A right click or long press: adds or removes the favourite and says which.
    QCoro::Task<void> toggleFavorite(QString emoji);

signals:
    // The favourite notice, also shown as a toast.
    void said(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void onScroll(int value);
    void syncTabs();

    std::function<void(const QString&)> onEmoji_;
    std::function<void()> onSystemPalette_;
    QStringList recentSnapshot_;
    bool snapshotTaken_ = false;
    QString current_ = QStringLiteral("recent");

    SearchField* search_ = nullptr;
    QList<EmojiTab*> tabs_;
    QStackedWidget* body_ = nullptr;
    Spinner* spinner_ = nullptr;
    QScrollArea* gridScroll_ = nullptr;
    EmojiGrid* grid_ = nullptr;
    QScrollArea* resultsScroll_ = nullptr;
    EmojiGrid* results_ = nullptr;
    QLabel* noResults_ = nullptr;
};

}  // namespace quilta
