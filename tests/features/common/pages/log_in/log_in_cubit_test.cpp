/*
 * Tests LogInState, the log-in validators and LogInCubit. The fixture builds the cubit over
 * SignInServices, which runs on a FakeClock. The navigator is attached to a
 * RecordingNavigatorHost, and the launcher's opener records the URLs it is given. Every
 * stateChanged signal appends the cubit's state to states, so tests check the exact sequence of
 * states. FakeCloud records the requests it receives, can be given scripted replies, and has an
 * online flag. This lets tests check what was sent and how each failure becomes a snack-bar
 * message. LogCapture checks that no log line holds the typed password.
 */
#include "features/common/pages/log_in/log_in_cubit.h"

#include "app/app_navigator.h"
#include "app/app_texts.h"
#include "services/generic/launcher_service.h"
#include "start/web_addresses.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/qt_printers.h"
#include "support/recording_navigator_host.h"
#include "support/recording_url_opener.h"
#include "support/run_task.h"
#include "support/sign_in_services.h"
#include "support/wait_until.h"

#include <QUrl>

#include <gtest/gtest.h>

using Reply = FakeCloud::Reply;

// gtest uses this overload to print LogInState values in failure messages, through the type's own
// text form, which hides the password.
void PrintTo(const LogInState& state, std::ostream* out)
{
    *out << state.toString().toStdString();
}

namespace
{

// The log-in state holder over a real sign-in against the fake cloud.
struct LogInCubitTest : ::testing::Test {
    LogInCubitTest()
    {
        EXPECT_TRUE(cloud.documentsStarted);
        // The navigator is attached before renew builds a cubit that navigates through it. The
        // host logs each navigation as a line such as "replaceAll:Main".
        navigator.attach(&navigatorHost);
        renew();
    }
    // A new state holder, as a new log-in route builds; its states are recorded from now on.
    void renew()
    {
        // Replacing cubitHolder destroys the old cubit. Its connection goes with it, because the
        // old cubit is the lambda's context object.
        cubitHolder =
            std::make_unique<LogInCubit>(LogInCubit::Services{navigator, cloud.services.remote.messenger, cloud.signIn,
                                                              cloud.store(), launcher, WebAddresses::forgotPassword()});
        states.clear();
        QObject::connect(cubitHolder.get(), &CubitBase::stateChanged, cubitHolder.get(),
                         [this] { states << cubitHolder->state(); });
    }
    LogInCubit& cubit() { return *cubitHolder; }
    // The account whose address and password the tests use for a sign-in that succeeds.
    const FakeCloud::Account account;
    const std::vector<SnackBarRequest>& messages() const { return cloud.services.messages(); }

    // A fixed start time keeps time-dependent behavior the same on every run.
    FakeClock clock{QDateTime::fromSecsSinceEpoch(1709647620)};
    SignInServices cloud{clock};
    RecordingNavigatorHost navigatorHost;
    AppNavigator navigator;
    // Held in a shared_ptr, so the test can read opened while the launcher holds the same opener.
    std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
    LauncherService launcher{opener, nullptr};
    // Held in a unique_ptr so renew can swap in a new cubit during a test.
    std::unique_ptr<LogInCubit> cubitHolder;
    QList<LogInState> states;
};

} // namespace

// canLogIn needs both fields to be non-blank after trimming. It does not check the address format.
TEST(LogInState, CanLogInOnlyWhenBothFieldsHoldMoreThanBlanks)
{
    struct Case {
        const char* email;
        const char* password;
        bool canLogIn;
    } table[] = {
        {"", "", false},
        {"a@b.co", "", false},
        {"", "pw", false},
        {"   ", "pw", false},
        {"a@b.co", " \t ", false},
        {"a@b.co", "pw", true},
        {"not an address", "p", true}, // the validators judge the address, on submit
    };
    for (const Case& c : table) {
        SCOPED_TRACE(std::string(c.email) + "/" + c.password);
        // The extra parentheses keep the commas inside the braces from splitting the EXPECT_EQ
        // macro arguments.
        EXPECT_EQ((LogInState{false, c.email, c.password}.canLogIn()), c.canLogIn);
    }
}

TEST(LogInState, TheTextFormNeverShowsThePassword)
{
    // toString shows the password as eight asterisks whatever its length, so "s3cret" and "other"
    // give the same text. operator== still compares the passwords.
    const LogInState state{true, QStringLiteral("ada@example.com"), QStringLiteral("s3cret")};
    EXPECT_EQ(state.toString(),
              "LogInState(isActionInProgress: true, currentEmailAddress: ada@example.com, currentPassword: ********)");
    EXPECT_EQ((LogInState{true, "ada@example.com", "other"}.toString()), state.toString());
    EXPECT_NE((LogInState{true, "ada@example.com", "other"}), state) << "equality still sees the password";
}

