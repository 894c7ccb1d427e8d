#pragma once

#include "features/main/data/local/box/box_key.h"
#include "features/main/data/local/box/box_value.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class BoxAdapterRegistry;

// Box entries that open like any other (their frames are whole and pass their checksums) but whose
// values the local store cannot read as its keys hold them, the way another version of the app or
// other code may leave them: a value of another kind, a record of another shape, an unknown stored
// status or auto-run name, a date text off its pattern, a file name that leads out of its
// directory. Written with the app's own box writer. Used by the tests of the local store and of a
// whole start, and to make the box-file inputs of the fuzz target: write() every entry (and
// credentials(), and each of syncStates()) into an empty directory and take its ".box" files.
// Needs neither GoogleTest nor a display.
namespace DamagedBoxes
{

struct Entry {
    QString box;
    BoxKey key;
    BoxValue value;
    QString damage; // what is wrong with it, for test messages
};

// One entry per kind of damage in every box that holds records, keyed for the user `userId`.
// None of them is the stored user, the credentials or a flag that decides the first screen, so a
// signed-in start with onboarding shown still goes to the main page.
QList<Entry> entries(const QString& userId);
// The credentials of the encrypted box "user_credentials" with an expiry no date text can hold.
Entry credentials();
// What is known of the cloud list of the user `userId` ("assignment_sync"), in every other shape
// this build cannot read; entries() holds one more. All under one key: one at a time.
QList<Entry> syncStates(const QString& userId);
// Puts the entries into the boxes in `dir` (whose store must be closed), beside what they hold.
// `credentialsKey`, the 32-byte key of "user_credentials", is needed for an entry of that box.
void write(const QString& dir, const QList<Entry>& entries, const std::optional<QByteArray>& credentialsKey = {});
// The app's record kinds, but what is known of the cloud list is read and written field by field,
// whatever its fields hold: to write the entries, and to read them back.
void registerAdapters(BoxAdapterRegistry& registry);
// Every record kind of the app (type ids 1 to 8) read as plain fields (a count, then index and
// value pairs), whatever the fields hold: a store with these refuses what the box layout cannot
// decode, never what only the app's own adapters would refuse.
void registerFieldReaders(BoxAdapterRegistry& registry);

} // namespace DamagedBoxes
