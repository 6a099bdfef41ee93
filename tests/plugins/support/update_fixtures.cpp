#include "support/update_fixtures.h"

#include <sodium.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace plugin_tests {

namespace {

// Guards against a hung tool; never a measured quantity.
constexpr std::chrono::seconds kGuard(60);

}  // namespace

// The output is drained before waiting so a tool that fills the pipe cannot stall. An empty env
// map means the tool inherits the test's environment. A timeout or death by a signal gives none,
// which is not 0, so this throws.
void run_tool(const std::vector<std::string>& argv, const std::filesystem::path& cwd) {
  ChildProcess child(argv[0], argv, {}, cwd);
  child.read_rest(kGuard);
  if (child.wait_exit(kGuard) != 0) throw std::runtime_error(argv[0] + " failed");
}

// Reads the whole file as bytes and throws when it cannot be opened.
std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncates any earlier content. The stream state is checked after the write, so a failed open or
// a failed write both throw.
void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

void write_text(const std::filesystem::path& path, const std::string& text) {
  write_bytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// The encoded length includes a terminating zero; for example, 3 bytes give 4 characters plus 1,
// and the string is cut back to 4.
std::string file_base64(const std::filesystem::path& path) {
  std::vector<std::uint8_t> bytes = read_bytes(path);
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

// -W makes the secret key without a password. Both files are written into `dir`, and pubkey_base64
// encodes the whole public key file, comment line included.
MinisignKey make_minisign_key(const std::filesystem::path& dir, const std::string& name) {
  MinisignKey key{dir / (name + ".pub"), dir / (name + ".key"), {}};
  run_tool({"/usr/bin/minisign", "-G", "-W", "-p", key.pub.string(), "-s", key.key.string()}, dir);
  key.pubkey_base64 = file_base64(key.pub);
  return key;
}

std::string minisign_sign(const MinisignKey& key, const std::filesystem::path& file, bool legacy) {
  std::vector<std::string> argv = {"/usr/bin/minisign", "-S", "-s", key.key.string(), "-m", file.string()};
  if (legacy) argv.push_back("-l");
  run_tool(argv, file.parent_path());
  return file_base64(file.string() + ".minisig");
}

// Three openssl steps follow. First a self-signed P-256 CA valid for two days, marked as a CA that
// may sign certificates. Then a server key and request for 127.0.0.1. Last, the CA signs that
// request. -nodes leaves both keys unencrypted, and -CAcreateserial writes a serial file into
// `dir`.
TestCertificates make_certificates(const std::filesystem::path& dir) {
  TestCertificates out{dir / "ca.pem", dir / "server.pem", dir / "server.key"};
  const std::string openssl = "/usr/bin/openssl";
  const std::string ec = "ec", curve = "ec_paramgen_curve:prime256v1";
  run_tool({openssl,   "req",
            "-x509",   "-newkey",
            ec,        "-pkeyopt",
            curve,     "-nodes",
            "-keyout", (dir / "ca.key").string(),
            "-out",    out.ca.string(),
            "-days",   "2",
            "-subj",   "/CN=Quillet Test CA",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign"},
           dir);
  run_tool({openssl, "req", "-newkey", ec, "-pkeyopt", curve, "-nodes", "-keyout", out.server_key.string(), "-out",
            (dir / "server.csr").string(), "-subj", "/CN=127.0.0.1"},
           dir);
  write_text(dir / "server.ext", "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
  run_tool({openssl, "x509", "-req", "-in", (dir / "server.csr").string(), "-CA", out.ca.string(), "-CAkey",
            (dir / "ca.key").string(), "-CAcreateserial", "-out", out.server_cert.string(), "-days", "2", "-extfile",
            (dir / "server.ext").string()},
           dir);
  return out;
}

// The script prints its port as its first line. The constructor waits up to kGuard for it and
// throws if none comes; stoi throws if the line is not a number. The ChildProcess destructor ends
// the server.
HttpsServer::HttpsServer(const std::filesystem::path& root, const TestCertificates& certificates) {
  std::filesystem::path script = std::filesystem::path(UPDATE_TEST_DIR) / "https_server.py";
  process_ = std::make_unique<ChildProcess>(
      "/usr/bin/python3",
      std::vector<std::string>{"python3", script.string(), "--root", root.string(), "--cert",
                               certificates.server_cert.string(), "--key", certificates.server_key.string()},
      std::map<std::string, std::string>{}, root);
  std::optional<std::string> line = process_->read_line(kGuard);
  if (!line) throw std::runtime_error("the HTTPS server did not start");
  port_ = std::stoi(*line);
}

// `path` is appended as given, so it should start with a slash.
std::string HttpsServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace plugin_tests
