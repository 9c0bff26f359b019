// One save or one load of one value by one side of the comparison, set up
// once and then run as often as wanted. Google Benchmark and the
// round-robin mode drive the same variants.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "client/session/linked_session.h"

namespace bench {

enum class Op { kSave, kLoad };

// What every variant of one shape starts from.
struct ShapeContext {
  client::LinkedSession& session;
  const HostValue& value;                // the shape's value, held by the caller
  const std::vector<char>& moduleBytes;  // the module's file of that value
  std::string directory;                 // where the variants keep their files
};

class Variant {
 public:
  virtual ~Variant() = default;
  // One save or load; 0 on success, else a code that says what failed.
  virtual int Run() = 0;
};

// The module, through its Lingo call.
std::unique_ptr<Variant> MakeStashbox(Op op, const ShapeContext& shape);
// What any module must do on this host (bench/floor.cpp).
std::unique_ptr<Variant> MakeFloor(Op op, const ShapeContext& shape);
// msgpack-c as first written: its own files, a DOM, a byte-wise read.
std::unique_ptr<Variant> MakeMsgpack(Op op, const ShapeContext& shape);
// msgpack-c as good as it gets on this host (bench/msgpack_tuned.cpp).
std::unique_ptr<Variant> MakeMsgpackTuned(Op op, const ShapeContext& shape);
// The module's file bytes written or read as one buffer in one call.
std::unique_ptr<Variant> MakeRaw(Op op, const ShapeContext& shape);

}  // namespace bench
