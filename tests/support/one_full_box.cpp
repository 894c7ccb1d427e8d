#include "support/one_full_box.h"

#include <QFileInfo>

namespace
{

// Room the file that can still grow keeps for what a step writes.
constexpr qint64 roomLeft = 64 * 1024;

QString fileName(AssignmentBox box)
{
    return box == AssignmentBox::list ? QStringLiteral("assignments.box") : QStringLiteral("assignment_sync.box");
}

qint64 fileSize(const LocalStoreHarness& harness, AssignmentBox box)
{
    return QFileInfo(harness.dir() + QLatin1Char('/') + fileName(box)).size();
}

// Makes the file of `box` at least `size` bytes long with an entry of another user.
void grow(LocalStoreHarness& harness, AssignmentBox box, qint64 size)
{
    LocalStore& store = harness.store();
    const std::optional<User> user = store.getUser();
    const User other{QStringLiteral("padding"), QStringLiteral("pad@example.com"), QString(), QString()};
    // A compaction may take back some of what was added: add until it holds.
    while (fileSize(harness, box) < size) {
        const QString padding(size - fileSize(harness, box) + 64, u'p');
        store.saveUser(other);
        if (box == AssignmentBox::list) {
            store.saveAssignment(Assignment{QStringLiteral("pad"), padding, std::nullopt});
        } else {
            AssignmentSyncState state;
            state.writerId = padding;
            store.saveAssignmentSyncState(state);
        }
    }
    if (user)
        store.saveUser(*user);
}

} // namespace

std::unique_ptr<FullDisk> fullFor(LocalStoreHarness& harness, AssignmentBox box)
{
    const AssignmentBox other = box == AssignmentBox::list ? AssignmentBox::syncState : AssignmentBox::list;
    grow(harness, box, fileSize(harness, other) + roomLeft);
    return std::make_unique<FullDisk>(rlim_t(fileSize(harness, box)));
}

qint64 assignmentBoxesSize(const LocalStoreHarness& harness)
{
    return fileSize(harness, AssignmentBox::list) + fileSize(harness, AssignmentBox::syncState);
}
