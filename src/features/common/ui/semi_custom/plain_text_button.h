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
    struct Settings {
        // None: disabled.
        std::function<void()> action;
        QString label;
        QWidget* child = nullptr;
        std::optional<QMargins> padding;
    };
    explicit PlainTextButton(Settings settings, QWidget* parent = nullptr);

private:
    std::function<void()> action_;
};
