#pragma once

#include <QObject>

class QWidget;

// Return and Enter press the focused button of a window, as Space does (the toolkit's push
// buttons take Return only inside its own dialogs). The kit's other controls (tap areas,
// drop-downs) take both keys themselves. One per window, owned by it; UI thread.
class ButtonKeys final : public QObject
{
    Q_OBJECT
public:
    // Gives `window` the rule, once.
    static void attach(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ButtonKeys(QWidget& window);
    QWidget& window_;
};
