// stashbox._stashbox: the module's three Lingo methods for Python, each
// call on a reference host of its own (python/src/module_run.h). The
// package (stashbox/__init__.py) hands over its types and the module
// file's path once, then calls loads, dumps and message.
#include <pybind11/pybind11.h>

#include <memory>
#include <string>

#include "hostsim/loader/module_loader.h"
#include "python/src/module_run.h"
#include "python/src/python_types.h"
#include "python/src/value_from_python.h"
#include "python/src/value_to_python.h"

namespace py = pybind11;

namespace pystash {
namespace {

struct Configuration {
  PythonTypes types;
  std::string modulePath;
  // One load of the module file for the life of the process, so that each
  // call's own load of it finds it in memory.
  std::unique_ptr<loader::LoadedModule> kept;
};

Configuration& configuration() {
  // Never destroyed: the interpreter may still call in while it exits.
  static Configuration* c = new Configuration();
  return *c;
}

const std::string& modulePath() {
  const std::string& path = configuration().modulePath;
  if (path.empty()) throw std::runtime_error("stashbox: the package did not configure the module");
  return path;
}

[[noreturn]] void raise(const Refusal& refusal) {
  py::object offset = refusal.offset ? py::object(py::int_(*refusal.offset)) : py::none();
  py::object error = Types().error(refusal.code, refusal.message, offset, refusal.detail);
  PyErr_SetObject(Types().error.ptr(), error.ptr());
  throw py::error_already_set();
}

void configure(py::dict types, const std::string& path) {
  Configuration& c = configuration();
  PythonTypes& t = c.types;
  t.symbol = types["Symbol"];
  t.propList = types["PropList"];
  t.point = types["Point"];
  t.rect = types["Rect"];
  t.otherKind = types["OtherKind"];
  t.otherFromPayload = types["other_from_payload"];
  t.error = types["Error"];
  std::string problem;
  c.kept = loader::LoadModule(path, &problem);
  if (c.kept == nullptr) throw py::import_error("stashbox: cannot load the module: " + problem);
  c.modulePath = path;
}

py::object loads(py::bytes data) {
  char* buffer = nullptr;
  Py_ssize_t length = 0;
  if (PyBytes_AsStringAndSize(data.ptr(), &buffer, &length) != 0) throw py::error_already_set();
  ModuleRun run(modulePath());
  hostsim::HeldValue value(run.host());
  std::optional<Refusal> refusal;
  {
    py::gil_scoped_release unlocked;
    refusal = run.Load(std::string_view(buffer, static_cast<size_t>(length)), &value);
  }
  if (refusal) raise(*refusal);
  return ToPython(run.host(), value.get());
}

py::bytes dumps(py::handle object) {
  ModuleRun run(modulePath());
  hostsim::HeldValue value = FromPython(run.host(), object);
  std::string bytes;
  std::optional<Refusal> refusal;
  {
    py::gil_scoped_release unlocked;
    refusal = run.Save(value.get(), &bytes);
  }
  if (refusal) raise(*refusal);
  return py::bytes(bytes);
}

std::string message(py::handle code) {
  if (!PyLong_Check(code.ptr()) || PyBool_Check(code.ptr())) {
    throw py::type_error("a result code is an int");
  }
  int overflowed = 0;
  const long long n = PyLong_AsLongLongAndOverflow(code.ptr(), &overflowed);
  if (overflowed != 0 || n < INT32_MIN || n > INT32_MAX) {
    PyErr_SetString(PyExc_OverflowError, "a result code fits in 32 bits");
    throw py::error_already_set();
  }
  ModuleRun run(modulePath());
  return run.Message(static_cast<int32_t>(n));
}

}  // namespace

PythonTypes& Types() { return configuration().types; }

}  // namespace pystash

PYBIND11_MODULE(_stashbox, m) {
  m.doc() = "The stashBox module's Lingo methods, each call on a reference host of its own.";
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const pystash::ModuleFault& fault) {
      PyErr_SetString(PyExc_RuntimeError, ("stashbox: the module failed: " + fault.what).c_str());
    }
  });
  m.def("_configure", &pystash::configure, py::arg("types"), py::arg("module_path"));
  m.def("loads", &pystash::loads, py::arg("data"));
  m.def("dumps", &pystash::dumps, py::arg("value"));
  m.def("message", &pystash::message, py::arg("code"));
}
