/*
 * Checks the project options and provides this installation's id. init takes the options given to
 * the constructor or else the build's, checks each and only then stores them, so options() and
 * installationId() throw until init has succeeded. installationId returns the cached id, else a
 * well-formed id read from the id file, else a new random id. That new id is registered with the
 * installations service when its URL is set, then written to the file and cached.
 */
#include "services/custom/firebase/fire_service.h"

#include "features/common/data/remote/bounded_reply.h"
#include "features/common/utils/json_read.h"
#include "services/generic/file_storage_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

#include <stdexcept>

namespace
{

void requireText(const QString& value, const char* name)
{
    if (value.trimmed().isEmpty())
        throw std::invalid_argument(std::string("Cloud project option is empty: ") + name);
}

void requireUrl(const QString& value, const char* name, bool optional)
{
    // Only an empty optional value skips the checks; anything else must parse strictly, with a
    // host and an http or https scheme.
    if (optional && value.isEmpty())
        return;
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        throw std::invalid_argument(std::string("Cloud project option is not an http(s) URL: ") + name);
}

// A new installation id in the installations service's own form: 17 random bytes whose first
// four bits are 0111, as base64url without padding, cut to 22 characters.
QString newInstallationId()
{
    QByteArray bytes(17, '\0');
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    // Sets the top four bits to 0111 and keeps the low four random, so 0xA3 becomes 0x73.
    bytes[0] = char(0x70 | (quint8(bytes[0]) & 0x0f));
    // 17 bytes are 136 bits, which make 23 base64url characters without padding; the cut to 22
    // keeps the first 132 bits.
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).left(22));
}

bool isInstallationId(const QString& id)
{
    // The first character follows from the fixed bits: its six bits are 0111 plus two random bits,
    // values 28 to 31, which base64url writes as c, d, e and f.
    static const QRegularExpression pattern(QStringLiteral("^[cdef][A-Za-z0-9_-]{21}$"));
    return pattern.match(id).hasMatch();
}

} // namespace

FireService::FireService(Clock& clock, std::optional<FireOptions> options, QString dataDir)
    : clock_(clock), pendingOptions_(std::move(options)), dataDir_(std::move(dataDir))
{
}

FireService::~FireService()
{
    delete network_;
}

QCoro::Task<> FireService::init()
{
    const FireOptions options = pendingOptions_.value_or(FireOptions::fromBuildSettings());
    requireText(options.projectId, "project id");
    requireText(options.apiKey, "API key");
    requireText(options.appId, "app id");
    requireUrl(options.documentStoreBaseUrl, "document store URL", false);
    requireUrl(options.remoteConfigUrl, "remote configuration URL", false);
    requireUrl(options.installationsUrl, "installations URL", true);
    options_ = options;
    co_return;
}

const FireOptions& FireService::options() const
{
    if (!options_)
        throw std::logic_error("FireService used before init");
    return *options_;
}

QString FireService::idFilePath() const
{
    const QString dir =
        dataDir_.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : dataDir_;
    return QDir(dir).filePath(QStringLiteral("installation-id"));
}

QCoro::Task<QString> FireService::installationId()
{
    // A copy: co_return of a member would move out of it.
    if (!installationId_.isEmpty())
        co_return QString(installationId_);
    const FireOptions opts = options();
    const QString path = idFilePath();
    QFile stored(path);
    if (stored.open(QIODevice::ReadOnly)) {
        const QString id = QString::fromLatin1(stored.readAll()).trimmed();
        // An unreadable file, or one whose text is not a well-formed id, falls through to making a
        // new id, which then replaces the file.
        if (isInstallationId(id)) {
            installationId_ = id;
            co_return id;
        }
    }

    QString id = newInstallationId();
    if (!opts.installationsUrl.isEmpty())
        id = co_await registerInstallation(id);
    if (!installationId_.isEmpty())
        co_return QString(installationId_); // a concurrent call finished first; keep its id

    // The directory is made before the save file opens in it; the id file changes only when
    // commitFile succeeds, and the id is cached only after that.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(id.toLatin1()) < 0)
        throw std::runtime_error("Cannot store the installation id: " + file.errorString().toStdString());
    FileStorageService::commitFile(file);
    installationId_ = id;
    co_return id;
}

QCoro::Task<QString> FireService::registerInstallation(QString fid)
{
    const FireOptions opts = options();
    // The network manager is made on first use, so a build without an installations URL never
    // makes one; the destructor deletes it.
    if (!network_)
        network_ = new QNetworkAccessManager();
    QNetworkRequest request(
        QUrl(opts.installationsUrl + QStringLiteral("/projects/%1/installations").arg(opts.projectId)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("x-goog-api-key", opts.apiKey.toUtf8());
    const nlohmann::ordered_json body = {
        {"fid", fid.toStdString()},
        {"appId", opts.appId.toStdString()},
        {"authVersion", "FIS_v2"},
        {"sdkVersion", "t:1.0.0"},
    };
    BoundedReply answer(network_->post(request, QByteArray::fromStdString(body.dump())), clock_,
                        AnswerLimits{maxRegistrationAnswerSize, registrationTimeout, registrationDeadline});
    co_await answer.waitForFinished();
    const int status = answer.status();
    // Status 0 is reported with the reply's error text; any other status outside 200 to 299 is
    // reported by its number.
    if (status == 0)
        throw std::runtime_error("Installation registration failed: " + answer.errorText().toStdString());
    if (status < 200 || status >= 300)
        throw std::runtime_error("Installation registration failed with HTTP status " + std::to_string(status));
    const std::optional<nlohmann::ordered_json> json = JsonRead::parse(answer.body());
    const std::optional<QString> registered = json ? JsonRead::textMember(*json, "fid") : std::nullopt;
    // The service's fid is used only when it has the id's form; otherwise the id that was sent is
    // kept, so a 2xx answer with a missing or malformed fid still succeeds.
    co_return registered&& isInstallationId(*registered) ? *registered : fid;
}
