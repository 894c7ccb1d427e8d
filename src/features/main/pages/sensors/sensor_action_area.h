#pragma once

#include "features/main/pages/sensors/sensor_card_look.h"

#include <QAbstractButton>

class QLabel;
class GenericCircularProgress;

// The left area of a sensor card: an icon (or a spinner) in the status colour with a small label
// below. It is a control (focus, ink) only when its look names a request; taps on it never reach
// the card.
class SensorActionArea final : public QAbstractButton
{
    Q_OBJECT
public:
    explicit SensorActionArea(QWidget* parent = nullptr);
    void render(const SensorCardLook& look);
    QString label() const;
    bool showsSpinner() const;
    bool isTappable() const { return tappable_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize sizeHint() const override;

private:
    QLabel* icon_;
    GenericCircularProgress* spinner_ = nullptr;
    QLabel* label_;
    std::optional<SensorCardLook> look_;
    bool tappable_ = false;
};
