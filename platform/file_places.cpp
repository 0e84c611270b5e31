/*
 * Gathers the process's folder facts from the system and decides from them where the settings file
 * and the page file go. GatherPlaceFacts fills a PlaceFacts, while DecideFilePlaces and
 * UserConfigFolder read only that struct, so a test can pass facts of its own.
 */
#include "platform/file_places.h"

#include <filesystem>

#include <pwd.h>
#include <unistd.h>

#include "platform/environment_folder.h"
#include "platform/files.h"

namespace quelmo {
namespace {

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The folder as the kernel names the running executable's: links resolved (/bin is a link to
// /usr/bin on Debian).
std::string Resolved(const std::string& folder) {
  std::error_code ignored;
  // With an error_code, weakly_canonical gives an empty path on failure, and the folder is then
  // kept as given.
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(folder, ignored);
  return resolved.empty() ? folder : WithSlash(resolved.string());
}

}  // namespace

FilePlaces DecideFilePlaces(const PlaceFacts& facts) {
  // Root starting the installed program must not write into the install folder, though it may.
  const bool installed = !facts.installBinDir.empty() && facts.exeDir == facts.installBinDir;
  if (facts.exeDirWritable && !installed) {
    return {FileMode::kPortable, facts.exeDir + kSettingsFileName, "", facts.exeDir};
  }
  const std::string pageFolder = !facts.runtimeDir.empty() ? facts.runtimeDir
                                 : !facts.tempDir.empty()  ? facts.tempDir
                                                           : "/tmp/";
  return {FileMode::kPerUser, UserConfigFolder(facts) + kSettingsFileName,
          facts.exeDir + kSettingsFileName, pageFolder};
}

std::string UserConfigFolder(const PlaceFacts& facts) {
  const std::string configHome =
      !facts.configHome.empty() ? facts.configHome : WithSlash(facts.home) + ".config/";
  return configHome + "quelmo/";
}

PlaceFacts GatherPlaceFacts(const std::string& installBinDir) {
  PlaceFacts facts;
  facts.exeDir = ExecutableDir();
  facts.exeDirWritable = ::access(facts.exeDir.c_str(), W_OK) == 0;
  facts.installBinDir = installBinDir.empty() ? "" : Resolved(installBinDir);
  facts.configHome = EnvironmentFolder("XDG_CONFIG_HOME");
  facts.home = EnvironmentFolder("HOME");
  // When $HOME is unset or relative, the home folder comes from the password database entry of the
  // real user id.
  if (facts.home.empty()) {
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) {
      facts.home = WithSlash(user->pw_dir);
    }
  }
  facts.runtimeDir = EnvironmentFolder("XDG_RUNTIME_DIR");
  facts.tempDir = TempFolder();
  return facts;
}

}  // namespace quelmo
