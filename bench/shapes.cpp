/*
 * Lists the shapes to measure and turns one into a PreparedShape. Make parses the shape's text on
 * the new object's own host, counts its values, saves it once through the module and keeps the
 * file's bytes, which context() then hands on with the value and the folder. BenchDirectory makes
 * one folder on its first call and returns that same one for the rest of the run.
 */
#include "bench/shapes.h"

#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

#include "bench/file_bytes.h"
#include "bench/sample_values.h"
#include "host/value_types.h"

namespace bench {
namespace {

// Counts the value itself, its entries with all they hold and, in a property list, one more per
// entry for its name. A property list of two integers gives 1 + 2 * (1 + 1) = 5; an empty list
// gives 1.
double CountValues(hostsim::Host& host, const HostValue& value) {
  ValueType type = kTypeVoid;
  host.values()->GetValueType(&value, &type);
  if (type != kTypeList && type != kTypePropList) return 1;
  double count = 1;
  const int32_t n = host.lists()->CountEntries(&value);
  for (int32_t i = 1; i <= n; ++i) {
    HostValue entry;
    host.lists()->GetEntry(&value, i, &entry);
    count += CountValues(host, entry) + (type == kTypePropList ? 1 : 0);
    host.release(entry);
  }
  return count;
}

std::vector<Shape> Main() {
  return {
      {"records_1000", [] { return RecordsText(1000); }, ""},
      {"integers_65535", [] { return IntegersText(65535); }, ""},
      {"strings_1000x100", [] { return StringsText(1000, 100); }, ""},
      {"symbols_100", [] { return SymbolsText(100); }, "symbols"},
      {"symbols_60000", [] { return SymbolsText(60000); }, "symbols"},
      {"symbols_60000_stride4", [] { return SymbolsText(60000); }, "",
       hostsim::SymbolNumbering::kStride4},
      {"symbols_60000_colliding", [] { return SymbolsText(60000); }, "",
       hostsim::SymbolNumbering::kColliding},
      {"blob_10mb", [] { return BlobText(10u << 20); }, ""},
      {"deep_1000", [] { return DeepText(1000); }, "depth"},
  };
}

// The steps avoid sizes that Main already has: symbols start at 200 because symbols_100 is there.
// Names must stay distinct, since Make uses them as folder names. Each text function copies n, as
// it is called long after the loop has ended.
std::vector<Shape> All() {
  std::vector<Shape> shapes = Main();
  for (int n = 100; n <= 51200; n *= 2) {
    shapes.push_back({"records_" + std::to_string(n), [n] { return RecordsText(n); }, "records"});
  }
  for (int n = 200; n <= 51200; n *= 2) {
    shapes.push_back({"symbols_" + std::to_string(n), [n] { return SymbolsText(n); }, "symbols"});
  }
  for (int n = 10; n <= 640; n *= 2) {
    shapes.push_back({"deep_" + std::to_string(n), [n] { return DeepText(n); }, "depth"});
  }
  return shapes;
}

}  // namespace

// Built on the first call and kept until the program ends, so references to its shapes may be
// held, as the benchmark registration does.
const std::vector<Shape>& MainShapes() {
  static const std::vector<Shape> shapes = Main();
  return shapes;
}

const std::vector<Shape>& AllShapes() {
  static const std::vector<Shape> shapes = All();
  return shapes;
}

namespace {

// A folder of this run's own, removed when the program ends: benchmarks
// and their smoke tests run side by side, and each deletes and rewrites
// its files.
class RunFolder {
 public:
  explicit RunFolder(const std::filesystem::path& base) {
    std::filesystem::create_directories(base);
    std::random_device random;
    for (;;) {
      path_ = base / ("stashbox-bench-" + std::to_string(random()));
      // create_directory returns false when the folder already exists, so one that another run has
      // made is not shared; a new number is drawn instead.
      if (std::filesystem::create_directory(path_)) return;
    }
  }
  ~RunFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

std::string BenchDirectory() {
  const char* dir = std::getenv("STASHBOX_BENCH_DIR");
  static const RunFolder folder(dir != nullptr && *dir != '\0'
                                    ? std::filesystem::path(dir)
                                    : std::filesystem::temp_directory_path());
  return folder.path().string();
}

std::unique_ptr<PreparedShape> PreparedShape::Make(const Shape& shape, const std::string& root,
                                                   std::string* error, hostsim::HostMode mode) {
  std::unique_ptr<PreparedShape> prepared(new PreparedShape(mode));
  prepared->directory_ = root + "/" + shape.name;
  std::filesystem::create_directories(prepared->directory_);
  hostsim::Host& host = prepared->session_.host();
  host.log().enable(false);  // as the command runs the strict host
  // Set before the text is parsed, so that the symbols in it are numbered this way.
  host.setSymbolNumbering(shape.numbering);
  prepared->value_ = host.parse(shape.text());
  prepared->values_ = CountValues(host, prepared->value_);
  const std::string file = prepared->directory_ + "/module_file";
  if (int code = prepared->session_.Save(file, prepared->value_)) {
    *error = shape.name + ": the module's save failed with " + std::to_string(code);
    return nullptr;
  }
  prepared->moduleBytes_ = ReadWholeFile(file);
  return prepared;
}

// The body runs before the members are destroyed, so the host is still there to take the value
// back, also when Make gives up after a failed save.
PreparedShape::~PreparedShape() { session_.host().release(value_); }

}  // namespace bench
