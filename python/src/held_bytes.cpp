/*
 * Builds a heap type whose instances own one object in `data` and hand buffer requests on to it.
 * The `slots` table binds the functions and `members` to the type, and `spec` carries them to the
 * maker at the end. The collector reaches `data` through traverse and clear, and dealloc reuses
 * clear.
 */
#include "python/src/held_bytes.h"

#include <structmember.h>

#include <cstddef>

namespace pystash {
namespace {

int traverse(PyObject* self, visitproc visit, void* arg) {
  Py_VISIT(reinterpret_cast<HeldBytes*>(self)->data);
  // An instance of a heap type owns a reference to its type, so cycles through the type need this
  // visit.
  Py_VISIT(Py_TYPE(self));
  return 0;
}

int clear(PyObject* self) {
  Py_CLEAR(reinterpret_cast<HeldBytes*>(self)->data);
  return 0;
}

void dealloc(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  // Untracked first, so that a collection set off by clear never walks a half-emptied object. The
  // type goes last, since tp_free still uses it.
  PyObject_GC_UnTrack(self);
  clear(self);
  type->tp_free(self);
  Py_DECREF(type);
}

// The view is the data's own: it keeps that object alive, so replacing
// `data` while a view is out leaves the view valid.
int getBuffer(PyObject* self, Py_buffer* view, int flags) {
  PyObject* data = reinterpret_cast<HeldBytes*>(self)->data;
  if (data == nullptr) {
    PyErr_SetString(PyExc_BufferError, "the handle holds no bytes yet");
    view->obj = nullptr;
    return -1;
  }
  return PyObject_GetBuffer(data, view, flags);
}

PyMemberDef members[] = {
    {const_cast<char*>("data"), T_OBJECT_EX, offsetof(HeldBytes, data), 0,
     const_cast<char*>("the handle's bytes")},
    {nullptr, 0, 0, 0, nullptr},
};

PyType_Slot slots[] = {
    {Py_tp_traverse, reinterpret_cast<void*>(traverse)},
    {Py_tp_clear, reinterpret_cast<void*>(clear)},
    {Py_tp_dealloc, reinterpret_cast<void*>(dealloc)},
    {Py_tp_members, members},
    {Py_bf_getbuffer, reinterpret_cast<void*>(getBuffer)},
    {Py_tp_doc, const_cast<char*>("Bytes kept by a handle, lent to the buffer protocol.")},
    {0, nullptr},
};

PyType_Spec spec = {
    "stashbox._stashbox.HeldBytes",
    sizeof(HeldBytes),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE | Py_TPFLAGS_HAVE_GC,
    slots,
};

}  // namespace

PyObject* MakeHeldBytesType() { return PyType_FromSpec(&spec); }

}  // namespace pystash
