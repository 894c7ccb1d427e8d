#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class ModalBarrier;
class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

// The open list of the house drop-down, inside the window of the drop-down (a separate popup window
// would not be part of the window's accessibility tree): a clear barrier over the window, so a tap
// outside or Escape closes the list, and on it one button per entry, named by its label. Screen
// readers meet a list named like the drop-down whose items are the entries, the chosen one
// selected; the page under the list leaves their tree while it is open. As wide as the widest entry
// and at least as wide as the drop-down; below the drop-down, or above it when there is more room
// there. Opens with the focus on the chosen entry; Up and Down move, Enter or Space picks (as on
// any button); closing gives the focus back to the drop-down. UI thread; a child of the window,
// deleted after it closes.
class PlainDropdownMenu final : public QWidget
{
    Q_OBJECT
public:
    static PlainDropdownMenu* open(QWidget* dropdown, const QStringList& labels, int selectedIndex, int fontSize);

    // Shows other entries while open (the chosen one takes the focus); with the same entries only
    // the chosen one changes.
    void setEntries(const QStringList& labels, int selectedIndex);
    QList<QAbstractButton*> entries() const { return entries_; }
    void close();

signals:
    void picked(int index);
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PlainDropdownMenu(QWidget* dropdown, int fontSize);
    void build(const QStringList& labels);
    void place();
    void moveFocus(int step);
    QPointer<QWidget> dropdown_;
    ModalBarrier* barrier_;
    QScrollArea* scroll_;
    QVBoxLayout* column_;
    QStringList labels_;
    QList<QAbstractButton*> entries_;
    int fontSize_;
    bool closing_ = false;
};
