// Saves notes in a loop into the data folder given as the first argument and prints each note's
// id on its own line once its save has answered. The crash test kills it at random moments.
#include <cstdio>
#include <string>

#include "host/app.h"
#include "host/testing/fixtures.h"
#include "host/testing/test_backend.h"
#include "store/note_store.h"
#include "store/store.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <data folder> <id prefix>\n", argv[0]);
    return 2;
  }
  auto record = std::make_shared<host::testing::TestBackend::Record>();
  host::AppBuilder builder = host::testing::test_builder(record);
  builder.manage_state<quillet::Store>().data_dir(argv[1]).args({argv[0]}).cwd("/");
  auto built = builder.build(host::testing::board_context("com.quillet.test"));
  if (!built.ok()) {
    std::fprintf(stderr, "%s\n", built.error().c_str());
    return 1;
  }
  host::HostHandle handle = built.value().handle();
  // Enough text that each write takes more than one system call's worth of time.
  const std::string body(4000, 'x');
  for (unsigned long i = 0;; ++i) {
    std::string id = std::string(argv[2]) + "-" + std::to_string(i);
    host::JsonDocument note;
    note.SetObject();
    auto& allocator = note.GetAllocator();
    note.AddMember("id", host::JsonValue(id.c_str(), allocator), allocator);
    note.AddMember("html", host::JsonValue(body.c_str(), allocator), allocator);
    auto saved = quillet::save_note(handle, note, std::nullopt);
    if (!saved.ok()) {
      std::fprintf(stderr, "save failed: %s\n", saved.error().c_str());
      return 1;
    }
    std::printf("%s\n", id.c_str());
    std::fflush(stdout);
  }
}
