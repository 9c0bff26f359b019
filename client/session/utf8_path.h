// File names travel through the command as UTF-8; the file system library
// takes them as paths (hostsim/files/utf8_path.h).
#pragma once

#include "hostsim/files/utf8_path.h"

namespace client {

using hostsim::PathFromUtf8;
using hostsim::Utf8FromPath;

}  // namespace client
