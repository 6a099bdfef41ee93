#pragma once

#include <filesystem>
#include <memory>
#include <thread>

#include "host/app.h"
#include "host/plugins.h"
#include "host/result.h"

namespace host::plugins {

// The running instance's side: listens at the socket file and passes each later launch to the
// callback on its worker thread.
class InstanceListener {
 public:
  struct Core;

  // Removes an old socket file at the path, binds (owner-only) and starts the worker. The caller
  // must hold the instance lock, so no live instance owns that file.
  static Result<std::unique_ptr<InstanceListener>> start(std::filesystem::path socket_path,
                                                         std::weak_ptr<AppShared> app,
                                                         SecondInstanceFn on_second_instance);
  InstanceListener(std::shared_ptr<Core> core, std::filesystem::path socket_path);
  InstanceListener(const InstanceListener&) = delete;
  InstanceListener& operator=(const InstanceListener&) = delete;
  ~InstanceListener();

  // Ends the worker and removes the socket file; later calls do nothing.
  void stop();

 private:
  std::shared_ptr<Core> core_;
  std::filesystem::path socket_path_;
  std::thread worker_;
  bool stopped_ = false;
};

}  // namespace host::plugins
