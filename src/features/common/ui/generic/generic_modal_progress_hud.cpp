/*
 * Lays an optional child out to fill this widget, with a translucent ModalBarrier and a centred
 * spinner on top. setBusy shows or hides the barrier, and isBusy reads its hidden flag back.
 */
#include "features/common/ui/generic/generic_modal_progress_hud.h"

#include "features/common/ui/generic/generic_circular_progress.h"
#include "features/common/ui/generic/modal_barrier.h"

#include <QVBoxLayout>

GenericModalProgressHUD::GenericModalProgressHUD(bool busy, QWidget* child, QColor spinnerColour, QWidget* parent)
    : QWidget(parent), barrier_(nullptr)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    // Made after the child, so it lies above it; an alpha of 77 out of 255 is about 30 %.
    barrier_ = new ModalBarrier(this, QColor(0, 0, 0, 77), false);
    auto* centre = new QVBoxLayout(barrier_);
    centre->addWidget(new GenericCircularProgress(spinnerColour, -1, barrier_), 0, Qt::AlignCenter);
    setBusy(busy);
}

void GenericModalProgressHUD::setBusy(bool busy)
{
    // Raised on each show, so a widget added here since construction still lies under the barrier.
    if (busy)
        barrier_->raise();
    barrier_->setVisible(busy);
}

bool GenericModalProgressHUD::isBusy() const
{
    // isHidden rather than isVisible, so the answer holds even before this widget is shown on
    // screen.
    return !barrier_->isHidden();
}
