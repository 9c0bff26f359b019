// Where the C library makes no stream of memory, no path is served.
#include "hostsim/files/memory_files.h"

namespace hostsim {

bool MemoryFiles::Available() { return false; }

std::FILE* OpenMemoryStream(std::shared_ptr<MemoryFiles::Body>, bool) { return nullptr; }

}  // namespace hostsim
