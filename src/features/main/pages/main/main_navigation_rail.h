#pragma once

#include <QWidget>

class NavigationRailTab;
class QToolButton;

// The main page's navigation rail: the destinations Sensors, Uploads and Settings (labels under
// the icons, the selected one in the primary colour, the others grey) and Help at its foot.
// Each destination is a Tab stop and a page tab for screen readers. Reports taps; the page sets the
// selection from its state.
class MainNavigationRail final : public QWidget
{
    Q_OBJECT
public:
    explicit MainNavigationRail(QWidget* parent = nullptr);

    void setSelected(int index);
    int selected() const { return selected_; }
    NavigationRailTab* destination(int index) const;
    QToolButton* helpItem() const { return help_; }

signals:
    void destinationSelected(int index);
    void helpTapped();

private:
    void paintDestinations();
    QList<NavigationRailTab*> destinations_;
    QToolButton* help_;
    int selected_ = 0;
};
