#pragma once

#include "features/main/pages/notice_dialog.h"

#include <functional>

// Asks whether to turn the erase auto-run action back on after it was switched off for
// inactivity: "Yes" closes and runs `turnEraseBackOn`, "No" only closes.
class AutorunInactivityDialog final : public NoticeDialog
{
    Q_OBJECT
public:
    explicit AutorunInactivityDialog(std::function<void()> turnEraseBackOn, QWidget* parent = nullptr);
};
