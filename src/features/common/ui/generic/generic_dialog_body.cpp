/*
 * Builds the body of a dialog: a plain-text message above a row of text buttons. Each addAction
 * appends a button after the stretch, so the buttons line up at the end in the order they were
 * added. Every click closes the dialog through OverlayRoute before it runs the action.
 */
#include "features/common/ui/generic/generic_dialog_body.h"

#include "app/app_theme_data.h"
#include "features/common/ui/generic/overlay_route.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

GenericDialogBody::GenericDialogBody(const QString& message, QWidget* parent) : QWidget(parent)
{
    setAccessibleName(message); // the question names the dialog
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 8, 8);
    column->setSpacing(16);
    auto* text = new QLabel(message, this);
    text->setObjectName(QStringLiteral("dialogMessage"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setFont(AppThemeData::font(16));
    column->addWidget(text);
    actions_ = new QHBoxLayout();
    // The stretch goes in first, so the buttons added later are pushed to the right end.
    actions_->addStretch(1);
    column->addLayout(actions_);
}

QPushButton* GenericDialogBody::addAction(const QString& label, std::function<void()> action)
{
    auto* button = new QPushButton(label, this);
    button->setProperty("kit", "text");
    button->setCursor(Qt::PointingHandCursor);
    actions_->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
        // Close first, so whatever the action opens appears over the screen, not over this dialog.
        OverlayRoute::closeFrom(this);
        // A null action is allowed: the button then only closes the dialog, which is how
        // GenericInfoDialog uses it.
        if (action)
            action();
    });
    return button;
}
