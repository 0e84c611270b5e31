/*
 * Runs the openssl tool through the shell to write a self-signed key and certificate into dir,
 * with both paths single-quoted and all output discarded.
 */
#include "tests/support/test_certificate.h"

#include <cstdlib>

namespace quelmo::test {

std::optional<TestCertificate> MakeTestCertificate(const std::string& dir) {
  TestCertificate made{dir + "/cert.pem", dir + "/key.pem"};
  const std::string command =
      "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1"
      " -subj /CN=localhost -addext subjectAltName=DNS:localhost,IP:127.0.0.1"
      " -keyout '" +
      made.keyPath + "' -out '" + made.certPath + "' >/dev/null 2>&1";
  // Any nonzero status, including a missing tool, gives nullopt.
  if (std::system(command.c_str()) != 0) return std::nullopt;
  return made;
}

}  // namespace quelmo::test
