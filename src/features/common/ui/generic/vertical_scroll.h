#pragma once

class QScrollArea;
class QWidget;

namespace VerticalScroll
{
// A view that scrolls `content` up and down once it is taller than the view: no frame, no stop of
// the Tab key (the controls inside are), see-through so the content keeps its own background or
// shows what lies behind. The content takes the view's width.
QScrollArea* wrap(QWidget* content, QWidget* parent = nullptr);
} // namespace VerticalScroll
