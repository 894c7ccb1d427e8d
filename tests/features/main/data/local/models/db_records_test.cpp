/*
 * Tests the database record adapters added by registerDbAdapters. It covers exact byte vectors for
 * each record kind, what the readers tolerate and what they refuse, and the assignment sync record
 * in its current and earlier layouts. It also covers the adapter registry's id limits, the UTC
 * date text, conversions to and from domain types, and enumeration keys. The shared registry backs
 * encode and decode, which wrap BoxWriter and BoxReader, and decode also rejects trailing bytes.
 * Records that fail to build are read again in check mode, which must still pass them because
 * their frame is whole.
 */
#include "features/main/data/local/box/box_adapter_registry.h"
#include "features/main/data/local/box/box_error.h"
#include "features/main/data/local/box/box_reader.h"
#include "features/main/data/local/box/box_writer.h"
#include "features/main/data/local/models/assignment_db.h"
#include "features/main/data/local/models/assignment_sync_db.h"
#include "features/main/data/local/models/athlete_db.h"
#include "features/main/data/local/models/autorun_action_db_ext.h"
#include "features/main/data/local/models/db_adapters.h"
#include "features/main/data/local/models/db_date_time.h"
#include "features/main/data/local/models/db_format_error.h"
#include "features/main/data/local/models/db_payload.h"
#include "features/main/data/local/models/firmware_info_db.h"
#include "features/main/data/local/models/upload_db.h"
#include "features/main/data/local/models/upload_status_db_ext.h"
#include "features/main/data/local/models/user_credentials_db.h"
#include "features/main/data/local/models/user_db.h"
#include "support/record_printers.h"
#include "support/stored_numbers.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace
{

// The stored date form: UTC, whole seconds, no zone suffix. It is 19 characters long, which is why
// the record vectors show its length as 13000000.
const QString kDateText = "2024-03-05T14:07:09";

// Built once on first use and then shared by every test. The lambda adds the db adapters before
// anyone sees the registry, so a test that needs to add adapters of its own builds a separate one.
BoxAdapterRegistry& registry()
{
    static BoxAdapterRegistry instance = [] {
        BoxAdapterRegistry r;
        registerDbAdapters(r);
        return r;
    }();
    return instance;
}

// Writes one value with a fresh writer and returns the raw bytes, not hex.
QByteArray encode(const BoxValue& value)
{
    BoxWriter writer(registry());
    writer.writeValue(value);
    return writer.bytes();
}

// Reads exactly one value. If bytes remain after it, the function throws BoxFormatError, so a
// vector with extra data fails instead of passing quietly. Build mode is the default, and check
// mode is asked for explicitly.
BoxValue decode(const QByteArray& hex, BoxReader::Mode mode = BoxReader::Mode::build)
{
    const QByteArray bytes = QByteArray::fromHex(hex);
    BoxReader reader(bytes, registry(), mode);
    BoxValue value = reader.readValue();
    if (!reader.atEnd())
        throw BoxFormatError("trailing bytes");
    return value;
}

// Switches the process time zone for one test.
class ScopedTimeZone final
{
public:
    // Saves the previous TZ before overwriting it. tzset makes the C library read the zone again,
    // so local-time conversions see the change at once.
    explicit ScopedTimeZone(const char* zone) : previous_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedTimeZone()
    {
        // An unset TZ reads back empty, so in that case the variable is removed rather than set to
        // empty text.
        if (previous_.isEmpty())
            qunsetenv("TZ");
        else
            qputenv("TZ", previous_);
        tzset();
    }

private:
    // The TZ value at construction, empty when the variable was unset.
    QByteArray previous_;
};

} // namespace

