// stashbox._stashbox: the module's three Lingo methods for Python, each
// call on a reference host of its own (python/src/module_run.h). The
// package (stashbox/__init__.py) hands over its types and the module
// file's path once, then calls loads, dumps and message.
#include <pybind11/pybind11.h>
#include <structmember.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "hostsim/loader/module_loader.h"
#include "python/src/held_bytes.h"
#include "python/src/module_run.h"
#include "python/src/python_types.h"
#include "python/src/value_from_python.h"
#include "python/src/value_to_python.h"

namespace py = pybind11;

namespace pystash {
namespace {

// pybind11 keeps its types for the whole process, and the package's
// configuration is the main interpreter's: a second interpreter would
// replace it under the first. Python hands a second interpreter the
// extension as the first made it, so the package's configure call refuses
// too.
void RefuseSubinterpreter() {
  if (PyInterpreterState_Get() != PyInterpreterState_Main()) {
    throw py::import_error(
        "stashbox cannot be imported in a subinterpreter: it works in the main interpreter only");
  }
}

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
  RefuseSubinterpreter();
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

// Where a __slots__ field of one of the package's types lies.
Py_ssize_t slotOffset(const py::object& type, const char* name) {
  PyObject* member = PyDict_GetItemString(TypeOf(type)->tp_dict, name);
  if (member == nullptr || !Py_IS_TYPE(member, &PyMemberDescr_Type)) {
    throw py::import_error(std::string("stashbox: the package's ") + TypeOf(type)->tp_name +
                           " has no slot " + name);
  }
  return reinterpret_cast<PyMemberDescrObject*>(member)->d_member->offset;
}

void configure(py::dict types, const std::string& path) {
  RefuseSubinterpreter();
  Configuration& c = configuration();
  PythonTypes& t = c.types;
  t.symbol = types["Symbol"];
  t.propList = types["PropList"];
  t.handle5 = types["Handle5"];
  t.handle20 = types["Handle20"];
  t.symbolName = slotOffset(t.symbol, "_name");
  t.propListPairs = slotOffset(t.propList, "_pairs");
  t.propListIndex = slotOffset(t.propList, "_index");
  t.point = types["Point"];
  t.rect = types["Rect"];
  t.otherKind = types["OtherKind"];
  t.otherFromPayload = types["other_from_payload"];
  t.error = types["Error"];
  t.moduleFault = types["ModuleFault"];
  std::string problem;
  c.kept = loader::LoadModule(path, &problem);
  if (c.kept == nullptr) throw py::import_error("stashbox: cannot load the module: " + problem);
  c.modulePath = path;
}

// The bytes of any object with the buffer protocol, read in place: while
// the view is held, a bytearray cannot change its size.
class ReadView {
 public:
  explicit ReadView(py::handle data) {
    if (PyObject_GetBuffer(data.ptr(), &view_, PyBUF_C_CONTIGUOUS) != 0) {
      PyErr_Clear();
      throw py::type_error(std::string("loads takes bytes, not ") + Py_TYPE(data.ptr())->tp_name);
    }
  }
  ~ReadView() { PyBuffer_Release(&view_); }
  ReadView(const ReadView&) = delete;
  ReadView& operator=(const ReadView&) = delete;
  std::string_view bytes() const {
    return std::string_view(static_cast<const char*>(view_.buf), static_cast<size_t>(view_.len));
  }

 private:
  Py_buffer view_{};
};

// A bytes object of the file, the copy made with the GIL released.
py::bytes bytesOf(const std::string& file) {
  PyObject* made = PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(file.size()));
  if (made == nullptr) throw py::error_already_set();
  {
    py::gil_scoped_release unlocked;
    std::memcpy(PyBytes_AS_STRING(made), file.data(), file.size());
  }
  return py::reinterpret_steal<py::bytes>(made);
}

py::object loads(py::handle data) {
  ReadView view(data);
  const std::string& path = modulePath();
  std::optional<ModuleRun> run;
  std::optional<hostsim::HeldValue> value;
  std::optional<Refusal> refusal;
  {
    py::gil_scoped_release unlocked;
    run.emplace(path);
    value.emplace(run->host());
    refusal = run->Load(view.bytes(), &*value);
  }
  if (refusal) raise(*refusal);
  py::object made = ToPython(run->host(), value->get());
  {
    py::gil_scoped_release unlocked;  // the host's value and session go
    value.reset();
    run.reset();
  }
  return made;
}

py::bytes dumps(py::handle object) {
  const std::string& path = modulePath();
  std::optional<ModuleRun> run;
  {
    py::gil_scoped_release unlocked;
    run.emplace(path);
  }
  std::optional<hostsim::HeldValue> value(FromPython(run->host(), object));
  std::string bytes;
  std::optional<Refusal> refusal;
  {
    py::gil_scoped_release unlocked;
    refusal = run->Save(value->get(), &bytes);
    value.reset();
    run.reset();
  }
  if (refusal) raise(*refusal);
  return bytesOf(bytes);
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
  pystash::RefuseSubinterpreter();
  py::object heldBytes = py::reinterpret_steal<py::object>(pystash::MakeHeldBytesType());
  if (!heldBytes) throw py::error_already_set();
  m.attr("HeldBytes") = heldBytes;
  m.doc() = "The stashBox module's Lingo methods, each call on a reference host of its own.";
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const pystash::ModuleFault& fault) {
      PyObject* type =
          pystash::Types().moduleFault ? pystash::Types().moduleFault.ptr() : PyExc_RuntimeError;
      PyErr_SetString(type, ("the module failed: " + fault.what).c_str());
    } catch (const pystash::SystemFault& fault) {
      errno = fault.error;
      PyErr_SetFromErrnoWithFilename(PyExc_OSError, fault.name.c_str());
    }
  });
  m.def("_configure", &pystash::configure, py::arg("types"), py::arg("module_path"));
  m.def("loads", &pystash::loads, py::arg("data"));
  m.def("dumps", &pystash::dumps, py::arg("value"));
  m.def("message", &pystash::message, py::arg("code"));
}
