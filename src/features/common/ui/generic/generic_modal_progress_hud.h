#pragma once

#include <QWidget>

class ModalBarrier;

// Shows its child; while busy, a barrier of black at 30 % that takes every tap covers it, with a
// spinner in the middle.
class GenericModalProgressHUD final : public QWidget
{
    Q_OBJECT
public:
    GenericModalProgressHUD(bool busy, QWidget* child, QColor spinnerColour, QWidget* parent = nullptr);
    void setBusy(bool busy);
    bool isBusy() const;

private:
    ModalBarrier* barrier_;
};
