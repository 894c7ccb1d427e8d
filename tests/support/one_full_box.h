#pragma once

#include "support/full_disk.h"
#include "support/local_store_harness.h"

#include <memory>

// The two boxes that keep a user's assignments: the list and what is known of the cloud list.
enum class AssignmentBox { list, syncState };

// Leaves the local store's disk so nearly full that the file of `box` cannot grow while the file
// of the other assignment box can still take what a step writes, as on a disk whose last room
// fits one of two writes. `box` is first made the larger file with an entry of another user. Lasts
// while the result lives.
std::unique_ptr<FullDisk> fullFor(LocalStoreHarness& harness, AssignmentBox box);
// Bytes in the files of the two assignment boxes.
qint64 assignmentBoxesSize(const LocalStoreHarness& harness);
