#include "cli/careful_write/piped_file.h"

#include <fstream>
#include <iterator>

#include "cli/edge/command_result.h"
#include "cli/edge/exit_status.h"
#include "client/session/utf8_path.h"

using hostsim::PathFromUtf8;

namespace cli {

CallResult PipedFile::MakeEmpty() {
  std::string problem;
  if (!folder_.Make("piped.sbx", &problem)) {
    return CallResult::Fault("cannot make a temporary folder for the piped file: " + problem);
  }
  return CallResult::Ok();
}

bool PipedFile::fillFromInput(Streams& io, std::string* bytes) {
  bytes->assign(std::istreambuf_iterator<char>(io.in), std::istreambuf_iterator<char>());
  if (io.in.bad()) {
    io.err << "stashbox: cannot read standard input\n";
    return false;
  }
  if (Report(MakeEmpty(), io.err) != kExitOk) return false;
  std::ofstream out(PathFromUtf8(folder_.file()), std::ios::binary);
  out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
  if (!out.flush()) {
    io.err << "stashbox: cannot keep standard input in " << folder_.file() << '\n';
    return false;
  }
  return true;
}

bool PipedFile::copyToOutput(Streams& io) const {
  std::string bytes;
  if (!ReadWholeFile(folder_.file(), &bytes)) {
    io.err << "stashbox: cannot read back the saved file " << folder_.file() << '\n';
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
