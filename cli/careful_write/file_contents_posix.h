// What a careful write does to the bytes and the metadata of a file, from
// descriptors only. POSIX only.
#pragma once

#include "cli/careful_write/system_calls_posix.h"

namespace cli {

// Gives the new file what the old one carries: its owner and group where
// this user may give them (the group's permissions dropped where the group
// cannot be kept), its mode, its ACL (whose mask the mode's group bits
// are) and its extended attributes (user.*, and security.* and trusted.*
// as root). false with *failure.
bool KeepWhatTheFileCarries(int oldFile, int newFile, SystemFailure* failure);

// Writes the bytes of `from` over the file `to`, of their length, then
// syncs it. The space is reserved first and the file made its new length
// before the first old byte is overwritten (a longer value's bytes past
// the old end written first, a shorter value's file cut first), so that a
// full disk or a failing cut leaves the old file as it was, and *failure
// says so (Left::kAsItWas); a failure once an old byte is overwritten says
// that it may be part old, part new (Left::kPartNew). A kill during the
// copy can leave it so too, and a copy-on-write file system (btrfs, ZFS)
// may run out of space whatever was reserved.
bool WriteOver(int from, int to, SystemFailure* failure);

}  // namespace cli
