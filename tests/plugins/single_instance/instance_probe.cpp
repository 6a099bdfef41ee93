// A program with the single-instance plugin over the in-memory host. The running instance prints
// "ready" and one line "launch <json>" for each later launch it receives, and ends after
// $PROBE_LAUNCHES of them (default 1). A later launch prints nothing and ends with the build.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "host/json.h"
#include "host/plugins.h"
#include "host/testing/test_backend.h"

namespace {

std::mutex output_mutex;

void print_line(const std::string& line) {
  std::lock_guard lock(output_mutex);
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

std::string launch_json(const std::vector<std::string>& args, const std::string& cwd) {
  host::JsonDocument doc(rapidjson::kObjectType);
  auto& alloc = doc.GetAllocator();
  host::JsonValue list(rapidjson::kArrayType);
  for (const std::string& arg : args)
    list.PushBack(host::JsonValue(arg.data(), static_cast<rapidjson::SizeType>(arg.size()), alloc), alloc);
  doc.AddMember("args", list, alloc);
  doc.AddMember("cwd", host::JsonValue(cwd.data(), static_cast<rapidjson::SizeType>(cwd.size()), alloc), alloc);
  return host::to_json(doc).value();
}

}  // namespace

int main() {
  const char* wanted = std::getenv("PROBE_LAUNCHES");
  int expected = wanted != nullptr ? std::atoi(wanted) : 1;
  int received = 0;

  host::AppContext context;
  context.identity.identifier = "com.quillet.probe";
  auto builder = host::testing::test_builder(std::make_shared<host::testing::TestBackend::Record>());
  builder.plugin(
      host::single_instance_plugin([&](const host::HostHandle& handle, std::vector<std::string> args, std::string cwd) {
        print_line("launch " + launch_json(args, cwd));
        if (++received == expected) handle.exit(0);
      }));
  host::Result<host::App> app = builder.build(std::move(context));
  if (!app) {
    std::fprintf(stderr, "error while building: %s\n", app.error().c_str());
    return 1;
  }
  if (app.value().ended()) return *app.value().ended();
  print_line("ready");
  return app.value().run([](const host::HostHandle&, const host::RunEvent&) {});
}
