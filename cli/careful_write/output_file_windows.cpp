#include <fstream>

#include "cli/careful_write/file_names_windows.h"
#include "cli/careful_write/output_file.h"
#include "cli/edge/exit_status.h"
#include "client/session/utf8_path.h"

namespace cli {

using client::PathFromUtf8;

CallResult WriteOutputFile(const std::string& name, const std::string& bytes) {
  // A device (-o NUL, -o CON) is written as it is: there is no file to
  // replace, and the careful write refuses such a name for the module.
  if (IsReservedDeviceName(name)) {
    std::ofstream out(PathFromUtf8(name), std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (out.flush()) return CallResult::Ok();
    CallResult failed = CallResult::Fault("cannot write the output", name);
    failed.status = kExitModuleFault;
    return failed;
  }
  return WriteOutputCarefully(name, bytes);
}

}  // namespace cli
