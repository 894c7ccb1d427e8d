#include "features/main/data/local/local_store.h"

#include "features/common/data/local/secure_store.h"
#include "features/main/data/local/box/box.h"
#include "features/main/data/local/box/box_store.h"
#include "features/main/data/local/models/assignment_db.h"
#include "features/main/data/local/models/assignment_sync_db.h"
#include "features/main/data/local/models/athlete_db.h"
#include "features/main/data/local/models/autorun_action_db_ext.h"
#include "features/main/data/local/models/db_adapters.h"
#include "features/main/data/local/models/db_date_time.h"
#include "features/main/data/local/models/firmware_info_db.h"
#include "features/main/data/local/models/upload_db.h"
#include "features/main/data/local/models/user_credentials_db.h"
#include "features/main/data/local/models/user_db.h"
#include "features/main/data/local/stored_entry_reader.h"
#include "services/generic/file_storage_service.h"
#include "services/generic/logger.h"

#include <QHash>
#include <QMetaMethod>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>

namespace
{

const Logger logger("LocalStore");

namespace Key
{
const QString userCredentials = QStringLiteral("user_credentials_key");
const QString user = QStringLiteral("user_key");
const QString firmwareInfo = QStringLiteral("firmwareInfo_key");
const QString currentActivity = QStringLiteral("current_activity_key");            // after userId + "_"
const QString currentAutorunAction = QStringLiteral("current_autorun_action_key"); // after userId + "_"
const QString customLogoFileName = QStringLiteral("custom_logo_file_name_key");
const QString numDaysKeepUploads = QStringLiteral("num_days_keep_uploads");
const QString shownCloudAssignments = QStringLiteral("shown_cloud_assignments_key");
const QString shownOnboarding = QStringLiteral("shown_onboarding_key");
const QString migrated = QStringLiteral("migrated_key");
const QString lastRefreshActivities = QStringLiteral("last_refresh_activities_key");
const QString lastRefreshAthletes = QStringLiteral("last_refresh_athletes_key");
const QString legacyCurrentActivity = QStringLiteral("current_activity_key"); // before per-user keys
} // namespace Key

constexpr int defaultNumDaysKeepUploads = 14;
constexpr qsizetype encryptionKeyLength = 32;

// The box key is kept in the keychain as base64url with padding. Anything that does not decode
// to exactly 32 bytes is unusable; the caller then treats the key as missing.
std::optional<QByteArray> decodeEncryptionKey(const QString& text)
{
    QByteArray normalized = text.toLatin1();
    normalized.replace('+', '-').replace('/', '_'); // tolerate the plain base64 alphabet too
    const auto decoded = QByteArray::fromBase64Encoding(normalized, QByteArray::Base64UrlEncoding |
                                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != encryptionKeyLength)
        return std::nullopt;
    return decoded.decoded;
}

// Entries for one write in first-seen order of their keys, each with the last value set for it.
class LastWins final
{
public:
    void set(const QString& key, BoxValue value)
    {
        const auto it = index_.constFind(key);
        if (it != index_.cend()) {
            entries_[*it].second = std::move(value);
            return;
        }
        index_.insert(key, entries_.size());
        entries_.append({BoxKey(key), std::move(value)});
    }
    bool contains(const QString& key) const { return index_.contains(key); }
    bool isEmpty() const { return entries_.isEmpty(); }
    const QList<std::pair<BoxKey, BoxValue>>& list() const { return entries_; }

private:
    QList<std::pair<BoxKey, BoxValue>> entries_;
    QHash<QString, qsizetype> index_;
};

// True for a key that some user's entry of the record `id` has: a user id, "_", the id.
bool isPerUserKey(const BoxKey& key, const QString& id)
{
    if (key.isInteger())
        return false;
    const QString& text = key.toText();
    return text.size() > id.size() + 1 && text.endsWith(QLatin1Char('_') + id);
}

// Moves the entries of `box` that are not yet under a per-user key to the user of `prefix`.
// `toEntry` maps a stored record to its id and the value to store. Of several old entries with
// one id, the last in key order wins. The copies are written first and the old keys deleted
// after, so a crash in between loses nothing and the next run finishes the move. An entry that
// cannot be read stays where it is.
template <typename Db, typename ToEntry>
void moveToUser(const StoredEntryReader& reader, Box& box, const QString& prefix, ToEntry toEntry)
{
    LastWins copies;
    QList<BoxKey> oldKeys;
    for (const BoxKey& key : box.keys()) {
        auto entry = reader.record<Db>(box, key, toEntry);
        if (!entry)
            continue;
        auto& [id, value] = *entry;
        if (isPerUserKey(key, id))
            continue;
        oldKeys << key;
        copies.set(prefix + id, std::move(value));
    }
    if (oldKeys.isEmpty())
        return;
    box.putAll(copies.list());
    box.removeAll(oldKeys);
}

// Selects the keys of the user whose keys begin with `prefix`.
auto keysOf(const QString& prefix)
{
    return [prefix](const BoxKey& key) { return !key.isInteger() && key.toText().startsWith(prefix); };
}

// The key of an upload of the user `userId`, whether signed in now or not.
QString uploadKey(const QString& userId, const Upload& upload)
{
    return userId + QLatin1Char('_') + upload.id;
}

QDateTime defaultLastRefresh()
{
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime);
}

} // namespace

