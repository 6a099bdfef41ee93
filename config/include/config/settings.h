#pragma once

// Publisher settings of the native half. Each can be replaced at build time through the CMake
// cache variable of the same name (passed on as a compile definition).

// Host name of the publisher's update server; the feed is fetched over https from it.
#ifndef QUILLET_UPDATE_HOST
#define QUILLET_UPDATE_HOST "updates.quillet.app"
#endif

// Base64 of the whole minisign public-key file that verifies downloaded updates (152 characters).
// Only the public key lives here; the secret key stays with the publisher.
#ifndef QUILLET_UPDATER_PUBKEY
#define QUILLET_UPDATER_PUBKEY                                                                                  \
  "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgMjUyRjhGOUUyMzNFRjc1QQpSV1JhOXo0am5vOHZKWHh4cUJtdDNDNW1" \
  "IeERlOFk5cThGWkRxUnlsZWYyNnRaWXU5b0E1ckNsQwo="
#endif

// PEM file of the certificates trusted for the update server; empty: the system's trust store.
#ifndef QUILLET_UPDATER_CA_FILE
#define QUILLET_UPDATER_CA_FILE ""
#endif

// Test builds only: a patch number other than the release's, so a package can be a newer version.
#ifndef QUILLET_TEST_PATCH_VERSION
#define QUILLET_TEST_PATCH_VERSION 4
#endif

namespace quillet::settings {

inline constexpr const char* kUpdateHost = QUILLET_UPDATE_HOST;
inline constexpr const char* kUpdaterPubkey = QUILLET_UPDATER_PUBKEY;
inline constexpr const char* kUpdateFeedPath = "/updates/quillet/latest.json";
inline constexpr const char* kUpdaterCaFile = QUILLET_UPDATER_CA_FILE;
inline constexpr unsigned kPatchVersion = QUILLET_TEST_PATCH_VERSION;

}  // namespace quillet::settings
