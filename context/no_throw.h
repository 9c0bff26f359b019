// Nothing is ever thrown back into the host: every way in from the host
// (the exports, the interface objects' operations) runs its body through
// NoThrow, which answers a status of its own for anything thrown. A real
// host answers a status and never throws; this keeps the module sound even
// with one that does, or with a runtime that runs out of memory.
#pragma once

#include <utility>

template <class Result, class Body>
Result NoThrow(Result onThrow, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (...) {
    return onThrow;
  }
}

// For clean-up that has nothing to answer.
template <class Body>
void NoThrowVoid(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (...) {
  }
}
