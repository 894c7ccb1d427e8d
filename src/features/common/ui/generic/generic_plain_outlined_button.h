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
    GenericPlainOutlinedButton(std::function<void()> action, const QString& label, QWidget* child, QColor colour,
                               std::optional<QMargins> padding, QWidget* parent = nullptr);

private:
    std::function<void()> action_;
};
