/*
 * Moves bytes between the standard streams and a file in a private temporary folder. For input,
 * fillFromInput does it all, MakeEmpty included; for output, MakeEmpty comes first, and
 * copyToOutput reads the file once it has been written.
 */
#include "cli/careful_write/piped_file.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "client/session/exit_status.h"
#include "cli/platform/platform.h"
#include "client/session/utf8_path.h"

namespace cli {

PipedFile::~PipedFile() {
  // An empty name means that no folder was made. The error_code form below keeps a failed removal
  // from throwing out of the destructor.
  if (folder_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(PathFromUtf8(folder_), ignored);
}

// Makes the folder and settles the file's name; the file itself appears only when something writes
// it.
CallResult PipedFile::MakeEmpty() {
  folder_ = MakePrivateFolder();
  if (folder_.empty()) {
    return CallResult::Fault("cannot make a temporary folder for the piped file");
  }
  file_ = Utf8FromPath(PathFromUtf8(folder_) / "piped.sbx");
  return CallResult::Ok();
}

bool PipedFile::fillFromInput(Streams& io, std::string* bytes) {
  // Read before the folder is made, so *bytes stays filled even when a later step returns false.
  bytes->assign(std::istreambuf_iterator<char>(io.in), std::istreambuf_iterator<char>());
  if (io.in.bad()) {
    io.err << "stashbox: cannot read standard input\n";
    return false;
  }
  if (Report(MakeEmpty(), io.err) != kExitOk) return false;
  std::ofstream out(PathFromUtf8(file_), std::ios::binary);
  out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
  if (!out.flush()) {
    io.err << "stashbox: cannot keep standard input in " << file_ << '\n';
    return false;
  }
  return true;
}

bool PipedFile::copyToOutput(Streams& io) const {
  std::string bytes;
  if (!ReadWholeFile(file_, &bytes)) {
    io.err << "stashbox: cannot read back the saved file " << file_ << '\n';
    return false;
  }
  io.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return true;
}

bool ReadWholeFile(const std::string& utf8Name, std::string* bytes) {
  // Binary mode keeps the bytes as they are; text mode on Windows would turn \r\n into \n.
  std::ifstream in(PathFromUtf8(utf8Name), std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

}  // namespace cli
