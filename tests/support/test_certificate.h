// A throw-away TLS certificate for loopback HTTPS tests.
#pragma once

#include <optional>
#include <string>

namespace quelmo::test {

struct TestCertificate {
  std::string certPath;  // also the CA bundle a client must trust (it is self-signed)
  std::string keyPath;
};

// Makes a self-signed certificate for localhost and 127.0.0.1, valid for a day, in dir, with
// the openssl tool. nullopt when that fails.
std::optional<TestCertificate> MakeTestCertificate(const std::string& dir);

}  // namespace quelmo::test
