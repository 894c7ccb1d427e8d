#include "features/main/data/remote/assignments_codec.h"
#include "features/main/data/remote/assignments_key.h"
#include "features/main/data/remote/firebase_store.h"
#include "support/fake_cloud.h"
#include "support/fake_document_store.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <cstdio>

// The loopback fake cloud as a program of its own, for end-to-end tests and the demo: the REST
// service with its storage, the document store of assignments and the reachability probe, seeded
// from a JSON file:
//   {"email": "...", "password": "...", "firstName": "...", "lastName": "...",
//    "athletes": [{"id": "...", "firstName": "...", "lastName": "...", "email": "...",
//                  "tags": [{"id": "...", "name": "..."}]}],
//    "assignments": [{"sensor": "A1B2", "athleteId": "..."}]}  (the account's cloud assignments)
// It writes the environment overrides that point the app at it (as "export NAME='value'" lines)
// to <env-file> and then serves until it is killed. Control routes on the REST port:
//   POST /e2e/offline, POST /e2e/online  the network "goes away" (probe and REST connections are
//                                        dropped unanswered, but recorded) and comes back
//   GET /e2e/assignments                 the account's cloud assignments, one a line: sensor, athlete
//   GET /e2e/requests                    every request so far, one a line: method, path, body size and
//                                        the body's SHA-256
//   POST /e2e/document-store-failure/<status>  the document store answers every request with this
//                                        status and the request's body as it is (status 0: normal again)
//   GET /e2e/document-requests           every request of the document store so far, one a line:
//                                        method and document path
// Usage: fake_cloud_server <seed.json> <env-file>
namespace
{

using json = nlohmann::ordered_json;

void seed(FakeCloud& cloud, const json& seedJson)
{
    FakeCloud::Account& account = cloud.account();
    account.email = QString::fromStdString(seedJson.value("email", account.email.toStdString()));
    account.password = QString::fromStdString(seedJson.value("password", account.password.toStdString()));
    account.account["username"] = account.email.toStdString();
    account.account["firstName"] = seedJson.value("firstName", "Cora");
    account.account["lastName"] = seedJson.value("lastName", "Coach");
    account.athletes = json::array();
    account.athletesWithTags = json::array();
    for (const json& athlete : seedJson.value("athletes", json::array())) {
        const json person = {{"accountId", athlete.value("id", "")},
                             {"username", athlete.value("email", "")},
                             {"firstName", athlete.value("firstName", "")},
                             {"lastName", athlete.value("lastName", "")}};
        json tags = json::array();
        for (const json& tag : athlete.value("tags", json::array()))
            tags.push_back({{"tagId", {{"id", tag.value("id", "")}}}, {"tagName", tag.value("name", "")}});
        account.athletes.push_back(person);
        account.athletesWithTags.push_back({{"account", person}, {"tags", tags}});
    }
}

void seedAssignments(FakeDocumentStore& documents, const FakeCloud::Account& account, const json& seedJson)
{
    QList<AssignmentDto> list;
    for (const json& entry : seedJson.value("assignments", json::array()))
        list.append(
            {QString::fromStdString(entry.value("sensor", "")), QString::fromStdString(entry.value("athleteId", ""))});
    if (list.isEmpty())
        return;
    const QString userId = QString::fromStdString(account.account.value("accountId", ""));
    const QString text = AssignmentsCodec::encode(list, AssignmentsKey::fernetKey(account.email, userId),
                                                  QDateTime::currentSecsSinceEpoch());
    documents.setDocument(FirebaseStore::collection + QLatin1Char('/') + userId,
                          {{AssignmentsCodec::fieldName, {{"stringValue", text.toStdString()}}}});
}

const QString probePath = QStringLiteral("/generate_204");

void setOnline(FakeCloud& cloud, bool online)
{
    const QList<std::pair<QByteArray, QString>> routes = {{"HEAD", probePath},
                                                          {"POST", FakeCloud::authenticatePath},
                                                          {"POST", FakeCloud::reauthenticatePath},
                                                          {"GET", FakeCloud::activitiesPath},
                                                          {"GET", FakeCloud::athletesPath},
                                                          {"POST", FakeCloud::beginUploadPrefix + '*'},
                                                          {"PUT", FakeCloud::storagePrefix + '*'}};
    for (const auto& [method, path] : routes) {
        if (online) {
            cloud.clearScript(method, path);
        } else {
            FakeCloud::Reply dropped;
            dropped.closeEarly = true;
            cloud.script(method, path, {dropped});
        }
    }
}

QByteArray cloudAssignments(const FakeDocumentStore& documents, const FakeCloud::Account& account)
{
    const QString userId = QString::fromStdString(account.account.value("accountId", ""));
    const auto fields = documents.fields(FirebaseStore::collection + QLatin1Char('/') + userId);
    QByteArray lines;
    const QList<AssignmentDto> list =
        AssignmentsCodec::decode({fields.has_value(), fields.value_or(json::object()), QString()},
                                 AssignmentsKey::fernetKey(account.email, userId), QDateTime::currentSecsSinceEpoch());
    for (const AssignmentDto& entry : list)
        lines += entry.sensorName.toUtf8() + ' ' + entry.athleteId.toUtf8() + '\n';
    return lines;
}

void installRoutes(FakeCloud& cloud, FakeDocumentStore& documents)
{
    cloud.installRestRoutes();
    cloud.route("GET", QStringLiteral("/e2e/assignments"), [&cloud, &documents](const FakeCloud::Request&) {
        return FakeCloud::Reply::text(200, cloudAssignments(documents, cloud.account()));
    });
    cloud.route("HEAD", probePath, [](const FakeCloud::Request&) { return FakeCloud::Reply::empty(204); });
    cloud.route("POST", QStringLiteral("/e2e/offline"), [&cloud](const FakeCloud::Request&) {
        setOnline(cloud, false);
        return FakeCloud::Reply::empty();
    });
    cloud.route("POST", QStringLiteral("/e2e/online"), [&cloud](const FakeCloud::Request&) {
        setOnline(cloud, true);
        return FakeCloud::Reply::empty();
    });
    cloud.route("GET", QStringLiteral("/e2e/requests"), [&cloud](const FakeCloud::Request&) {
        QByteArray lines;
        for (const FakeCloud::Request& request : cloud.requests()) {
            if (!request.path.startsWith(QLatin1String("/e2e/")))
                lines += request.method + ' ' + request.path.toUtf8() + ' ' + QByteArray::number(request.bodySize) +
                         ' ' + request.bodySha256 + '\n';
        }
        return FakeCloud::Reply::text(200, lines);
    });
    const QString failurePrefix = QStringLiteral("/e2e/document-store-failure/");
    cloud.route("POST", failurePrefix + '*', [&documents, failurePrefix](const FakeCloud::Request& request) {
        const int status = request.path.sliced(failurePrefix.size()).toInt();
        documents.setFailureStatus(status, status == 0 ? std::nullopt : std::optional(request.json()));
        return FakeCloud::Reply::empty();
    });
    cloud.route("GET", QStringLiteral("/e2e/document-requests"), [&documents](const FakeCloud::Request&) {
        QByteArray lines;
        for (const FakeDocumentStore::Request& request : documents.requests())
            lines += request.method + ' ' + request.documentPath.toUtf8() + '\n';
        return FakeCloud::Reply::text(200, lines);
    });
}

bool writeEnvironment(const QString& path, const FakeCloud& cloud, const FakeDocumentStore& documents)
{
    const QList<std::pair<const char*, QString>> values = {
        {"TAVRICK_API_BASE_URL", cloud.apiBaseUrl()},
        {"TAVRICK_STORAGE_HOST", FakeCloud::storageHost()},
        {"TAVRICK_DOCUMENT_STORE_BASE_URL", documents.baseUrl()},
        {"TAVRICK_PROJECT_ID", FakeDocumentStore::projectId},
        {"TAVRICK_PROBE_URLS", cloud.apiBaseUrl() + probePath},
        // Nothing listens there: remote configuration keeps its defaults and no update is offered.
        {"TAVRICK_REMOTE_CONFIG_URL", QStringLiteral("http://127.0.0.1:9")},
        {"TAVRICK_APPCAST_BASE_URL", QStringLiteral("https://127.0.0.1:9")},
        {"TAVRICK_E2E_CLOUD_URL", cloud.apiBaseUrl()},
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const auto& [name, value] : values)
        file.write(QStringLiteral("export %1='%2'\n").arg(QLatin1String(name), value).toUtf8());
    return file.commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: fake_cloud_server <seed.json> <env-file>\n");
        return 2;
    }
    QFile seedFile(QString::fromLocal8Bit(argv[1]));
    if (!seedFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 2;
    }
    const json seedJson = json::parse(seedFile.readAll().toStdString(), nullptr, false);
    if (!seedJson.is_object()) {
        std::fprintf(stderr, "%s is not a JSON object\n", argv[1]);
        return 2;
    }

    FakeCloud cloud;
    FakeDocumentStore documents;
    if (!cloud.start() || !documents.start()) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1\n");
        return 1;
    }
    installRoutes(cloud, documents);
    seed(cloud, seedJson);
    seedAssignments(documents, cloud.account(), seedJson);
    if (!writeEnvironment(QString::fromLocal8Bit(argv[2]), cloud, documents)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return QCoreApplication::exec();
}