// Vectors worked out from the layout: type byte (type id + 32), field count, then index/value pairs.
TEST(DbRecords, EveryKindWritesAndReadsTheExactBytes)
{
    // The type byte is the adapter id plus 32; the upload row starts with 0x26 because its adapter
    // id is 6. One byte of field count follows, then for each field its index byte and its value
    // in the value layout. Texts are tag 04, a four-byte little-endian length and the bytes, and
    // absent values are a single 00.
    const struct {
        const char* name;
        BoxValue value;
        const char* hex;
    } cases[] = {
        {"credentials", BoxValue::record(UserCredentialsDb{"a", "r", "e", kDateText}),
         "2104000401000000610104010000007202040100000065030413000000323032342d30332d30355431343a30373a3039"},
        {"tag", BoxValue::record(TagDb{"t1", "Run"}), "2302000402000000743101040300000052756e"},
        {"athlete", BoxValue::record(AthleteDb{"a1", "m", "F", "L", {TagDb{"t1", "Run"}}}),
         "220500040200000061310104010000006d020401000000460304010000004c040a010000002302000402000000743101040300000052"
         "756e"},
        {"athlete without tags", BoxValue::record(AthleteDb{"a1", "m", "F", "L", {}}),
         "220500040200000061310104010000006d020401000000460304010000004c040a00000000"},
        {"user", BoxValue::record(UserDb{"u", "m", "F", "L"}),
         "2404000401000000750104010000006d020401000000460304010000004c"},
        {"assignment", BoxValue::record(AssignmentDb{"S1", "a1", kDateText}),
         "250301040200000053310204020000006131030413000000323032342d30332d30355431343a30373a3039"},
        {"assignment without sync", BoxValue::record(AssignmentDb{"S1", "a1", std::nullopt}),
         "2503010402000000533102040200000061310300"},
        {"upload", BoxValue::record(UploadDb{"u1", "S1", "a1", "u1.asi", kDateText, "success"}),
         "260600040200000075310204020000005331030402000000613104040600000075312e617369050413000000323032342d30332d3035"
         "5431343a30373a303906040700000073756363657373"},
        {"firmware info", BoxValue::record(FirmwareInfoDb{"0.16.1", "fw.zip"}),
         "2702000406000000302e31362e3101040600000066772e7a6970"},
    };
    // Each row is checked three ways: the writer's exact bytes, an equal value read back in build
    // mode, and acceptance in check mode.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(encode(c.value).toHex(), QByteArray(c.hex));
        EXPECT_EQ(decode(c.hex), c.value);
        // Opening a box checks each frame this way, passing over a record whole.
        EXPECT_NO_THROW(decode(c.hex, BoxReader::Mode::check));
    }
}

