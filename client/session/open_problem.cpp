#include "client/session/open_problem.h"

#include <cerrno>
#include <cstdio>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "client/session/file_kind.h"
#include "client/session/utf8_path.h"

namespace client {

int OpenProblem(const std::string& utf8Name) {
  // A name that holds no regular file is never opened: a named pipe would
  // wait for a writer.
  if (NotRegularFile(utf8Name)) return 0;
  errno = 0;
#ifdef _WIN32
  std::FILE* file = _wfopen(PathFromUtf8(utf8Name).c_str(), L"rb");
  const bool opened = file != nullptr;
  if (opened) std::fclose(file);
#else
  // O_NONBLOCK as well, for a pipe put in the file's place in between.
  const int fd = open(utf8Name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  const bool opened = fd >= 0;
  if (opened) close(fd);
#endif
  if (opened) return 0;
  const int cause = errno;
  if (cause == ENOENT || cause == ENOTDIR) return 0;
  return cause;
}

}  // namespace client
