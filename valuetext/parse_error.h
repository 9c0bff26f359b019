// The error of reading Lingo value text: where (the column, counting
// characters from 1) and what.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace valuetext {

class ParseError : public std::runtime_error {
 public:
  ParseError(size_t column, const std::string& message)
      : std::runtime_error("column " + std::to_string(column) + ": " + message), column_(column) {}
  size_t column() const { return column_; }

 private:
  size_t column_;
};

}  // namespace valuetext
