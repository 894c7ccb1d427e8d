#pragma once

#include <QColor>
#include <QMargins>
#include <QPushButton>

#include <functional>
#include <optional>

// An outlined button on a transparent ground with label and outline in one colour. Here the
// child wins over the label text; one of them must be given. No action: disabled.
class GenericPlainOutlinedButton final : public QPushButton {
    Q_OBJECT
public:
    struct Settings {
        // None: disabled.
        std::function<void()> action;
        QString label;
        QWidget* child = nullptr;
        QColor colour;
        std::optional<QMargins> padding;
    };
    explicit GenericPlainOutlinedButton(Settings settings, QWidget* parent = nullptr);

private:
    std::function<void()> action_;
};
