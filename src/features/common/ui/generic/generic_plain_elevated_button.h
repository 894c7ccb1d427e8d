#pragma once

#include "features/common/ui/generic/wrapping_push_button.h"

#include <QMargins>

#include <functional>
#include <optional>

// A filled button: primary with a white label, grey when it has no action (then it ignores
// clicks). With no minimum width it fills the width its parent allows. The label text wins over
// the child.
class GenericPlainElevatedButton final : public WrappingPushButton
{
    Q_OBJECT
public:
    static constexpr double unbounded = -1;

    struct Settings {
        // None: disabled.
        std::function<void()> action;
        QString label;
        QWidget* child = nullptr;
        double minWidth = unbounded;
        double minHeight = 0;
        std::optional<QMargins> padding;
    };
    explicit GenericPlainElevatedButton(Settings settings, QWidget* parent = nullptr);
    void setAction(std::function<void()> action);

private:
    std::function<void()> action_;
};
