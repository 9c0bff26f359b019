// The command's exit statuses. Scripts rely on them; they never change.
#pragma once

namespace cli {

inline constexpr int kExitOk = 0;
// The Lingo method answered a result code (reported on stderr).
inline constexpr int kExitResultCode = 1;
// diff: the two values differ.
inline constexpr int kExitDifferent = 1;
// Bad arguments or value text that cannot be read.
inline constexpr int kExitUsage = 2;
// The module could not be loaded or set up, broke the host's rules (a leak,
// a failed Call), or the output could not be written.
inline constexpr int kExitModuleFault = 3;

}  // namespace cli
