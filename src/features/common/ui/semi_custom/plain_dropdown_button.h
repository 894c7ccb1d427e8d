#pragma once

#include "features/common/ui/generic/accessible_control.h"
#include "features/common/ui/semi_custom/plain_dropdown_menu.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QLabel;

// The face and menu of the house drop-down: the chosen label underlined in dark text (shrinking
// to fit down to 12) with a down arrow at the end; the menu (PlainDropdownMenu) lists the labels
// at 48 per entry. Reports which entry was picked; PlainDropdown decides whether that is a
// change. Opens by mouse or, with the focus, by Space, Enter or Down. Screen readers meet it as a
// combo box with the name the screen gives it and the chosen label as its value and text, and
// hear a new choice.
class PlainDropdownButton final : public QWidget, public AccessibleControl
{
    Q_OBJECT
public:
    static constexpr double unboundedWidth = -1;

    PlainDropdownButton(double fontSize, double menuFontSize, double minWidth, QWidget* parent = nullptr);
    ~PlainDropdownButton() override;
    void setEntries(const QStringList& labels, int selectedIndex);
    QString shownLabel() const;
    int shownFontSize() const;
    // The open menu; null while closed.
    PlainDropdownMenu* menu() const { return menu_; }
    void openMenu();

    QAccessible::Role accessibleRole() const override { return QAccessible::ComboBox; }
    std::optional<QString> accessibleValue() const override { return shownLabel(); }
    bool pressFromAccessibility() override;

signals:
    void picked(int index);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitLabel();
    QLabel* label_;
    QPointer<PlainDropdownMenu> menu_;
    QStringList labels_;
    int selectedIndex_ = -1;
    double fontSize_;
    double menuFontSize_;
};
