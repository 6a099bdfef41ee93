// The real desktop requests over this test's own session bus (run under dbus-run-session).
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "host/plugins.h"
#include "host/testing/fixtures.h"

namespace {

// Introspection XML for the single method the fake serves, ShowItems(as uris, s startup); the
// constructor takes interfaces[0], which relies on this being the only interface.
constexpr const char* kInterface = R"(<node><interface name="org.freedesktop.FileManager1">
  <method name="ShowItems"><arg type="as" name="uris" direction="in"/><arg type="s" name="startup" direction="in"/></method>
</interface></node>)";

// A file manager on the session bus that records the URIs it was asked to show.
class FakeFileManager {
 public:
  // Without a session bus the fake stays unready and the destructor does nothing. Otherwise it
  // registers the object first and then owns the name, and it spins the default main context until
  // acquired sets named_, so the name is owned when the constructor returns.
  FakeFileManager() {
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus_ == nullptr) return;
    info_ = g_dbus_node_info_new_for_xml(kInterface, nullptr);
    // Only the method-call handler is set; the property handlers are null because the interface
    // declares no properties.
    static const GDBusInterfaceVTable vtable = {call, nullptr, nullptr, {}};
    registration_ = g_dbus_connection_register_object(bus_, "/org/freedesktop/FileManager1", info_->interfaces[0],
                                                      &vtable, this, nullptr, nullptr);
    owner_ = g_bus_own_name_on_connection(bus_, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE, acquired,
                                          nullptr, this, nullptr);
    while (!named_) g_main_context_iteration(nullptr, TRUE);
  }
  // Tears down in reverse order of setup: the name, then the object, then the introspection data
  // and the bus reference.
  ~FakeFileManager() {
    if (bus_ == nullptr) return;
    g_bus_unown_name(owner_);
    g_dbus_connection_unregister_object(bus_, registration_);
    g_dbus_node_info_unref(info_);
    g_object_unref(bus_);
  }
  bool ready() const { return bus_ != nullptr; }
  std::vector<std::string> shown;

 private:
  static void acquired(GDBusConnection*, const gchar*, gpointer self) {
    static_cast<FakeFileManager*>(self)->named_ = true;
  }
  // "(as&s)" yields the URI list as an iterator that must be freed and the startup id as a string
  // borrowed from params. Each URI is appended to shown, and the call is answered with an empty
  // reply.
  static void call(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
                   GDBusMethodInvocation* invocation, gpointer self) {
    GVariantIter* uris = nullptr;
    const gchar* startup = nullptr;
    g_variant_get(params, "(as&s)", &uris, &startup);
    const gchar* uri = nullptr;
    while (g_variant_iter_next(uris, "&s", &uri)) static_cast<FakeFileManager*>(self)->shown.emplace_back(uri);
    g_variant_iter_free(uris);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  }

  GDBusConnection* bus_ = nullptr;
  GDBusNodeInfo* info_ = nullptr;
  guint registration_ = 0, owner_ = 0;
  bool named_ = false;
};

// start receives a callback that stores the result. The default main context is iterated until
// that happens, so this works whether done is called at once or later from the loop.
host::Result<void> wait_for(const std::function<void(host::DesktopDone)>& start) {
  std::optional<host::Result<void>> answer;
  start([&](host::Result<void> result) { answer = std::move(result); });
  while (!answer) g_main_context_iteration(nullptr, TRUE);
  return *answer;
}

TEST(GioDesktop, ShowItemAsksTheFileManagerForTheFileUri) {
  host::testing::TempDir dir;
  std::string file = dir.file("a note #1.quillet");
  std::ofstream(file) << "PK";
  FakeFileManager manager;
  ASSERT_TRUE(manager.ready()) << "no session bus";
  host::Result<void> result =
      wait_for([&](host::DesktopDone done) { host::gio_desktop_opener().show_item(file, std::move(done)); });
  ASSERT_TRUE(result.ok()) << result.error();
  // The file name is percent-encoded in the URI: "a note #1.quillet" becomes
  // "a%20note%20%231.quillet".
  EXPECT_EQ(manager.shown, std::vector<std::string>{"file://" + dir.path().string() + "/a%20note%20%231.quillet"});
}

// No fake owns org.freedesktop.FileManager1 on this test's bus, so the request fails and the error
// must name the missing service.
TEST(GioDesktop, ShowItemFailsWhenNoFileManagerAnswers) {
  host::Result<void> result =
      wait_for([](host::DesktopDone done) { host::gio_desktop_opener().show_item("/tmp", std::move(done)); });
  ASSERT_FALSE(result.ok());
  EXPECT_NE(result.error().find("org.freedesktop.FileManager1"), std::string::npos) << result.error();
}

}  // namespace
