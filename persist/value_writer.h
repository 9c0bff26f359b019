// The value writer: one Lingo value as one value record on a stream, the
// records of nested lists written depth first. It writes front to back, one
// stream write for each field or payload, and never moves the stream. Every
// symbol that it meets enters the running save's symbol table.
#pragma once

#include "host/stream.h"
#include "host/value.h"
#include "scripting/error_code.h"

struct Operation;

// Writes the record of value at the stream's position. Returns 0, or the
// first failure: 6007 a write (or the host's double of code 19), 5000 an
// entry of a list, 5002 a value that cannot be stored (a host getter fails,
// more than 65,535 entries, lists nested deeper than the format allows, a
// symbol the table refuses), 9000 memory. After a failure the scratch
// handle may hold a handle of code 5 for the save to free.
ErrorCode WriteValue(Operation& op, const HostValue* value, HostStream* stream);
