// Semantic versions: parsing, and precedence as a total order.
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "updater/semver.h"

namespace {

// Reduces a comparison to -1, 0 or 1, so antisymmetry is checked on signs only: results such as 3
// and -1 count as opposites.
int sign(int value) { return (value > 0) - (value < 0); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // Two or three versions, separated by spaces (which no version holds).
  std::size_t first = text.find(' ');
  auto a = host::updater::parse_semver(text.substr(0, first));
  // The first version is parsed before this return, so every input exercises the parser even when
  // it holds no space and there is nothing to compare.
  if (first == std::string_view::npos) return 0;
  std::string_view rest = text.substr(first + 1);
  std::size_t second = rest.find(' ');
  auto b = host::updater::parse_semver(rest.substr(0, second));
  if (!a || !b) return 0;
  using host::updater::compare_semver;
  FUZZ_CHECK(compare_semver(*a, *a) == 0);
  FUZZ_CHECK(sign(compare_semver(*a, *b)) == -sign(compare_semver(*b, *a)));
  if (second == std::string_view::npos) return 0;
  auto c = host::updater::parse_semver(rest.substr(second + 1));
  if (!c) return 0;
  // Transitivity needs a third version: whenever a ≤ b and b ≤ c, a ≤ c must follow.
  if (compare_semver(*a, *b) <= 0 && compare_semver(*b, *c) <= 0) FUZZ_CHECK(compare_semver(*a, *c) <= 0);
  return 0;
}
