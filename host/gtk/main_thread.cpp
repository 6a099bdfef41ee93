/*
 * Runs work on the GTK main thread. mark_main_thread() records the thread id that on_main_thread()
 * compares against. Until it is called, the default id matches no thread, so run_on_main always
 * posts. Tasks are boxed on the heap and run from one-shot idle sources.
 */
#include "main_thread.h"

#include <glib.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

namespace host::gtk {

namespace {

std::atomic<std::thread::id> main_thread_id{};

using Task = std::function<void()>;

gboolean run_task(gpointer data) {
  (*static_cast<Task*>(data))();
  return G_SOURCE_REMOVE;
}

// GLib hands the task back once its source is done; ownership returns to a unique_ptr here.
void release_task(gpointer data) { std::unique_ptr<Task> owned(static_cast<Task*>(data)); }

}  // namespace

void mark_main_thread() { main_thread_id = std::this_thread::get_id(); }

bool on_main_thread() { return main_thread_id.load() == std::this_thread::get_id(); }

void post_to_main(std::function<void()> task) {
  auto owned = std::make_unique<Task>(std::move(task));
  // The destroy notify frees the task whether it ran or its source was removed first.
  g_idle_add_full(G_PRIORITY_DEFAULT, run_task, owned.release(), release_task);
}

void run_on_main(std::function<void()> task) {
  if (on_main_thread()) {
    task();
    return;
  }
  post_to_main(std::move(task));
}

Result<void> call_on_main(std::function<Result<void>()> task) {
  if (on_main_thread()) return task();
  auto done = std::make_shared<std::promise<Result<void>>>();
  std::future<Result<void>> answer = done->get_future();
  // std::function needs a copyable callable and a promise is move-only, so the promise is shared.
  post_to_main([task = std::move(task), done] { done->set_value(task()); });
  // Blocks until the main loop has run the task.
  return answer.get();
}

}  // namespace host::gtk
