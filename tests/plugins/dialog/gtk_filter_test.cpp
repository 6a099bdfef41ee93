// The extension patterns as GTK's own file filter matches them.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "dialog/dialog_options.h"

namespace {

// Builds a one-pattern GTK filter and asks whether it accepts a file known only by its display
// name; the floating reference is sunk and then released, so each call owns and frees its own
// filter.
bool matches(const std::string& pattern, const char* name) {
  GtkFileFilter* filter = GTK_FILE_FILTER(g_object_ref_sink(gtk_file_filter_new()));
  gtk_file_filter_add_pattern(filter, pattern.c_str());
  GtkFileFilterInfo info{};
  info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
  info.display_name = name;
  bool result = gtk_file_filter_filter(filter, &info);
  g_object_unref(filter);
  return result;
}

TEST(GtkFileFilter, ExtensionPatternsMatchEitherCase) {
  std::string pattern = host::dialog::extension_pattern("quillet");
  for (const char* name : {"a.quillet", "A.QUILLET", "my notes.Quillet", ".quillet"})
    EXPECT_TRUE(matches(pattern, name)) << name;
  // The pattern matches only the end of the name, needs the dot, and refuses a digit in place of a
  // letter.
  for (const char* name : {"a.quillet.zip", "quillet", "a.quill", "a.qu1llet"})
    EXPECT_FALSE(matches(pattern, name)) << name;
  EXPECT_TRUE(matches(host::dialog::extension_pattern("*"), "anything"));
}

}  // namespace
