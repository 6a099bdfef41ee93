// Runs one account secret command on the in-memory host against the session's Secret Service and
// prints the answer as "json <value>" or "error <text>".
// Arguments: <command> <JSON arguments>
#include <cstdio>

#include "account_test_app.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: secret_command_probe <command> <JSON arguments>\n");
    return 2;
  }
  auto test = quillet::testing::make_account_app();
  host::CommandReply reply = host::testing::call(test->handle, argv[1], argv[2]);
  bool failed = reply.kind == host::CommandReply::Kind::Error;
  std::printf("%s %s\n", failed ? "error" : "json", reply.text.c_str());
  return 0;
}
