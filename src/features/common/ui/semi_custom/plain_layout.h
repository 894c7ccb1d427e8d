#pragma once

#include <QColor>
#include <QIcon>
#include <QMargins>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QFrame;
class QLabel;
class QProgressBar;
class QToolButton;

// The small house layout pieces; every length is multiplied by the theme's scale factor of
// `context` (the widget they go into).
namespace PlainGap
{
// Empty space along the layout's direction.
void add(QBoxLayout* layout, double length, const QWidget* context);
} // namespace PlainGap

namespace PlainPadding
{
QWidget* wrap(QWidget* child, QMargins insets, const QWidget* context);
} // namespace PlainPadding

namespace PlainConstrainedBox
{
inline constexpr double unbounded = -1;
QWidget* wrap(QWidget* child, double minWidth, double maxWidth, double minHeight, double maxHeight, bool scaled,
              const QWidget* context);
} // namespace PlainConstrainedBox

namespace PlainSizedBox
{
// Holds a thin linear progress bar, 4 high.
QWidget* wrap(QProgressBar* bar, const QWidget* context);
} // namespace PlainSizedBox

namespace PlainPositioned
{
// Keeps `child` at the right edge of `stack`, 24 below its bottom.
void place(QWidget* child, QWidget* stack);
} // namespace PlainPositioned

namespace PlainDivider
{
QFrame* create(QColor colour, QWidget* parent = nullptr);
} // namespace PlainDivider

namespace PlainIcon
{
QLabel* create(const QIcon& icon, std::optional<double> size, QWidget* parent = nullptr);
} // namespace PlainIcon

namespace PlainLabel
{
struct Settings {
    int size = 14;
    int weight = 400;
    // None: the palette's text colour.
    std::optional<QRgb> colour;
    bool wrap = true;
    // One line ending in "…" where the room runs out (the whole text as tooltip); wins over wrap.
    bool elide = false;
    // The size multiplied by the theme's scale factor of the parent.
    bool scaled = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};
// Plain text (outside text never reads as markup) in the house font.
QLabel* create(const QString& text, Settings settings, QWidget* parent = nullptr);
} // namespace PlainLabel

namespace PlainIconButton
{
// No action: disabled.
QToolButton* create(std::function<void()> action, const QIcon& icon, std::optional<double> size = std::nullopt,
                    QWidget* parent = nullptr);
} // namespace PlainIconButton

// A box with optional size, margin, padding and colour around a child.
class PlainContainer final : public QWidget
{
    Q_OBJECT
public:
    struct Settings {
        std::optional<double> width;
        std::optional<double> height;
        QMargins margin;
        QMargins padding;
        std::optional<QColor> colour;
        QWidget* child = nullptr;
    };
    explicit PlainContainer(Settings settings, QWidget* parent = nullptr);
};
