/*
 * Implements small layout helpers that scale sizes through the theme of a context or parent
 * widget. They include wrappers that put a child in a new holder widget with scaled margins or
 * size limits, spacing, icon, divider and label factories, and a container with an optional
 * colour. PlainPositioned pins a child to the lower right of a stack through a CornerKeeper, which
 * places it again on each resize of the stack.
 */
#include "features/common/ui/semi_custom/plain_layout.h"

#include "app/app_theme_data.h"
#include "features/common/ui/generic/eliding_label.h"

#include <QBoxLayout>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

namespace
{
QMargins scaledMargins(QMargins m, const QWidget* context)
{
    const double f = AppThemeExt::appThemeExtension(context).scaleFactor;
    // A factor of exactly 1 skips the rounding; otherwise each side is rounded to nearest, so 16
    // at 1.5 gives 24 and 5 at 1.5 gives 8.
    if (f == 1.0)
        return m;
    const auto s = [&](int v) { return static_cast<int>(std::lround(v * f)); };
    return {s(m.left()), s(m.top()), s(m.right()), s(m.bottom())};
}

// Follows the stack's size to keep a child at its lower right corner.
class CornerKeeper final : public QObject
{
public:
    // Parented to the child, the keeper is deleted along with it.
    CornerKeeper(QWidget* child, QWidget* stack) : QObject(child), child_(child), stack_(stack)
    {
        stack->installEventFilter(this);
        place();
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == stack_ && event->type() == QEvent::Resize)
            place();
        return false;
    }

private:
    void place()
    {
        const QSize size = child_->sizeHint();
        const int below = AppThemeExt::scaled(stack_, 24);
        // The child sits flush right but reaches below the stack's bottom by below: with a 400 by
        // 300 stack, a 56 by 56 hint and below at 24, the geometry is (344, 268, 56, 56).
        child_->setGeometry(stack_->width() - size.width(), stack_->height() - size.height() + below, size.width(),
                            size.height());
    }
    QWidget* child_;
    QWidget* stack_;
};
} // namespace

void PlainGap::add(QBoxLayout* layout, double length, const QWidget* context)
{
    layout->addSpacing(AppThemeExt::scaled(context, length));
}

QWidget* PlainPadding::wrap(QWidget* child, QMargins insets, const QWidget* context)
{
    // The holder is returned without a parent, so the caller has to place it in a layout or
    // widget.
    auto* holder = new QWidget();
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(scaledMargins(insets, context));
    layout->addWidget(child);
    return holder;
}

QWidget* PlainConstrainedBox::wrap(QWidget* child, double minWidth, double maxWidth, double minHeight, double maxHeight,
                                   bool scaled, const QWidget* context)
{
    const auto s = [&](double v) { return static_cast<int>(scaled ? AppThemeExt::scaled(context, v) : v); };
    auto* holder = new QWidget();
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    holder->setMinimumSize(s(minWidth), s(minHeight));
    // The unbounded marker maps to Qt's largest widget size instead of being scaled; the minimums
    // always go through s.
    holder->setMaximumSize(maxWidth == unbounded ? QWIDGETSIZE_MAX : s(maxWidth),
                           maxHeight == unbounded ? QWIDGETSIZE_MAX : s(maxHeight));
    return holder;
}

QWidget* PlainSizedBox::wrap(QProgressBar* bar, const QWidget* context)
{
    // Returns the same bar, set to a thin scaled height with its text hidden.
    bar->setTextVisible(false);
    bar->setFixedHeight(AppThemeExt::scaled(context, 4));
    return bar;
}

void PlainPositioned::place(QWidget* child, QWidget* stack)
{
    // setParent hides the widget, hence the show afterwards; the keeper places the child once on
    // construction.
    child->setParent(stack);
    new CornerKeeper(child, stack);
    child->show();
}

QFrame* PlainDivider::create(QColor colour, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("divider"));
    line->setFixedHeight(1);
    // The line is 1 high without scaling, and HexArgb keeps the colour's alpha.
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(colour.name(QColor::HexArgb)));
    return line;
}

QLabel* PlainIcon::create(const QIcon& icon, std::optional<double> size, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // Without a size the side is 24 before scaling, and the label is fixed to the pixmap's square.
    const int side = AppThemeExt::scaled(parent, size.value_or(24));
    label->setPixmap(icon.pixmap(side, side));
    label->setFixedSize(side, side);
    return label;
}

QToolButton* PlainIconButton::create(std::function<void()> action, const QIcon& icon, std::optional<double> size,
                                     QWidget* parent)
{
    auto* button = new QToolButton(parent);
    const int side = AppThemeExt::scaled(parent, size.value_or(24));
    button->setIcon(icon);
    button->setIconSize(QSize(side, side));
    button->setAutoRaise(true);
    // An empty action leaves the button disabled, and the lambda checks the action again before
    // calling it.
    button->setEnabled(static_cast<bool>(action));
    QObject::connect(button, &QToolButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

PlainContainer::PlainContainer(Settings settings, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("plainContainer"));
    if (settings.width)
        setFixedWidth(AppThemeExt::scaled(parent, *settings.width));
    if (settings.height)
        setFixedHeight(AppThemeExt::scaled(parent, *settings.height));
    // The margin sits on the container itself and the padding on the inner layout, so a colour box
    // fills the space between the two.
    setContentsMargins(scaledMargins(settings.margin, parent));
    QWidget* box = this;
    if (settings.colour) {
        // The colour fills the box inside the margin.
        box = new QWidget(this);
        box->setObjectName(QStringLiteral("plainContainerBox"));
        box->setAttribute(Qt::WA_StyledBackground);
        box->setStyleSheet(
            QStringLiteral("#plainContainerBox { background: %1; }").arg(settings.colour->name(QColor::HexArgb)));
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(box);
    }
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(scaledMargins(settings.padding, parent));
    if (settings.child)
        layout->addWidget(settings.child);
}

QLabel* PlainLabel::create(const QString& text, Settings settings, QWidget* parent)
{
    // Wrapping is switched off whenever eliding is on, so an eliding label keeps to one line.
    QLabel* label = settings.elide ? new ElidingLabel(text, parent) : new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(settings.wrap && !settings.elide);
    label->setAlignment(settings.alignment);
    const int size = settings.scaled ? AppThemeExt::scaled(parent, settings.size) : settings.size;
    label->setFont(AppThemeData::font(size, settings.weight));
    if (settings.colour)
        label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(*settings.colour).name()));
    return label;
}
