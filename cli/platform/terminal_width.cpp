/*
 * Finds the line width for standard output, falling back from the window's size to COLUMNS and
 * then to 80.
 */
#include "cli/platform/terminal_width.h"

#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace cli {
namespace {

size_t ColumnsVariable() {
  const char* columns = std::getenv("COLUMNS");
  // strtol stops at the first character that is no digit: "120x" gives 120, while "wide" gives 0
  // and so 80.
  const long n = columns != nullptr ? std::strtol(columns, nullptr, 10) : 0;
  return n > 0 ? static_cast<size_t>(n) : 80;
}

}  // namespace

size_t TerminalWidth() {
#ifdef _WIN32
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (out == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(out, &info)) return 0;
  // Both edges lie inside the window, so 0 to 119 makes 120 columns.
  const int width = info.srWindow.Right - info.srWindow.Left + 1;
  return width > 0 ? static_cast<size_t>(width) : ColumnsVariable();
#else
  if (isatty(STDOUT_FILENO) == 0) return 0;
  struct winsize size {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return ColumnsVariable();
#endif
}

}  // namespace cli
