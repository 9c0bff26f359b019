// Text wrapped at word breaks, for the help's descriptions.
#pragma once

#include <cstddef>
#include <string>

namespace cli {

// `text` with a line end before each word that would pass `width`; a word
// longer than the width stays whole on a line of its own.
std::string WrapWords(const std::string& text, size_t width);

}  // namespace cli
