#pragma once

#include <QPointer>
#include <QWidget>

class GenericModalProgressHUD;
class GenericPlainElevatedButton;
class GenericPlainTextFormField;
class LogInCubit;
class QPushButton;

// The log-in screen: logo, e-mail and password fields, "Login" (enabled once both fields hold
// text; the fields are validated only on submit) and "Forgot your password?". A busy overlay
// covers it while a sign-in runs. UI thread; owned by the navigator.
class LogInPage final : public QWidget
{
    Q_OBJECT
public:
    explicit LogInPage(LogInCubit& cubit, QWidget* parent = nullptr);

    GenericPlainTextFormField* emailField() const { return email_; }
    GenericPlainTextFormField* passwordField() const { return password_; }
    GenericPlainElevatedButton* logInButton() const { return logIn_; }
    QPushButton* forgotPasswordButton() const { return forgotPassword_; }
    GenericModalProgressHUD* busyOverlay() const { return hud_; }

private:
    QWidget* buildForm();
    QWidget* buildLogo();
    void render();
    void submit();

    QPointer<LogInCubit> cubit_;
    GenericPlainTextFormField* email_ = nullptr;
    GenericPlainTextFormField* password_ = nullptr;
    GenericPlainElevatedButton* logIn_ = nullptr;
    QPushButton* forgotPassword_ = nullptr;
    GenericModalProgressHUD* hud_ = nullptr;
};
