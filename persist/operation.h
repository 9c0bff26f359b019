// One running save or load: the scripting instance's services, and the
// state that belongs to this operation alone and is given back at its end.
#pragma once

#include "host/value.h"
#include "persist/symbol_table.h"
#include "scripting/services.h"

struct Operation {
  explicit Operation(const Services& services) : services(services) {}
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

  const Services& services;
  SymbolTable symbols;
  // A handle of code 5, 20 or a string while the writer or reader works on
  // it; after a failure it may still be here for the operation to free.
  HostHandle scratch = nullptr;
};
