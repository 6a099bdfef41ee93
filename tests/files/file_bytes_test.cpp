/*
 * Exercises reading and writing note files as raw bytes, both by calling read_file_bytes directly
 * and through the read_file_bytes and write_file_bytes commands of a test app. Writes send the
 * body as raw bytes with the target path in an x-path header that is percent-decoded; reads take a
 * JSON path. The tests cover the size limit, error texts that echo the path, refusal of FIFOs and
 * sockets without blocking, header decoding, and creating or truncating the written file. Each
 * test gets a fresh temporary directory and test app from the fixture.
 */
#include "files/file_bytes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>

#include "host/testing/test_backend.h"
#include "host/unique_fd.h"
#include "support/test_app.h"

namespace quillet {
namespace {

using host::CommandReply;
using host::testing::call;
using host::testing::call_raw;

// Reads the whole file into a string; a path that cannot be opened gives an empty string.
std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file of `size` bytes that takes no disk space, with `last` as its final byte.
void make_sparse(const std::string& path, std::uint64_t size, char last) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  // ftruncate extends the file with a hole, so the size can reach the read limit without that many
  // bytes being written. The size must be at least 1, or size - 1 wraps around to a huge offset.
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
  ASSERT_EQ(::pwrite(fd, &last, 1, static_cast<off_t>(size - 1)), 1);
  ::close(fd);
}

// The reply of a command that may wait on the FIFO at `fifo`: if it has not answered after a while,
// the far end is opened once, so a command that waits ends (with what it then finds) instead of
// holding the test.
CommandReply without_waiting_on(const std::string& fifo, std::function<CommandReply()> command) {
  // The command runs on its own thread so the test can stop waiting for it after 20 seconds.
  std::future<CommandReply> reply = std::async(std::launch::async, std::move(command));
  // If the command is still running at that point, a failure is recorded. The FIFO is then opened
  // read-write without blocking and closed at once. On Linux that open succeeds by itself and
  // supplies the peer a blocked open is waiting for, which lets the command finish.
  if (reply.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ADD_FAILURE() << "the command waited for another process to open " << fifo;
    ::close(::open(fifo.c_str(), O_RDWR | O_NONBLOCK));
  }
  // Blocks until the command returns, however long that takes after the FIFO was opened.
  return reply.get();
}

class FileBytesTest : public ::testing::Test {
 protected:
  // Sends body as the raw request body with the path in the x-path header, the form the write
  // command expects.
  CommandReply write(const host::Bytes& body, std::string x_path) {
    return call_raw(test_->handle, "write_file_bytes", body, {{"x-path", std::move(x_path)}});
  }

  testing::TempDir dir_;
  std::unique_ptr<testing::TestApp> test_ = testing::make_test_app();
};

TEST_F(FileBytesTest, ReadsUpToTheLimitFromTheMetadataSize) {
  std::string exact = dir_.file("exact.quillet");
  // A sparse file of exactly the limit reads whole, down to its last byte. One byte more is
  // refused through the command's error reply.
  make_sparse(exact, MAX_NOTE_FILE_BYTES, 'Z');
  host::Result<host::Bytes> bytes = read_file_bytes(exact);
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  ASSERT_EQ(bytes.value().size(), MAX_NOTE_FILE_BYTES);
  EXPECT_EQ(bytes.value().back(), 'Z');

  std::string over = dir_.file("over.quillet");
  make_sparse(over, MAX_NOTE_FILE_BYTES + 1, 'Z');
  CommandReply reply = call(test_->handle, "read_file_bytes", R"({"path": ")" + over + R"("})");
  EXPECT_EQ(reply.kind, CommandReply::Kind::Error);
  EXPECT_EQ(reply.text, "This file is too big to be a Quillet file.");
}

TEST_F(FileBytesTest, ContentWithoutAKnownSizeStopsAtTheLimit) {
  // A character device reports no useful size, so only counting bytes during the read can stop
  // here; without that count the read would never end.
  host::Result<host::Bytes> endless = read_file_bytes("/dev/zero");
  ASSERT_FALSE(endless.ok());
  EXPECT_EQ(endless.error(), "This file is too big to be a Quillet file.");
}

TEST_F(FileBytesTest, ReadFailuresNameThePathAsGiven) {
  host::Result<host::Bytes> directory = read_file_bytes(dir_.path().string());
  ASSERT_FALSE(directory.ok());
  // The error joins the path as given with the system's message for the failure.
  EXPECT_EQ(directory.error(), "Could not read " + dir_.path().string() + ": Is a directory");

  // The path is echoed as given, with its ./ segment, not normalized.
  std::string dotted = dir_.path().string() + "/./missing.quillet";
  EXPECT_EQ(read_file_bytes(dotted).error(), "Could not read " + dotted + ": No such file or directory");
  // This 15-byte string has an embedded NUL after /etc/hostname. The read fails with Invalid
  // argument rather than opening the part before the NUL, and the message keeps the NUL.
  EXPECT_EQ(read_file_bytes(std::string("/etc/hostname\0x", 15)).error(),
            "Could not read " + std::string("/etc/hostname\0x", 15) + ": Invalid argument");

  std::string target = dir_.file("t.quillet");
  std::ofstream(target) << "abc";
  // Symlinks are followed, so the link yields its target's content.
  std::filesystem::create_symlink(target, dir_.file("l.quillet"));
  EXPECT_EQ(read_file_bytes(dir_.file("l.quillet")).value(), (host::Bytes{'a', 'b', 'c'}));
}

TEST_F(FileBytesTest, FifosAndSocketsAreRefusedWithoutWaitingForAPeer) {
  std::string fifo = dir_.file("pipe.quillet");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string socket_path = dir_.file("socket.quillet");
  // Binding and listening on a Unix socket leaves a socket file on disk at socket_path.
  host::UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(socket.get(), 1), 0);

