#include "assignment_use_cases.h"

#include "support/one_full_box.h"
#include "support/stored_numbers.h"

// The assignment use cases where the local store keeps only part of a merge, a stored state holds
// what this build does not write, or the store answers with odd update times.

// Reproduction: a merge was kept in two writes, the list and then what is known of the cloud list.
// On a disk with room for the list only, the list took the cloud's athlete while the sync state
// kept the older one, and the sensor then counted as changed here: the next meeting with a change
// pending wrote the stale athlete over the other computer's newer one. Shown for a followed list
// and for the push of an own change, and for a disk with room for the sync state only.
TEST_F(AssignmentUseCases, ReproAMergeKeptOnlyHalfNeverRevertsAnotherComputersChange)
{
    struct Case {
        const char* name;
        AssignmentBox full;
        bool ownPush; // the merge is a push's (else a followed list's)
    };
    const std::vector<Case> cases{
        {"FollowedListOnlyItsStateKept", AssignmentBox::list, false},
        {"FollowedListOnlyItsListKept", AssignmentBox::syncState, false},
        {"OwnPushOnlyItsStateKept", AssignmentBox::list, true},
        {"OwnPushOnlyItsListKept", AssignmentBox::syncState, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useUser(QString::fromUtf8(c.name));
        messages.requests.clear();
        setLocal({a("S1", "older")});
        QCoro::waitFor(sync->call()); // in step
        if (c.ownPush) {
            server.setFailureStatus(503); // a change of this computer's waits for the store
            QCoro::waitFor(saveAssignment->call(a("T", "t")));
            settle();
            server.setFailureStatus(0);
        }
        setCloud({dto("S1", "newer")}); // another computer reassigns S1

        {
            const std::unique_ptr<FullDisk> full = fullFor(harness, c.full);
            if (c.ownPush) {
                sync->pushPending();
                settle();
            } else {
                follow();
            }
        }
        ASSERT_FALSE(messages.requests.empty());
        EXPECT_EQ(messages.requests.back().message, AppTexts::genericErrorMsg());
        EXPECT_EQ(store().getAssignments().value(0).athleteId, "older") << "the list could not be kept";

        setCloud({dto("S1", "newest")}); // the other computer reassigns S1 again
        QCoro::waitFor(saveAssignment->call(a("U", "u")));
        settle();
        QList<AssignmentDto> expected{dto("S1", "newest"), dto("U", "u")};
        if (c.ownPush)
            expected.insert(1, dto("T", "t"));
        EXPECT_EQ(cloud(), expected);
        follower.reset();
    }
}

// Reproduction: a change of the user's kept its pending record while its list could not be
// stored; the record of the old value then beat a newer change from elsewhere.
TEST_F(AssignmentUseCases, ReproAChangeWhoseListWasNotKeptNeverBeatsANewerChangeFromElsewhere)
{
    setLocal({a("S1", "before"), a("S2", "x")});
    QCoro::waitFor(sync->call()); // in step
    {
        const std::unique_ptr<FullDisk> full = fullFor(harness, AssignmentBox::list);
        EXPECT_THROW(runTask(saveAssignment->call(a("S1", "mine"))), std::runtime_error);
        EXPECT_THROW(runTask(deleteAssignment->call("S2")), std::runtime_error);
    }
    EXPECT_EQ(store().getAssignments(), (QList<Assignment>{a("S1", "before"), a("S2", "x")}));
    EXPECT_TRUE(pending().isEmpty());

    setCloud({dto("S1", "theirs"), dto("S2", "y")}); // another computer reassigns both
    QCoro::waitFor(saveAssignment->call(a("T", "t")));
    settle();
    EXPECT_EQ(cloud(), (QList<AssignmentDto>{dto("S1", "theirs"), dto("S2", "y"), dto("T", "t")}));
    EXPECT_EQ(store().getAssignments(), (QList<Assignment>{a("S1", "theirs"), a("S2", "y"), a("T", "t")}));
}

// Reproduction: one answer whose update time lay far ahead (2100, 9999) was kept as the time of
// the cloud list; every later list counted as older and was skipped, and every push read five
// times and gave up, for good, through restarts and sign-outs. Such a time, one long past or one
// that cannot be read costs at most that answer.
TEST_F(AssignmentUseCases, ReproAnOddUpdateTimeFromTheStoreCostsAtMostThatAnswer)
{
    struct Case {
        const char* name;
        std::optional<QString> updateTime; // none: the answer has none
        bool toAWrite;                     // the store shows it in its answer to this computer's write
    };
    const std::vector<Case> cases{
        {"Year2100", "2100-01-01T00:00:00Z", false},
        {"Year9999", "9999-12-31T23:59:59.999999999Z", false},
        {"Year9999AnsweringAWrite", "9999-12-31T23:59:59.999999999Z", true},
        {"LongPast", "1970-01-01T00:00:00Z", false},
        {"LongPastAnsweringAWrite", "1970-01-01T00:00:00Z", true},
        {"None", std::nullopt, false},
        {"NoTime", "yesterday", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useUser(QString::fromUtf8(c.name));
        setLocal({a("S1", "x")});
        QCoro::waitFor(sync->call()); // in step
        follow();
        server.showUpdateTimeOnce(c.updateTime);
        if (c.toAWrite) {
            QCoro::waitFor(saveAssignment->call(a("S2", "mine")));
            settle();
        } else {
            setCloud({dto("S1", "y")});
            poll();
        }

        // The next sane answer is merged, and pushes go on: in this run, after a restart and
        // after signing out and in again.
        const auto anotherComputerAndThenThisOneChange = [&](const char* theirs, const char* mine) {
            QList<AssignmentDto> list = cloud();
            list.removeIf([](const AssignmentDto& entry) { return entry.sensorName == "S1"; });
            list.prepend(dto("S1", theirs));
            setCloud(list);
            poll();
            EXPECT_EQ(store().getAssignment("S1"), a("S1", theirs));
            QCoro::waitFor(saveAssignment->call(a(mine, mine)));
            settle();
            EXPECT_TRUE(cloud().contains(dto(mine, mine)));
            EXPECT_TRUE(cloud().contains(dto("S1", theirs)));
            EXPECT_TRUE(pending().isEmpty());
        };
        anotherComputerAndThenThisOneChange("z", "M1");
        follower.reset();
        sync.reset();
        harness.open();
        build(server.baseUrl());
        follow();
        anotherComputerAndThenThisOneChange("w", "M2");
        follower.reset();
        store().signedOut();
        store().saveUser(user);
        QCoro::waitFor(sync->call());
        follow();
        anotherComputerAndThenThisOneChange("v", "M3");
        follower.reset();
    }
}

// Reproduction: a stored sync state whose change or write number lies beyond what the box writer
// takes (2^53; the reader takes it, a file not written by this build may hold it) made every
// later save of the state fail: every followed list showed the generic message, every edit failed.
TEST_F(AssignmentUseCases, ReproAStoredNumberTheStoreCannotWriteBackStopsNoSave)
{
    setLocal({a("S1", "x"), a("S2", "y")});
    QCoro::waitFor(sync->call()); // in step
    server.setFailureStatus(503);
    QCoro::waitFor(saveAssignment->call(a("S1", "mine"))); // pending, as change 901
    settle();
    server.setFailureStatus(0);
    AssignmentSyncState stored = syncState();
    stored.pending = pending();
    stored.intended.clear();
    stored.pending["S1"].number = stored.lastChange = 901;
    stored.lastMark = 902;
    store().saveAssignmentSyncState(stored);
    follower.reset();
    sync.reset();
    harness.close();
    StoredNumbers::replaceInBoxFile(harness.dir() + QStringLiteral("/assignment_sync.box"),
                                    {{901, 0x1p60}, {902, 0x1p62}});
    harness.open();
    build(server.baseUrl());
    messages.requests.clear();

    setCloud({dto("S1", "x"), dto("S2", "theirs")});
    follow();
    runTask(saveAssignment->call(a("S3", "z"))); // rethrows what the store could not keep
    settle();
    EXPECT_TRUE(messages.requests.empty());
    EXPECT_EQ(cloud(), (QList<AssignmentDto>{dto("S1", "mine"), dto("S2", "theirs"), dto("S3", "z")}));
    EXPECT_EQ(store().getAssignments(), (QList<Assignment>{a("S1", "mine"), a("S2", "theirs"), a("S3", "z")}));
    EXPECT_TRUE(pending().isEmpty());
}

// A list read before the one kept and answered after it never replaces it. A time far ahead of
// this computer's clock puts nothing in order: kept by an earlier version, it lets every list
// through; answered now, its list is kept but the base keeps the time it had.
TEST_F(AssignmentUseCases, ALateAnswerIsSkippedUnlessTheTimeKeptCannotBeRight)
{
    struct Case {
        const char* name;
        QString keptTime;
        std::optional<QString> answeredAhead; // a list whose time lies far ahead arrives first
        bool lateMerged;
    };
    const std::vector<Case> cases{
        {"KeptTimeSane", "2024-03-05T14:07:01Z", std::nullopt, false},
        {"KeptTimeADayAhead", "2024-03-06T13:07:00Z", std::nullopt, false},
        {"KeptTimeFarAhead", "2100-01-01T00:00:00Z", std::nullopt, true},
        {"AnsweredFarAheadAfterASaneTime", "2024-03-05T14:07:01Z", "2100-01-01T00:00:00Z", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useUser(QString::fromUtf8(c.name));
        setLocal({a("S1", "x")});
        QCoro::waitFor(sync->call());
        AssignmentSyncState known = syncState();
        known.base = AssignmentSyncState::Base{c.keptTime};
        store().saveAssignmentSyncState(known);
        if (c.answeredAhead) {
            sync->followedListArrived(user, CloudAssignments{{dto("S1", "ahead")}, *c.answeredAhead});
            ASSERT_EQ(store().getAssignment("S1"), a("S1", "ahead"));
        }

        sync->followedListArrived(user, CloudAssignments{{dto("S1", "late")}, "2024-03-05T14:07:00.5Z"});
        EXPECT_EQ(store().getAssignment("S1"), a("S1", c.lateMerged ? "late" : c.answeredAhead ? "ahead" : "x"));
    }
}
