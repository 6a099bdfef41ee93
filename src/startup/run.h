#pragma once

namespace quillet {

// Puts the application together and hands the main thread to the run loop; ends the process.
// Call on the main thread.
[[noreturn]] void run();

// The process entry.
[[noreturn]] void app_main();

}  // namespace quillet
