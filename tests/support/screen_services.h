#pragma once

#include "services/generic/update_prompt.h"
#include "start/service_registry.h"
#include "support/box_file_layers.h"
#include "support/fake_clock.h"
#include "support/fake_document_store.h"
#include "support/fake_file_dialogs.h"
#include "support/recording_messenger_host.h"
#include "support/recording_navigator_host.h"
#include "support/recording_url_opener.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class LocalStore;
class FileStorageService;

// Answers of the self-updater, recorded instead of shown.
class RecordingUpdatePrompt final : public UpdatePrompt
{
public:
    QCoro::Task<bool> offerUpdate(AppcastItem item) override;
    void showUpToDate() override { events << QStringLiteral("up to date"); }
    void showCheckFailed(QString) override { events << QStringLiteral("failed"); }
    QStringList events;
};

// The service registry as the screens' state holders find it, over a private data directory:
// real preferences, files, local store (in-memory keychain), logging, use cases and updater;
// recording navigator and messenger hosts; answered file dialogs; the cloud document store on
// a loopback fake; the REST service always offline. The test user is signed in. The store opens
// with `boxOptions`. Changes XDG_DATA_HOME while it lives and restores it afterwards.
class ScreenServices final
{
public:
    explicit ScreenServices(BoxOptions boxOptions = flushingAtOnce());
    ~ScreenServices();
    ScreenServices(const ScreenServices&) = delete;
    ScreenServices& operator=(const ScreenServices&) = delete;

    LocalStore& store() const;
    FileStorageService& files() const;
    // Writes a file outside the app's directories and returns its path.
    QString writeOutside(const QString& name, const QByteArray& bytes) const;
    // Lets the next open-file dialog choose `path`.
    void pickNext(const QString& path);
    // The messages shown so far, as "error: text" or "info: text".
    QStringList messages() const;
    // Waits until no push of assignments to the cloud is under way.
    void settleCloud();

    QTemporaryDir home;
    FakeClock clock;
    FakeDocumentStore documentStore;
    RecordingNavigatorHost navigatorHost;
    RecordingMessengerHost messengerHost;
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    std::shared_ptr<RecordingUrlOpener> opener = std::make_shared<RecordingUrlOpener>();
    std::shared_ptr<RecordingUpdatePrompt> updatePrompt = std::make_shared<RecordingUpdatePrompt>();
    std::unique_ptr<ServiceRegistry> registry;

private:
    QByteArray previousDataHome_;
};
