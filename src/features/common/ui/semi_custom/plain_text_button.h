#pragma once

#include "features/common/ui/generic/generic_button_settings.h"
#include "features/common/ui/generic/wrapping_push_button.h"

// A text-style button with no minimum size. The label text wins over the child; one of them must
// be given. No action: disabled.
class PlainTextButton final : public WrappingPushButton
{
    Q_OBJECT
public:
    using Settings = GenericButtonSettings;
    explicit PlainTextButton(Settings settings, QWidget* parent = nullptr);

private:
    std::function<void()> action_;
};
