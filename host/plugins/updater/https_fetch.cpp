/*
 * Downloads an https resource into memory with libcurl, enforcing a size cap and reporting
 * progress. fetch_https configures one easy handle and hands a Transfer to the on_data write
 * callback. The callback checks the announced length once and appends each chunk to body. When the
 * cap is hit it sets too_large, so the caller can tell that refusal from other transfer errors.
 */
#include "updater/https_fetch.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>
#include <mutex>

namespace host::updater {

namespace {

struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

// Lives on fetch_https's stack for the duration of curl_easy_perform; options is a reference, so
// it must outlive the transfer.
struct Transfer {
  const FetchOptions& options;
  CURL* curl;
  std::vector<std::uint8_t> body;
  bool started = false;
  bool too_large = false;
};

std::optional<std::uint64_t> announced_length(CURL* curl) {
  curl_off_t length = -1;
  if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
    return std::nullopt;
  return static_cast<std::uint64_t>(length);
}

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  std::size_t length = size * count;
  // Runs once, on the first chunk, when the length header is known; a too-large announcement is
  // refused before any byte is kept and before on_start fires.
  if (!transfer.started) {
    transfer.started = true;
    std::optional<std::uint64_t> total = announced_length(transfer.curl);
    if (total && *total > transfer.options.max_bytes) {
      transfer.too_large = true;
      // Returning CURL_WRITEFUNC_ERROR aborts the transfer; curl_easy_perform then fails with a
      // write error, and too_large explains it.
      return CURL_WRITEFUNC_ERROR;
    }
    if (transfer.options.on_start) transfer.options.on_start(total);
  }
  // Covers answers with no announced length or a wrong one: with max_bytes 1000, a 900-byte chunk
  // followed by a 200-byte chunk is refused at 1100.
  if (transfer.body.size() + length > transfer.options.max_bytes) {
    transfer.too_large = true;
    return CURL_WRITEFUNC_ERROR;
  }
  transfer.body.insert(transfer.body.end(), data, data + length);
  if (transfer.options.on_chunk) transfer.options.on_chunk(length);
  return length;
}

bool is_https(const std::string& url) {
  constexpr std::string_view kScheme = "https://";
  if (url.size() <= kScheme.size()) return false;
  for (std::size_t i = 0; i < kScheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
  return true;
}

}  // namespace

Result<std::vector<std::uint8_t>> fetch_https(const std::string& url, const FetchOptions& options) {
  if (!is_https(url)) return fail("the address is not https: " + url);
  static std::once_flag curl_ready;
  static CURLcode init_code = CURLE_OK;
  // curl_global_init runs once per process; later calls reuse its stored result.
  std::call_once(curl_ready, [] { init_code = curl_global_init(CURL_GLOBAL_DEFAULT); });
  if (init_code != CURLE_OK) return fail("the download library could not be started");

  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return fail("the download library could not be started");
  Transfer transfer{options, curl.get(), {}, false, false};
  char error_text[CURL_ERROR_SIZE] = {};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for name lookups
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  // A transfer that moves less than one byte a second for a minute has stalled.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  if (options.total_timeout_seconds > 0) curl_easy_setopt(c, CURLOPT_TIMEOUT, options.total_timeout_seconds);
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_bytes));
  if (!options.ca_file.empty()) {
    curl_easy_setopt(c, CURLOPT_CAINFO, options.ca_file.c_str());
    // libcurl keeps its built-in folder of system certificates beside a CA file; the file alone is trusted.
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  }
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error_text);
  // HTTP status 400 and above becomes a transfer error, so only successful answers produce a body.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);

  CURLcode code = curl_easy_perform(c);
  // CURLE_FILESIZE_EXCEEDED comes from the MAXFILESIZE option, which can refuse by the announced
  // length before the callback ever runs.
  if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED)
    return fail("the answer from " + url + " is larger than " + std::to_string(options.max_bytes) + " bytes");
  if (code != CURLE_OK) {
    std::string reason = error_text[0] != '\0' ? error_text : curl_easy_strerror(code);
    return fail(url + ": " + reason);
  }
  // An empty body never reaches the write callback.
  if (!transfer.started && options.on_start) options.on_start(announced_length(c));
  return std::move(transfer.body);
}

}  // namespace host::updater
