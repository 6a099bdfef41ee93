/*
 * Tests shortcut values, their mapping to X keys and how register_shortcut reaches a plugin. A
 * shortcut's id packs its modifiers above its key; x_keys turns a shortcut into an X keysym and
 * modifier mask, or into an error for key codes and modifier bits it does not know. The
 * registration tests build an in-memory app twice, once with a recording plugin that accepts or
 * refuses, once with no shortcut plugin at all.
 */
#include "host/shortcut.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "global_shortcut/shortcut_keys.h"
#include "host/testing/fixtures.h"
#include "host/testing/test_backend.h"

namespace {

using host::Shortcut;
namespace key = host::key;
namespace modifier = host::modifier;

TEST(Shortcut, IdIsModifiersAboveKey) {
  constexpr Shortcut quick = Shortcut::make(modifier::SUPER | modifier::SHIFT, key::KeyN);
  // The modifiers sit in the upper 16 bits: 0x2200 shifted left by 16, or'd with key 32, gives
  // 0x22000020.
  static_assert(quick.modifiers == 0x2200 && quick.key == 32 && quick.id == 0x22000020);
  EXPECT_EQ(Shortcut::make(0, key::Digit0).id, 5u);
  EXPECT_EQ(Shortcut::make(modifier::ALL, key::KeyZ).id, (modifier::ALL << 16) | 44u);
  // The extra modifiers take bits of their own.
  EXPECT_EQ(modifier::ALT & (modifier::SHIFT | modifier::SUPER | modifier::CONTROL), 0u);
  EXPECT_EQ(modifier::CONTROL & (modifier::SHIFT | modifier::SUPER), 0u);
}

struct KeyCase {
  std::uint32_t modifiers;
  std::uint32_t key;
  unsigned long keysym;  // 0: refused with `error`
  unsigned mask;
  const char* error;
};

TEST(ShortcutKeys, MapsTheTablesToXKeysAndRefusesTheRest) {
  using namespace host::x11;
  // SUPER maps to the control mask, so SUPER with SHIFT gives control and shift, and SUPER with
  // CONTROL still gives the control mask alone.
  const KeyCase cases[] = {
      {modifier::SUPER | modifier::SHIFT, key::KeyN, 'n', CONTROL_MASK | SHIFT_MASK, ""},
      {modifier::CONTROL, key::KeyA, 'a', CONTROL_MASK, ""},
      {modifier::ALT, key::KeyZ, 'z', MOD1_MASK, ""},
      {modifier::SUPER | modifier::CONTROL, key::Digit0, '0', CONTROL_MASK, ""},
      {0, key::Digit9, '9', 0, ""},
      {0, 4, 0, 0, "unknown key code 4"},
      {0, 15, 0, 0, "unknown key code 15"},
      {0, 18, 0, 0, "unknown key code 18"},
      {0, 45, 0, 0, "unknown key code 45"},
      {modifier::SHIFT | 0x4000, key::KeyN, 0, 0, "unknown modifier bits 0x4000"},
      {0x4, key::KeyN, 0, 0, "unknown modifier bits 0x4"},
  };
  for (const KeyCase& c : cases) {
    host::Result<host::shortcut_keys::XKeys> keys = host::shortcut_keys::x_keys(Shortcut::make(c.modifiers, c.key));
    // A zero keysym marks a refused case, whose error text must match exactly.
    if (c.keysym == 0) {
      ASSERT_FALSE(keys) << c.key;
      EXPECT_EQ(keys.error(), c.error);
    } else {
      ASSERT_TRUE(keys) << c.key << ": " << keys.error();
      EXPECT_EQ(keys.value().keysym, c.keysym);
      EXPECT_EQ(keys.value().mask, c.mask) << c.key;
    }
  }
}

// Stands in for the desktop plugin on the in-memory host.
class RecordingShortcuts : public host::ShortcutPlugin {
 public:
  // Keeps a reference to the caller's vector, which must outlive the plugin.
  explicit RecordingShortcuts(std::vector<Shortcut>& seen) : seen_(seen) {}
  host::Result<void> register_shortcut(const host::HostHandle&, const Shortcut& shortcut) override {
    seen_.push_back(shortcut);
    // Each shortcut is recorded before the verdict, so refused ones appear in seen too; KeyQ is
    // the only key refused.
    if (shortcut.key == key::KeyQ) return host::fail("refused");
    return {};
  }

 private:
  std::vector<Shortcut>& seen_;
};

host::App build(host::AppBuilder& builder) {
  host::Result<host::App> app = builder.build(host::testing::board_context("com.quillet.shortcuttest"));
  // Throws on a build failure so the test stops at once instead of using an app that does not
  // exist.
  if (!app) throw std::runtime_error(app.error());
  return std::move(app.value());
}

TEST(RegisterShortcut, GoesToTheRegisteredShortcutPlugin) {
  std::vector<Shortcut> seen;
  auto builder = host::testing::test_builder(std::make_shared<host::testing::TestBackend::Record>());
  auto plugin = std::make_unique<RecordingShortcuts>(seen);
  // The name comes from the ShortcutPlugin base, as RecordingShortcuts does not set one.
  EXPECT_EQ(plugin->name(), "global-shortcut");
  builder.plugin(std::move(plugin));
  host::App app = build(builder);

  const Shortcut quick = Shortcut::make(modifier::SUPER | modifier::SHIFT, key::KeyN);
  EXPECT_TRUE(host::register_shortcut(app.handle(), quick));
  host::Result<void> refused = host::register_shortcut(app.handle(), Shortcut::make(0, key::KeyQ));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "refused");
  // Both calls reached the plugin, the refused one included.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], quick);
}

TEST(RegisterShortcut, FailsWithoutTheShortcutPlugin) {
  auto builder = host::testing::test_builder(std::make_shared<host::testing::TestBackend::Record>());
  host::App app = build(builder);
  host::Result<void> result =
      host::register_shortcut(app.handle(), Shortcut::make(modifier::SUPER | modifier::SHIFT, key::KeyN));
  ASSERT_FALSE(result);
  // Without a shortcut plugin the call fails with this message.
  EXPECT_EQ(result.error(), "the global-shortcut plugin is not registered");
}

}  // namespace
