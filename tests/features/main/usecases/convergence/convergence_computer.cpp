/*
 * Stands for one install in the convergence sequences: a store harness on disk plus the sync use
 * cases built over the shared fake document store and fake clock. Each action the sequences drive
 * (assign, remove, import, focus changes, sign-in, restart, backup, restore, copy) runs on these
 * objects. Actions that swap box files or restart call tearDown before touching the files and
 * build after, so no use case spans two runs. run_ grows at each tearDown, which lets a sign-in's
 * pending sync tell that the computer was rebuilt meanwhile.
 */
#include "convergence_computer.h"

#include "services/generic/crash/spawn.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>

using namespace std::chrono_literals;

namespace
{

// Box files grown past this are made anew at the next run: making one file fail while the other
// can grow makes them larger each time.
constexpr qint64 mostGrown = 1024 * 1024;

// Only files matching this pattern are cleared, copied and backed up as the data folder.
const QStringList boxFiles{QStringLiteral("*.box")};

} // namespace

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

void ConvergenceComputer::startRun(const User& user, const QList<User>& others)
{
    tearDown();
    user_ = user;
    hasBackup_ = false;
    // Copying the files of an empty temporary folder leaves the harness with no box files, so they
    // start anew.
    if (assignmentBoxesSize(harness_) > mostGrown) {
        QTemporaryDir empty;
        replaceBoxFiles(empty.path());
    }
    // Nothing of an earlier sequence stays: the same store serves them all, which is much faster
    // than a new one each time.
    for (const User& forgotten : others + QList<User>{user}) {
        store().saveUser(forgotten);
        store().replaceAssignments({});
        store().saveAssignmentSyncState(AssignmentSyncState{});
    }
    // Requests recorded in an earlier sequence would otherwise count in this one.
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
    // Every computer talks to the same fake document store, with a 20-second limit per request.
    firebase_ = std::make_unique<FirebaseStore>(
        std::make_unique<DocumentStoreClient>(
            DocumentStoreSettings{documents_.baseUrl(), FakeDocumentStore::projectId, QStringLiteral("key"), 20s},
            clock_, documents_.createNetwork()),
        clock_);
    saveToCloud_ = std::make_unique<SaveAssignmentsToCloud>(*firebase_, messenger_);
    // Each use case takes references to those built before it; tearDown resets them in the reverse
    // order so none outlives what it refers to.
    sync_ = std::make_unique<SyncAssignments>(store(), *firebase_, *saveToCloud_, messenger_, clock_);
    save_ = std::make_unique<SaveAssignment>(store(), *sync_);
    delete_ = std::make_unique<DeleteAssignment>(store(), *sync_);
    import_ = std::make_unique<ImportAssignments>(store(), picker_, messenger_, *sync_);
    follower_ = std::make_unique<AssignmentsFollower>(*firebase_, *sync_, store(), messenger_);
}

void ConvergenceComputer::tearDown()
{
    // A syncThenFollow still waiting compares against this and so will not start a follower on the
    // rebuilt objects.
    ++run_;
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

void ConvergenceComputer::signIn(const User& user)
{
    follower_->stop();
    store().signedOut();
    store().signedIn(UserCredentials{QStringLiteral("a"), QStringLiteral("r"), user.emailAddress,
                                     QDateTime::fromSecsSinceEpoch(4102444800)},
                     user, {});
    user_ = user;
    // Spawned rather than awaited; the current run_ goes with it so a restart in between stops the
    // follow.
    spawn(syncThenFollow(run_));
}

QCoro::Task<> ConvergenceComputer::syncThenFollow(quint64 run)
{
    co_await sync_->call();
    if (run == run_) // not started again meanwhile
        follower_->start(user_);
}

void ConvergenceComputer::backUp()
{
    // Emptied first so a box file gone from the data folder since the last backup is not restored.
    QDir(backup_.path()).removeRecursively();
    QDir().mkpath(backup_.path());
    for (const QFileInfo& file : QDir(harness_.dir()).entryInfoList(boxFiles, QDir::Files))
        QFile::copy(file.filePath(), backup_.filePath(file.fileName()));
    hasBackup_ = true;
}

void ConvergenceComputer::restoreBackup()
{
    tearDown();
    replaceBoxFiles(backup_.path());
    build();
    focusReturns();
}

void ConvergenceComputer::startFromCopyOf(ConvergenceComputer& other)
{
    tearDown();
    // The copy starts with the same store contents as the other computer, under the other
    // computer's user.
    replaceBoxFiles(other.harness_.dir());
    user_ = other.user_;
    hasBackup_ = false;
    build();
    focusReturns();
}

void ConvergenceComputer::replaceBoxFiles(const QString& folder)
{
    // Closed while files are removed and copied; a failed copy throws instead of opening a partial
    // folder.
    harness_.close();
    QDir own(harness_.dir());
    for (const QString& name : own.entryList(boxFiles, QDir::Files))
        own.remove(name);
    for (const QFileInfo& file : QDir(folder).entryInfoList(boxFiles, QDir::Files)) {
        if (!QFile::copy(file.filePath(), own.filePath(file.fileName())))
            throw std::runtime_error("cannot copy a box file");
    }
    harness_.open();
}

std::unique_ptr<FullDisk> ConvergenceComputer::storeFault(StoreFault fault)
{
    switch (fault) {
    // A plain full disk covers every box; the other two faults are made for one box of this
    // harness only.
    case StoreFault::fullDisk:
        return std::make_unique<FullDisk>();
    case StoreFault::listCannotGrow:
        return fullFor(harness_, AssignmentBox::list);
    case StoreFault::stateCannotGrow:
        return fullFor(harness_, AssignmentBox::syncState);
    }
    throw std::logic_error("unknown store fault");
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
    // A store with no saved state reads as a fresh one.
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
    // Each import gets a new numbered file, so an earlier file is never overwritten.
    const QString path = files_.filePath(QStringLiteral("import%1.csv").arg(++fileCount_));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(csv) != csv.size())
        throw std::logic_error("cannot write the file to import");
    file.close();
    // The picker's next open answers with this file and its size.
    dialogs_->openAnswer = [path, size = csv.size()] { return FileDialogs::ChosenFile{path, size}; };
}

void ConvergenceComputer::import(bool overwrite)
{
    runTask(import_->call(overwrite));
}
