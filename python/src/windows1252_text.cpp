#include "python/src/windows1252_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "valuetext/windows1252.h"

namespace pystash {
namespace {

namespace py = pybind11;

// Texts of at least this many characters are converted with the GIL released.
constexpr size_t kUnlockedText = 256 * 1024;

constexpr uint64_t kHighBits = 0x8080808080808080ULL;
constexpr uint64_t kLowBits = 0x0101010101010101ULL;

uint64_t load64(const void* p) {
  uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return w;
}

// Eight ASCII characters, none of them NUL.
bool plainAscii(uint64_t w) {
  return (w & kHighBits) == 0 && ((w - kLowBits) & ~w & kHighBits) == 0;
}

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

std::string describe(Py_UCS4 c) {
  if (c >= 0xD800 && c <= 0xDFFF) {  // no UTF-8 spells it, so only its number
    char code[48];
    std::snprintf(code, sizeof code, "U+%04X (a lone surrogate)", static_cast<unsigned>(c));
    return code;
  }
  return valuetext::DescribeCharacter(c);
}

// The bytes of a str of one byte a character: a stretch of ASCII is
// copied eight characters at a time.
std::optional<TextProblem> latin1Bytes(const Py_UCS1* in, Py_ssize_t length, char* out) {
  const LowTable& low = lowTable();
  Py_ssize_t i = 0;
  while (i < length) {
    if (i + 8 <= length && plainAscii(load64(in + i))) {
      std::memcpy(out + i, in + i, 8);
      i += 8;
      continue;
    }
    const Py_ssize_t stop = std::min<Py_ssize_t>(length, i + 8);
    for (; i < stop; ++i) {
      const int16_t b = low.byteOf[in[i]];
      if (b <= 0) return TextProblem{in[i], i};
      out[i] = static_cast<char>(b);
    }
  }
  return std::nullopt;
}

std::optional<TextProblem> wideBytes(int kind, const void* data, Py_ssize_t length, char* out) {
  const LowTable& low = lowTable();
  for (Py_ssize_t i = 0; i < length; ++i) {
    const Py_UCS4 c = PyUnicode_READ(kind, data, i);
    const int b = c < 256 ? low.byteOf[c] : valuetext::UnicodeToWindows1252(c);
    if (b <= 0) return TextProblem{c, i};
    out[i] = static_cast<char>(b);
  }
  return std::nullopt;
}

}  // namespace

std::optional<TextProblem> BytesOfTextUnlocked(PyObject* text, std::string* bytes) {
  const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
  const int kind = PyUnicode_KIND(text);
  const void* data = PyUnicode_DATA(text);
  bytes->resize(static_cast<size_t>(length));
  if (kind == PyUnicode_1BYTE_KIND) {
    return latin1Bytes(static_cast<const Py_UCS1*>(data), length, bytes->data());
  }
  return wideBytes(kind, data, length, bytes->data());
}

void RefuseText(const TextProblem& problem, const char* what) {
  const std::string position = std::to_string(problem.position);
  const std::string text =
      problem.character == 0
          ? std::string(what) + " cannot hold a NUL character (U+0000), at position " + position
          : std::string(what) + " holds " + describe(problem.character) + " at position " +
                position + ", which has no Windows-1252 byte";
  PyErr_SetString(PyExc_ValueError, text.c_str());
  throw py::error_already_set();
}

std::string BytesOfText(PyObject* text, const char* what) {
  std::string bytes;
  if (const std::optional<TextProblem> problem = BytesOfTextUnlocked(text, &bytes)) {
    RefuseText(*problem, what);
  }
  return bytes;
}

namespace {

// What a text's bytes need: the widest character, and whether any byte
// from 0x80 to 0x9F is there, whose character is not the byte's number.
struct Scan {
  Py_UCS4 widest = 0;
  bool c1 = false;
};

Scan scan(const unsigned char* in, size_t size) {
  Scan s;
  unsigned char any = 0;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    const uint64_t w = load64(in + i);
    if ((w & kHighBits) == 0) continue;
    for (size_t j = i; j < i + 8; ++j) {
      any |= in[j];
      s.c1 |= (in[j] & 0xE0) == 0x80;
    }
  }
  for (; i < size; ++i) {
    any |= in[i];
    s.c1 |= (in[i] & 0xE0) == 0x80;
  }
  if (!s.c1) {
    s.widest = any < 0x80 ? 0x7F : 0xFF;
    return s;
  }
  const ByteTable& table = byteTable();
  for (i = 0; i < size; ++i) s.widest = std::max(s.widest, table.characterOf[in[i]]);
  return s;
}

void fill(PyObject* text, const unsigned char* in, size_t size) {
  if (PyUnicode_KIND(text) == PyUnicode_1BYTE_KIND) {  // the byte is the character's number
    std::memcpy(PyUnicode_DATA(text), in, size);
    return;
  }
  const ByteTable& table = byteTable();
  auto* out = static_cast<Py_UCS2*>(PyUnicode_DATA(text));  // every character is below U+10000
  for (size_t i = 0; i < size; ++i) out[i] = static_cast<Py_UCS2>(table.characterOf[in[i]]);
}

}  // namespace

py::str TextOfBytes(std::string_view bytes) {
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t size = bytes.size();
  const bool unlocked = size >= kUnlockedText;
  Scan s;
  if (unlocked) {
    py::gil_scoped_release released;
    s = scan(in, size);
  } else {
    s = scan(in, size);
  }
  PyObject* text = PyUnicode_New(static_cast<Py_ssize_t>(size), s.widest);
  if (text == nullptr) throw py::error_already_set();
  // No one else sees the new str until it is returned.
  if (unlocked) {
    py::gil_scoped_release released;
    fill(text, in, size);
  } else {
    fill(text, in, size);
  }
  return py::reinterpret_steal<py::str>(text);
}

}  // namespace pystash
