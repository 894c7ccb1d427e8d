/*
 * Implements Keychain with QtKeychain jobs. Read, write and remove each build a job for the
 * service name on their own coroutine frame, set its key (and text) and await runJob. runJob
 * starts the job, waits for its finished signal and maps its error code to a KeychainResult.
 */
#include "features/common/data/local/qt_keychain.h"

#include <QCoroSignal>
#include <qt6keychain/keychain.h>

namespace
{

// Runs a configured job to its end and maps its error once.
QCoro::Task<KeychainResult> runJob(QKeychain::Job& job)
{
    // The job is a local of the calling coroutine, which destroys it, so the job must not also
    // delete itself after it finishes.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
    switch (job.error()) {
    case QKeychain::NoError:
        co_return KeychainResult{};
    case QKeychain::EntryNotFound:
        co_return KeychainResult{KeychainResult::Status::notFound, {}, {}};
    case QKeychain::CouldNotDeleteEntry:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::OtherError:
        break;
    }
    // Every code except NoError and EntryNotFound ends here, carrying the job's error string.
    co_return KeychainResult{KeychainResult::Status::error, {}, job.errorString()};
}

} // namespace

QtKeychain::QtKeychain(QString serviceName) : serviceName_(std::move(serviceName)) {}

QCoro::Task<KeychainResult> QtKeychain::read(QString key)
{
    QKeychain::ReadPasswordJob job(serviceName_);
    job.setKey(key);
    KeychainResult result = co_await runJob(job);
    // Text is taken only from a successful read.
    if (result.status == KeychainResult::Status::ok)
        result.value = job.textData();
    co_return result;
}

QCoro::Task<KeychainResult> QtKeychain::write(QString key, QString value)
{
    QKeychain::WritePasswordJob job(serviceName_);
    job.setKey(key);
    job.setTextData(value);
    co_return co_await runJob(job);
}

QCoro::Task<KeychainResult> QtKeychain::remove(QString key)
{
    QKeychain::DeletePasswordJob job(serviceName_);
    job.setKey(key);
    co_return co_await runJob(job);
}
