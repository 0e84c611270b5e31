// The folders the session names in its environment ($XDG_RUNTIME_DIR, $XDG_CONFIG_HOME, $HOME,
// $TMPDIR), read by one rule: only an absolute folder counts, since a relative one would depend
// on where the program was started (two copies started from different folders would not meet).
#pragma once

#include <string>

namespace quelmo {

// The folder in the environment variable name, ending in "/"; empty when it is unset, empty or
// not absolute.
std::string EnvironmentFolder(const char* name);

// The temporary folder: $TMPDIR, else /tmp; ending in "/".
std::string TempFolder();

}  // namespace quelmo
