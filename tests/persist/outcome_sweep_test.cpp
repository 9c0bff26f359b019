// Every host call of a save and of a load, run as Lingo calls through
// Call with options, failed in turn: by answering a failure and handing
// out nothing, and by answering a failure after doing its work. Each run
// must end exactly as the case table says: with the code of the step that
// failed, or, where the step's status is not looked at, with the outcome
// that follows from it; and with every reference, value, handle, lock and
// stream given back. A save that answers 0 is loaded again, and the value
// must come back equal or changed exactly as the table says.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "location/system_directory.h"
#include "tests/persist/fault_sweep.h"
#include "tests/persist/persist_fixture.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temp_dir.h"
#include "valuetext/value_text.h"

namespace {

using namespace persist_test;

// The value that the sweep saves and loads, as a tree whose nodes are
// numbered in the order the writer and reader visit them: a list before
// its entries, a property before its value.
struct Node {
  std::string leaf;           // value text of a leaf
  char kind = 'v';            // 'l' list, 'p' property list, else the leaf's kind:
                              // 'f' float, 'P' point, 'R' rect, 's' string, '#' symbol,
                              // 'm' a handle's bytes
  std::vector<Node> entries;  // a property list's alternate property, value
};

Node Leaf(std::string text, char kind = 'v') { return {std::move(text), kind, {}}; }
Node Sym(const std::string& name) { return Leaf(valuetext::SymbolText(name), '#'); }

// Every type code, 30 distinct symbols (more than one growth of the
// table), upper bytes in strings and names, nesting, and a symbol used
// again.
Node SweepValue() {
  Node root{"", 'p', {}};
  auto add = [&](const std::string& key, Node value) {
    root.entries.push_back(Sym(key));
    root.entries.push_back(std::move(value));
  };
  add("void", Leaf("VOID"));
  add("int", Leaf("-7"));
  add("text", Leaf("\"caf\xC3\xA9 \xC3\xBC\xC3\x9F\xE2\x82\xAC\"", 's'));
  add("float", Leaf("2.5", 'f'));
  add("point", Leaf("point(1, -2)", 'P'));
  add("rect", Leaf("rect(1, 2, 3, 4)", 'R'));
  add("m5", Leaf("media5(x\"0102\")", 'm'));
  add("m20", Leaf("media20(x\"03\")", 'm'));
  add("p11", Leaf("pair11(5, 6)"));
  add("s12", Leaf("short12(-1)"));
  add("s16", Leaf("short16(2)"));
  add("s17", Leaf("short17(3)"));
  add("q18", Leaf("quad18(x\"01020304\")"));
  add("d19", Leaf("double19(-0.5)"));
  Node list{"", 'l', {}};
  for (int i = 0; i < 12; ++i) list.entries.push_back(Sym("n" + std::to_string(i)));
  list.entries.push_back(Node{"", 'l', {Leaf("1"), Node{"", 'p', {}}}});
  add("nested", std::move(list));
  add("again", Sym("int"));
  add("gr\xFC\xDF", Leaf("\"\"", 's'));  // a name in Windows-1252 bytes
  return root;
}

// Value text of the tree, where the nodes that `match` picks, counted in
// visiting order, are printed as `with` makes them: the one numbered `at`
// (from 1), or every one when `at` is 0.
struct Replacement {
  std::function<bool(const Node&)> match;  // null: no replacement
  int at = 0;
  std::function<std::string(const Node&)> with;
};

void Print(const Node& node, Replacement& r, int& counted, std::string& out) {
  if (r.match && r.match(node) && (r.at == 0 || ++counted == r.at)) {
    out += r.with(node);
    return;
  }
  if (node.kind != 'l' && node.kind != 'p') {
    out += node.leaf;
    return;
  }
  out += "[";
  for (size_t i = 0; i < node.entries.size(); ++i) {
    if (i > 0) out += node.kind == 'p' && i % 2 == 1 ? ": " : ", ";
    Print(node.entries[i], r, counted, out);
  }
  if (node.kind == 'p' && node.entries.empty()) out += ":";
  out += "]";
}

std::string Text(const Node& node, Replacement r = {}) {
  std::string out;
  int counted = 0;
  Print(node, r, counted, out);
  return out;
}

// The distinct symbols in the order the writer first meets them.
void Symbols(const Node& node, std::vector<std::string>& out) {
  if (node.kind == '#' && std::find(out.begin(), out.end(), node.leaf) == out.end()) {
    out.push_back(node.leaf);
  }
  for (const Node& entry : node.entries) Symbols(entry, out);
}

// How one failed call must end.
struct Outcome {
  ErrorCode code;  // what the call answers
  // Once it answers 0: what loading the file gives, as a replacement in
  // the saved value (kind 0: the value itself), or the code loading gives.
  Replacement loadsAs;
  ErrorCode loadCode = error::kOk;
};

Outcome Code(ErrorCode code) { return {code, {}}; }
Outcome Equal() { return {error::kOk, {}}; }
// Node number `at` of those that `kinds` names ("*": every node) loads as
// `with`.
Outcome Becomes(std::string kinds, int at, std::string with) {
  return {
      error::kOk,
      {[kinds](const Node& n) { return kinds == "*" || kinds.find(n.kind) != std::string::npos; },
       at, [with](const Node&) { return with; }}};
}

// The case table, by operation, or "operation #k" where one occurrence
// answers otherwise; `null` says whether the failed call handed out
// nothing. Calls that give back (Release, Free, Unlock, Close) are not
// failed: a host that fails to take back what it lent leaks on its own.
using Table = std::function<Outcome(const std::string& op, int k, bool null)>;

class OutcomeSweep : public PersistTest {
 protected:
  void SetUp() override {
    PersistTest::SetUp();
#ifndef _WIN32
    configHome_.set(Utf8FromPath(prefs_.path()));
#endif
    char directory[256] = {};
    ASSERT_GT(SystemDirectory(directory, sizeof directory), 0u);
    file_ = std::string(directory) + SystemDirectorySeparator(directory) + kName;
    name_ = Held(host.makeString(kName));
    saveOptions_ = Value(kOptions);
    loadOptions_ = Value(kLoadOptions);
  }
  // Where the name alone puts the file: beside, in the working folder.
  void RemoveFiles() {
    std::error_code ignored;
    std::filesystem::remove(PathFromUtf8(file_), ignored);
    std::filesystem::remove(PathFromUtf8(kName), ignored);
  }
  void TearDown() override {
    RemoveFiles();
    PersistTest::TearDown();
  }

