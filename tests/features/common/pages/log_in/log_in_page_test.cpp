/*
 * Drives LogInPage with simulated keys and clicks in an active window over a real LogInCubit that
 * signs in against FakeCloud. The fixture puts the page into a themed window and waits until the
 * window is active, so focus and key events reach the fields. type focuses a field and then types
 * into it, and press sends a key to whichever widget holds focus. Tests cover trimming, when the
 * login button is enabled, validation on submit, the busy overlay taking every key, the tab order
 * and accessible names, and log lines that hide the password.
 */
#include "features/common/pages/log_in/log_in_page.h"

#include "app/app_navigator.h"
#include "app/app_texts.h"
#include "app/app_theme_data.h"
#include "features/common/pages/log_in/log_in_cubit.h"
#include "features/common/ui/generic/generic_modal_progress_hud.h"
#include "features/common/ui/generic/generic_plain_elevated_button.h"
#include "features/common/ui/generic/generic_plain_text_form_field.h"
#include "services/generic/launcher_service.h"
#include "start/web_addresses.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/recording_navigator_host.h"
#include "support/recording_url_opener.h"
#include "support/sign_in_services.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace
{

// The log-in page in an active window over a real sign-in against the fake cloud.
struct LogInPageTest : ::testing::Test {
    LogInPageTest()
    {
        EXPECT_TRUE(cloud.documentsStarted);
        navigator.attach(&navigatorHost);
        window.resize(750, 700);
        AppThemeData::apply(window, AppTheme::initial());
        auto* layout = new QVBoxLayout(&window);
        // The layout parents the page to window, so window deletes the page.
        layout->addWidget(page);
        window.show();
        window.activateWindow();
        // Key clicks only reach the focused field once the window is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    QLineEdit* email() const { return page->emailField()->edit(); }
    QLineEdit* password() const { return page->passwordField()->edit(); }
    void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    // The key goes to whichever widget holds focus, which may be the busy overlay.
    void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }
    int signInRequests() const { return cloud.services.remote.cloud.count(FakeCloud::authenticatePath); }

    const FakeCloud::Account account;
    FakeClock clock{QDateTime::fromSecsSinceEpoch(1709647620)};
    SignInServices cloud{clock};
    RecordingNavigatorHost navigatorHost;
    AppNavigator navigator;
    LauncherService launcher{std::make_shared<RecordingUrlOpener>(), nullptr};
    // Declared before window, so the cubit outlives the page that refers to it. Members are
    // destroyed in reverse order, and window deletes the page first.
    LogInCubit cubit{{navigator, cloud.services.remote.messenger, cloud.signIn, cloud.store(), launcher,
                      WebAddresses::forgotPassword()}};
    QWidget window;
    LogInPage* page = new LogInPage(cubit);
};

} // namespace

TEST_F(LogInPageTest, FieldsAreHeldTrimmedAndLoginIsEnabledOnceBothHoldText)
{
    EXPECT_FALSE(page->logInButton()->isEnabled());
    // The state keeps the address trimmed but with its letter case.
    type(email(), QStringLiteral(" User@Ex.COM "));
    EXPECT_FALSE(page->logInButton()->isEnabled());
    type(password(), QStringLiteral("   "));
    EXPECT_FALSE(page->logInButton()->isEnabled()) << "blanks only";
    // keyClicks appends to the three blanks already there, so the field holds "   pw " and the
    // state keeps "pw".
    type(password(), QStringLiteral("pw "));

    EXPECT_TRUE(page->logInButton()->isEnabled());
    EXPECT_EQ(cubit.state(), (LogInState{false, "User@Ex.COM", "pw"}));
    EXPECT_EQ(page->emailField()->errorText(), "") << "no validation while typing";
}

TEST_F(LogInPageTest, AnInvalidAddressIsRefusedOnSubmitAndNothingIsSent)
{
    // Only the address field is cleared on each pass. The password becomes "pwpw" on the second
    // pass, which is still valid.
    for (const QString& address : {QStringLiteral("ada"), QStringLiteral("ada lovelace@example.com")}) {
        SCOPED_TRACE(address.toStdString());
        email()->clear();
        type(email(), address);
        type(password(), QStringLiteral("pw"));
        // Validation runs only on the click. It sets an error on the address field alone and
        // starts no sign-in.
        QTest::mouseClick(page->logInButton(), Qt::LeftButton);
        EXPECT_EQ(page->emailField()->errorText(), AppTexts::invalidEmail());
        EXPECT_EQ(page->passwordField()->errorText(), "");
        EXPECT_FALSE(cubit.state().isActionInProgress);
    }
    EXPECT_EQ(signInRequests(), 0);
}

TEST_F(LogInPageTest, WhileSigningInTheBusyOverlayTakesEveryKey)
{
    // The reply never arrives, so the sign-in stays pending and the page stays busy.
    FakeCloud::Reply never;
    never.hang = true;
    cloud.cloud().script("POST", FakeCloud::authenticatePath, {never});
    type(email(), account.email);
    type(password(), account.password);
    press(Qt::Key_Return); // Enter submits like the button
    ASSERT_TRUE(waitUntil([&] { return signInRequests() == 1; }));
    ASSERT_TRUE(page->busyOverlay()->isBusy());

    // These keys could submit again or move focus to a control. The request count must stay at 1,
    // and no page control may take focus.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Tab, Qt::Key_Space, Qt::Key_Tab, Qt::Key_Enter, Qt::Key_Space})
        press(key);
    // Lets any queued submit run before the requests are counted.
    QApplication::processEvents();
    EXPECT_EQ(signInRequests(), 1);
    for (QWidget* control : QList<QWidget*>{email(), password(), page->logInButton(), page->forgotPasswordButton()})
        EXPECT_NE(QApplication::focusWidget(), control);
}

TEST_F(LogInPageTest, ControlsHaveNamesAndTheKeyboardVisitsThemInOrder)
{
    type(email(), QStringLiteral("ada@example.com"));
    type(password(), QStringLiteral("pw"));
    email()->setFocus();
    // Starts on the address field and presses Tab three times. Buttons with no accessible name are
    // identified by their text property instead.
    QStringList visited{QApplication::focusWidget()->accessibleName()};
    for (int i = 0; i < 3; ++i) {
        press(Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        visited << (focus->accessibleName().isEmpty() ? focus->property("text").toString() : focus->accessibleName());
    }
    EXPECT_EQ(visited, (QStringList{"Email", "Password", "Login", "Forgot your password?"}));
}

TEST_F(LogInPageTest, RebuildLinesNeverShowThePassword)
{
    LogCapture log;
    type(email(), QStringLiteral("ada@example.com"));
    type(password(), QStringLiteral("s3cret"));
    // Only lines in the "LogInPage" category are read. The last rebuild line prints the state with
    // the password hidden.
    const QStringList lines = log.messages(QStringLiteral("LogInPage"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), "rebuild state=LogInState(isActionInProgress: false, currentEmailAddress: ada@example.com, "
                            "currentPassword: ********)");
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains("s3cret")) << line.toStdString();
}
