/*
 * Builds a test fixture that joins the upload use case to a real local store and the fake cloud.
 * The constructor opens the store first, then builds the REST client over it, then UploadFile over
 * both. signIn seeds the store as after a login, and writeRecording places input files where
 * UploadFile reads them.
 */
#include "support/upload_services.h"

#include "features/main/data/remote/jwt.h"
#include "services/generic/clock.h"

#include <QCryptographicHash>
#include <QFile>

#include <stdexcept>

namespace
{

LocalStore& openOn(LocalStoreHarness& local, BoxOptions boxOptions, const QMap<QString, QByteArray>& files)
{
    local.setBoxOptions(std::move(boxOptions));
    local.writeFiles(files);
    return local.open();
}

} // namespace

// Members initialise in declaration order, so local must come before store, and store before rest.
// openOn writes the files before opening, so the store starts on them.
UploadServices::UploadServices(Clock& clock, BoxOptions boxOptions, const QMap<QString, QByteArray>& files)
    : store(openOn(local, std::move(boxOptions), files)), remote(clock), rest(remote.build(store)),
      uploadFile(rest, local.files(), remote.messenger, store, clock)
{
}

void UploadServices::signIn(std::optional<QString> currentActivity)
{
    const auto [access, refresh] = remote.cloud.issueTokens();
    local.signInTestUser(
        UserCredentials{access, refresh, LocalStoreHarness::testUser().emailAddress, Jwt::getTokenExpiration(access)});
    store.saveActivities({QStringLiteral("Running"), QStringLiteral("Cycling")});
    if (currentActivity)
        store.saveCurrentActivity(*currentActivity);
}

QString UploadServices::writeRecording(const QString& name, const QByteArray& bytes)
{
    QFile file(local.files().appDocumentsFile(name));
    // A short write counts as a failure too, so a test never runs on a truncated recording.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the recording");
    return name;
}

QByteArray sha256Hex(const QByteArray& bytes)
{
    // Gives the lowercase hex form of the digest, for comparing with text digests.
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}
