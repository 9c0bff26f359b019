#include "cli/platform/console_output_windows.h"

#include <cstring>
#include <iostream>
#include <string>

namespace cli {
namespace {

// The length of the text without an incomplete UTF-8 character at its end.
size_t WholeCharacters(const char* text, size_t length) {
  for (size_t back = 1; back <= 3 && back <= length; ++back) {
    const auto byte = static_cast<unsigned char>(text[length - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const size_t needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return needed > back ? length - back : length;
  }
  return length;  // no lead byte near the end: not UTF-8 to wait for
}

}  // namespace

ConsoleOutput::ConsoleOutput(HANDLE console) : console_(console) {
  setp(buffer_, buffer_ + sizeof buffer_);
}

ConsoleOutput::int_type ConsoleOutput::overflow(int_type c) {
  if (!Flush()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int ConsoleOutput::sync() { return Flush() ? 0 : -1; }

bool ConsoleOutput::Flush() {
  const size_t length = static_cast<size_t>(pptr() - pbase());
  const size_t whole = WholeCharacters(pbase(), length);
  // Left alone, a full buffer of one cut character would never empty.
  const size_t sent = whole == 0 && length == sizeof buffer_ ? length : whole;
  bool ok = true;
  if (sent > 0) {
    const int size = MultiByteToWideChar(CP_UTF8, 0, pbase(), static_cast<int>(sent), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, pbase(), static_cast<int>(sent), wide.data(), size);
    for (size_t done = 0; ok && done < wide.size();) {
      DWORD written = 0;
      ok = WriteConsoleW(console_, wide.data() + done, static_cast<DWORD>(wide.size() - done),
                         &written, nullptr) != 0 &&
           written > 0;
      done += written;
    }
  }
  const size_t kept = length - sent;
  std::memmove(buffer_, pbase() + sent, kept);
  setp(buffer_, buffer_ + sizeof buffer_);
  pbump(static_cast<int>(kept));
  return ok;
}

void WriteConsolesInWholeStrings() {
  const struct {
    DWORD handle;
    std::ostream& stream;
  } outputs[] = {{STD_OUTPUT_HANDLE, std::cout}, {STD_ERROR_HANDLE, std::cerr}};
  for (const auto& output : outputs) {
    const HANDLE handle = GetStdHandle(output.handle);
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || handle == nullptr || !GetConsoleMode(handle, &mode)) {
      continue;
    }
    // Never freed: std::cout is flushed after every static object is gone.
    output.stream.rdbuf(new ConsoleOutput(handle));
  }
}

}  // namespace cli
