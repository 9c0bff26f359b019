/*
 * Carries a module's value between the standard streams and the module by one of two routes, fixed
 * at construction by inMemory_. In memory, fillFromInput gathers the input in bytes_ for
 * LoadFromMemory, and SaveToOutput sends out a string the module filled. Otherwise both directions
 * pass through a file that MakeEmpty opens in folder_, and the module is given its anchored name.
 * fillFromInput has to run before LoadFromMemory, which empties bytes_.
 */
#include "cli/careful_write/piped_file.h"

#include <cerrno>
#include <fstream>
#include <iterator>

#include "cli/edge/command_result.h"
#include "cli/edge/exit_status.h"
#include "client/forms/whole_stream.h"
#include "client/session/utf8_path.h"

using hostsim::PathFromUtf8;

namespace cli {
namespace {

// A failure of a call on bytes names the stream they came from or go to.
CallResult Naming(CallResult result, const char* stream) {
  // A file name the call has already set is kept.
  if (!result.ok() && result.file.empty()) result.file = stream;
  return result;
}

bool WriteOut(Streams& io, const std::string& bytes) {
  io.out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return !io.out.bad();
}

}  // namespace

CallResult PipedFile::MakeEmpty() { return folder_.Open("piped.sbx"); }

int PipedFile::fillFromInput(Streams& io) {
  bytes_.clear();
  if (!client::ReadWholeStream(io.in, &bytes_)) {
    io.err << "stashbox: cannot read standard input\n";
    return kExitUsage;
  }
  if (inMemory_) return kExitOk;
  if (const int status = Report(MakeEmpty(), io.err); status != kExitOk) return status;
  // Through the folder's descriptor, a new file that no one else made.
  std::ofstream out(PathFromUtf8(folder_.anchored()), std::ios::binary);
  // bytes_ stays filled after this, so bytes() answers on both routes.
  out.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
  if (!out.flush()) {
    // Taken before another call can overwrite errno; a stream need not set it, so zero is reported
    // as EIO.
    const int error = errno;
    return Report(client::Outcome::SystemFailure("keep standard input in", folder_.file(),
                                                 error != 0 ? error : EIO),
                  io.err);
  }
  return kExitOk;
}

// Good for one load per fillFromInput: the swap empties bytes_ even when the load fails, and frees
// its buffer, which clear() need not do.
CallResult PipedFile::LoadFromMemory(client::ModuleCalls& calls, hostsim::HeldValue& value) {
  CallResult loaded = Naming(calls.LoadLentBytes(bytes_, value), kStandardInput);
  // The value holds what the bytes did; a large input is not kept twice.
  std::string().swap(bytes_);
  return loaded;
}

CallResult PipedFile::SaveToOutput(client::ModuleCalls& calls, hostsim::HeldValue& value,
                                   Streams& io, const HostValue* options) {
  if (inMemory_) {
    std::string saved;
    if (CallResult made = Naming(calls.SaveBytes(value.get(), &saved, options), kStandardOutput);
        !made.ok()) {
      return made;
    }
    // The save is complete before the first byte goes out, so a failed one sends nothing.
    if (!WriteOut(io, saved)) return CallResult::Fault("cannot write the output");
    return CallResult::Ok();
  }
  if (CallResult made = MakeEmpty(); !made.ok()) return made;
  const CallResult saved =
      calls.Save(ModuleFileFor(kStandardOutput), value.take(), kStandardOutput);
  if (!saved.ok()) return saved;
  if (!copyToOutput(io)) return CallResult::Fault("cannot write the output");
  return CallResult::Ok();
}

// False has two causes: the read back failed, already told on io.err, or the output refused the
// bytes, which is left to the caller to report.
bool PipedFile::copyToOutput(Streams& io) const {
  std::string bytes;
  if (!ReadWholeFile(folder_.anchored(), &bytes)) {
    io.err << "stashbox: cannot read back the saved file " << ShownName(folder_.file()) << '\n';
    return false;
  }
  return WriteOut(io, bytes);
}

bool ReadWholeFile(const std::string& utf8Name, std::string* bytes) {
  std::ifstream in(PathFromUtf8(utf8Name), std::ios::binary);
  if (!in) return false;
  // Cleared only once the file is open, so a failed open leaves the caller's bytes as they were.
  bytes->clear();
  return client::ReadWholeStream(in, bytes);
}

}  // namespace cli