// Assignment fields are index 1 for the sensor name, 2 for the athlete id and 3 for the last sync
// time. Missing or absent texts read as empty strings and a missing time reads as nullopt. An
// unknown index is skipped once its value decodes, and when an index repeats the later value wins,
// so N then M gives M.
TEST(DbRecords, ReadersTolerateWhatTheKindAllows)
{
    const struct {
        const char* name;
        const char* hex;
        AssignmentDb expected;
    } cases[] = {
        {"no sensor name",
         "25"
         "02"
         "02"
         "040200000061"
         "31"
         "03"
         "00",
         {"", "a1", std::nullopt}},
        {"no athlete id",
         "25"
         "01"
         "01"
         "04020000005331",
         {"S1", "", std::nullopt}},
        {"absent texts",
         "25"
         "02"
         "01"
         "00"
         "02"
         "00",
         {"", "", std::nullopt}},
        {"nothing at all",
         "25"
         "00",
         {"", "", std::nullopt}},
        {"extra index 9 ignored",
         "25"
         "02"
         "01"
         "04020000005331"
         "09"
         "0a0100000003 01",
         {"S1", "", std::nullopt}},
        {"repeated index keeps the last",
         "25"
         "02"
         "01"
         "04010000004e"
         "01"
         "04010000004d",
         {"M", "", std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One vector has a space inside it for readability, and the space is removed before hex
        // decoding.
        QByteArray hex(c.hex);
        hex.replace(" ", "");
        const BoxValue value = decode(hex);
        // ASSERT ends this row before the record is dereferenced if it is not an AssignmentDb.
        ASSERT_NE(value.recordAs<AssignmentDb>(), nullptr);
        EXPECT_EQ(*value.recordAs<AssignmentDb>(), c.expected);
    }
}

// Each payload has a well-formed frame but fields the adapter cannot accept: a required field
// missing, a field of the wrong kind, fewer fields than the count announces, or a tag 0x15, past
// the highest value tag (0x14) in the codec table. Athlete tags must be a list of tag records, and
// an upload needs its status in field 6.
TEST(DbRecords, UnreadablePayloadsAreRefused)
{
    const struct {
        const char* name;
        const char* hex;
    } cases[] = {
        {"firmware info without file name", "27"
                                            "01"
                                            "00"
                                            "0401000000"
                                            "31"},
        {"firmware info field of another kind", "27"
                                                "02"
                                                "00"
                                                "0401000000"
                                                "31"
                                                "01"
                                                "03"
                                                "01"},
        {"payload shorter than announced", "27"
                                           "02"
                                           "00"
                                           "0401000000"
                                           "31"},
        {"assignment name of another kind", "25"
                                            "01"
                                            "01"
                                            "03"
                                            "01"},
        {"extra index that does not decode", "25"
                                             "01"
                                             "09"
                                             "15"},
        {"athlete tags not a list", "22"
                                    "05"
                                    "00"
                                    "0400000000"
                                    "01"
                                    "0400000000"
                                    "02"
                                    "0400000000"
                                    "03"
                                    "0400000000"
                                    "04"
                                    "0400000000"},
        {"athlete tag list holding a text", "22"
                                            "05"
                                            "00"
                                            "0400000000"
                                            "01"
                                            "0400000000"
                                            "02"
                                            "0400000000"
                                            "03"
                                            "0400000000"
                                            "04"
                                            "0a01000000"
                                            "0400000000"},
        {"upload without status", "26"
                                  "05"
                                  "00"
                                  "0400000000"
                                  "02"
                                  "0400000000"
                                  "03"
                                  "0400000000"
                                  "04"
                                  "0400000000"
                                  "05"
                                  "0400000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Build mode must refuse the record with BoxRecordError, a record error rather than a
        // format error.
        EXPECT_THROW(decode(c.hex), BoxRecordError);
        // Its frame is whole: a box holding it opens, and the entry is skipped when read.
        EXPECT_NO_THROW(decode(c.hex, BoxReader::Mode::check));
    }
}

// A record of AssignmentSyncDb with the given fields, as a box value in hex.
QByteArray syncRecord(const QList<std::pair<quint8, BoxValue>>& fields)
{
    // Writes the record frame by hand, type byte then payload, so tests can build sync records
    // with fields missing, of the wrong kind, or in the earlier layout, none of which
    // AssignmentSyncDb::fromState produces.
    BoxWriter writer(registry());
    writer.writeByte(AssignmentSyncDbAdapter::id + 32);
    // The field count is the list size stored as one byte; every caller here passes at most eight
    // fields.
    DbPayloadWriter payload(writer, quint8(fields.size()));
    for (const auto& [index, value] : fields)
        payload.field(index, value);
    return writer.bytes().toHex();
}

AssignmentSyncState syncStateOf(const QByteArray& hex, const QList<Assignment>& local = {})
{
    // Decodes in build mode and maps the record to a state. The callback hands over the local
    // assignments, which are empty unless a test passes some.
    return decode(hex).recordAs<AssignmentSyncDb>()->map([&] { return local; });
}

TEST(DbRecords, AnAssignmentSyncStateReadsBackWholeAndOtherShapesAreRefused)
{
    // Three states must round-trip: a full one, a default one with no base, and one whose base is
    // present but empty, so an absent base and an empty base stay distinct. Numbers such as
    // 4503599627370496 (2^52) stay below 2^53, which the writer holds exactly.
    AssignmentSyncState state;
    state.base = AssignmentSyncState::Base{"2024-03-05T14:07:00.000001Z"};
    state.pending = {{"S2", {3, "a2"}}, {"S3", {2, std::nullopt}}};
    state.intended = {{"S2", {4, std::nullopt}}, {"S4", {4, "a4"}}};
    state.lastChange = 4;
    state.writerId = "c0ffee";
    state.lastMark = 4503599627370496;
    state.unanswered = {{12, 2, "2024-03-05T14:07:00.000001Z"}, {4503599627370495, 3, ""}};
    AssignmentSyncState emptyBase;
    emptyBase.base = AssignmentSyncState::Base{};
    for (const AssignmentSyncState& kept : {state, AssignmentSyncState{}, emptyBase}) {
        SCOPED_TRACE(kept.toString().toStdString());
        const QByteArray hex = encode(BoxValue::record(AssignmentSyncDb::fromState(kept))).toHex();
        EXPECT_EQ(syncStateOf(hex), kept);
        // Check mode must also pass each record the writer itself produced.
        EXPECT_NO_THROW(decode(hex, BoxReader::Mode::check));
    }

    // A valid current-layout record: 0 is the last change number, 2 the base time, 4 the writer
    // id, 5 the mark, 6 the unanswered writes, and 7 the pending changes as flat triples of
    // sensor, number, and athlete or absent. Each refused row changes one field of it.
    const QList<std::pair<quint8, BoxValue>> fields{
        {0, BoxValue::integer(3)},     {2, BoxValue::text("t")},
        {4, BoxValue::text("c0ffee")}, {5, BoxValue::integer(2)},
        {6, BoxValue::list({})},       {7, BoxValue::list({BoxValue::text("S2"), BoxValue::integer(3), BoxValue()})}};
    // Drops the field with that index and, when a value is given, appends the replacement. nullopt
    // therefore yields a record without the field, and index 8, which is not in the list, is
    // simply added.
    const auto withField = [&](quint8 index, const std::optional<BoxValue>& value) {
        QList<std::pair<quint8, BoxValue>> changed = fields;
        changed.removeIf([&](const auto& field) { return field.first == index; });
        if (value)
            changed.append({index, *value});
        return syncRecord(changed);
    };
    const struct {
        const char* name;
        QByteArray hex;
    } refused[] = {
        {"change number of another kind", withField(0, BoxValue::text("3"))},
        {"no change number", withField(0, std::nullopt)},
        {"base time that is a number", withField(2, BoxValue::integer(1))},
        {"pending changes of the wrong length", withField(7, BoxValue::list({BoxValue::text("S2")}))},
        {"pending change without a number",
         withField(7, BoxValue::list({BoxValue::text("S2"), BoxValue::text("3"), BoxValue()}))},
        {"pending change to an athlete that is a number",
         withField(7, BoxValue::list({BoxValue::text("S2"), BoxValue::integer(3), BoxValue::integer(1)}))},
        {"intended change of a sensor that is a number",
         withField(8, BoxValue::list({BoxValue::integer(2), BoxValue::integer(3), BoxValue()}))},
        {"no mark", withField(5, std::nullopt)},
        {"unanswered write of the wrong shape", withField(6, BoxValue::list({BoxValue::list({BoxValue::integer(2)})}))},
        {"unanswered write that is not a list", withField(6, BoxValue::list({BoxValue::integer(2)}))},
    };
    // Every altered record must fail to build yet keep a frame that check mode accepts.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(decode(c.hex), BoxRecordError);
        EXPECT_NO_THROW(decode(c.hex, BoxReader::Mode::check)) << "a box holding it opens";
    }
}

// The layout of the first version that stored the record: the base's list in field 1, pending
// changes without their values in field 3, the list written in each unanswered write, the number
// of the last write in field 5.
TEST(DbRecords, AnAssignmentSyncStateOfTheEarlierLayoutReadsWithThePendingValuesTheListShows)
{
    const auto earlier = [](const BoxValue& base) {
        // Field 6 holds one unanswered write with mark 2 and change 3, a time, and the list that
        // maps S2 to a2.
        return syncRecord(
            {{0, BoxValue::integer(3)},
             {1, base},
             {2, BoxValue::text("2024-03-05T14:07:00.000001Z")},
             {3,
              BoxValue::list({BoxValue::text("S2"), BoxValue::integer(3), BoxValue::text("S3"), BoxValue::integer(2)})},
             {4, BoxValue::text("c0ffee")},
             {5, BoxValue::integer(2)},
             {6, BoxValue::list({BoxValue::list({BoxValue::integer(2), BoxValue::integer(3),
                                                 BoxValue::text("2024-03-05T14:07:00.000001Z"),
                                                 BoxValue::list({BoxValue::text("S2"), BoxValue::text("a2")})})})}});
    };
    // S2's pending value is a2, the one the unanswered write's list shows. S3 is not in that list,
    // so its value is nullopt. lastChange comes from field 0 (3), lastMark from field 5 (2), and
    // the base time from field 2.
    AssignmentSyncState expected;
    expected.base = AssignmentSyncState::Base{"2024-03-05T14:07:00.000001Z"};
    expected.pending = {{"S2", {3, "a2"}}, {"S3", {2, std::nullopt}}};
    expected.lastChange = 3;
    expected.writerId = "c0ffee";
    expected.lastMark = 2;
    expected.unanswered = {{2, 3, "2024-03-05T14:07:00.000001Z"}};
    // Local assignments handed to the mapping through the callback.
    const QList<Assignment> local{{"S1", "a1", std::nullopt}, {"S2", "a0", std::nullopt}, {"S2", "a2", std::nullopt}};
    EXPECT_EQ(syncStateOf(earlier(BoxValue::list({BoxValue::text("S1"), BoxValue::text("a1")})), local), expected);

    // With a null base list in field 1, no base is expected, even though field 2 still holds a
    // time.
    expected.base.reset();
    EXPECT_EQ(syncStateOf(earlier(BoxValue()), local), expected) << "a null base list: no cloud list was kept";
}

// A record this build did not write may hold numbers beyond what the box writer takes back: read
// as they are, every later save of the record would fail.
TEST(DbRecords, AnAssignmentSyncStateWithNumbersBeyondWhatTheStoreWritesReadsAsOneItCanWriteBack)
{
    // Stored with the marker numbers 901 to 905. StoredNumbers::replaced then swaps them in the
    // encoded bytes for doubles beyond 2^53, which the writer would refuse.
    AssignmentSyncState stored;
    stored.base = AssignmentSyncState::Base{"2024-03-05T14:07:00.000001Z"};
    stored.pending = {{"S1", {901, "a1"}}, {"S2", {902, "a2"}}, {"S3", {2, std::nullopt}}};
    stored.intended = {{"S1", {903, "a0"}}};
    stored.lastChange = 903;
    stored.writerId = "c0ffee";
    stored.lastMark = 904;
    stored.unanswered = {{905, 902, "t1"}, {7, 2, "t0"}};
    const QByteArray hex =
        StoredNumbers::replaced(encode(BoxValue::record(AssignmentSyncDb::fromState(stored))),
                                {{901, 0x1p60}, {902, 0x1p61}, {903, 0x1p62}, {904, -0x1p60}, {905, 0x1p54}})
            .toHex();

    // Pending and intended change numbers are renumbered from 1 in their stored order: 2 becomes
    // 1, 2^60 becomes 2, 2^61 becomes 3 and 2^62 becomes 4, so lastChange follows as 4. The mark
    // -2^60 reads as 0. The unanswered write marked 2^54 is dropped, and the other keeps its
    // change, renumbered from 2 to 1.
    AssignmentSyncState expected = stored;
    expected.pending = {{"S1", {2, "a1"}}, {"S2", {3, "a2"}}, {"S3", {1, std::nullopt}}};
    expected.intended = {{"S1", {4, "a0"}}};
    expected.lastChange = 4;
    expected.lastMark = 0;
    expected.unanswered = {{7, 1, "t0"}};
    const AssignmentSyncState read = syncStateOf(hex);
    EXPECT_EQ(read, expected) << "changes in their order, the write marked beyond dropped";
    // The state that was read must encode again, because every later save of the record depends on
    // that.
    EXPECT_NO_THROW(encode(BoxValue::record(AssignmentSyncDb::fromState(read))));
}

// Type ids are written in one byte as id + 32, so 223 gives 255 and is the highest id accepted.
// 224 and -1 are refused, and so is 6, already taken by the upload adapter, as is adding
// UploadDbAdapter a second time.
TEST(DbRecords, RegistryRefusesTakenAndOutOfRangeTypeIds)
{
    BoxAdapterRegistry fresh;
    registerDbAdapters(fresh);
    EXPECT_THROW(fresh.add<UploadDbAdapter>(), BoxError);
    struct Other {
        bool operator==(const Other&) const = default;
    };
    class OtherAdapter final : public BoxAdapter<Other>
    {
    public:
        // A local adapter whose id is chosen per instance, used to probe the registry's range and
        // duplicate checks.
        explicit OtherAdapter(int id) : BoxAdapter(id) {}
        Other readRecord(BoxReader&) const override { return {}; }
        void writeRecord(BoxWriter&, const Other&) const override {}
    };
    EXPECT_THROW(fresh.add(std::make_shared<OtherAdapter>(224)), BoxError);
    EXPECT_THROW(fresh.add(std::make_shared<OtherAdapter>(-1)), BoxError);
    EXPECT_THROW(fresh.add(std::make_shared<OtherAdapter>(6)), BoxError);
    EXPECT_NO_THROW(fresh.add(std::make_shared<OtherAdapter>(223)));
    // Adapters of the same kind compare equal and differ from other kinds, and an adapter hashes
    // like its id 6.
    EXPECT_TRUE(UploadDbAdapter() == UploadDbAdapter());
    EXPECT_FALSE(UploadDbAdapter() == static_cast<const BoxAdapterBase&>(TagDbAdapter()));
    EXPECT_EQ(qHash(UploadDbAdapter()), qHash(6));
}

TEST(DbRecords, DateTextsAreUtcWithoutFraction)
{
    // Writing converts to UTC and drops milliseconds. 14:07:09.999 UTC and the same moment shown
    // at +01:00 both give kDateText, and the year 987 is padded to four digits.
    const QDateTime utc(QDate(2024, 3, 5), QTime(14, 7, 9, 999), QTimeZone::utc());
    EXPECT_EQ(mapDateTime(utc), kDateText);
    EXPECT_EQ(mapDateTime(utc.toOffsetFromUtc(3600)), kDateText);
    EXPECT_EQ(mapDateTime(QDateTime(QDate(987, 1, 2), QTime(3, 4, 5), QTimeZone::utc())), "0987-01-02T03:04:05");

    // The fraction and any text after the seconds are ignored, and the time is read as UTC and
    // returned as local time. The result equals utc minus 999 ms, that is 14:07:09.000 UTC.
    const QDateTime read = mapStringToDateTime(kDateText + ".123Z and more");
    EXPECT_EQ(read.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(read, utc.addMSecs(-999));

    // Each text is refused with DbFormatError: wrong separators, missing seconds, a two-digit
    // year, month 13, 30 February, hour 24, a non-digit second, full-width digits and empty text.
    const char* bad[] = {"2024-03-05 14:07:09",     "2024/03/05T14:07:09",
                         "2024-03-05T14:07",        "24-03-05T14:07:09",
                         "2024-13-05T14:07:09",     "2024-02-30T14:07:09",
                         "2024-03-05T24:00:00",     "2024-03-05T14:07:6x",
                         "２０２４-03-05T14:07:09", ""};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        EXPECT_THROW(mapStringToDateTime(QString::fromUtf8(text)), DbFormatError);
    }
}

TEST(DbRecords, AMomentReadsBackTheSameInAnyTimeZone)
{
    QString stored;
    qint64 writtenMoment = 0; // a local QDateTime follows the zone it is read in, so keep the moment
    {
        // In July this zone is CEST, UTC+2, so 23:30 local is stored as 21:30. The inner scope
        // ends before reading, which restores TZ before the second zone is set.
        const ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
        const QDateTime written(QDate(2024, 7, 1), QTime(23, 30, 0));
        writtenMoment = written.toMSecsSinceEpoch();
        stored = mapDateTime(written);
    }
    EXPECT_EQ(stored, "2024-07-01T21:30:00");
    // In July this zone is EDT, UTC-4, so the same moment reads back as 17:30 local.
    const ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
    const QDateTime read = mapStringToDateTime(stored);
    EXPECT_EQ(read.toMSecsSinceEpoch(), writtenMoment);
    EXPECT_EQ(read.time(), QTime(17, 30, 0));
}

TEST(DbRecords, MappingsToAndFromDomainRecords)
{
    const QDateTime moment(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone::utc());
    // The 250 ms fraction and the attached athlete are not stored, and the status is kept as its
    // key text.
    const Upload upload{
        "u1", "S1", "a1", "u1.asi", moment.addMSecs(250), UploadStatus::cancelled, Athlete{"a1", "m", "F", "L", {}}};
    const UploadDb stored = UploadDb::fromUpload(upload);
    EXPECT_EQ(stored, (UploadDb{"u1", "S1", "a1", "u1.asi", kDateText, "cancelled"}));
    const Upload back = stored.map();
    EXPECT_NE(back, upload); // the fraction of a second and the athlete are gone
    // Mapping back gives the stored whole-second time in local time and no athlete.
    EXPECT_EQ(back, upload.withUploadDateTime(moment.toLocalTime()).withAthlete(std::nullopt));

    const Athlete athlete{"a1", "m", "F", "L", {{"t2", "B"}, {"t1", "A"}}};
    EXPECT_EQ(AthleteDb::fromAthlete(athlete).map(), athlete);
    const Assignment assignment{"S1", "a1", moment.toLocalTime()};
    EXPECT_EQ(AssignmentDb::fromAssignment(assignment).map(), assignment);
    EXPECT_EQ(AssignmentDb::fromAssignment(assignment.withLastSyncDateTime(std::nullopt)).lastSyncDateTime,
              std::nullopt);
    const UserCredentials credentials{"access", "refresh", "me", moment.toLocalTime()};
    EXPECT_EQ(UserCredentialsDb::fromUserCredentials(credentials).map(), credentials);
    // The credentials' text form hides every field.
    EXPECT_EQ(UserCredentialsDb::fromUserCredentials(credentials).toString(), "UserCredentialsDb(confidential)");
    EXPECT_EQ(UserDb::fromUser(User{"u", "m", "F", "L"}).map(), (User{"u", "m", "F", "L"}));
    EXPECT_EQ(FirmwareInfoDb::fromFirmwareInfo({"0.16.1", "f.zip"}).map(), (FirmwareInfo{"0.16.1", "f.zip"}));
}

TEST(DbRecords, EnumerationNamesAreExactAndCaseSensitive)
{
    // Keys equal the enumerator names exactly, both when written and when read back.
    const std::pair<UploadStatus, const char*> statuses[] = {{UploadStatus::inProgress, "inProgress"},
                                                             {UploadStatus::success, "success"},
                                                             {UploadStatus::error, "error"},
                                                             {UploadStatus::cancelled, "cancelled"}};
    for (const auto& [status, name] : statuses) {
        SCOPED_TRACE(name);
        EXPECT_EQ(UploadStatusDbExt::key(status), name);
        EXPECT_EQ(UploadStatusDbExt::fromKey(name), status);
    }
    const std::pair<AutorunAction, const char*> actions[] = {{AutorunAction::none, "none"},
                                                             {AutorunAction::syncThenErase, "syncThenErase"},
                                                             {AutorunAction::erase, "erase"},
                                                             {AutorunAction::updateFirmware, "updateFirmware"}};
    for (const auto& [action, name] : actions) {
        SCOPED_TRACE(name);
        EXPECT_EQ(AutorunActionDbExt::key(action), name);
        EXPECT_EQ(AutorunActionDbExt::fromKey(name), action);
    }
    // fromKey matches case-sensitively and throws DbFormatError whose text is the type's "Unknown
    // ... key: " prefix plus the given key. This holds for empty text too, and for an UploadDb
    // whose status is not a key, where the error comes through map.
    const struct {
        std::function<void()> read;
        const char* message;
    } failures[] = {
        {[] { UploadStatusDbExt::fromKey("Success"); }, "Unknown UploadStatus key: Success"},
        {[] { UploadStatusDbExt::fromKey(""); }, "Unknown UploadStatus key: "},
        {[] { AutorunActionDbExt::fromKey("syncthenerase"); }, "Unknown AutorunAction key: syncthenerase"},
        {[] { UploadDb{"u", "s", "a", "f", kDateText, "ERROR"}.map(); }, "Unknown UploadStatus key: ERROR"},
    };
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.message);
        try {
            failure.read();
            // Reached only when read returned without throwing.
            ADD_FAILURE() << "no error";
        } catch (const DbFormatError& error) {
            EXPECT_STREQ(error.what(), failure.message);
        }
    }
}
