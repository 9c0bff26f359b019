/*
 * Writes a whole output file through SafeWrite, whose Begin must succeed before Write runs the
 * callback.
 */
#include "cli/output_file.h"

#include <fstream>

#include "cli/exit_status.h"
#include "cli/safe_write.h"
#include "cli/utf8_path.h"

namespace cli {

bool WriteOutputFile(const std::string& name, const std::string& bytes, std::ostream& err) {
  const ModuleFile file{name, false, name};
  SafeWrite write;
  if (write.Begin(file, false, err) != kExitOk) return false;
  const int status = write.Write([&](const ModuleFile& fresh) {
    // The callback writes to the name it is handed, which may be a private file, while messages
    // keep the user's name.
    std::ofstream out(PathFromUtf8(fresh.name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write shows here too, since the stream stays in its failed state.
    if (out.flush()) return kExitOk;
    err << "stashbox: " << name << ": cannot write the output\n";
    return kExitModuleFault;
  });
  return status == kExitOk;
}

}  // namespace cli
