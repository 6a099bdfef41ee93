/*
 * Serves the dialog open and save commands with GTK native file choosers. A command parses its
 * options on the calling thread and answers at once with an error when they are invalid. Otherwise
 * it posts the chooser's construction to the GLib main context. The chooser is shown without
 * blocking, and a Shown record carries the reply until the response signal. At that point the
 * chosen paths are sent as JSON, and the chooser and the record are freed.
 */
#include <gtk/gtk.h>

#include <memory>

#include "common/main_context.h"
#include "dialog/dialog_options.h"
#include "host/gtk_toplevel.h"
#include "host/json.h"
#include "host/plugins.h"
#include "host/text.h"

namespace host {

namespace {

constexpr std::string_view kOpen = "plugin:dialog|open";
constexpr std::string_view kSave = "plugin:dialog|save";

enum class Mode { Open, Save };

// A chooser on screen: it owns its dialog until the response.
struct Shown {
  GtkFileChooserNative* chooser = nullptr;
  bool list = false;  // answer with a list of paths
  std::function<void(CommandReply)> reply;
};

// The caller frees the strings and cells of the filename list. Each path is made valid UTF-8
// before JSON encoding. A single answer is the first path or null; a list is a JSON array such as
// ["/a","/b"].
CommandReply chosen(GtkFileChooser* chooser, bool list) {
  std::vector<std::string> paths;
  GSList* names = gtk_file_chooser_get_filenames(chooser);
  for (GSList* item = names; item != nullptr; item = item->next) {
    paths.push_back(utf8_lossy(static_cast<const char*>(item->data)));
    g_free(item->data);
  }
  g_slist_free(names);
  if (!list) return paths.empty() ? CommandReply::null() : CommandReply::json(json_string(paths.front()));
  std::string json = "[";
  // A size above 1 means an entry already follows "[", so a comma goes first.
  for (const std::string& path : paths) json += (json.size() > 1 ? "," : "") + json_string(path);
  return CommandReply::json(json + "]");
}

void responded(GtkNativeDialog* dialog, gint response, gpointer data) {
  // Taking ownership here frees the record when this function returns, after the reply is sent.
  std::unique_ptr<Shown> shown(static_cast<Shown*>(data));
  g_signal_handlers_disconnect_by_data(dialog, data);
  CommandReply answer =
      response == GTK_RESPONSE_ACCEPT ? chosen(GTK_FILE_CHOOSER(dialog), shown->list) : CommandReply::null();
  // The paths were read above, before the dialog is destroyed. The unref drops the reference held
  // since gtk_file_chooser_native_new.
  gtk_native_dialog_destroy(dialog);
  g_object_unref(shown->chooser);
  shown->reply(std::move(answer));
}

const char* default_title(Mode mode, bool directory) {
  if (mode == Mode::Save) return "Save File";
  return directory ? "Select Folder" : "Open File";
}

// Main thread: builds the chooser, shows it and returns at once; the answer comes with the response.
void show(Mode mode, const dialog::DialogOptions& options, GtkWindow* parent, std::function<void(CommandReply)> reply) {
  GtkFileChooserAction action = mode == Mode::Save  ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
  const char* title = options.title ? options.title->c_str() : default_title(mode, options.directory);
  GtkFileChooserNative* native = gtk_file_chooser_native_new(title, parent, action, nullptr, nullptr);
  // Modal only when a parent window was found; a null parent gives a free-standing dialog.
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(native), parent != nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  // Multiple selection applies only to open, so a save answer is one path or null.
  if (mode == Mode::Open) gtk_file_chooser_set_select_multiple(chooser, options.multiple);
  if (mode == Mode::Save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  for (const dialog::FileFilter& filter : options.filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();  // floating: the chooser takes it
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const std::string& pattern : filter.patterns) gtk_file_filter_add_pattern(gtk_filter, pattern.c_str());
    gtk_file_chooser_add_filter(chooser, gtk_filter);
  }
  // start_point proposes a name only for save and selects a file only for open.
  dialog::StartPoint start = dialog::start_point(options.default_path, mode == Mode::Save);
  if (start.folder) gtk_file_chooser_set_current_folder(chooser, start.folder->c_str());
  if (start.name) gtk_file_chooser_set_current_name(chooser, start.name->c_str());
  if (start.select) gtk_file_chooser_select_filename(chooser, start.select->c_str());

  // The record is released to the signal connection, and responded takes it back.
  auto shown = std::make_unique<Shown>(Shown{native, mode == Mode::Open && options.multiple, std::move(reply)});
  g_signal_connect(native, "response", G_CALLBACK(responded), shown.release());
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

FrameworkCommand command(Mode mode) {
  return [mode](CommandRequest& request) {
    Result<dialog::DialogOptions> options = dialog::read_options(request);
    // Invalid options are answered here and no chooser is built.
    if (!options) return request.reply(CommandReply::error(options.error()));
    // The task captures copies of what it needs rather than the request. The parent window is
    // looked up on the main thread, where the GTK calls run.
    on_main_context([mode, options = std::move(options).value(), handle = request.handle, label = request.window_label,
                     reply = request.reply] { show(mode, options, gtk_toplevel(handle, label), reply); });
  };
}

class DialogPlugin : public Plugin {
 public:
  std::string_view name() const override { return "dialog"; }
  void add_commands(FrameworkCommands& commands) override {
    commands.emplace(std::string(kOpen), command(Mode::Open));
    commands.emplace(std::string(kSave), command(Mode::Save));
  }
};

}  // namespace

std::unique_ptr<Plugin> dialog_plugin() { return std::make_unique<DialogPlugin>(); }

}  // namespace host