struct LocalStore::Boxes {
    Box& userCredentials;
    Box& athletes;
    Box& activities;
    Box& assignments;
    Box& uploads;
    Box& other;
    Box& assignmentSync;
};

LocalStore::LocalStore(SecureStore& secureStore, FileStorageService& fileStorageService, BoxOptions boxOptions,
                       QObject* parent)
    : QObject(parent), secureStore_(secureStore), fileStorageService_(fileStorageService),
      boxOptions_(std::move(boxOptions)), reader_(std::make_unique<StoredEntryReader>(logger))
{
}

LocalStore::~LocalStore()
{
    boxes_.reset();
    boxStore_.reset(); // closes the boxes and releases their locks
}

QCoro::Task<> LocalStore::init(bool isFirstRun)
{
    QPointer self(this);
    if (isFirstRun) {
        logger.info(QStringLiteral("Delete encryption key on first time run"));
        co_await secureStore_.deleteEncryptionKey();
        if (!self)
            co_return;
    }

    auto boxStore = std::make_unique<BoxStore>(fileStorageService_.appSupportDir(), boxOptions_);

    // Only "not found" reads as no key; any other keychain error throws here, so a key that
    // merely could not be read is never replaced.
    const bool hasKey = co_await secureStore_.hasEncryptionKey();
    if (!self)
        co_return;
    std::optional<QByteArray> key;
    if (hasKey) {
        key = decodeEncryptionKey(secureStore_.encryptionKey().value_or(QString()));
        if (!key)
            logger.warning(QStringLiteral("The stored encryption key cannot be decoded"));
    }
    if (!key) {
        logger.info(QStringLiteral("Generate new encryption key"));
        key = BoxStore::generateKey();
        co_await secureStore_.persistEncryptionKey(QString::fromLatin1(key->toBase64(QByteArray::Base64UrlEncoding)));
        if (!self)
            co_return;
    }

    // Every kind first: a record of one kind in another kind's box is read (and skipped) as a
    // value of another kind, and never stops an open.
    registerDbAdapters(boxStore->adapters());
    Box& userCredentials = boxStore->open(QStringLiteral("user_credentials"), *key);
    Box& athletes = boxStore->open(QStringLiteral("athletes"));
    Box& activities = boxStore->open(QStringLiteral("activities"));
    Box& assignments = boxStore->open(QStringLiteral("assignments"));
    Box& uploads = boxStore->open(QStringLiteral("uploads"));
    Box& other = boxStore->open(QStringLiteral("other"));
    Box& assignmentSync = boxStore->open(QStringLiteral("assignment_sync"));

    boxStore_ = std::move(boxStore);
    boxes_.reset(new Boxes{userCredentials, athletes, activities, assignments, uploads, other, assignmentSync});
    watchBoxes();
}

QCoro::Task<> LocalStore::flushed() const
{
    boxes(); // throws before init
    return boxStore_->flushed();
}

QCoro::Task<> LocalStore::durably(std::function<void()> write) const
{
    write();
    // Named: GCC mishandles temporaries that live across a suspension.
    QCoro::Task<> flushing = flushed();
    co_await std::move(flushing);
}

const LocalStore::Boxes& LocalStore::boxes() const
{
    if (!boxes_)
        throw std::logic_error("LocalStore used before init");
    return *boxes_;
}

QString LocalStore::userPrefix() const
{
    const std::optional<User> user = getUser();
    if (!user)
        throw NoSignedInUserError("No signed-in user");
    return user->id + QLatin1Char('_');
}

// ---- account

std::optional<User> LocalStore::getUser() const
{
    return reader_->record<UserDb>(boxes().other, Key::user);
}

void LocalStore::saveUser(const User& user)
{
    boxes().other.put(Key::user, BoxValue::record(UserDb::fromUser(user)));
}