TEST(LogInValidators, RequiredAndInvalidAddressMessages)
{
    // Each text goes through both validators. Blank or whitespace-only text gets "required" from
    // both. The address validator also refuses a missing domain, inner spaces and the ASCII
    // apostrophe. It accepts the typographic apostrophe U+2019 and spaces around the address. The
    // password validator only refuses blanks.
    const QString required = AppTexts::required();
    const QString invalid = AppTexts::invalidEmail();
    struct Case {
        QString text;
        std::optional<QString> email;
        std::optional<QString> password;
    } table[] = {
        {"", required, required},
        {"   ", required, required},
        {"ada", invalid, std::nullopt},
        {"ada@", invalid, std::nullopt},
        {"ada lovelace@example.com", invalid, std::nullopt},
        {"o'brien@example.com", invalid, std::nullopt},
        {QStringLiteral("o\u2019brien@example.com"), std::nullopt, std::nullopt},
        {" ada@example.com ", std::nullopt, std::nullopt},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(LogInCubit::emailAddressValidator(c.text), c.email);
        EXPECT_EQ(LogInCubit::passwordValidator(c.text), c.password);
    }
}

TEST_F(LogInCubitTest, SignsInWithTheAddressInLowerCaseAndMovesToOnboardingOrTheMainPage)
{
    // Runs once without and once with the onboarding flag saved. The requests and the navigation
    // log are cleared and renew builds a new cubit, so each pass sees only its own sign-in.
    for (bool shownOnboarding : {false, true}) {
        SCOPED_TRACE(shownOnboarding ? "onboarding shown" : "onboarding not shown");
        if (shownOnboarding)
            cloud.store().saveShownOnboarding();
        cloud.cloud().clearRequests();
        navigatorHost.log.clear();
        renew();
        // The address is typed in upper case. The request must still carry account.email exactly,
        // while the state keeps the upper-case text.
        const QString typed = account.email.toUpper();
        cubit().emailAddressChanged(typed);
        cubit().passwordChanged(account.password);
        // Cleared after typing, so states holds only what logInRequested emits.
        states.clear();

        runTask(cubit().logInRequested());

        const auto sent = cloud.cloud().requests(FakeCloud::authenticatePath);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].json().value("email", ""), account.email.toStdString());
        EXPECT_EQ(sent[0].json().value("password", ""), account.password.toStdString());
        // Only the busy state is emitted on success. isActionInProgress is never reset before the
        // navigation away.
        EXPECT_EQ(states, (QList<LogInState>{{true, typed, account.password}})) << "stays busy while leaving";
        EXPECT_EQ(navigatorHost.log, QStringList{shownOnboarding ? "replaceAll:Main" : "replaceAll:Onboarding"});
        EXPECT_TRUE(messages().empty());
    }
}

TEST_F(LogInCubitTest, AFailedSignInShowsItsMessageAndKeepsTheFields)
{
    // Each row gives an optional scripted reply for the authenticate POST, whether the app is
    // online, the expected message, and whether details are attached. With no reply while online,
    // FakeCloud answers the wrong password on its own.
    struct Case {
        const char* name;
        std::optional<Reply> reply;
        bool online;
        QString message;
        bool withDetails;
    } table[] = {
        {"wrong password", std::nullopt, true, "The e-mail address or the password is wrong.", true},
        {"failure without a message", Reply::json(500, {{"error", "boom"}}), true, AppTexts::genericErrorMsg(), true},
        {"refusal with a blank message", Reply::json(400, {{"userMessage", " "}}), true, AppTexts::genericErrorMsg(),
         true},
        {"no Internet", std::nullopt, false, AppTexts::noInternetMsg(), false},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        // The rows share one cubit and one message list. before counts the earlier messages, so
        // only the new one is checked.
        cloud.services.remote.online = c.online;
        if (c.reply)
            cloud.cloud().script("POST", FakeCloud::authenticatePath, {*c.reply});
        cubit().emailAddressChanged(account.email);
        cubit().passwordChanged(QStringLiteral("not-the-password"));
        states.clear();
        const size_t before = messages().size();
        LogCapture log;

        runTask(cubit().logInRequested());

        const LogInState typed{false, account.email, QStringLiteral("not-the-password")};
        // A failure emits busy and then the same fields not busy, so the typed fields survive.
        EXPECT_EQ(states, (QList<LogInState>{typed.withActionInProgress(true), typed}));
        EXPECT_TRUE(navigatorHost.log.isEmpty());
        ASSERT_EQ(messages().size(), before + 1);
        EXPECT_EQ(messages().back().kind, SnackBarRequest::Kind::error);
        EXPECT_EQ(messages().back().message, c.message);
        EXPECT_EQ(messages().back().details.has_value(), c.withDetails);
        EXPECT_EQ(messages().back().scope, SnackBarRequest::Scope::page) << "over once the user signs in";
        // Every captured log line is searched for the wrong password.
        for (const QString& line : log.lines())
            EXPECT_FALSE(line.contains("not-the-password")) << line.toStdString();
    }
}

TEST_F(LogInCubitTest, ForgotPasswordOpensTheWebPageOfTheCloudService)
{
    cubit().forgotPasswordRequested();
    // The opener is called asynchronously, so the test waits until a URL has been recorded. The
    // request must leave the state unchanged.
    ASSERT_TRUE(waitUntil([&] { return !opener->opened.isEmpty(); }));
    const QUrl opened(opener->opened.value(0));
    EXPECT_EQ(opened.scheme(), "https");
    EXPECT_EQ(opened.host(), QUrl(cloud.cloud().apiBaseUrl()).host());
    EXPECT_EQ(opened.path(), "/forgot-password");
    EXPECT_TRUE(states.isEmpty());
}
