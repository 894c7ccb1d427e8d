/*
 * Builds box entries whose values the app's own adapters would refuse, and writes them with the
 * app's BoxStore. FieldsAdapter reads and writes any list of index and value pairs under a chosen
 * type id, so a sync state can be stored with any field changed or missing. registerAdapters uses
 * it in place of the sync-state adapter. registerFieldReaders installs it for every type id from 1
 * up to the sync state's id.
 */
#include "support/damaged_boxes.h"

#include "features/main/data/local/box/box_store.h"
#include "features/main/data/local/models/assignment_db.h"
#include "features/main/data/local/models/assignment_sync_db.h"
#include "features/main/data/local/models/athlete_db.h"
#include "features/main/data/local/models/db_payload.h"
#include "features/main/data/local/models/firmware_info_db.h"
#include "features/main/data/local/models/tag_db.h"
#include "features/main/data/local/models/upload_db.h"
#include "features/main/data/local/models/user_credentials_db.h"
#include "features/main/data/local/models/user_db.h"

#include <stdexcept>
#include <utility>

namespace DamagedBoxes
{

namespace
{

// A year of five digits, as a token expiry read in milliseconds once gave.
const QString farFuture = QStringLiteral("56379-05-29T07:46:40");

BoxValue upload(const QString& id, const QString& date, const QString& status)
{
    // Apart from date and status, each field is fixed or taken from the id; the file name is the
    // id plus ".asi".
    return BoxValue::record(
        UploadDb{id, QStringLiteral("S7"), QStringLiteral("a1"), id + QStringLiteral(".asi"), date, status});
}

// A record of the kind with type id `typeId`, by field index, whatever the fields hold.
template <int typeId> struct Fields {
    QList<std::pair<quint8, BoxValue>> fields;
    bool operator==(const Fields&) const = default;
};

template <int typeId> class FieldsAdapter final : public BoxAdapter<Fields<typeId>>
{
public:
    FieldsAdapter() : BoxAdapter<Fields<typeId>>(typeId) {}
    Fields<typeId> readRecord(BoxReader& reader) const override
    {
        Fields<typeId> record;
        // The layout writeRecord produces: a count byte, then an index byte and a value per field.
        // A count of 0 gives a record with no fields.
        const quint8 count = reader.readByte();
        for (int i = 0; i < count; ++i) {
            const quint8 index = reader.readByte();
            record.fields.append({index, reader.readValue()});
        }
        return record;
    }
    void writeRecord(BoxWriter& writer, const Fields<typeId>& record) const override
    {
        // The field count is written as one byte.
        DbPayloadWriter payload(writer, quint8(record.fields.size()));
        for (const auto& [index, value] : record.fields)
            payload.field(index, value);
    }
};

using SyncStateFields = Fields<AssignmentSyncDbAdapter::id>;

// Each id in the sequence is shifted up by one: make_integer_sequence<int, N> yields 0 to N-1, so
// adapters are registered for type ids 1 to N.
template <int... typeIds> void addFieldReaders(BoxAdapterRegistry& registry, std::integer_sequence<int, typeIds...>)
{
    (registry.add<FieldsAdapter<typeIds + 1>>(), ...);
}

// The fields of the state this build writes, with `index` replaced by `value`, or left out.
BoxValue syncState(quint8 index, const std::optional<BoxValue>& value)
{
    // The state this build writes, by field index; indices 1 and 3 are not among them.
    const QList<std::pair<quint8, BoxValue>> written{
        {0, BoxValue::integer(3)},     {2, BoxValue::text("2024-03-05T14:07:00.000001Z")},
        {4, BoxValue::text("c0ffee")}, {5, BoxValue::integer(2)},
        {6, BoxValue::list({})},       {7, BoxValue::list({BoxValue::text("C3D4"), BoxValue::integer(3), BoxValue()})},
        {8, BoxValue::list({})},
    };
    SyncStateFields record;
    // Keeps the written order. The field at `index` is swapped for `value` when one is given, or
    // dropped otherwise; e.g. syncState(5, nullopt) leaves indices 0, 2, 4, 6, 7 and 8. An index
    // outside the list changes nothing.
    for (const auto& [i, field] : written) {
        if (i != index)
            record.fields.append({i, field});
        else if (value)
            record.fields.append({i, *value});
    }
    return BoxValue::record(record);
}

} // namespace

QList<Entry> entries(const QString& userId)
{
    // Per-user keys are the user id, an underscore, then the entry's own key; shared keys such as
    // "firmwareInfo_key" have no prefix.
    const QString user = userId + QLatin1Char('_');
    const QString goodDate = QStringLiteral("2024-03-05T14:07:09");
    return {
        {"athletes", BoxKey::integer(7), BoxValue::text("x"), "an athlete that is a text"},
        {"activities", BoxKey::integer(7), BoxValue::integer(5), "an activity that is a number"},
        {"assignments", user + "S9", BoxValue::text("x"), "an assignment that is a text"},
        {"assignments", user + "S8",
         BoxValue::record(
             AssignmentDb{QStringLiteral("S8"), QStringLiteral("a1"), QStringLiteral("2024-13-45T99:00:00")}),
         "an assignment with an impossible last-sync date"},
        {"uploads", user + "up-kind", BoxValue::boolean(true), "an upload that is a flag"},
        {"uploads", user + "up-status", upload("up-status", goodDate, "archived"), "an upload with an unknown status"},
        {"uploads", user + "up-date", upload("up-date", farFuture, "success"), "an upload with a five-digit year"},
        {"other", "firmwareInfo_key", BoxValue::text("x"), "firmware information that is a text"},
        {"other", user + "current_autorun_action_key", BoxValue::text("eraseTwice"), "an unknown auto-run action"},
        {"other", user + "current_activity_key", BoxValue::integer(3), "a current activity that is a number"},
        {"other", "custom_logo_file_name_key", BoxValue::text("../logo.png"), "a logo file name leading elsewhere"},
        {"other", "num_days_keep_uploads", BoxValue::text("14 days"), "days to keep uploads that are a text"},
        {"other", "last_refresh_activities_key", BoxValue::text("yesterday"), "a refresh time off the date pattern"},
        {"other", "migrated_key", BoxValue::text("yes"), "a marker that is a text"},
        // A newer version's state, then a downgrade.
        {"assignment_sync", userId, syncState(0, BoxValue::text("3")),
         "what is known of the cloud list with a number stored as text"},
    };
}

QList<Entry> syncStates(const QString& userId)
{
    // Index 7, a three-item list in the written state, gets a one-item list here; the last case
    // drops index 5 altogether.
    return {
        {"assignment_sync", userId, BoxValue::text("x"), "what is known of the cloud list that is a text"},
        {"assignment_sync", userId, syncState(7, BoxValue::list({BoxValue::text("C3D4")})),
         "what is known of the cloud list with a list of another length"},
        {"assignment_sync", userId, syncState(5, std::nullopt), "what is known of the cloud list with a field missing"},
    };
}

void registerAdapters(BoxAdapterRegistry& registry)
{
    registry.add<UserCredentialsDbAdapter>();
    registry.add<AthleteDbAdapter>();
    registry.add<TagDbAdapter>();
    registry.add<UserDbAdapter>();
    registry.add<AssignmentDbAdapter>();
    registry.add<UploadDbAdapter>();
    registry.add<FirmwareInfoDbAdapter>();
    // Registered under the sync state's type id instead of AssignmentSyncDbAdapter, so states of
    // any shape can be written and read back.
    registry.add<FieldsAdapter<AssignmentSyncDbAdapter::id>>();
}

void registerFieldReaders(BoxAdapterRegistry& registry)
{
    addFieldReaders(registry, std::make_integer_sequence<int, AssignmentSyncDbAdapter::id>());
}

Entry credentials()
{
    return {"user_credentials", "user_credentials_key",
            BoxValue::record(UserCredentialsDb{QStringLiteral("access"), QStringLiteral("refresh"),
                                               QStringLiteral("coach@example.com"), farFuture}),
            "credentials that expire in a five-digit year"};
}

void write(const QString& dir, const QList<Entry>& entries, const std::optional<QByteArray>& credentialsKey)
{
    BoxStore store(dir);
    registerAdapters(store.adapters());
    for (const Entry& entry : entries) {
        // Only the "user_credentials" box is opened with a key; every other box opens without one,
        // even when a key is passed.
        const bool encrypted = entry.box == QLatin1String("user_credentials");
        if (encrypted && !credentialsKey)
            throw std::invalid_argument("The credentials box needs its key");
        store.open(entry.box, encrypted ? credentialsKey : std::nullopt).put(entry.key, entry.value);
    }
}

} // namespace DamagedBoxes
