#include "features/main/usecases/assignment_merge.h"
#include "features/main/usecases/export_assignments.h"
#include "features/main/usecases/import_assignments.h"

#include "features/main/models/user.h"
#include "support/record_printers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

const QDateTime synced = QDateTime::fromSecsSinceEpoch(1709647620);

Assignment a(const char* sensor, const char* athlete, std::optional<QDateTime> lastSync = std::nullopt)
{
    return {QString::fromUtf8(sensor), QString::fromUtf8(athlete), lastSync};
}

} // namespace

AssignmentSyncState known(std::optional<QList<Assignment>> base, QStringList pending = {})
{
    AssignmentSyncState state;
    if (base)
        state.base = AssignmentSyncState::Base{*base, QString()};
    for (const QString& sensorName : pending)
        state.pending.insert(sensorName, 1);
    return state;
}

TEST(AssignmentMerge, CloudAndLocalListsMeetPerSensorAgainstTheListKeptBefore)
{
    struct Case {
        const char* name;
        AssignmentSyncState state;
        QList<Assignment> local;
        QList<AssignmentDto> cloud;
        QList<Assignment> merged;
    };
    const QString longName(300, u'S');
    const std::vector<Case> cases{
        // Nothing kept before: the cloud's athlete wins, local-only sensors follow.
        {"NoBaseCloudAthleteWinsLocalTimeStays",
         known(std::nullopt),
         {a("A", "y", synced), a("B", "z")},
         {{"A", "x"}},
         {a("A", "x", synced), a("B", "z")}},
        {"NoBaseCloudOrderFirst",
         known(std::nullopt),
         {a("A", "9"), a("B", "8")},
         {{"C", "1"}, {"A", "2"}},
         {a("C", "1"), a("A", "2"), a("B", "8")}},
        {"NoBaseFirstLocalMatchGivesTheTime",
         known(std::nullopt),
         {a("A", "y", synced), a("A", "z")},
         {{"A", "x"}},
         {a("A", "x", synced)}},
        {"NoBaseSameAthleteTwiceIsKept", known(std::nullopt), {a("B", "x")}, {{"A", "x"}}, {a("A", "x"), a("B", "x")}},
        {"NoBasePendingKeepsTheLocalValue",
         known(std::nullopt, {"A", "B"}),
         {a("A", "z")},
         {{"A", "x"}, {"B", "y"}},
         {a("A", "z")}},
        {"NoBaseASensorNamedTwiceKeepsItsLastAthlete",
         known(std::nullopt),
         {},
         {{"F", "1"}, {"A", "x"}, {"F", "2"}},
         {a("F", "2"), a("A", "x")}},
        // Against the list kept before: who changed what decides.
        {"ChangedOnlyHereKeepsTheLocalAthlete",
         known({{a("A", "x"), a("B", "y")}}),
         {a("A", "z", synced), a("B", "y")},
         {{"A", "x"}, {"B", "y"}},
         {a("A", "z", synced), a("B", "y")}},
        {"RemovedOnlyHereStaysRemoved",
         known({{a("A", "x"), a("B", "y")}}),
         {a("A", "x")},
         {{"A", "x"}, {"B", "y"}},
         {a("A", "x")}},
        {"AddedOnlyHereStays",
         known({{a("A", "x")}}),
         {a("A", "x"), a("N", "n")},
         {{"A", "x"}},
         {a("A", "x"), a("N", "n")}},
        {"ChangedOnlyInTheCloudTakesTheCloud",
         known({{a("A", "x"), a("B", "y")}}),
         {a("A", "x", synced), a("B", "y")},
         {{"C", "v"}, {"A", "w"}, {"B", "y"}},
         {a("C", "v"), a("A", "w", synced), a("B", "y")}},
        {"RemovedOnlyInTheCloudGoes",
         known({{a("A", "x"), a("B", "y")}}),
         {a("A", "x"), a("B", "y")},
         {{"A", "x"}},
         {a("A", "x")}},
        {"ChangedOnBothSidesKeepsTheLocalOne", known({{a("A", "x")}}), {a("A", "z")}, {{"A", "w"}}, {a("A", "z")}},
        {"RemovedHereChangedThereStaysRemoved", known({{a("A", "x")}}), {}, {{"A", "w"}}, {}},
        {"ChangedHereRemovedThereStays", known({{a("A", "x")}}), {a("A", "z")}, {}, {a("A", "z")}},
        {"PendingBackToTheKeptValueKeepsIt", known({{a("A", "x")}}, {"A"}), {a("A", "x")}, {{"A", "y"}}, {a("A", "x")}},
        {"UnchangedOnBothSidesStays",
         known({{a("A", "x")}}),
         {a("A", "x", synced)},
         {{"A", "x"}},
         {a("A", "x", synced)}},
        {"ASensorTheStoreCannotKeyTakesTheCloud",
         known({{Assignment{longName, "x", std::nullopt}}}),
         {},
         {{longName, "y"}},
         {Assignment{longName, "y", std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AssignmentMerge::meet(c.cloud, c.local, c.state, QStringLiteral("user-1")), c.merged);
    }
}

TEST(AssignmentMerge, ListsDifferPerSensorByAthleteOrAbsence)
{
    EXPECT_TRUE(
        AssignmentMerge::differingSensors({a("A", "x", synced), a("B", "y")}, {{"B", "y"}, {"A", "x"}}).isEmpty());
    EXPECT_EQ(AssignmentMerge::differingSensors({a("A", "x"), a("B", "y")}, {{"A", "z"}, {"C", "w"}}),
              (QSet<QString>{"A", "B", "C"}));
    EXPECT_TRUE(AssignmentMerge::differingSensors({a("F", "2")}, {{"F", "1"}, {"F", "2"}}).isEmpty());
}

TEST(AssignmentMerge, ImportSkipsEntriesWhoseSensorOrAthleteIsTaken)
{
    const QList<Assignment> imported{a("A", "x"), a("C", "y")};
    const QList<Assignment> local{a("A", "z", synced), a("B", "y")};
    // Without overwrite A is skipped (sensor taken) and C too (athlete taken).
    EXPECT_EQ(AssignmentMerge::importIntoLocal(imported, local, false), local);
    // With overwrite B->y goes (athlete taken), A->z too (sensor taken).
    EXPECT_EQ(AssignmentMerge::importIntoLocal(imported, local, true), imported);
    EXPECT_EQ(AssignmentMerge::importIntoLocal({a("D", "w")}, local, false),
              (QList<Assignment>{a("A", "z", synced), a("B", "y"), a("D", "w")}));
    EXPECT_EQ(AssignmentMerge::importIntoLocal({a("D", "w")}, local, true),
              (QList<Assignment>{a("D", "w"), a("A", "z", synced), a("B", "y")}));
    EXPECT_EQ(AssignmentMerge::importIntoLocal({}, local, true), local);
}

TEST(AssignmentMerge, StoreKeysStayWithin255Bytes)
{
    const QString userId = QStringLiteral("user-1"); // key is "user-1_" + name: 7 bytes before the name
    EXPECT_TRUE(AssignmentMerge::fitsStoreKey(userId, QString(248, u'A')));
    EXPECT_FALSE(AssignmentMerge::fitsStoreKey(userId, QString(249, u'A')));
    EXPECT_FALSE(AssignmentMerge::fitsStoreKey(userId, QString(124, QChar(0x00c4)) + QStringLiteral("A"))); // 249 bytes
}

TEST(ExportAssignments, FileNameIsAPlainFileName)
{
    struct Case {
        const char* first;
        const char* last;
        const char* fileName;
    };
    for (const Case& c : std::vector<Case>{
             {"Cora", "Coach", "Cora Coach-assignments.csv"},
             {"A/B", "C:D", "A_B C_D-assignments.csv"},
             {".hidden", "x", "_hidden x-assignments.csv"},
             {"J..", "Smith", "J._ Smith-assignments.csv"},
             {"Tab\t", "New\nLine", "Tab_ New_Line-assignments.csv"},
             {"", "", "assignments.csv"},
             {" ", "", "assignments.csv"},
             {"", "Solo", " Solo-assignments.csv"},
         }) {
        SCOPED_TRACE(c.fileName);
        const User user{QStringLiteral("u1"), QStringLiteral("e@x.org"), QString::fromUtf8(c.first),
                        QString::fromUtf8(c.last)};
        EXPECT_EQ(ExportAssignments::fileName(user), QString::fromUtf8(c.fileName));
    }
}

class ImportFile : public testing::Test
{
protected:
    QString write(const QByteArray& bytes)
    {
        const QString path = dir.filePath(QStringLiteral("file%1.csv").arg(++count));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir dir;
    int count = 0;
};

TEST_F(ImportFile, ReadsRowsAfterTheHeaderWithTrimmedTextCells)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QList<Assignment> assignments;
    };
    for (const Case& c : std::vector<Case>{
             {"Lf", "Sensor name,Athlete ID\nA1,x\nB2,y\n", {a("A1", "x"), a("B2", "y")}},
             {"CrLf", "Sensor name,Athlete ID\r\nA1,x\r\nB2,y\r\n", {a("A1", "x"), a("B2", "y")}},
             {"AnyHeaderIsSkipped", "whatever\nA1,x", {a("A1", "x")}},
             {"OnlyHeader", "Sensor name,Athlete ID\n", {}},
             {"Empty", "", {}},
             {"LeadingZerosStay",
              "h,h\nA1,007\nB2,\"007\"\nC3,1.50",
              {a("A1", "007"), a("B2", "007"), a("C3", "1.50")}},
             {"CellsTrimmedFurtherCellsIgnored", "h,h\n  A1 ,\t x ,extra,more", {a("A1", "x")}},
             {"QuotedSeparatorsQuotesAndLineBreaks",
              "h,h\n\"A,1\",\"say \"\"hi\"\"\nthere\"",
              {a("A,1", "say \"hi\"\nthere")}},
             {"SameSensorTwice", "h,h\nA1,x\nA1,y", {a("A1", "x"), a("A1", "y")}},
         }) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ImportAssignments::readFile(write(c.bytes), QStringLiteral("u1")), c.assignments);
    }
}

TEST_F(ImportFile, RefusesFilesItCannotReadWhole)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* error;
    };
    for (const Case& c : std::vector<Case>{
             {"BlankLineInTheMiddle", "h,h\nA1,x\n\nB2,y", "Row 3 has fewer than two cells"},
             {"BlankLineAtTheEnd", "h,h\nA1,x\n\n", "Row 3 has fewer than two cells"},
             {"OneCell", "h,h\nA1", "Row 2 has fewer than two cells"},
             {"InvalidUtf8", "h,h\nA\xff,x", "The file is not UTF-8 text"},
             {"SensorNameTooLongToStore", "h,h\n" + QByteArray(300, 'A') + ",x",
              "The sensor name in row 2 is too long"},
         }) {
        SCOPED_TRACE(c.name);
        try {
            ImportAssignments::readFile(write(c.bytes), QStringLiteral("u1"));
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
    EXPECT_THROW(ImportAssignments::readFile(dir.filePath(QStringLiteral("missing.csv")), QStringLiteral("u1")),
                 std::runtime_error);
}
