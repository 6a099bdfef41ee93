/*
 * Tests the updater plugin end to end through the host's command dispatch. The fixture makes
 * certificates, a minisign key, an HTTPS server over a temporary site folder and a fake installed
 * program with mode 0750. start() then builds a host app whose updater points at that server.
 * Tests publish a package and feed, call check to get an rid handle, and pass it to download,
 * install or download_and_install. Emitted progress events collect in the shared record, and
 * expect_program_untouched proves that a failed update left the program's bytes, mode and folder
 * as they were. The feed is read at check time, so publishing after start() is enough.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <future>
#include <random>

#include "host/json.h"
#include "host/plugins.h"
#include "host/testing/test_backend.h"
#include "support/test_support.h"
#include "support/update_fixtures.h"
#include "updater/https_fetch.h"
#include "updater/update_steps.h"

namespace {

using host::CommandReply;
using host::testing::TestBackend;
using plugin_tests::TempDir;
namespace fs = std::filesystem;

// Guards against a hung command; never a measured quantity.
constexpr std::chrono::seconds kGuard(60);

// Returns the same bytes on every run for a given size, so a package can be compared byte for byte
// after install. Calls with different sizes share a common prefix.
std::vector<std::uint8_t> random_bytes(std::size_t size) {
  // A fixed seed keeps the output repeatable across runs and machines.
  std::mt19937 generator(7);
  std::vector<std::uint8_t> bytes(size);
  // Keeps only the low eight bits of each 32-bit draw.
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(generator());
  return bytes;
}

// Certificates, a signing key, an HTTPS server over `site`, and an installed program to replace.
class UpdaterTest : public ::testing::Test {
 protected:
  // Declared first because the path members below are initialised from work.path(), and members
  // initialise in declaration order. Moving it down would build those paths from an unconstructed
  // TempDir.
  TempDir work;
  fs::path site = work.path() / "site";
  fs::path program_dir = work.path() / "program";
  fs::path program = program_dir / "Quillet";
  // The fake program's content. Tests compare against it to prove nothing replaced the file.
  std::vector<std::uint8_t> old_program{'o', 'l', 'd'};
  plugin_tests::TestCertificates certificates;
  plugin_tests::MinisignKey key;
  std::unique_ptr<plugin_tests::HttpsServer> server;
  // Shared with the backend built in start(). It collects every emitted event, and its fail_emit
  // flag makes emits fail.
  std::shared_ptr<TestBackend::Record> record = std::make_shared<TestBackend::Record>();
  // Empty until start() builds the app. send dereferences it, so start() must run before any
  // command.
  std::optional<host::App> app;

  // The feed folder matches the endpoint path set in start(). Mode 0750 lets tests check that an
  // install keeps the program's permissions.
  void SetUp() override {
    fs::create_directories(site / "updates/quillet");
    fs::create_directories(program_dir);
    certificates = plugin_tests::make_certificates(work.path());
    key = plugin_tests::make_minisign_key(work.path(), "update");
    server = std::make_unique<plugin_tests::HttpsServer>(site, certificates);
    plugin_tests::write_bytes(program, old_program);
    fs::permissions(program, fs::perms(0750));
  }

  // Version 0.1.4 is the baseline the feed's version is compared against. Window "main" is granted
  // all four updater commands, and send uses that label. An empty ca_file leaves only the system
  // trust store.
  void start(std::string ca_file) {
    host::AppContext context = host::testing::board_context("com.quillet.updatertest");
    context.identity.version = "0.1.4";
    context.updater.endpoints = {server->url("/updates/quillet/latest.json")};
    context.updater.pubkey = key.pubkey_base64;
    context.updater.ca_file = std::move(ca_file);
    context.capabilities.window_patterns = {"main"};
    context.capabilities.granted = {"plugin:updater|check", "plugin:updater|download",
                                    "plugin:updater|download_and_install", "plugin:updater|install"};
    auto builder = host::testing::test_builder(record);
    builder.plugin(host::updater_plugin(program));
    auto built = builder.build(std::move(context));
    ASSERT_TRUE(built.ok()) << built.error();
    app.emplace(std::move(built).value());
  }
  // Trusts the test CA, so the local server's certificate verifies.
  void start() { start(certificates.ca.string()); }

  // Publishes a package under `name` with its signature (or the given one), and the feed offering it.
  std::string publish(const std::string& version, const std::vector<std::uint8_t>& package,
                      std::optional<std::string> signature = std::nullopt, std::string url = "") {
    // Each publish overwrites the same package.bin, so the server only ever serves the latest
    // package.
    fs::path file = site / "package.bin";
    plugin_tests::write_bytes(file, package);
    // Signs the file as written, so the default signature matches these exact bytes.
    if (!signature) signature = plugin_tests::minisign_sign(key, file);
    if (url.empty()) url = server->url("/package.bin");
    // A single linux-x86_64 entry. The text is returned so a test can compare it with the rawJson
    // the plugin echoes back.
    std::string feed = R"({"version":)" + host::json_string(version) +
                       R"(,"notes":"New ink","pub_date":"2026-12-01T00:00:00Z","platforms":{"linux-x86_64":{"url":)" +
                       host::json_string(url) + R"(,"signature":)" + host::json_string(*signature) + "}}}";
    plugin_tests::write_text(site / "updates/quillet/latest.json", feed);
    return feed;
  }

  // One command through the host, answered from whatever thread the plugin uses.
  // Dispatches one command through the host; the answer may come from whatever thread the plugin uses.
  std::future<CommandReply> send(const std::string& command, const std::string& args) {
    host::CommandRequest request;
    request.command = command;
    request.window_label = "main";
    request.origin = std::string(host::APP_ORIGIN);
    request.handle = app->handle();
    // The argument text becomes the request's JSON. The test that passes "" shows check accepts an
    // empty argument string.
    host::parse_json(request.json, args.c_str(), args.size());
    // The promise lives in a shared_ptr because the reply lambda must be copyable to fit a
    // std::function, and a promise is move-only.
    auto answer = std::make_shared<std::promise<CommandReply>>();
    request.reply = [answer](CommandReply reply) { answer->set_value(std::move(reply)); };
    auto future = answer->get_future();
    // Returns without waiting. The future becomes ready whenever the plugin calls reply, possibly
    // from another thread.
    app->handle().shared().dispatch(request);
    return future;
  }

  // A hang shows up as an error reply after kGuard instead of blocking the test run. get() can be
  // called only once per future.
  static CommandReply answer_of(std::future<CommandReply>& future) {
    if (future.wait_for(kGuard) != std::future_status::ready) return CommandReply::error("no answer");
    return future.get();
  }

  CommandReply call(const std::string& command, const std::string& args) {
    std::future<CommandReply> future = send(command, args);
    return answer_of(future);
  }

  // Returns 0 when the reply is not an object holding rid, for instance "null" when nothing newer
  // is offered. The EXPECT records that failure and lets the test go on with rid 0.
  std::uint32_t check_rid() {
    CommandReply offer = call("plugin:updater|check", "{}");
    EXPECT_EQ(offer.kind, CommandReply::Kind::Json) << offer.text;
    host::JsonDocument document;
    host::parse_json(document, offer.text.c_str(), offer.text.size());
    if (!document.IsObject() || !document.HasMember("rid")) return 0;
    return document["rid"].GetUint();
  }

  // The installed program is unchanged and nothing else is in its folder.
  void expect_program_untouched() {
    // The listing must be exactly the program's one name, so any temporary file left beside it
    // also fails the check.
    EXPECT_EQ(plugin_tests::read_bytes(program), old_program);
    EXPECT_EQ(fs::status(program).permissions(), fs::perms(0750));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(program_dir)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"Quillet"});
  }
};

// Shows the feed fields mapping to the reply: pub_date becomes date, notes becomes body, and
// rawJson re-serialises to the exact published text. A prerelease of 0.2.0 still counts as newer
// than 0.1.4.
TEST_F(UpdaterTest, CheckOffersANewerVersionWithTheFeed) {
  start();
  std::string feed = publish("0.2.0-beta.1", {1, 2, 3});
  CommandReply offer = call("plugin:updater|check", "{}");
  ASSERT_EQ(offer.kind, CommandReply::Kind::Json) << offer.text;
  host::JsonDocument document;
  host::parse_json(document, offer.text.c_str(), offer.text.size());
  ASSERT_TRUE(document.IsObject()) << offer.text;
  EXPECT_TRUE(document["rid"].IsUint());
  EXPECT_STREQ(document["currentVersion"].GetString(), "0.1.4");
  EXPECT_STREQ(document["version"].GetString(), "0.2.0-beta.1");
  EXPECT_STREQ(document["date"].GetString(), "2026-12-01T00:00:00Z");
  EXPECT_STREQ(document["body"].GetString(), "New ink");
  EXPECT_EQ(host::to_json(document["rawJson"]).value(), feed);
}

TEST_F(UpdaterTest, CheckAnswersNullWhenTheFeedIsNotNewer) {
  start();
  // Each version must count as not newer than 0.1.4. A leading v and +build metadata are ignored,
  // and a 0.1.4 prerelease ranks below 0.1.4.
  for (const char* version : {"0.1.4", "v0.1.4+build.9", "0.1.4-rc.1", "0.1.3", "0.0.99"}) {
    publish(version, {1});
    CommandReply answer = call("plugin:updater|check", "");
    EXPECT_EQ(answer.kind, CommandReply::Kind::Json) << version << ": " << answer.text;
    EXPECT_EQ(answer.text, "null") << version;
  }
}

// The rfind at position 0 is a prefix test. Only the start of the message is fixed; the reason
// after the address varies.
TEST_F(UpdaterTest, CheckFailsWhenTheServerIsNotTrusted) {
  start("");  // the system's trust store does not hold the test CA
  publish("0.2.0", {1});
  CommandReply answer = call("plugin:updater|check", "{}");
  ASSERT_EQ(answer.kind, CommandReply::Kind::Error);
  EXPECT_EQ(answer.text.rfind("could not fetch the update feed: " + server->url("/updates/quillet/latest.json"), 0), 0u)
      << answer.text;
}

TEST_F(UpdaterTest, DownloadAndInstallReplacesTheProgramAndReportsProgress) {
  start();
  // 300 KiB is big enough that the download arrives in more than one progress chunk.
  std::vector<std::uint8_t> package = random_bytes(300 * 1024);
  publish("0.1.5", package);
  std::uint32_t rid = check_rid();
  CommandReply answer =
      call("plugin:updater|download_and_install", R"({"rid":)" + std::to_string(rid) + R"(,"event":"up-1"})");
  ASSERT_EQ(answer.kind, CommandReply::Kind::Json) << answer.text;
  EXPECT_EQ(answer.text, "null");

  EXPECT_EQ(plugin_tests::read_bytes(program), package);
  EXPECT_EQ(fs::status(program).permissions(), fs::perms(0750));
  EXPECT_EQ(std::distance(fs::directory_iterator(program_dir), fs::directory_iterator()), 1);

  const auto& events = record->events;
  // At least Started, one Progress and Finished.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front().payload_json,
            R"({"event":"Started","data":{"contentLength":)" + std::to_string(package.size()) + "}}");
  EXPECT_EQ(events.back().payload_json, R"({"event":"Finished","data":{}})");
  std::size_t received = 0;
  // Every event goes to window main under the name given in the args. The middle ones are
  // Progress, and their chunkLength values must add up to the package size.
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].target, "main");
    EXPECT_EQ(events[i].event, "up-1");
    if (i == 0 || i + 1 == events.size()) continue;
    host::JsonDocument payload;
    host::parse_json(payload, events[i].payload_json.c_str(), events[i].payload_json.size());
    ASSERT_STREQ(payload["event"].GetString(), "Progress");
    received += payload["data"]["chunkLength"].GetUint();
  }
  EXPECT_EQ(received, package.size());
  EXPECT_GT(events.size(), 3u) << "a package this size arrives in several chunks";

  // The handle is spent once installed.
  CommandReply again =
      call("plugin:updater|download_and_install", R"({"rid":)" + std::to_string(rid) + R"(,"event":"up-2"})");
  // After a completed install the same rid is unknown, as with a handle that check never gave out.
  EXPECT_EQ(again.text, "there is no update with handle " + std::to_string(rid) + "; check for updates again");
}

TEST_F(UpdaterTest, APackageThatFailsVerificationChangesNothing) {
  start();
  std::vector<std::uint8_t> package = random_bytes(4096);
  fs::path other_file = work.path() / "other.bin";
  plugin_tests::write_bytes(other_file, {9, 9, 9});
  plugin_tests::MinisignKey other_key = plugin_tests::make_minisign_key(work.path(), "other");
  // These cases cover the right key over other bytes, another key, and a string that is not a
  // minisign signature. Each must be refused with its own message.
  const struct {
    const char* name;
    std::string signature;
    std::string error;
  } cases[] = {
      {"signature of other bytes", plugin_tests::minisign_sign(key, other_file),
       "the update's signature does not match the update key"},
      {"signature by another key", plugin_tests::minisign_sign(other_key, other_file),
       "the update was signed with a different key than the update key"},
      {"no signature at all", "bm90IGEgc2lnbmF0dXJl", "the update's signature is not a minisign signature"},
  };
  // Each round publishes again and takes a fresh rid, so the cases do not share a handle.
  for (const auto& c : cases) {
    publish("0.1.5", package, c.signature);
    std::uint32_t rid = check_rid();
    CommandReply answer =
        call("plugin:updater|download_and_install", R"({"rid":)" + std::to_string(rid) + R"(,"event":"up"})");
    ASSERT_EQ(answer.kind, CommandReply::Kind::Error) << c.name;
    EXPECT_EQ(answer.text, c.error) << c.name;
    expect_program_untouched();
  }
}

TEST_F(UpdaterTest, APackageAddressThatIsNotHttpsIsRefused) {
  start();
  std::vector<std::uint8_t> package = random_bytes(1024);
  // Directly, and through a redirect from the https server.
  std::string plain = "http://127.0.0.1:" + std::to_string(server->port()) + "/package.bin";
  // Makes the plain-http address reachable from the https server's /moved.bin path, for the second
  // case.
  plugin_tests::write_text(site / "moved.bin.redirect", plain);
  const struct {
    std::string url, error;
  } cases[] = {
      {plain, "could not download the update: the address is not https: " + plain},
      {server->url("/moved.bin"), "could not download the update: " + server->url("/moved.bin") + ": "},
  };
  // The redirect case checks only the prefix up to the address and colon, since the reason after
  // it varies.
  for (const auto& c : cases) {
    publish("0.1.5", package, std::nullopt, c.url);
    std::uint32_t rid = check_rid();
    CommandReply answer =
        call("plugin:updater|download_and_install", R"({"rid":)" + std::to_string(rid) + R"(,"event":"up"})");
    ASSERT_EQ(answer.kind, CommandReply::Kind::Error) << c.url;
    EXPECT_EQ(answer.text.rfind(c.error, 0), 0u) << answer.text;
    expect_program_untouched();
  }
  // No progress event is sent in either case, so the refusal comes before any download starts.
  EXPECT_TRUE(record->events.empty());
}

TEST_F(UpdaterTest, DownloadKeepsTheVerifiedPackageForInstall) {
  start();
  std::vector<std::uint8_t> package = random_bytes(2048);
  publish("0.1.5", package);
  std::uint32_t rid = check_rid();
  std::string rid_args = R"({"rid":)" + std::to_string(rid) + "}";

  // The refusal does not spend the handle: the same rid still works for download and install
  // below.
  CommandReply early = call("plugin:updater|install", rid_args);
  EXPECT_EQ(early.text, "the update has not been downloaded; download it first");
  CommandReply downloaded = call("plugin:updater|download", R"({"rid":)" + std::to_string(rid) + R"(,"event":"dl"})");
  ASSERT_EQ(downloaded.text, "null");
  // A download alone leaves the installed program as it was.
  expect_program_untouched();
  CommandReply installed = call("plugin:updater|install", rid_args);
  ASSERT_EQ(installed.text, "null");
  EXPECT_EQ(plugin_tests::read_bytes(program), package);
}

TEST_F(UpdaterTest, RefusesUnknownHandlesAndBadArguments) {
  start();
  const std::pair<const char*, const char*> cases[] = {
      {R"({"rid":77,"event":"e"})", "there is no update with handle 77; check for updates again"},
      {R"({"event":"e"})",
       "invalid args `rid` for command `plugin:updater|download_and_install`: missing required key"},
      {R"({"rid":-1,"event":"e"})",
       "invalid args `rid` for command `plugin:updater|download_and_install`: expected an unsigned integer"},
      {R"({"rid":1})", "invalid args `event` for command `plugin:updater|download_and_install`: missing required key"},
  };
  // rid 77 is unknown because no check ran. The other cases show argument checks naming the key
  // and the command: a missing rid, a negative rid that is not unsigned, and a missing event.
  for (const auto& [args, error] : cases) {
    CommandReply answer = call("plugin:updater|download_and_install", args);
    EXPECT_EQ(answer.kind, CommandReply::Kind::Error) << args;
    EXPECT_EQ(answer.text, error) << args;
  }
  expect_program_untouched();
}

TEST_F(UpdaterTest, AnswersLargerThanTheLimitAreRefused) {
  start();
  publish("0.1.5", random_bytes(1024));
  std::string package_url = server->url("/package.bin");
  host::updater::FetchOptions options;
  options.ca_file = certificates.ca.string();
  // The package is 1024 bytes, so a limit of 1023 fails by a single byte.
  options.max_bytes = 1023;
  auto package = host::updater::fetch_https(package_url, options);
  ASSERT_FALSE(package.ok());
  EXPECT_EQ(package.error(), "the answer from " + package_url + " is larger than 1023 bytes");

  std::string feed_url = server->url("/updates/quillet/latest.json");
  // The notes alone are kMaxFeedBytes long, and the JSON around them pushes the whole answer past
  // the limit.
  plugin_tests::write_text(site / "updates/quillet/latest.json",
                           R"({"version":"0.1.5","notes":")" + std::string(host::updater::kMaxFeedBytes, 'n') + "\"}");
  CommandReply answer = call("plugin:updater|check", "{}");
  ASSERT_EQ(answer.kind, CommandReply::Kind::Error);
  EXPECT_EQ(answer.text, "could not fetch the update feed: the answer from " + feed_url + " is larger than " +
                             std::to_string(host::updater::kMaxFeedBytes) + " bytes");
}

// The calling page went away mid-download: its progress is lost, the install goes on.
TEST_F(UpdaterTest, InstallsWhenTheProgressCannotBeDelivered) {
  // Every emit fails, yet the install still answers null and replaces the program.
  record->fail_emit = true;
  start();
  std::vector<std::uint8_t> package = random_bytes(64 * 1024);
  publish("0.1.5", package);
  CommandReply answer =
      call("plugin:updater|download_and_install", R"({"rid":)" + std::to_string(check_rid()) + R"(,"event":"up"})");
  EXPECT_EQ(answer.text, "null");
  EXPECT_EQ(plugin_tests::read_bytes(program), package);
}

// Replacements are one at a time, each whole: the program ends as the package, with nothing beside it.
TEST_F(UpdaterTest, TwoInstallsOfOneHandleAtOnceLeaveThePackageInPlace) {
  start();
  std::vector<std::uint8_t> package = random_bytes(200 * 1024);
  publish("0.1.5", package);
  std::string args = R"({"rid":)" + std::to_string(check_rid()) + R"(,"event":"up"})";
  // Both requests are sent before either answer is awaited, so they run on the same rid at once.
  std::future<CommandReply> first = send("plugin:updater|download_and_install", args);
  std::future<CommandReply> second = send("plugin:updater|download_and_install", args);
  EXPECT_EQ(answer_of(first).text, "null");
  // Both answer null. The concurrent second call is not refused as a spent handle, unlike the
  // sequential call after an install.
  EXPECT_EQ(answer_of(second).text, "null");
  EXPECT_EQ(plugin_tests::read_bytes(program), package);
  EXPECT_EQ(fs::status(program).permissions(), fs::perms(0750));
  EXPECT_EQ(std::distance(fs::directory_iterator(program_dir), fs::directory_iterator()), 1);
}

// A verified package that cannot be put in place leaves nothing behind beside the program.
TEST_F(UpdaterTest, AnInstallThatCannotReplaceTheProgramLeavesNoFiles) {
  // folder_in_place false deletes the program; true puts an empty directory where the program was.
  const struct {
    const char* name;
    bool folder_in_place;  // else the program file is missing
    std::string error;
  } cases[] = {
      {"program missing", false,
       "could not install the update: the program file " + program.string() + " is not there"},
      {"a folder in its place", true,
       "could not install the update: could not put the update in place of " + program.string()},
  };
  // One app serves both cases.
  start();
  for (const auto& c : cases) {
    // remove_all clears both a plain file and the directory left by the earlier case.
    fs::remove_all(program);
    if (c.folder_in_place) fs::create_directory(program);
    publish("0.1.5", random_bytes(2048));
    std::uint32_t rid = check_rid();
    CommandReply answer =
        call("plugin:updater|download_and_install", R"({"rid":)" + std::to_string(rid) + R"(,"event":"up"})");
    ASSERT_EQ(answer.kind, CommandReply::Kind::Error) << c.name;
    EXPECT_EQ(answer.text.rfind(c.error, 0), 0u) << c.name << ": " << answer.text;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(program_dir)) names.push_back(entry.path().filename());
    // When the program is missing the folder must end empty; with a folder in its place, only that
    // folder remains.
    EXPECT_EQ(names, c.folder_in_place ? std::vector<std::string>{"Quillet"} : std::vector<std::string>{}) << c.name;
  }
}

// Update files left by a process that ended before its rename go at the next start and the next
// install; other files beside the program stay.
TEST_F(UpdaterTest, LeftoverUpdateFilesGoAtTheNextStartAndTheNextInstall) {
  // A file outside the program folder, used as the target of a leftover symlink, to show cleanup
  // does not follow links.
  fs::path elsewhere = work.path() / "elsewhere";
  plugin_tests::write_text(elsewhere, "kept");
  // Listed in sorted order to match names(). Only the two regular files named .Quillet.update-
  // plus six characters disappear. The four-character suffix, the directory, the symlink, the
  // other program's prefix and notes.txt all stay.
  const std::vector<std::string> kept{".Other.update-a1B2c3",
                                      ".Quillet.update-a1B2",
                                      ".Quillet.update-dir001",
                                      ".Quillet.update-link01",
                                      "Quillet",
                                      "notes.txt"};
  for (const char* name : {".Other.update-a1B2c3", ".Quillet.update-a1B2", "notes.txt"})
    plugin_tests::write_text(program_dir / name, "x");
  fs::create_symlink(elsewhere, program_dir / ".Quillet.update-link01");
  fs::create_directory(program_dir / ".Quillet.update-dir001");
  plugin_tests::write_text(program_dir / ".Quillet.update-Zx81aQ", "half a package");
  auto names = [&] {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(program_dir)) found.push_back(entry.path().filename());
    std::sort(found.begin(), found.end());
    return found;
  };

  // Starting the app removes .Quillet.update-Zx81aQ.
  start();
  EXPECT_EQ(names(), kept);

  // Created after start, so only the install can remove it.
  plugin_tests::write_text(program_dir / ".Quillet.update-q0Q0q0", "half a package");
  std::vector<std::uint8_t> package = random_bytes(4096);
  publish("0.1.5", package);
  CommandReply answer =
      call("plugin:updater|download_and_install", R"({"rid":)" + std::to_string(check_rid()) + R"(,"event":"up"})");
  EXPECT_EQ(answer.text, "null");
  EXPECT_EQ(plugin_tests::read_bytes(program), package);
  EXPECT_EQ(names(), kept);
  // The symlink's target still holds its text, so removal never went through the link.
  EXPECT_EQ(plugin_tests::read_bytes(elsewhere), (std::vector<std::uint8_t>{'k', 'e', 'p', 't'}));
}

}  // namespace
