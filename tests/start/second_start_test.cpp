#include "start/app_entry.h"

#include "app/main_app.h"
#include "app/navigator_view.h"
#include "features/common/data/local/app_info_store.h"
#include "features/common/data/local/secure_store.h"
#include "features/main/data/local/local_store.h"
#include "start/service_registry.h"
#include "support/qt_printers.h"
#include "support/start_up_environment.h"
#include "support/wait_until.h"

#include <QMainWindow>

#include <gtest/gtest.h>

namespace
{

// One start of the whole app up to the start-up screen's route decision.
struct Start {
    Start()
    {
        entry.start();
        EXPECT_TRUE(waitUntil([&] {
            auto* app = qobject_cast<MainApp*>(window.centralWidget());
            return app && app->navigator()->routeNames() != QStringList{MainApp::splashRouteName};
        }));
    }
    QStringList routes() const { return qobject_cast<MainApp*>(window.centralWidget())->navigator()->routeNames(); }
    template <typename T> T& get() { return entry.registry().get<T>(); }

    QMainWindow window;
    AppEntry entry{window};
};

} // namespace

TEST(SecondStart, IsNotAFirstRunAndKeepsTheKeychainKeyAndTheStoredData)
{
    StartUpEnvironment environment;
    const UserCredentials credentials{QStringLiteral("access"), QStringLiteral("refresh"),
                                      QStringLiteral("coach@example.com"),
                                      QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC)};
    QString firstKey;
    {
        Start first;
        EXPECT_EQ(first.routes(), QStringList{"LogIn"});
        EXPECT_FALSE(first.get<AppInfoStore>().get().isFirstTime);
        firstKey = first.get<SecureStore>().encryptionKey().value_or(QString());
        ASSERT_FALSE(firstKey.isEmpty());
        first.get<LocalStore>().saveUserCredentials(credentials);
    }
    Start second;
    EXPECT_EQ(second.get<SecureStore>().encryptionKey(), firstKey) << "the key of the encrypted box is kept";
    EXPECT_EQ(second.get<LocalStore>().getUserCredentials(), credentials);
    EXPECT_EQ(second.routes(), QStringList{"Onboarding"}) << "signed in, onboarding not yet shown";
}
