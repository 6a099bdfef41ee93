/*
 * Builds the complete HTTP response to a successful sign-in callback. It is a fixed HTML page
 * behind headers that forbid caching and close the connection.
 */
#include "account/callback_reply.h"

namespace quillet {

namespace {

constexpr std::string_view kPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Vantorel</title></head>"
    "<body style=\"font-family:-apple-system,Segoe UI,Helvetica,Arial,sans-serif;background:#f4f6f8;color:#1c2430;"
    "margin:0;padding:64px 24px\">"
    "<div style=\"max-width:520px;margin:0 auto;background:#fff;border-radius:22px;padding:32px\">"
    "<p style=\"font-size:12px;font-weight:700;letter-spacing:.12em;text-transform:uppercase;color:#0f7b6c;"
    "margin:0 0 8px\">Vantorel</p>"
    "<h1 style=\"margin:0 0 12px;color:#0b1f3a\">You can go back to the app.</h1>"
    "<p style=\"color:#5c6b7e;line-height:1.6\">This window can be closed.</p>"
    "</div></body></html>";

}  // namespace

std::string callback_ok_reply() {
  std::string reply =
      "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
      "Connection: close\r\nContent-Length: ";
  // Content-Length is taken from the page constant itself, so header and body cannot disagree. The
  // page is plain ASCII, so its byte count equals its character count.
  reply += std::to_string(kPage.size());
  reply += "\r\n\r\n";
  reply += kPage;
  return reply;
}

}  // namespace quillet