  // Unique to the test: a failed option puts the file in the working
  // folder, which the tests share.
  const std::string kName = std::string("sweep-") +
                            ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                            ".sav";
  static constexpr const char* kOptions = "[#type: \"TEXT\", #creator: \"ttxt\", #prefsFolder: 1]";
  static constexpr const char* kLoadOptions = "[#prefsFolder: 1]";

  // The file name as a script writes it: the options place it.
  ErrorCode SaveIt(const HostValue& v) {
    HostValue result;
    const ErrorCode code = Run(0, {name_, v, saveOptions_}, &result);
    host.release(result);
    return code;
  }
  ErrorCode LoadIt(HostValue* v) { return Run(1, {name_, loadOptions_}, v); }

  // Runs `trial` once cleanly to learn its calls, then once for each call
  // failed both ways, and checks each run against the table.
  void Sweep(const std::function<void()>& prepare, const std::function<ErrorCode()>& trial,
             const Table& table,
             const std::function<void(const Outcome&, const std::string&)>& after) {
    prepare();
    host.log().clear();
    ASSERT_EQ(trial(), error::kOk);
    const std::vector<std::string> lines = host.log().lines();
    std::map<std::string, int> seen;
    for (const std::string& line : lines) {
      const std::string op = OperationOf(line);
      if (GivesBack(op)) continue;
      const int k = ++seen[op];
      for (bool null : {true, false}) {
        const std::string what = op + " #" + std::to_string(k) + (null ? " (null)" : " (made)");
        prepare();
        const std::string before = CountsText(host.ledger().counts());
        host.faults().failOn(op, k, {AnswersNumber(op) ? 0 : kStatusFailed, null});
        const ErrorCode code = trial();
        host.faults().clear();
        const Outcome expected = table(op, k, null);
        EXPECT_EQ(code, expected.code) << what;
        EXPECT_EQ(CountsText(host.ledger().counts()), before) << what;
        EXPECT_TRUE(host.ledger().takeMisuses().empty()) << what;
        if (code == error::kOk && expected.code == error::kOk) after(expected, what);
      }
    }
  }

