#pragma once

class QScrollArea;
class QWidget;

namespace VerticalScroll
{
// A view that scrolls `content` up and down once it is taller than the view, and never sideways:
// the content takes the view's width. No frame; see-through, so the content keeps its own
// background or shows what lies behind. The controls inside are the stops of the Tab key; content
// without any (a text) makes the view a stop of its own while it scrolls, named by the screen
// (setAccessibleName), so Up, Down, Page Up, Page Down, Home and End scroll it. Those keys also
// scroll the view from a control inside that does not use them.
QScrollArea* wrap(QWidget* content, QWidget* parent = nullptr);
} // namespace VerticalScroll
