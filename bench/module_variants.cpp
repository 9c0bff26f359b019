// The module through its Lingo call, and the device alone: the module's
// file bytes written or read as one buffer in one call.
#include <cstdio>
#include <fstream>

#include "bench/file_bytes.h"
#include "bench/variant.h"

namespace bench {
namespace {

// The file's name is made once, as the floor makes its own: making a
// script's argument is the script's work, not the module's.
class StashboxSave : public Variant {
 public:
  explicit StashboxSave(const ShapeContext& shape)
      : session_(shape.session),
        args_{session_.host().makeString(shape.directory + "/stashbox_save"), shape.value} {}
  ~StashboxSave() override { session_.host().release(args_[0]); }
  int Run() override { return session_.Call(client::kSaveMethod, args_).failureCode.value_or(0); }

 private:
  client::LinkedSession& session_;
  const HostValue args_[2];  // the name, then the value (the shape's)
};

// The constructor lays down the file from the module's bytes, so that Run holds the load alone and
// needs no save before it.
class StashboxLoad : public Variant {
 public:
  explicit StashboxLoad(const ShapeContext& shape)
      : session_(shape.session), file_(shape.directory + "/stashbox_load") {
    WriteWholeFile(file_, shape.moduleBytes.data(), shape.moduleBytes.size());
  }
  int Run() override {
    HostValue loaded;
    if (int code = session_.Load(file_, &loaded)) return code;
    // Released within Run, so that repeated runs do not pile up loaded values in the host.
    session_.host().release(loaded);
    return 0;
  }

 private:
  client::LinkedSession& session_;
  std::string file_;
};

// bytes_ refers to the shape's own vector, so the shape's bytes must outlive this object.
class RawSave : public Variant {
 public:
  explicit RawSave(const ShapeContext& shape)
      : bytes_(shape.moduleBytes), file_(shape.directory + "/raw_save") {}
  int Run() override { return WriteWholeFile(file_, bytes_.data(), bytes_.size()) ? 0 : 1; }

 private:
  const std::vector<char>& bytes_;
  std::string file_;
};

// Reads into a buffer made once by the constructor, where ReadWholeFile would ask for the size and
// allocate on each call.
class RawLoad : public Variant {
 public:
  explicit RawLoad(const ShapeContext& shape)
      : file_(shape.directory + "/raw_load"), buffer_(shape.moduleBytes.size()) {
    WriteWholeFile(file_, shape.moduleBytes.data(), shape.moduleBytes.size());
  }
  int Run() override {
    std::FILE* f = std::fopen(file_.c_str(), "rb");
    if (f == nullptr) return 1;
    const size_t got = std::fread(buffer_.data(), 1, buffer_.size(), f);
    std::fclose(f);
    // A short read is a failure: 99 bytes into a buffer of 100 give 1.
    return got == buffer_.size() ? 0 : 1;
  }

 private:
  std::string file_;
  std::vector<char> buffer_;
};

}  // namespace

// An op other than kSave gets the load.
std::unique_ptr<Variant> MakeStashbox(Op op, const ShapeContext& shape) {
  if (op == Op::kSave) return std::make_unique<StashboxSave>(shape);
  return std::make_unique<StashboxLoad>(shape);
}

std::unique_ptr<Variant> MakeRaw(Op op, const ShapeContext& shape) {
  if (op == Op::kSave) return std::make_unique<RawSave>(shape);
  return std::make_unique<RawLoad>(shape);
}

}  // namespace bench
