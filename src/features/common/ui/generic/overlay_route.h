#pragma once

#include "features/common/ui/generic/accessible_control.h"

#include <QPointer>
#include <QWidget>

class ModalBarrier;
class QScrollArea;

// A dialog or bottom sheet shown over a screen inside the main window: a modal barrier over the
// whole screen with the content framed on top, sized again whenever the content's size changes
// (content taller than the room scrolls). It opens with the focus on the first control of the
// content and gives the focus back to the control that opened it (the barrier's rule). A tap
// outside the content or Escape closes it. Closing hides it at once and deletes it later, so an
// action run after closing can open another overlay over the screen. Screen readers meet a modal
// dialog named by the content's accessible name (its title or question), whose first control is
// described by the content's accessible description (else by that name); the screen under it
// leaves their tree while it shows. UI thread; owned by the screen it covers.
class OverlayRoute final : public QWidget, public AccessibleControl
{
    Q_OBJECT
public:
    enum class Kind { dialog, sheet };

    // Shows `content` (ownership taken) over `screen`.
    static OverlayRoute* showDialog(QWidget* screen, QWidget* content);
    // Sheets take the width of the screen and at most 0.9 of its height; top corners round 20.
    static OverlayRoute* showSheet(QWidget* screen, QWidget* content);
    // Closes the overlay that holds `inside`; false when it is in none.
    static bool closeFrom(QWidget* inside);

    void close();
    QWidget* content() const { return content_; }
    Kind kind() const { return kind_; }

    QAccessible::Role accessibleRole() const override { return QAccessible::Dialog; }
    void addAccessibleState(QAccessible::State& state) const override { state.modal = true; }
    bool listsChildren() const override { return true; }

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OverlayRoute(QWidget* screen, QWidget* content, Kind kind);
    void place();
    void describeFirstControl();
    ModalBarrier* barrier_;
    QWidget* frame_;
    QScrollArea* view_;
    QWidget* content_;
    Kind kind_;
    bool closing_ = false;
};
