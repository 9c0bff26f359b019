// The value writer: one Lingo value as one value record at the end of a
// chain of chunks, the records of nested lists written depth first. Every
// symbol that it meets enters the running save's symbol table. It touches
// no file: the save writes the chunks once the whole value is in them.
#pragma once

#include "context/error_code.h"
#include "host/value.h"
#include "persist/chunk_chain.h"

struct Operation;

// Appends the record of value to out. Returns 0, or the first failure:
// 5000 an entry of a list, 5002 a value that cannot be stored (a host
// getter fails, more than 65,535 entries, lists nested deeper than the
// format allows, a symbol the table refuses, a file beyond 4 GiB), 6007
// the host's double of code 19, 9000 memory. After a failure the scratch
// handle may hold a handle of code 5 for the save to free.
ErrorCode WriteValue(Operation& op, const HostValue* value, ChunkChain& out);
