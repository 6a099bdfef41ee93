#include "child_cpu.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace host::gtk {

namespace {

constexpr std::size_t kCommLength = 15;

std::vector<long> children() {
  std::vector<long> pids;
  std::error_code ec;
  // Each thread lists the children it started itself.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
    std::ifstream listed(task.path() / "children");
    long pid = 0;
    while (listed >> pid) pids.push_back(pid);
  }
  return pids;
}

std::string comm_of(long pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(file, name);
  return name;
}

// utime + stime in clock ticks of the thread whose id is the process's own.
std::optional<unsigned long long> main_thread_ticks(long pid) {
  std::string id = std::to_string(pid);
  std::ifstream file("/proc/" + id + "/task/" + id + "/stat");
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // The command name may hold spaces and parentheses: the fields start after the last ')'.
  std::size_t end = text.rfind(')');
  if (end == std::string::npos) return std::nullopt;
  std::istringstream fields(text.substr(end + 1));
  std::string field;
  // From the state (the third field) on; utime and stime are the 14th and 15th.
  for (int i = 3; i < 14; ++i)
    if (!(fields >> field)) return std::nullopt;
  unsigned long long user = 0, system = 0;
  if (!(fields >> user >> system)) return std::nullopt;
  return user + system;
}

}  // namespace

std::optional<std::chrono::nanoseconds> children_main_thread_cpu(std::string_view name) {
  std::string_view wanted = name.substr(0, kCommLength);
  long hz = sysconf(_SC_CLK_TCK);
  if (hz <= 0) return std::nullopt;
  std::optional<unsigned long long> total;
  for (long pid : children()) {
    if (comm_of(pid) != wanted) continue;
    std::optional<unsigned long long> ticks = main_thread_ticks(pid);
    if (ticks) total = total.value_or(0) + *ticks;
  }
  if (!total) return std::nullopt;
  return std::chrono::nanoseconds(
      static_cast<long long>(*total * 1'000'000'000ULL / static_cast<unsigned long long>(hz)));
}

}  // namespace host::gtk
