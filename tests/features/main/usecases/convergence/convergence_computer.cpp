#include "convergence_computer.h"

#include "support/run_task.h"

#include <QFile>
#include <QNetworkAccessManager>

using namespace std::chrono_literals;

ConvergenceComputer::ConvergenceComputer(FakeDocumentStore& documents, FakeClock& clock)
    : documents_(documents), clock_(clock)
{
    harness_.open();
    messenger_.attach(&messages_);
}

ConvergenceComputer::~ConvergenceComputer()
{
    tearDown();
    messenger_.detach(&messages_);
}

void ConvergenceComputer::startRun(const User& user)
{
    tearDown();
    user_ = user;
    // Nothing of an earlier sequence stays: the same store serves them all, which is much faster
    // than a new one each time.
    store().saveUser(user);
    store().replaceAssignments({});
    store().saveAssignmentSyncState(AssignmentSyncState{});
    messages_.requests.clear();
    build();
}

void ConvergenceComputer::restart()
{
    tearDown();
    harness_.open();
    build();
    focusReturns(); // the main page follows the document as it opens
}

void ConvergenceComputer::build()
{
    firebase_ = std::make_unique<FirebaseStore>(
        std::make_unique<DocumentStoreClient>(
            DocumentStoreSettings{documents_.baseUrl(), FakeDocumentStore::projectId, QStringLiteral("key"), 20s},
            clock_, documents_.createNetwork()),
        clock_);
    saveToCloud_ = std::make_unique<SaveAssignmentsToCloud>(*firebase_, messenger_);
    sync_ = std::make_unique<SyncAssignments>(store(), *firebase_, *saveToCloud_, messenger_);
    save_ = std::make_unique<SaveAssignment>(store(), *sync_);
    delete_ = std::make_unique<DeleteAssignment>(store(), *sync_);
    import_ = std::make_unique<ImportAssignments>(store(), picker_, messenger_, *sync_);
    follower_ = std::make_unique<AssignmentsFollower>(*firebase_, *sync_, store(), messenger_);
}

void ConvergenceComputer::tearDown()
{
    follower_.reset();
    import_.reset();
    delete_.reset();
    save_.reset();
    sync_.reset();
    saveToCloud_.reset();
    firebase_.reset();
}

void ConvergenceComputer::focusReturns()
{
    follower_->start(user_);
}

void ConvergenceComputer::focusLost()
{
    follower_->stop();
}

QHash<QString, QString> ConvergenceComputer::local()
{
    QHash<QString, QString> athletes;
    for (const Assignment& assignment : store().getAssignments())
        athletes.insert(assignment.sensorName, assignment.athleteId);
    return athletes;
}

AssignmentSyncState ConvergenceComputer::syncState()
{
    return store().getAssignmentSyncState().value_or(AssignmentSyncState{});
}

void ConvergenceComputer::assign(const QString& sensorName, const QString& athleteId, std::optional<QString> movedFrom)
{
    runTask(save_->call(Assignment{sensorName, athleteId, std::nullopt}, std::move(movedFrom)));
}

void ConvergenceComputer::remove(const QString& sensorName)
{
    runTask(delete_->call(sensorName));
}

void ConvergenceComputer::prepareImport(const QByteArray& csv)
{
    const QString path = files_.filePath(QStringLiteral("import%1.csv").arg(++fileCount_));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size())
        throw std::logic_error("cannot write the file to import");
    file.close();
    dialogs_->openAnswer = [path, size = csv.size()] { return FileDialogs::ChosenFile{path, size}; };
}

void ConvergenceComputer::import(bool overwrite)
{
    runTask(import_->call(overwrite));
}
