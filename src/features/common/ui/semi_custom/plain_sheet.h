#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;

// The frame of the house bottom sheets, shown through OverlayRoute::showSheet: the drag handle on
// top, then the sheet's lines of text (the first one names the sheet) and its action rows. A tap on
// an enabled action closes the sheet first, then runs the action (closing deletes the sheet later,
// so the action must own what it uses).
class PlainSheet : public QWidget
{
    Q_OBJECT
public:
    struct Settings {
        // Between the lines; none: the style's.
        std::optional<double> spacing;
        // Action rows in the house font with a line under each, dark (grey when disabled), instead of
        // the toolkit's flat buttons.
        bool dividedActions = false;
    };
    struct Action {
        // Drawn in the row's colour.
        std::function<QIcon(QColor)> icon;
        QString label;
        std::function<void()> run;
        bool enabled = true;
    };
    explicit PlainSheet(Settings settings, QWidget* parent = nullptr);

    void addLine(QWidget* line);
    QPushButton* addAction(Action action);

private:
    Settings settings_;
    QVBoxLayout* column_;
};