  for (const std::string& path : {fifo, socket_path}) {
    SCOPED_TRACE(path);
    // Opening a FIFO for reading or writing would block until a peer appears. The helper turns
    // such a block into a test failure instead of a hang.
    CommandReply read = without_waiting_on(
        fifo, [&] { return call(test_->handle, "read_file_bytes", R"({"path": ")" + path + R"("})"); });
    EXPECT_EQ(read.kind, CommandReply::Kind::Error);
    EXPECT_EQ(read.text, "Could not read " + path + ": Not a regular file");
    CommandReply written = without_waiting_on(fifo, [&] { return write({'x'}, path); });
    EXPECT_EQ(written.kind, CommandReply::Kind::Error);
    EXPECT_EQ(written.text, "Could not write " + path + ": Not a regular file");
  }

  // A FIFO that another process reads is refused too, and gets no byte.
  host::UniqueFd reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
  // The reader opens non-blocking, so it needs no writer. Once it exists, an open for writing
  // would succeed at once, so the refusal must come from the file type. A read returning 0 means
  // end of data with no writer, so no byte arrived.
  ASSERT_TRUE(reader.valid());
  EXPECT_EQ(write({'x'}, fifo).text, "Could not write " + fifo + ": Not a regular file");
  char byte;
  EXPECT_EQ(::read(reader.get(), &byte, 1), 0);
}

TEST_F(FileBytesTest, HeaderIsPercentDecodedOnceIntoThePath) {
  const std::string base = dir_.path().string();
  // Decoding happens exactly once. %2F becomes a slash and %C3%A9 the two bytes of é. Malformed
  // escapes (%zz, a trailing %4) stay literal, and %2541 yields %41, not A. Tabs and spaces pass
  // through, and %FF, not valid UTF-8, becomes U+FFFD.
  const std::pair<std::string, std::string> cases[] = {
      {base + "%2Fn%C3%A9.quillet", base + "/n\xC3\xA9.quillet"},
      {base + "/%zz", base + "/%zz"},
      {base + "/trail%4", base + "/trail%4"},
      {base + "/%2541", base + "/%41"},
      {base + "/with\ttab and space", base + "/with\ttab and space"},
      {base + "/%FF.quillet", base + "/\xEF\xBF\xBD.quillet"},
  };
  for (const auto& [header, path] : cases) {
    SCOPED_TRACE(header);
    CommandReply reply = write({'o', 'k'}, header);
    EXPECT_EQ(reply.kind, CommandReply::Kind::Json) << reply.text;
    // A successful write replies with JSON null.
    EXPECT_EQ(reply.text, "null");
    EXPECT_EQ(contents(path), "ok");
  }
}

TEST_F(FileBytesTest, RefusesBodiesAndHeadersOfTheWrongForm) {
  std::string path = dir_.file("a.quillet");
  // A JSON body, whether object or array, is not taken as raw bytes.
  EXPECT_EQ(call(test_->handle, "write_file_bytes", "{}").text, "expected raw bytes");
  EXPECT_EQ(call(test_->handle, "write_file_bytes", "[1,2]").text, "expected raw bytes");
  EXPECT_EQ(call_raw(test_->handle, "write_file_bytes", {1}, {}).text, "missing path");
  // A header holding a raw non-ASCII byte, a newline or a DEL is treated as no header at all, so
  // non-ASCII names must arrive percent-encoded. None of these writes creates the file.
  EXPECT_EQ(write({1}, dir_.path().string() + "/n\xC3\xA9.quillet").text, "missing path");
  EXPECT_EQ(write({1}, path + "\n").text, "missing path");
  EXPECT_EQ(write({1}, path + std::string(1, '\x7F')).text, "missing path");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(FileBytesTest, WritesInPlaceCreatingOrTruncating) {
  std::string path = dir_.file("out.quillet");
  // umask 022 is set only around the create, so the mode check below does not depend on the
  // runner's own mask; under it the created file comes out 0644.
  mode_t old_mask = ::umask(022);
  // The buffer is 3 MiB plus 17 bytes, 3145745 in all, filled with i * 31 modulo 256 so the bytes
  // vary and a misplaced chunk would show.
  host::Bytes big(3 * 1024 * 1024 + 17);
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 31);
  EXPECT_EQ(write(big, path).text, "null");
  ::umask(old_mask);
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  EXPECT_EQ(read_file_bytes(path).value(), big);

  // An empty body truncates the existing file to zero bytes.
  EXPECT_EQ(write({}, path).text, "null");
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

TEST_F(FileBytesTest, WriteFailureNamesTheDecodedPath) {
  std::string encoded = dir_.path().string() + "/no%20such/a.quillet";
  // %20 is decoded before the write, so the error names the directory no such with a space. The
  // missing parent gives No such file or directory.
  CommandReply reply = write({1}, encoded);
  EXPECT_EQ(reply.kind, CommandReply::Kind::Error);
  EXPECT_EQ(reply.text, "Could not write " + dir_.path().string() + "/no such/a.quillet: No such file or directory");

  std::string cut = dir_.file("a.quillet%00.txt");
  // %00 decodes to a NUL byte. The write fails with Invalid argument and does not create the part
  // of the name before the NUL.
  EXPECT_EQ(write({1}, cut).text,
            "Could not write " + dir_.file("a.quillet") + std::string(1, '\0') + ".txt: Invalid argument");
  EXPECT_FALSE(std::filesystem::exists(dir_.file("a.quillet")));
}

}  // namespace
}  // namespace quillet
