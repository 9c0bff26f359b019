// The command is a front end of client/: the session, the call and the
// value's forms are named in the command's code as if they were its own.
#pragma once

namespace client {}

namespace cli {
using namespace client;
}  // namespace cli