std::optional<UserCredentials> LocalStore::getUserCredentials() const
{
    return reader_->record<UserCredentialsDb>(boxes().userCredentials, Key::userCredentials);
}

void LocalStore::saveUserCredentials(const UserCredentials& credentials)
{
    boxes().userCredentials.put(Key::userCredentials,
                                BoxValue::record(UserCredentialsDb::fromUserCredentials(credentials)));
}

void LocalStore::deleteUserCredentials()
{
    boxes().userCredentials.remove(Key::userCredentials);
}

void LocalStore::signedIn(const UserCredentials& credentials, const User& user, const QList<Athlete>& athletes)
{
    saveUserCredentials(credentials);
    saveUser(user);
    saveAthletes(athletes);
}

void LocalStore::signedOut()
{
    const Boxes& b = boxes();
    b.userCredentials.remove(Key::userCredentials);
    b.other.remove(Key::user);
    b.other.remove(Key::lastRefreshAthletes);
    b.other.remove(Key::lastRefreshActivities);
    b.athletes.clear();
    b.activities.clear();
}

// ---- athletes and activities

QList<Athlete> LocalStore::getAthletes() const
{
    struct Sortable {
        QString key;
        Athlete athlete;
    };
    std::vector<Sortable> sortable;
    for (Athlete& athlete : reader_->records<AthleteDb>(boxes().athletes, [](const BoxKey&) { return true; }))
        sortable.push_back({athlete.name().toLower(), std::move(athlete)});
    std::stable_sort(sortable.begin(), sortable.end(),
                     [](const Sortable& a, const Sortable& b) { return a.key < b.key; });
    QList<Athlete> athletes;
    athletes.reserve(qsizetype(sortable.size()));
    for (Sortable& s : sortable)
        athletes << std::move(s.athlete);
    return athletes;
}

void LocalStore::saveAthletes(const QList<Athlete>& athletes)
{
    const Boxes& b = boxes();
    QList<BoxValue> values;
    for (const Athlete& athlete : athletes)
        values << BoxValue::record(AthleteDb::fromAthlete(athlete));
    b.athletes.clear();
    b.athletes.add(values);
}

QStringList LocalStore::getActivities() const
{
    const Box& box = boxes().activities;
    QStringList names;
    for (const BoxKey& key : box.keys()) {
        if (std::optional<QString> name = reader_->text(box, key))
            names << std::move(*name);
    }
    return names;
}

void LocalStore::saveActivities(const QStringList& activities)
{
    const Boxes& b = boxes();
    QList<BoxValue> values;
    for (const QString& name : activities)
        values << BoxValue::text(name);
    b.activities.clear();
    b.activities.add(values);
}

QDateTime LocalStore::lastRefreshActivities() const
{
    return reader_
        ->read<QDateTime>(boxes().other, Key::lastRefreshActivities,
                          [](const BoxValue& value) {
                              const std::optional<QString> text = value.toText();
                              return text ? std::optional(mapStringToDateTime(*text)) : std::nullopt;
                          })
        .value_or(defaultLastRefresh());
}

void LocalStore::saveLastRefreshActivities(const QDateTime& dateTime)
{
    boxes().other.put(Key::lastRefreshActivities, BoxValue::text(mapDateTime(dateTime)));
}

// ---- per user

std::optional<QString> LocalStore::currentActivity() const
{
    return reader_->text(boxes().other, userPrefix() + Key::currentActivity);
}

void LocalStore::saveCurrentActivity(const QString& activity)
{
    boxes().other.put(userPrefix() + Key::currentActivity, BoxValue::text(activity));
}

QList<Assignment> LocalStore::getAssignments() const
{
    return reader_->records<AssignmentDb>(boxes().assignments, keysOf(userPrefix()));
}

std::optional<Assignment> LocalStore::getAssignment(const QString& sensorName) const
{
    return reader_->record<AssignmentDb>(boxes().assignments, userPrefix() + sensorName);
}

void LocalStore::saveAssignment(const Assignment& assignment)
{
    boxes().assignments.put(userPrefix() + assignment.sensorName,
                            BoxValue::record(AssignmentDb::fromAssignment(assignment)));
}

void LocalStore::deleteAssignment(const QString& sensorName)
{
    boxes().assignments.remove(userPrefix() + sensorName);
}

