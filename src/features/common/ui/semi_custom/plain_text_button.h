#pragma once

#include <QMargins>
#include <QPushButton>

#include <functional>
#include <optional>

// A text-style button with no minimum size. The label text wins over the child; one of them must
// be given. No action: disabled.
class PlainTextButton final : public QPushButton {
    Q_OBJECT
public:
    PlainTextButton(std::function<void()> action, const QString& label, QWidget* child = nullptr,
                    std::optional<QMargins> padding = std::nullopt, QWidget* parent = nullptr);

private:
    std::function<void()> action_;
};
