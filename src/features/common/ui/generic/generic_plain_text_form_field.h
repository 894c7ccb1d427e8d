#pragma once

#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

// A single-line field of a form. The validator runs only when the form validates (never while
// typing) and its message shows under the field; the change action gets every edit.
class GenericPlainTextFormField final : public QWidget
{
    Q_OBJECT
public:
    using Validator = std::function<std::optional<QString>(const QString&)>;
    enum class Keyboard { text, emailAddress };

    struct Settings {
        QString hintText;
        Keyboard keyboard = Keyboard::text;
        bool obscured = false;
        std::function<void(const QString&)> onChanged;
        Validator validator;
        QWidget* prefix = nullptr;
        QStringList autofillHints;
    };

    explicit GenericPlainTextFormField(Settings settings, QWidget* parent = nullptr);

    // Runs the validator and shows its message; true when there is none.
    bool validate();
    // Validates every field (each shows its own message); true when all pass.
    static bool validateAll(const QList<GenericPlainTextFormField*>& fields);

    QLineEdit* edit() const { return edit_; }
    QString errorText() const;
    QStringList autofillHints() const { return autofillHints_; }

private:
    QLineEdit* edit_;
    QLabel* error_;
    Validator validator_;
    QStringList autofillHints_;
};
