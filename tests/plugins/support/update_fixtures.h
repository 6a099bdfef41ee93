#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace plugin_tests {

// Runs a tool to its end; throws with its name when it fails.
void run_tool(const std::vector<std::string>& argv, const std::filesystem::path& cwd);

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
void write_text(const std::filesystem::path& path, const std::string& text);
// Base64 of the whole file, on one line.
std::string file_base64(const std::filesystem::path& path);

// A minisign key pair without a password, made by the minisign tool in `dir` as <name>.pub/.key.
struct MinisignKey {
  std::filesystem::path pub, key;
  std::string pubkey_base64;  // as the updater setting holds it
};
MinisignKey make_minisign_key(const std::filesystem::path& dir, const std::string& name);
// Signs `file` into `file`.minisig (prehashed, or legacy) and answers the signature setting.
std::string minisign_sign(const MinisignKey& key, const std::filesystem::path& file, bool legacy = false);

// A test CA and a server certificate for 127.0.0.1 signed by it, made by openssl in `dir`.
struct TestCertificates {
  std::filesystem::path ca, server_cert, server_key;
};
TestCertificates make_certificates(const std::filesystem::path& dir);

// https_server.py serving `root` on a free loopback port; ended on destruction.
class HttpsServer {
 public:
  HttpsServer(const std::filesystem::path& root, const TestCertificates& certificates);
  std::string url(const std::string& path) const;
  int port() const { return port_; }

 private:
  std::unique_ptr<ChildProcess> process_;
  int port_ = 0;
};

}  // namespace plugin_tests
