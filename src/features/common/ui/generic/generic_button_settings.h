#pragma once

#include <QMargins>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// What a kit button shows and does: a label or a child widget (each button says which wins), and
// the action; without one the button is disabled.
struct GenericButtonSettings {
    std::function<void()> action;
    QString label;
    QWidget* child = nullptr;
    std::optional<QMargins> padding;
};
