/*
 * Hands a task to the default GLib main context, which holds a heap copy of it and frees that copy
 * after the task has run once.
 */
#include "common/main_context.h"

#include <glib.h>

#include <memory>

namespace host {

namespace {

using Task = std::function<void()>;

gboolean run_task(gpointer task) {
  (*static_cast<Task*>(task))();
  return G_SOURCE_REMOVE;
}

// GLib calls this once it is done with the task; the temporary unique_ptr deletes it.
void drop_task(gpointer task) { std::unique_ptr<Task>(static_cast<Task*>(task)); }

}  // namespace

void on_main_context(std::function<void()> task) {
  auto owned = std::make_unique<Task>(std::move(task));
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_task, owned.release(), drop_task);
}

}  // namespace host
