/*
 * Builds a borderless scroll area whose one body widget is painted red by a style sheet. The body
 * holds two wrapped, selectable plain-text labels: the message centred over the left-aligned
 * details, with a stretch below so short text stays at the top. The size hint is the body's own
 * hint plus two in height, so the sheet asks for as much height as the text needs.
 */
#include "features/common/ui/semi_custom/error_details_sheet.h"

#include "app/app_colors.h"
#include "app/app_theme_data.h"

#include <QLabel>
#include <QVBoxLayout>

ErrorDetailsSheet::ErrorDetailsSheet(const QString& message, const QString& details, QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("errorDetailsSheet"));
    setAccessibleName(message);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget();
    body->setObjectName(QStringLiteral("errorDetailsBody"));
    // The first selector names the body object, so only the body is red, while every label inside
    // it gets white text.
    body->setStyleSheet(QStringLiteral("#errorDetailsBody { background: %1; } QLabel { color: %2; }")
                            .arg(QColor::fromRgba(AppColors::red).name(), QColor::fromRgba(AppColors::white).name()));
    auto* column = new QVBoxLayout(body);
    const int padding = AppThemeExt::scaled(parent, 16);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(AppThemeExt::scaled(parent, 8));
    // Each call appends a label below the previous one, so the message always comes before the
    // details.
    const auto addText = [&](const QString& text, const char* name, Qt::Alignment alignment) {
        auto* label = new QLabel(text, body);
        label->setObjectName(QLatin1String(name));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(alignment);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(label);
    };
    addText(message, "errorMessage", Qt::AlignHCenter);
    addText(details, "errorDetails", Qt::AlignLeft);
    column->addStretch(1);
    setWidget(body);
}

QSize ErrorDetailsSheet::sizeHint() const
{
    // As tall as the text needs; the sheet frame caps it.
    return widget()->sizeHint() + QSize(0, 2);
}
