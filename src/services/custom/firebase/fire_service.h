#pragma once

#include "services/custom/firebase/fire_options.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class Clock;
class QNetworkAccessManager;

// Initialises the cloud project of this build and hands its options to the clients that use it
// (document store, remote configuration). Also owns this installation's id: registered with the
// installations service when one is configured, else a random id; either way kept in
// `dataDir`/"installation-id" so it survives restarts. UI thread; owned by the registry.
class FireService final
{
public:
    // The registration's answer: no pause over 60 s, whole within 2 min, at most 64 KiB (it holds
    // an id and two tokens).
    static constexpr std::chrono::milliseconds registrationTimeout{60000};
    static constexpr std::chrono::milliseconds registrationDeadline{120000};
    static constexpr qint64 maxRegistrationAnswerSize = 64 * 1024;

    // `dataDir` empty: the app-support directory.
    explicit FireService(Clock& clock, std::optional<FireOptions> options = std::nullopt, QString dataDir = {});
    ~FireService();

    // Checks the options; throws std::invalid_argument naming the first bad one.
    QCoro::Task<> init();
    // The options; throws std::logic_error before init.
    const FireOptions& options() const;
    // This installation's id (22 characters of base64url). Throws on failure.
    QCoro::Task<QString> installationId();

private:
    QCoro::Task<QString> registerInstallation(QString fid);
    QString idFilePath() const;
    Clock& clock_;
    std::optional<FireOptions> pendingOptions_;
    std::optional<FireOptions> options_;
    QString dataDir_;
    QString installationId_;
    QNetworkAccessManager* network_ = nullptr;
};