void LocalStore::replaceAssignments(const QList<Assignment>& assignments)
{
    Box& box = boxes().assignments;
    LastWins entries;
    const QString prefix = userPrefix();
    for (const Assignment& assignment : assignments)
        entries.set(prefix + assignment.sensorName, BoxValue::record(AssignmentDb::fromAssignment(assignment)));
    // An entry that cannot be read is not in any list the caller had, so it is not stale: it stays
    // for the version of the app that wrote it.
    QList<BoxKey> stale;
    for (const BoxKey& key : box.keys()) {
        if (!key.isInteger() && key.toText().startsWith(prefix) && !entries.contains(key.toText()) &&
            reader_->record<AssignmentDb>(box, key))
            stale << key;
    }
    // Reset by a guard: a failure here must not leave the assignment stream silent for good.
    isReplacingAssignments_ = true;
    const auto reset = qScopeGuard([this] { isReplacingAssignments_ = false; });
    // One write: the old list is never gone without the new one in its place.
    box.update(stale, entries.list());
}

QList<Upload> LocalStore::getUploads() const
{
    return reader_->records<UploadDb>(boxes().uploads, keysOf(userPrefix()));
}

void LocalStore::saveUpload(const Upload& upload)
{
    boxes().uploads.put(userPrefix() + upload.id, BoxValue::record(UploadDb::fromUpload(upload)));
}

void LocalStore::saveUploadOf(const QString& userId, const Upload& upload)
{
    boxes().uploads.put(uploadKey(userId, upload), BoxValue::record(UploadDb::fromUpload(upload)));
}

void LocalStore::deleteUploadOf(const QString& userId, const Upload& upload)
{
    boxes().uploads.remove(uploadKey(userId, upload));
}

void LocalStore::deleteUpload(const Upload& upload)
{
    boxes().uploads.remove(userPrefix() + upload.id);
}

void LocalStore::deleteUploads(const QList<Upload>& uploads)
{
    const QString prefix = userPrefix();
    QList<BoxKey> keys;
    for (const Upload& upload : uploads)
        keys << BoxKey(prefix + upload.id);
    boxes().uploads.removeAll(keys);
}

AutorunAction LocalStore::currentAutorunAction() const
{
    return reader_
        ->read<AutorunAction>(boxes().other, userPrefix() + Key::currentAutorunAction,
                              [](const BoxValue& value) {
                                  const std::optional<QString> name = value.toText();
                                  return name ? std::optional(AutorunActionDbExt::fromKey(*name)) : std::nullopt;
                              })
        .value_or(AutorunAction::none);
}

void LocalStore::saveCurrentAutorunAction(AutorunAction action)
{
    boxes().other.put(userPrefix() + Key::currentAutorunAction, BoxValue::text(AutorunActionDbExt::key(action)));
}

// ---- migration of the entries written before per-user keys

void LocalStore::migrateBelow213()
{
    const std::optional<User> user = getUser();
    if (!user) {
        // The per-user keys cannot be formed; the old entries stay until a user is stored.
        logger.info(QStringLiteral("Nothing migrated: no signed-in user"));
        return;
    }
    const QString prefix = user->id + QLatin1Char('_');
    const Boxes& b = boxes();

    if (const std::optional<QString> activity = reader_->text(b.other, Key::legacyCurrentActivity)) {
        b.other.put(prefix + Key::currentActivity, BoxValue::text(*activity));
        b.other.remove(Key::legacyCurrentActivity);
    }
    moveToUser<AssignmentDb>(*reader_, b.assignments, prefix, [](const AssignmentDb& db) {
        const Assignment assignment = db.map();
        return std::pair(assignment.sensorName, BoxValue::record(AssignmentDb::fromAssignment(assignment)));
    });
    moveToUser<UploadDb>(*reader_, b.uploads, prefix, [](const UploadDb& db) {
        const Upload upload = db.map();
        return std::pair(upload.id, BoxValue::record(UploadDb::fromUpload(upload)));
    });
}

// ---- what this computer knows of the cloud assignment list, per user

std::optional<AssignmentSyncState> LocalStore::getAssignmentSyncState() const
{
    const std::optional<User> user = getUser();
    if (!user)
        throw NoSignedInUserError("No signed-in user");
    return reader_->record<AssignmentSyncDb>(boxes().assignmentSync, user->id, [this](const AssignmentSyncDb& db) {
        return db.map([this] { return getAssignments(); });
    });
}

void LocalStore::saveAssignmentSyncState(const AssignmentSyncState& state)
{
    const std::optional<User> user = getUser();
    if (!user)
        throw NoSignedInUserError("No signed-in user");
    boxes().assignmentSync.put(user->id, BoxValue::record(AssignmentSyncDb::fromState(state)));
}