  const Node value_ = SweepValue();
  std::string file_;  // where the options put the file
  std::string last_;  // the value text of what the last load gave
  HostValue name_ = kVoidValue;
  HostValue saveOptions_ = kVoidValue;
  HostValue loadOptions_ = kVoidValue;

 private:
  TempDir prefs_;  // the preferences folder, where the platform lets a test choose it
  ScopedEnvironment configHome_{"XDG_CONFIG_HOME"};
};

// The save's calls. In order: file location (the options' type, the
// #prefsFolder entry, the file object, the file name, file2 and its
// pathname), the value and its symbols put together in memory, then the
// file replaced.
Outcome SaveOutcome(const std::string& op, int k, bool null) {
  // The options' type: not looked at. Without it they are no property
  // list, so the file goes where the name alone says, and the load from
  // the preferences folder finds nothing there.
  if (op == "value.GetValueType" && k == 1) {
    return null ? Outcome{error::kOk, {}, error::kFileNotFound} : Equal();
  }
  // What hands out an object or a block answers nothing else: only what
  // it handed out counts.
  for (const char* handsOut : {"callback.CreateInstance", "file2.NewPathname", "file2.GetStream",
                               "memory.NewHandle", "memory.LockHandle"}) {
    if (op == handsOut && !null) return Equal();
  }
  static const std::map<std::string, Outcome> byOccurrence = {
      {"stream.Write #1", Code(error::kWriteHeader)},
  };
  static const std::map<std::string, Outcome> byOperation = {
      // File location.
      {"list.GetProperty", {error::kOk, {}, error::kFileNotFound}},  // no #prefsFolder: beside
      {"callback.CreateInstance", Code(error::kResolvePath)},
      {"file2.NewPathname", Code(error::kResolvePath)},
      {"pathname.Check", Equal()},  // only "file not found" counts
      {"file2.SetPath", Code(error::kResolvePath)},
      // Putting the file together.
      {"memory.NewHandle", Code(error::kMemory)},
      {"memory.LockHandle", Code(error::kMemory)},
      {"list.GetEntry", Code(error::kListAccess)},
      {"list.GetPropertyName", Code(error::kListAccess)},
      {"misc.GetType11Record", Code(error::kFromLingo)},
      {"misc.GetType12Value", Code(error::kFromLingo)},
      {"misc.GetType16Value", Code(error::kFromLingo)},
      {"misc.GetType17Value", Code(error::kFromLingo)},
      {"long.GetType18Value", Code(error::kFromLingo)},
      {"double.GetType19Value", Code(error::kWrite)},
      {"media.GetType5Handle", Code(error::kFromLingo)},
      // Replacing the file.
      {"file2.Prepare", Code(error::kDeleteFile)},
      {"file2.DeleteFile", Code(error::kDeleteFile)},
      {"file2.CreateFile", Code(error::kCreateFile)},
      {"file2.GetStream", Code(error::kCreateStream)},
      {"stream.Open", Code(error::kOpenStream)},
      {"stream.Write", Code(error::kWrite)},
      {"stream.FinishWriting", Code(error::kWrite)},
  };
  if (auto it = byOccurrence.find(op + " #" + std::to_string(k)); it != byOccurrence.end()) {
    return it->second;
  }
  // Statuses not looked at: a call that did its work changes nothing; one
  // that handed out nothing leaves what its out-parameter was set to.
  // No file name: the options' folder itself, which is no file to create.
  if (op == "value.ValueToText" || op == "pathname.SetFromText") {
    return null ? Code(error::kCreateFile) : Equal();
  }
  if (op == "value.MakeSymbolValue")
    return {error::kOk, {}, null ? error::kFileNotFound : error::kOk};
  if (op == "pathname.GetText" || op == "pathname.PathnameStep" || op == "pathname.TextStep") {
    return Equal();
  }
  if (op == "file2.Exists") return Equal();  // no old file to delete
  if (!null) {
    if (op == "media.GetType5Handle") return Code(error::kFromLingo);
    if (op == "misc.GetType11Record" || op == "misc.GetType12Value" ||
        op == "misc.GetType16Value" || op == "misc.GetType17Value" || op == "long.GetType18Value") {
      return Code(error::kFromLingo);
    }
  }
  // The first was the options'; the writer asks once for every value.
  if (op == "value.GetValueType") return null ? Becomes("*", k - 1, "VOID") : Equal();
  if (op == "value.ValueToFloat") return null ? Becomes("f", k, "0.0") : Equal();
  if (op == "value.ValueToPoint") return null ? Becomes("P", k, "point(0, 0)") : Equal();
  if (op == "value.ValueToRect") return null ? Becomes("R", k, "rect(0, 0, 0, 0)") : Equal();
  if (op == "value.GetStringPointer") return null ? Code(error::kFromLingo) : Equal();
  if (op == "media.GetType20Handle") return null ? Code(error::kFromLingo) : Equal();
  // A size of 0: the handle's bytes are stored as none.
  if (op == "memory.HandleSize") {
    return Becomes("m", k, k == 1 ? "media5(x\"\")" : "media20(x\"\")");
  }
  // A count of 0: the list is stored empty.
  if (op == "list.CountEntries") {
    return {error::kOk,
            {[](const Node& n) { return n.kind == 'l' || n.kind == 'p'; }, k,
             [](const Node& n) { return std::string(n.kind == 'p' ? "[:]" : "[]"); }}};
  }
  // A name the host did not give would store some other symbol.
  if (op == "value.SymbolToText") return Code(error::kFromLingo);
  if (auto it = byOperation.find(op); it != byOperation.end()) return it->second;
  ADD_FAILURE() << "no outcome for " << op << " #" << k;
  return Code(error::kOk);
}

TEST_F(OutcomeSweep, Save) {
  const HostValue v = Value(Text(value_));
  Sweep([&] { RemoveFiles(); }, [&] { return SaveIt(v); }, SaveOutcome,
        [&](const Outcome& expected, const std::string& what) {
          HostValue loaded;
          const ErrorCode code = LoadIt(&loaded);
          EXPECT_EQ(code, expected.loadCode) << what;
          if (code == error::kOk) {
            const std::string want = Text(value_, expected.loadsAs);
            EXPECT_EQ(host.print(loaded), host.print(Value(want))) << what;
          }
          host.release(loaded);
        });
}

// The load's calls: file location, the file's header and extent, the
// value's bytes, the table, then the value built from memory.
Outcome LoadOutcome(const std::string& op, int k, bool null) {
  // Location, as for the save: without the options' type, the #prefsFolder
  // entry or its key, the name alone is looked for, where no file is.
  if ((op == "value.GetValueType" && k == 1) || (op == "value.MakeSymbolValue" && k == 1)) {
    return null ? Code(error::kFileNotFound) : Equal();
  }
  if (op == "list.GetProperty") return Code(error::kFileNotFound);
  // No file name: the folder itself, which is no file.
  if (op == "value.ValueToText" || op == "pathname.SetFromText") {
    return null ? Code(error::kFileNotFound) : Equal();
  }
  if (op == "pathname.GetText" || op == "pathname.PathnameStep" || op == "pathname.TextStep" ||
      op == "pathname.Check") {
    return Equal();
  }
  for (const char* handsOut :
       {"callback.CreateInstance", "file2.NewPathname", "file2.GetStream", "memory.NewHandle",
        "memory.LockHandle", "list.NewList", "list.NewPropertyList", "value.MakeSymbolValue",
        "value.MakeFloatValue", "value.MakePointValue", "value.MakeRectValue",
        "value.MakeStringValue"}) {
    if (op == handsOut && !null) return Equal();
  }
  // Makers whose status is not looked at: nothing made leaves VOID in the
  // value's place; a list that is not there takes no entries.
  if (op == "value.MakeSymbolValue") return Becomes("#", k - 1, "VOID");
  if (op == "value.MakeFloatValue") return Becomes("f", k, "VOID");
  if (op == "value.MakePointValue") return Becomes("P", k, "VOID");
  if (op == "value.MakeRectValue") return Becomes("R", k, "VOID");
  if (op == "value.MakeStringValue") return Becomes("s", k, "VOID");
  if (op == "list.NewPropertyList") {
    return k == 2 ? Becomes("p", k, "VOID") : Code(error::kListAppend);  // the second is empty
  }
  if (op == "list.NewList") return Code(error::kListAppend);
  // The second position is where the smallest table of its count would
  // end: a host that refuses it has a file too short for the table.
  if (op == "stream.SetPosition" && k == 2) return Code(error::kRead);
  static const std::map<std::string, Outcome> byOperation = {
      {"callback.CreateInstance", Code(error::kResolvePath)},
      {"file2.NewPathname", Code(error::kResolvePath)},
      {"file2.SetPath", Code(error::kResolvePath)},
      {"file2.Exists", Code(error::kFileNotFound)},
      {"file2.GetStream", Code(error::kCreateStream)},
      {"stream.Open", Code(error::kOpenStream)},
      {"stream.Read", Code(error::kRead)},
      {"stream.SetPosition", Code(error::kPositionStream)},
      {"memory.NewHandle", Code(error::kMemory)},
      {"memory.LockHandle", Code(error::kMemory)},
      {"memory.ResizeHandle", Code(error::kMemory)},
      {"value.InternSymbol", Code(error::kToLingo)},
      {"list.AddProperty", Code(error::kListAppend)},
      {"list.AppendToList", Code(error::kListAppend)},
      // Make integer value's own status is the answer.
      {"value.MakeIntegerValue", Code(ErrorCode::FromHostStatus(kStatusFailed))},
      {"misc.MakeType11Value", Code(error::kToLingo)},
      {"misc.MakeType12Value", Code(error::kToLingo)},
      {"misc.MakeType16Value", Code(error::kToLingo)},
      {"misc.MakeType17Value", Code(error::kToLingo)},
      {"long.MakeType18Value", Code(error::kToLingo)},
      {"double.MakeType19Value", Code(error::kToLingo)},
      {"media.MakeType5ValueFromHandle", Code(error::kToLingo)},
      {"media.MakeType20ValueFromHandle", Code(error::kToLingo)},
  };
  if (auto it = byOperation.find(op); it != byOperation.end()) return it->second;
  ADD_FAILURE() << "no outcome for " << op << " #" << k;
  return Code(error::kOk);
}

TEST_F(OutcomeSweep, Load) {
  const HostValue v = Value(Text(value_));
  ASSERT_EQ(SaveIt(v), error::kOk);
  Sweep([&] { std::filesystem::remove(PathFromUtf8(kName)); },
        [&] {
          HostValue loaded;
          const ErrorCode code = LoadIt(&loaded);
          last_ = host.print(loaded);
          host.release(loaded);
          return code;
        },
        LoadOutcome,
        [&](const Outcome& expected, const std::string& what) {
          EXPECT_EQ(last_, host.print(Value(Text(value_, expected.loadsAs)))) << what;
        });
}

}  // namespace
