#pragma once

#include <QMargins>
#include <QPushButton>

#include <functional>
#include <optional>

// A filled button: primary with a white label, grey when it has no action (then it ignores
// clicks). With no minimum width it fills the width its parent allows. The label text wins over
// the child.
class GenericPlainElevatedButton final : public QPushButton {
    Q_OBJECT
public:
    static constexpr double unbounded = -1;

    GenericPlainElevatedButton(std::function<void()> action, const QString& label, QWidget* child, double minWidth,
                               double minHeight, std::optional<QMargins> padding, QWidget* parent = nullptr);
    void setAction(std::function<void()> action);

private:
    std::function<void()> action_;
};
