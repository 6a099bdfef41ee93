# Stops the build with a clear message when the web UI's npm packages are not installed.
if(NOT EXISTS "${UI_DIR}/node_modules/.bin/vite")
  message(FATAL_ERROR "The web UI's npm packages are missing (${UI_DIR}/node_modules): run scripts/setup")
endif()