// ---- installation settings

std::optional<FirmwareInfo> LocalStore::getFirmwareInfo() const
{
    return reader_->record<FirmwareInfoDb>(boxes().other, Key::firmwareInfo);
}

void LocalStore::saveFirmwareInfo(const FirmwareInfo& info)
{
    boxes().other.put(Key::firmwareInfo, BoxValue::record(FirmwareInfoDb::fromFirmwareInfo(info)));
}

void LocalStore::deleteFirmwareInfo()
{
    boxes().other.remove(Key::firmwareInfo);
}

std::optional<QString> LocalStore::getCustomLogoFileName() const
{
    // The name is joined to the documents directory: one that would lead elsewhere is unreadable.
    return reader_->read<QString>(boxes().other, Key::customLogoFileName, [](const BoxValue& value) {
        std::optional<QString> name = value.toText();
        if (name && !FileStorageService::isPlainFileName(*name))
            throw DbFormatError("Not a plain file name: " + name->toStdString());
        return name;
    });
}

void LocalStore::saveCustomLogoFileName(const QString& fileName)
{
    boxes().other.put(Key::customLogoFileName, BoxValue::text(fileName));
}

int LocalStore::numDaysKeepUploads() const
{
    return int(reader_->integer(boxes().other, Key::numDaysKeepUploads).value_or(defaultNumDaysKeepUploads));
}

void LocalStore::saveNumDaysKeepUploads(int days)
{
    boxes().other.put(Key::numDaysKeepUploads, BoxValue::integer(days));
}

bool LocalStore::shownCloudAssignments() const
{
    return reader_->boolean(boxes().other, Key::shownCloudAssignments).value_or(false);
}

void LocalStore::saveShownCloudAssignments()
{
    boxes().other.put(Key::shownCloudAssignments, BoxValue::boolean(true));
}

bool LocalStore::shownOnboarding() const
{
    return reader_->boolean(boxes().other, Key::shownOnboarding).value_or(false);
}

void LocalStore::saveShownOnboarding()
{
    boxes().other.put(Key::shownOnboarding, BoxValue::boolean(true));
}

bool LocalStore::migrated() const
{
    return reader_->boolean(boxes().other, Key::migrated).value_or(false);
}

// ---- change streams

void LocalStore::watchBoxes()
{
    // The notices arrive while the write runs; the replacing flag and the key filter are checked
    // then, and the list is read when the queued emission runs, so it holds the whole write.
    const Boxes& b = boxes();
    connect(&b.uploads, &Box::changed, this, [this](const BoxChange&) {
        if (isSignalConnected(QMetaMethod::fromSignal(&LocalStore::uploadsStream)))
            QMetaObject::invokeMethod(this, &LocalStore::onUploadChanged, Qt::QueuedConnection);
    });
    connect(&b.assignments, &Box::changed, this, [this](const BoxChange& change) {
        // A replacement reports its writes, not its deletions.
        const bool replacedAway = isReplacingAssignments_ && !change.value;
        if (!replacedAway && isSignalConnected(QMetaMethod::fromSignal(&LocalStore::assignmentsStream)))
            QMetaObject::invokeMethod(this, &LocalStore::onAssignmentChanged, Qt::QueuedConnection);
    });
    connect(&b.other, &Box::changed, this, [this](const BoxChange& change) {
        if (change.key == BoxKey(Key::firmwareInfo) &&
            isSignalConnected(QMetaMethod::fromSignal(&LocalStore::firmwareInfoStream)))
            QMetaObject::invokeMethod(this, &LocalStore::onFirmwareInfoChanged, Qt::QueuedConnection);
    });
}

void LocalStore::onUploadChanged()
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&LocalStore::uploadsStream)))
        return; // the listener left while the emission was queued
    if (!getUser()) {
        logger.info(QStringLiteral("Skipped a change of the uploads: no signed-in user"));
        return;
    }
    emit uploadsStream(getUploads());
}

void LocalStore::onAssignmentChanged()
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&LocalStore::assignmentsStream)))
        return; // the listener left while the emission was queued
    if (!getUser()) {
        logger.info(QStringLiteral("Skipped a change of the assignments: no signed-in user"));
        return;
    }
    emit assignmentsStream(getAssignments());
}

void LocalStore::onFirmwareInfoChanged()
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&LocalStore::firmwareInfoStream)))
        return; // the listener left while the emission was queued
    if (const std::optional<FirmwareInfo> info = getFirmwareInfo())
        emit firmwareInfoStream(*info);
}
