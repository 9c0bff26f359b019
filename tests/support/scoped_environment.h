// An environment variable changed for one test and put back afterwards.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// Sets an environment variable for one test and puts it back afterwards.
class ScopedEnvironment {
 public:
  explicit ScopedEnvironment(const char* name) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
  }
  ~ScopedEnvironment() { old_ ? set(*old_) : unset(); }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

#ifdef _WIN32
  void set(const std::string& value) { _putenv_s(name_, value.c_str()); }
  void unset() { _putenv_s(name_, ""); }
#else
  void set(const std::string& value) { setenv(name_, value.c_str(), 1); }
  void unset() { unsetenv(name_); }
#endif

 private:
  const char* name_;
  std::optional<std::string> old_;
};
