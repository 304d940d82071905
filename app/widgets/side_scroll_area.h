#pragma once
// SideScrollArea: a one-line strip (of chips, say) that scrolls sideways when it does not fit.
// Without a scroll bar the rest must still be reachable: the mouse wheel scrolls it sideways,
// a small arrow at each edge that hides content moves it by most of a width, and a control that
// takes the keyboard focus is scrolled into view.
#include "app_export.h"

#include <QtWidgets/QScrollArea>

class QToolButton;

namespace quilta {

class QUILTA_APP_EXPORT SideScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit SideScrollArea(QWidget* parent = nullptr);

    // Whether content is hidden beyond the left or the right edge (its arrow is shown).
    bool hidesLeft() const;
    bool hidesRight() const;
    QToolButton* leftArrow() const { return left_; }
    QToolButton* rightArrow() const { return right_; }
    // One arrow's step: most of the visible width.
    void step(int direction);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void placeArrows();

    QToolButton* left_;
    QToolButton* right_;
};

}  // namespace quilta
