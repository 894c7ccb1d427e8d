#pragma once

#include "features/common/ui/generic/generic_button_settings.h"
#include "features/common/ui/generic/wrapping_push_button.h"

#include <QColor>

// An outlined button on a transparent ground with label and outline in one colour. Here the
// child wins over the label text; one of them must be given. No action: disabled.
class GenericPlainOutlinedButton final : public WrappingPushButton
{
    Q_OBJECT
public:
    using Settings = GenericButtonSettings;
    GenericPlainOutlinedButton(Settings settings, QColor colour, QWidget* parent = nullptr);

private:
    std::function<void()> action_;
};
