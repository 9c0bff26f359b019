// The Lingo method table that Register hands to the host. Its three lines
// that begin with '*' declare the methods whose positions are the method
// indices that Call dispatches: 0 savePropsToDisk, 1 loadPropsFromDisk,
// 2 stashBoxGetError.
#pragma once

// Nine lines joined by single line feeds, no line feed after the last.
extern const char kMethodTable[];
