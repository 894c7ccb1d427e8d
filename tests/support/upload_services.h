#pragma once

#include "features/main/usecases/upload_file.h"
#include "support/local_store_harness.h"
#include "support/remote_data_store_harness.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

class Clock;

// The cloud side of the app over a real local store and the loopback fake cloud: the REST client
// reads its tokens from the local store, and UploadFile keeps the upload statuses there. Messages
// go to a recording host. The store opens with `boxOptions`, on `files` (by name) when given, as
// a restarted app finds them.
class UploadServices
{
public:
    explicit UploadServices(Clock& clock, BoxOptions boxOptions = flushingAtOnce(),
                            const QMap<QString, QByteArray>& files = {});

    // Stores the fake cloud's account as after a sign-in: its tokens, the user, the activity
    // types and the current activity.
    void signIn(std::optional<QString> currentActivity = QStringLiteral("Running"));
    // Writes a recording into the documents directory; returns its file name.
    QString writeRecording(const QString& name, const QByteArray& bytes);
    const std::vector<SnackBarRequest>& messages() const { return remote.messengerHost.requests; }

    LocalStoreHarness local;
    LocalStore& store;
    RemoteDataStoreHarness remote;
    RemoteDataStore& rest;
    UploadFile uploadFile;
};

QByteArray sha256Hex(const QByteArray& bytes);
