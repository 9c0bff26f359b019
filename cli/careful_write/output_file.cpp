/*
 * Writes a command's output through SafeWrite: Begin must succeed before Write runs the callback
 * that fills the file.
 */
#include "cli/careful_write/output_file.h"

#include <fstream>

#include "cli/careful_write/safe_write.h"
#include "cli/edge/exit_status.h"
#include "client/session/utf8_path.h"

using client::ModuleFile;
using hostsim::PathFromUtf8;

namespace cli {

CallResult WriteOutputCarefully(const std::string& name, const std::string& bytes) {
  const ModuleFile file{name, false, name};
  SafeWrite write;
  CallResult written = write.Begin(file, false);
  if (written.ok()) {
    written = write.Write([&](const ModuleFile& fresh) {
      std::ofstream out(PathFromUtf8(fresh.name), std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      // Flushing here brings out a failed write of buffered bytes, which the stream's destructor
      // would swallow.
      return out.flush() ? CallResult::Ok() : CallResult::Fault("cannot write the output", name);
    });
  }
  // Begin and Write may fail with other statuses; callers see just this one.
  if (!written.ok()) written.status = kExitModuleFault;
  return written;
}

}  // namespace cli
