/*
 * Converts between Python str and Windows-1252 bytes, one character to one byte in both
 * directions. BytesOfText looks characters below U+0100 up in a table, asks valuetext about the
 * others, and ends in refuse at the first one that cannot be stored. TextOfBytes scans its input
 * first and copies it unchanged where byte and character numbers agree, going through the second
 * table otherwise. Each table is built at its first use and is constant from then on.
 */
#include "python/src/windows1252_text.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "valuetext/windows1252.h"

namespace pystash {
namespace {

namespace py = pybind11;

// Characters U+0000 to U+00FF to their byte, or -1 (most C1 controls:
// Windows-1252 puts printable characters at those bytes).
struct LowTable {
  // 16 bits wide, so that -1 can stand beside the byte values up to 255.
  std::array<int16_t, 256> byteOf;
  LowTable() {
    for (char32_t c = 0; c < 256; ++c) {
      byteOf[c] = static_cast<int16_t>(valuetext::UnicodeToWindows1252(c));
    }
  }
};

// Bytes to characters, once.
struct ByteTable {
  std::array<Py_UCS4, 256> characterOf;
  ByteTable() {
    for (unsigned b = 0; b < 256; ++b) {
      characterOf[b] = valuetext::Windows1252ToUnicode(static_cast<uint8_t>(b));
    }
  }
};

const LowTable& lowTable() {
  static const LowTable table;
  return table;
}

const ByteTable& byteTable() {
  static const ByteTable table;
  return table;
}

[[noreturn]] void refuse(const char* what, Py_UCS4 c, Py_ssize_t position) {
  const std::string text =
      c == 0 ? std::string(what) + " cannot hold a NUL character (U+0000), at position " +
                   std::to_string(position)
             : std::string(what) + " holds " + valuetext::DescribeCharacter(c) +
                   " at position " + std::to_string(position) +
                   ", which has no Windows-1252 byte";
  throw py::value_error(text);
}

}  // namespace

// text must be a str object, as the PyUnicode macros do not check it.
std::string BytesOfText(PyObject* text, const char* what) {
  const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
  const int kind = PyUnicode_KIND(text);
  const void* data = PyUnicode_DATA(text);
  std::string bytes(static_cast<size_t>(length), '\0');
  const LowTable& low = lowTable();
  if (kind == PyUnicode_1BYTE_KIND) {
    const auto* in = static_cast<const Py_UCS1*>(data);
    for (Py_ssize_t i = 0; i < length; ++i) {
      const int16_t b = low.byteOf[in[i]];
      // One test catches both refusals: -1 for a character without a byte, and 0 for NUL.
      if (b <= 0) refuse(what, in[i], i);
      bytes[i] = static_cast<char>(b);
    }
    return bytes;
  }
  for (Py_ssize_t i = 0; i < length; ++i) {
    const Py_UCS4 c = PyUnicode_READ(kind, data, i);
    // A wide string can still hold characters below U+0100, which use the table; U+20AC, the euro
    // sign, takes the other way and gives 0x80.
    const int b = c < 256 ? low.byteOf[c] : valuetext::UnicodeToWindows1252(c);
    if (b <= 0) refuse(what, c, i);
    bytes[i] = static_cast<char>(b);
  }
  return bytes;
}

py::str TextOfBytes(std::string_view bytes) {
  // One pass tells the usual cases: ASCII, and Latin-1 letters without the
  // bytes 0x80 to 0x9F, where the byte is the character's number.
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  unsigned char any = 0;
  bool c1 = false;
  for (size_t i = 0; i < size; ++i) {
    any |= in[i];
    // The mask keeps the top three bits, which are 100 just for 0x80 to 0x9F: 0x93 matches, 0xE9
    // does not.
    c1 |= (in[i] & 0xE0) == 0x80;
  }
  if (!c1) {
    // any stays below 0x80 only if every byte did. Python expects pure ASCII text to be made as
    // ASCII, and both limits give one byte per character, so the copy fits.
    PyObject* text = PyUnicode_New(static_cast<Py_ssize_t>(size), any < 0x80 ? 0x7F : 0xFF);
    if (text == nullptr) throw py::error_already_set();
    std::memcpy(PyUnicode_DATA(text), in, size);
    return py::reinterpret_steal<py::str>(text);
  }
  const ByteTable& table = byteTable();
  Py_UCS4 widest = 0;
  // The highest character decides how wide Python stores the text, so it must be known before the
  // str is made.
  for (size_t i = 0; i < size; ++i) widest = std::max(widest, table.characterOf[in[i]]);
  PyObject* text = PyUnicode_New(static_cast<Py_ssize_t>(size), widest);
  if (text == nullptr) throw py::error_already_set();
  if (PyUnicode_KIND(text) == PyUnicode_1BYTE_KIND) {  // only unassigned bytes among 0x80 to 0x9F
    std::memcpy(PyUnicode_DATA(text), in, size);
  } else {
    auto* out = static_cast<Py_UCS2*>(PyUnicode_DATA(text));  // every character is below U+10000
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<Py_UCS2>(table.characterOf[in[i]]);
  }
  return py::reinterpret_steal<py::str>(text);
}

}  // namespace pystash
