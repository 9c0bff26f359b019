// Python text and the host's Windows-1252 bytes, in the mapping of the
// command's JSON (valuetext/windows1252.h): the five unassigned bytes stand
// for the C1 controls of the same number, so every byte has a character.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <string_view>

namespace pystash {

// A character that no Lingo string holds, and where it stands.
struct TextProblem {
  Py_UCS4 character = 0;
  Py_ssize_t position = 0;
};

// The bytes of a str; ValueError naming the character and its position for
// one that has no byte, and for a NUL, which a Lingo string cannot hold.
// `what` names the text in the message ("a string", "a symbol's name").
std::string BytesOfText(PyObject* text, const char* what);

// The same, touching nothing but the str's characters, so that the GIL
// may be released while it runs; the problem instead of raising.
std::optional<TextProblem> BytesOfTextUnlocked(PyObject* text, std::string* bytes);

// Raises the ValueError of a problem.
[[noreturn]] void RefuseText(const TextProblem& problem, const char* what);

// The str of Windows-1252 bytes; a long text is read and written with the
// GIL released.
pybind11::str TextOfBytes(std::string_view bytes);

}  // namespace pystash
