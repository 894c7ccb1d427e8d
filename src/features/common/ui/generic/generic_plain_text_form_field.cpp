/*
 * Builds one form field: a line edit, after a prefix widget when one is given, above a hidden
 * error label. Every edit goes to onChanged at once, while the validator runs only in validate,
 * which shows or hides the message and sets the edit's "invalid" property. validateAll runs every
 * field, so all of them show their messages together.
 */
#include "features/common/ui/generic/generic_plain_text_form_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

GenericPlainTextFormField::GenericPlainTextFormField(Settings settings, QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), error_(new QLabel(this)), validator_(std::move(settings.validator)),
      autofillHints_(settings.autofillHints)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    edit_->setProperty("kit", "field");
    edit_->setPlaceholderText(settings.hintText);
    edit_->setEchoMode(settings.obscured ? QLineEdit::Password : QLineEdit::Normal);
    edit_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Both keyboards turn automatic capitals off; the email one also limits the input method to
    // email characters.
    if (settings.keyboard == Keyboard::emailAddress)
        edit_->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    else
        edit_->setInputMethodHints(Qt::ImhNoAutoUppercase);
    if (settings.prefix) {
        auto* row = new QHBoxLayout();
        row->setSpacing(0);
        row->addWidget(settings.prefix);
        row->addWidget(edit_, 1);
        column->addLayout(row);
    } else {
        column->addWidget(edit_);
    }
    error_->setProperty("kit", "fieldError");
    error_->setTextFormat(Qt::PlainText);
    error_->hide();
    column->addWidget(error_);
    if (settings.onChanged)
        connect(edit_, &QLineEdit::textChanged, this,
                [onChanged = settings.onChanged](const QString& text) { onChanged(text); });
}

bool GenericPlainTextFormField::validate()
{
    // With no validator there is never a message, so the field always passes.
    const std::optional<QString> message = validator_ ? validator_(edit_->text()) : std::nullopt;
    error_->setText(message.value_or(QString()));
    error_->setVisible(message.has_value());
    edit_->setProperty("invalid", message.has_value());
    // A changed dynamic property is not picked up by style sheets on its own; unpolish and polish
    // make rules on "invalid" apply now.
    edit_->style()->unpolish(edit_);
    edit_->style()->polish(edit_);
    return !message;
}

bool GenericPlainTextFormField::validateAll(const QList<GenericPlainTextFormField*>& fields)
{
    bool valid = true;
    for (GenericPlainTextFormField* field : fields)
        valid = field->validate() && valid;
    return valid;
}

QString GenericPlainTextFormField::errorText() const
{
    return error_->isHidden() ? QString() : error_->text();
}
