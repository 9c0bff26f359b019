// The values measured, by name, and what every variant of one shape is
// set up from.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/variant.h"
#include "client/session/linked_session.h"

namespace bench {

struct Shape {
  std::string name;
  std::function<std::string()> text;  // the value as value text
  // The series of growing sizes the shape belongs to ("records", "symbols",
  // "depth"), or empty.
  std::string series;
  // How the shape's host numbers its symbols (hostsim/values/symbols.h).
  hostsim::SymbolNumbering numbering = hostsim::SymbolNumbering::kDense;
};

// The shapes of the single figures: seven, and 60,000 symbols on hosts
// that number them four apart and with equal halves.
const std::vector<Shape>& MainShapes();
// The main shapes and the growth series: records 100 to 51,200 and symbols
// 100 to 60,000, doubling, and nesting 10 to 1,000 deep.
const std::vector<Shape>& AllShapes();

// One shape made ready: its value on a host of its own (lean unless told), the module's
// file of it, and a folder for the variants' files.
class PreparedShape {
 public:
  // Empty, with *error said, when the module cannot save the value.
  static std::unique_ptr<PreparedShape> Make(const Shape& shape, const std::string& root,
                                             std::string* error,
                                             hostsim::HostMode mode = hostsim::HostMode::kLean);
  ~PreparedShape();
  PreparedShape(const PreparedShape&) = delete;
  PreparedShape& operator=(const PreparedShape&) = delete;

  client::LinkedSession& session() { return session_; }
  ShapeContext context() { return {session_, value_, moduleBytes_, directory_}; }
  // The values stored, the value itself included; property names count.
  double values() const { return values_; }
  size_t fileBytes() const { return moduleBytes_.size(); }

 private:
  explicit PreparedShape(hostsim::HostMode mode) : session_(&DllGetInterface, mode) {}

  client::LinkedSession session_;
  HostValue value_ = kVoidValue;
  std::vector<char> moduleBytes_;
  std::string directory_;
  double values_ = 0;
};

// The folder under which each shape gets its own: a new folder of this
// run's, in STASHBOX_BENCH_DIR or the system's temporary folder, removed
// when the program ends.
std::string BenchDirectory();

}  // namespace bench
