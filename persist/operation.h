// One running save or load: the scripting instance's services, and the
// state that belongs to this operation alone and is given back at its end.
#pragma once

#include "context/no_throw.h"
#include "context/services.h"
#include "host/value.h"
#include "persist/symbol_table.h"

struct Operation {
  explicit Operation(const Services& services) : services(services), symbols(services.memory) {}
  ~Operation() {
    NoThrowVoid([&] { FreeState(); });
  }
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

  // Gives back the symbol table's memory and the scratch handle.
  void FreeState() {
    HostMemoryInterface* memory = services.memory;
    if (symbols.table != nullptr) memory->FreeHandle(symbols.table);
    symbols.table = nullptr;
    symbols.lookup.Clear(memory);
    symbols.entries.Free();
    symbols.entryPending = false;
    if (scratch != nullptr) memory->FreeHandle(scratch);
    scratch = nullptr;
  }

  const Services& services;
  SymbolTable symbols;
  // A handle of code 5 or 20 while the writer or reader works on it; after
  // a failure it may still be here for the operation to free.
  HostHandle scratch = nullptr;
};
