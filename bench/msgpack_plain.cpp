// msgpack-c as the comparison was first written: the packed bytes written
// to a truncated file with the C library, read back a byte at a time
// through istreambuf_iterator, unpacked into msgpack's own objects and
// rebuilt from those (bench/msgpack_bridge.h).
#include <fstream>
#include <iterator>

#include "bench/file_bytes.h"
#include "bench/msgpack_bridge.h"
#include "bench/variant.h"

namespace bench {
namespace {

class MsgpackSave : public Variant {
 public:
  explicit MsgpackSave(const ShapeContext& shape)
      : host_(shape.session.host()),
        value_(shape.value),
        file_(shape.directory + "/msgpack_save") {}
  int Run() override {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    PackHostValue(host_, value_, packer);
    return WriteWholeFile(file_, buffer.data(), buffer.size()) ? 0 : 1;
  }

 private:
  hostsim::Host& host_;
  const HostValue& value_;
  std::string file_;
};

class MsgpackLoad : public Variant {
 public:
  explicit MsgpackLoad(const ShapeContext& shape)
      : host_(shape.session.host()), file_(shape.directory + "/msgpack_load") {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> packer(buffer);
    PackHostValue(host_, shape.value, packer);
    WriteWholeFile(file_, buffer.data(), buffer.size());
  }
  int Run() override {
    std::ifstream in(file_, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    msgpack::object_handle handle = msgpack::unpack(bytes.data(), bytes.size());
    HostValue loaded = BuildHostValue(host_, handle.get());
    host_.release(loaded);
    return 0;
  }

 private:
  hostsim::Host& host_;
  std::string file_;
};

}  // namespace

std::unique_ptr<Variant> MakeMsgpack(Op op, const ShapeContext& shape) {
  if (op == Op::kSave) return std::make_unique<MsgpackSave>(shape);
  return std::make_unique<MsgpackLoad>(shape);
}

}  // namespace bench
