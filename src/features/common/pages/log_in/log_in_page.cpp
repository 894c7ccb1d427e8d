/*
 * Builds the log-in screen and mirrors the cubit's state onto it. The form sits centred in
 * vertically scrolling content over a background image, inside a progress HUD. Edits flow to the
 * cubit trimmed. The button and Enter in either field both go through submit, which validates both
 * fields before spawning logInRequested. render reruns on each stateChanged: it gives the button
 * its action only while canLogIn holds and sets the HUD's busy state. Every callback checks cubit_
 * before using it.
 */
#include "features/common/pages/log_in/log_in_page.h"

#include "app/app_colors.h"
#include "app/app_texts.h"
#include "app/app_theme_data.h"
#include "features/common/pages/log_in/log_in_cubit.h"
#include "features/common/ui/generic/vertical_scroll.h"
#include "features/common/ui/semi_custom/plain_buttons.h"
#include "features/common/ui/semi_custom/plain_components.h"
#include "features/common/ui/semi_custom/plain_layout.h"
#include "features/common/ui/semi_custom/plain_text_button.h"
#include "features/common/ui/semi_custom/universal_image_decoration.h"
#include "services/generic/crash/spawn.h"
#include "services/generic/logger.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace
{
// In unscaled units; it passes through AppThemeExt::scaled where used.
constexpr int formWidth = 400;
// Shared by the e-mail and password labels.
const PlainLabel::Settings fieldLabel{.size = 16, .weight = 500, .wrap = false};
} // namespace

LogInPage::LogInPage(LogInCubit& cubit, QWidget* parent) : QWidget(parent), cubit_(&cubit)
{
    setObjectName(QStringLiteral("logInPage"));
    auto* background = new UniversalImageDecoration(QStringLiteral("assets/images/blue-dots-top.png"));
    auto* content = new QWidget();
    auto* centre = new QVBoxLayout(content);
    // Equal stretches above and below keep the form vertically centred when there is room.
    centre->addStretch(1);
    centre->addWidget(buildForm(), 0, Qt::AlignHCenter);
    centre->addStretch(1);
    // In a small window the form scrolls over the background.
    auto* fill = new QVBoxLayout(background);
    // No margins, so the scroll area covers the whole background.
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(VerticalScroll::wrap(content));

    // render() sets its busy state from isActionInProgress.
    hud_ = ModalProgressHUD::create(false, background, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(hud_);
    // Connected before the first render, so the page shows the current state and then every later
    // one.
    connect(&cubit, &CubitBase::stateChanged, this, &LogInPage::render);
    render();
}

QWidget* LogInPage::buildLogo()
{
    // The word "Sync" hangs below the logo's lower right corner.
    auto* logo = new QWidget();
    // The logo and the "Sync" label share column 0 in two rows. The label is aligned right and
    // top, so it sits under the logo's right edge.
    auto* grid = new QGridLayout(logo);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(UniversalImage::create(QStringLiteral("assets/images/logo.png"), std::nullopt, std::nullopt, 60.0),
                    0, 0, Qt::AlignCenter);
    auto* sync = new QLabel(AppTexts::sync(), logo);
    QFont italic = AppThemeData::font(20, 500);
    italic.setItalic(true);
    sync->setFont(italic);
    // The stylesheet takes the primary colour's name.
    sync->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::primary).name()));
    grid->addWidget(sync, 1, 0, Qt::AlignRight | Qt::AlignTop);
    return logo;
}

QWidget* LogInPage::buildForm()
{
    auto* form = new QWidget();
    auto* column = new QVBoxLayout(form);
    // As wide as the form is meant to be where there is room, narrower where there is not.
    column->addSpacerItem(
        new QSpacerItem(AppThemeExt::scaled(this, formWidth), 0, QSizePolicy::Preferred, QSizePolicy::Fixed));
    column->setSpacing(AppThemeExt::scaled(this, 8));
    column->addWidget(buildLogo(), 0, Qt::AlignHCenter);
    column->addSpacing(AppThemeExt::scaled(this, 24));
    auto* heading = PlainLabel::create(AppTexts::loginAccount(), {.size = 24, .weight = 500, .wrap = false}, form);
    column->addWidget(heading, 0, Qt::AlignHCenter);
    column->addSpacing(AppThemeExt::scaled(this, 16));

    column->addWidget(PlainLabel::create(AppTexts::email(), fieldLabel, form));
    email_ = PlainTextFormField::create({.hintText = AppTexts::email(),
                                         .keyboard = GenericPlainTextFormField::Keyboard::emailAddress,
                                         .obscured = false,
                                         .onChanged =
                                             [this](const QString& text) {
                                                 // The cubit gets the text trimmed; the validator
                                                 // sees the field's own text.
                                                 if (cubit_)
                                                     cubit_->emailAddressChanged(text.trimmed());
                                             },
                                         .validator = &LogInCubit::emailAddressValidator,
                                         .prefix = nullptr,
                                         .autofillHints = {QStringLiteral("email"), QStringLiteral("username")}},
                                        form);
    // The label above is a separate widget, so the edit is given its own accessible name.
    email_->edit()->setAccessibleName(AppTexts::email());
    column->addWidget(email_);

    column->addWidget(PlainLabel::create(AppTexts::password(), fieldLabel, form));
    password_ = PlainTextFormField::create({.hintText = AppTexts::password(),
                                            .keyboard = GenericPlainTextFormField::Keyboard::text,
                                            .obscured = true,
                                            .onChanged =
                                                [this](const QString& text) {
                                                    if (cubit_)
                                                        cubit_->passwordChanged(text.trimmed());
                                                },
                                            .validator = &LogInCubit::passwordValidator,
                                            .prefix = nullptr,
                                            .autofillHints = {QStringLiteral("password")}},
                                           form);
    password_->edit()->setAccessibleName(AppTexts::password());
    column->addWidget(password_);
    column->addSpacing(AppThemeExt::scaled(this, 16));

    logIn_ = PlainElevatedButton::create({.label = AppTexts::login()}, form);
    column->addWidget(logIn_);
    // Available in every state, busy or not.
    forgotPassword_ = new PlainTextButton({.action =
                                               [this] {
                                                   if (cubit_)
                                                       cubit_->forgotPasswordRequested();
                                               },
                                           .label = AppTexts::forgotPassword()},
                                          form);
    column->addWidget(forgotPassword_, 0, Qt::AlignHCenter);

    // Enter in either field submits like the button.
    for (GenericPlainTextFormField* field : {email_, password_})
        connect(field->edit(), &QLineEdit::returnPressed, this, [this] {
            // Enter checks canLogIn first, as the button does through render, then goes through
            // the same validation in submit.
            if (cubit_ && cubit_->state().canLogIn())
                submit();
        });
    return form;
}

void LogInPage::render()
{
    if (!cubit_)
        return;
    const LogInState& state = cubit_->state();
    // Logged at info on every state change, including each keystroke.
    Logger("LogInPage").info(QStringLiteral("rebuild state=") + state.toString());
    // An empty action is set while canLogIn is false, so the button has nothing to run.
    logIn_->setAction(state.canLogIn() ? std::function<void()>([this] { submit(); }) : nullptr);
    // Stays busy after a successful sign-in, because the cubit leaves the flag set while the
    // screen moves on.
    hud_->setBusy(state.isActionInProgress);
}

void LogInPage::submit()
{
    // Both fields are validated together; logInRequested is spawned only if both pass, and the
    // cubit then sets the busy state.
    if (cubit_ && GenericPlainTextFormField::validateAll({email_, password_}))
        spawn(cubit_->logInRequested());
}
