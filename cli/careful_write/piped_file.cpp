#include "cli/careful_write/piped_file.h"

#include <cerrno>
#include <fstream>
#include <iterator>

#include "cli/edge/command_result.h"
#include "cli/edge/exit_status.h"
#include "client/session/utf8_path.h"

using hostsim::PathFromUtf8;

namespace cli {

CallResult PipedFile::MakeEmpty() { return folder_.Open("piped.sbx"); }

int PipedFile::fillFromInput(Streams& io, std::string* bytes) {
  bytes->assign(std::istreambuf_iterator<char>(io.in), std::istreambuf_iterator<char>());
  if (io.in.bad()) {
    io.err << "stashbox: cannot read standard input\n";
    return kExitUsage;
  }
  if (const int status = Report(MakeEmpty(), io.err); status != kExitOk) return status;
  // Through the folder's descriptor, a new file that no one else made.
  std::ofstream out(PathFromUtf8(folder_.anchored()), std::ios::binary);
  out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
  if (!out.flush()) {
    const int error = errno;
    io.err << "stashbox: cannot keep standard input in " << ShownName(folder_.file()) << ": "
           << SystemCauseWords(error != 0 ? error : EIO) << '\n';
    return kExitModuleFault;
  }
  return kExitOk;
}

bool PipedFile::copyToOutput(Streams& io) const {
  std::string bytes;
  if (!ReadWholeFile(folder_.anchored(), &bytes)) {
    io.err << "stashbox: cannot read back the saved file " << ShownName(folder_.file()) << '\n';
    return false;
  }
  io.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return true;
}

bool ReadWholeFile(const std::string& utf8Name, std::string* bytes) {
  std::ifstream in(PathFromUtf8(utf8Name), std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace cli
