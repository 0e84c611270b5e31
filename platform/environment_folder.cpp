/*
 * Reads absolute folders from the environment, each ending in a slash.
 */
#include "platform/environment_folder.h"

#include <cstdlib>

namespace quelmo {

std::string EnvironmentFolder(const char* name) {
  const char* value = std::getenv(name);
  // An empty value fails the '/' test as well, so back() below never sees an empty string.
  if (!value || value[0] != '/') return {};
  std::string folder = value;
  if (folder.back() != '/') folder += '/';
  return folder;
}

std::string TempFolder() {
  const std::string temp = EnvironmentFolder("TMPDIR");
  return temp.empty() ? "/tmp/" : temp;
}

}  // namespace quelmo
