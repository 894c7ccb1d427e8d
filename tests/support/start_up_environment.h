#pragma once

#include <QByteArray>
#include <QList>
#include <QTemporaryDir>

#include <utility>

// What a whole start of the app needs in a test: every endpoint on a loopback port where nothing
// answers, and no external assets (the bundled firmware package serves). Restores the variables it
// changed when it ends.
class StartUpEnvironment final
{
public:
    StartUpEnvironment()
    {
        set("TAVRICK_EXTERNAL_ASSETS_DIR", assets_.path().toUtf8());
        set("TAVRICK_PROBE_URLS", "http://127.0.0.1:9/");
        for (const char* name : {"TAVRICK_API_BASE_URL", "TAVRICK_REMOTE_CONFIG_URL", "TAVRICK_INSTALLATIONS_URL",
                                 "TAVRICK_DOCUMENT_STORE_BASE_URL"})
            set(name, "http://127.0.0.1:9");
        set("TAVRICK_APPCAST_BASE_URL", "https://127.0.0.1:9");
    }
    ~StartUpEnvironment()
    {
        for (const auto& [name, value] : saved_) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    // The external assets directory: a test installs a firmware package here.
    QString assetsDir() const { return assets_.path(); }

    StartUpEnvironment(const StartUpEnvironment&) = delete;
    StartUpEnvironment& operator=(const StartUpEnvironment&) = delete;

private:
    void set(const char* name, const QByteArray& value)
    {
        saved_.append({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
        qputenv(name, value);
    }
    QTemporaryDir assets_;
    QList<std::pair<const char*, QByteArray>> saved_;
};
