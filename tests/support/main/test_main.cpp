#include "start/application.h"
#include "support/test_isolation.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Every test program runs offscreen with its own throwaway data, config and cache directories,
// so no test touches the user's files; each test starts from the state the program started with.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        qputenv(name, (home.path() + QLatin1Char('/') + QLatin1String(name)).toUtf8());
    ::testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Application app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestIsolation(home.path()));
    return RUN_ALL_TESTS();
}
