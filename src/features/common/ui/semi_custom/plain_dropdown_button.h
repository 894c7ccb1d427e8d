#pragma once

#include <QWidget>

class QLabel;
class QMenu;

// The face and menu of the house drop-down: the chosen label underlined in dark text (shrinking
// to fit down to 12) with a down arrow at the end; the menu lists the labels at 48 per entry.
// Reports which entry was picked; PlainDropdown decides whether that is a change. Opens by mouse
// or, with the focus, by Space, Enter or Down; its accessible name is the chosen label.
class PlainDropdownButton final : public QWidget
{
    Q_OBJECT
public:
    static constexpr double unboundedWidth = -1;

    PlainDropdownButton(double fontSize, double menuFontSize, double minWidth, QWidget* parent = nullptr);
    void setEntries(const QStringList& labels, int selectedIndex);
    QString shownLabel() const;
    int shownFontSize() const;
    QMenu* menu() const { return menu_; }
    void openMenu();

signals:
    void picked(int index);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitLabel();
    QLabel* label_;
    QMenu* menu_;
    double fontSize_;
    double menuFontSize_;
};
