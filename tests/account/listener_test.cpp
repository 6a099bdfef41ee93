/*
 * Drives the account callback listener over real loopback TCP. Each test starts a listener on the
 * in-memory app, sends raw HTTP requests, and checks three things: the exact reply bytes, the
 * single callback event, and that the port refuses connections afterwards. A GET of /callback gets
 * the fixed HTML page and an event with the port plus any code, state and error from the query.
 * Anything else gets a 404 and the listener keeps waiting.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "account/account_listener.h"
#include "account_test_app.h"
#include "host/testing/test_backend.h"
#include "loopback_client.h"
#include "repeat_text.h"

namespace quillet {
namespace {

using namespace std::chrono_literals;
using testing::http_exchange;

// Both replies close the connection, which is how read_to_end knows the answer is complete.
constexpr std::string_view kNotFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr std::string_view kPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"><title>Vantorel</title></head><body "
    "style=\"font-family:-apple-system,Segoe UI,Helvetica,Arial,sans-serif;background:#f4f6f8;color:#1c2430;margin:0;"
    "padding:64px 24px\"><div style=\"max-width:520px;margin:0 auto;background:#fff;border-radius:22px;padding:32px\">"
    "<p style=\"font-size:12px;font-weight:700;letter-spacing:.12em;text-transform:uppercase;color:#0f7b6c;margin:0 0 "
    "8px\">Vantorel</p><h1 style=\"margin:0 0 12px;color:#0b1f3a\">You can go back to the app.</h1><p "
    "style=\"color:#5c6b7e;line-height:1.6\">This window can be closed.</p></div></body></html>";

// Content-Length is computed from the page, so the expected reply matches byte for byte.
std::string ok_reply() {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\nConnection: "
         "close\r\nContent-Length: " +
         std::to_string(kPage.size()) + "\r\n\r\n" + std::string(kPage);
}

// The object is left open for callers to append query members and the closing brace: port 4000
// with code x becomes {"port":4000,"code":"x"}.
std::string port_json(std::uint16_t port) { return "{\"port\":" + std::to_string(port); }

std::uint16_t start(const host::HostHandle& handle, std::chrono::steady_clock::duration lifetime = 600s) {
  host::Result<std::uint16_t> port = start_account_listener(handle, lifetime);
  EXPECT_TRUE(port.ok()) << port.error();
  // A failed start records the failure and yields port 0, so the later steps fail when they
  // connect.
  return port.ok() ? port.value() : 0;
}

using testing::repeat;

void expect_one_callback(const testing::AccountTestApp& test, const std::string& payload) {
  std::vector<host::testing::EmittedEvent> events = test.events();
  ASSERT_EQ(events.size(), 1u);
  // The callback must be the only event recorded, and it must carry no target.
  EXPECT_EQ(events[0].target, std::nullopt);
  EXPECT_EQ(events[0].event, "vt-account-callback");
  EXPECT_EQ(events[0].payload_json, payload);
}

TEST(AccountListenerTest, AnythingButAGetOfTheCallbackPathIsNotFoundAndTheListenerWaitsOn) {
  auto test = testing::make_account_app();
  std::uint16_t port = start(test->handle);
  // These requests miss by method, letter case, trailing slash or missing space, or by sending
  // another line first; "x\nGET ..." shows that only the first line counts as the request line.
  for (std::string request :
       {"GET /favicon.ico HTTP/1.1\r\n\r\n", "HEAD /callback HTTP/1.1\r\n\r\n", "GET /callback/ HTTP/1.1\r\n\r\n",
        "GET /callback/?code=x HTTP/1.1\r\n\r\n", "get /callback?code=x HTTP/1.1\r\n\r\n",
        "GET /Callback?code=x HTTP/1.1\r\n\r\n", "POST /callback?code=x HTTP/1.1\r\n\r\n", "GET\r\n\r\n", "\r\n\r\n",
        "GET/callback HTTP/1.1\r\n\r\n", "x\nGET /callback HTTP/1.1\r\n\r\n"}) {
    SCOPED_TRACE(request);
    EXPECT_EQ(http_exchange(port, request), kNotFound);
  }
  // A peer that closes without a word is answered the same.
  {
    host::UniqueFd socket = testing::connect_loopback(port);
    ASSERT_TRUE(socket.valid());
    ::shutdown(socket.get(), SHUT_WR);
    // Half-closing without sending anything ends the request while it is still empty.
    EXPECT_EQ(testing::read_to_end(socket.get()), kNotFound);
  }
  EXPECT_TRUE(test->events().empty());

  // A bare callback with no query still counts: its payload is just the port, and it ends the
  // listener.
  EXPECT_EQ(http_exchange(port, "GET /callback HTTP/1.1\r\nHost: x\r\n\r\n"), ok_reply());
  expect_one_callback(*test, port_json(port) + "}");
  EXPECT_TRUE(testing::wait_until_refused(port));
}

TEST(AccountListenerTest, TheRequestLineIsSplitOnAnyUnicodeWhiteSpace) {
  struct Case {
    std::string request;
    std::string members;
  };
  // The cases cover a request with no line end at all, tab and bare LF separators, Unicode spaces
  // (U+3000, U+00A0, U+2028) before and inside the line, and a stray CR. They also show that only
  // the first "?" splits path from query, that a name with no "=" gets an empty value, and that an
  // empty query adds no members.
  std::vector<Case> cases = {
      {"GET /callback?code=x", ",\"code\":\"x\""},
      {"GET\t/callback?code=x HTTP/1.1\n\n", ",\"code\":\"x\""},
      {" \u3000GET\u00a0/callback?code=x\u2028HTTP/1.1\r\n\r\n", ",\"code\":\"x\""},
      {"GET /callback?code=x\r\r\n\r\n", ",\"code\":\"x\""},
      {"GET /callback?state=a?b=c&code HTTP/1.1\r\n\r\n", ",\"code\":\"\",\"state\":\"a?b=c\""},
      {"GET /callback? HTTP/1.1\r\n\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    auto test = testing::make_account_app();
    std::uint16_t port = start(test->handle);
    host::UniqueFd socket = testing::connect_loopback(port);
    ASSERT_TRUE(socket.valid());
    testing::send_all(socket.get(), c.request);
    // The first case has no blank line: the request ends when the client stops sending.
    ::shutdown(socket.get(), SHUT_WR);
    EXPECT_EQ(testing::read_to_end(socket.get()), ok_reply());
    // Members come out in the order code, state, error, whatever their order in the query.
    expect_one_callback(*test, port_json(port) + c.members + "}");
  }
}

TEST(AccountListenerTest, QueryPiecesAreDecodedFilteredAndCut) {
  struct Case {
    std::string query;
    std::string members;
  };
  // Names are percent-decoded as well as values. "+" becomes a space but "%2B" a plus, and
  // malformed or truncated escapes stay literal. Decoded bytes that are not UTF-8 become U+FFFD.
  // Names match exactly and case-sensitively, the last duplicate wins, and only the first "="
  // splits. Values are cut to 512 characters, not bytes: 512 two-byte characters pass whole, while
  // 513 three-byte ones lose the last.
  std::vector<Case> cases = {
      {"co%64e=1", ",\"code\":\"1\""},
      {"code=%41", ",\"code\":\"A\""},
      {"code=a+b", ",\"code\":\"a b\""},
      {"code=a%2Bb", ",\"code\":\"a+b\""},
      {"code=%zz", ",\"code\":\"%zz\""},
      {"code=ab%4", ",\"code\":\"ab%4\""},
      {"code=ab%", ",\"code\":\"ab%\""},
      {"code=%e2%82%ac%ff", ",\"code\":\"\u20ac\ufffd\""},
      {"foo=1&Code=2&codes=3", ""},
      {"code=a&code=b&state=s", ",\"code\":\"b\",\"state\":\"s\""},
      {"&&error=e=f&&state", ",\"state\":\"\",\"error\":\"e=f\""},
      {"code=" + repeat("a", 600), ",\"code\":\"" + repeat("a", 512) + "\""},
      {"code=" + repeat("\u00e9", 512), ",\"code\":\"" + repeat("\u00e9", 512) + "\""},
      {"state=" + repeat("%E2%82%AC", 513), ",\"state\":\"" + repeat("\u20ac", 512) + "\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query.substr(0, 40));
    auto test = testing::make_account_app();
    std::uint16_t port = start(test->handle);
    EXPECT_EQ(http_exchange(port, "GET /callback?" + c.query + " HTTP/1.1\r\n\r\n"), ok_reply());
    expect_one_callback(*test, port_json(port) + c.members + "}");
  }
}

TEST(AccountListenerTest, ASilentConnectionIsAnsweredNotFoundAfterFiveSecondsAndTheListenerGoesOn) {
  auto test = testing::make_account_app();
  std::uint16_t port = start(test->handle);
  host::UniqueFd silent = testing::connect_loopback(port);
  ASSERT_TRUE(silent.valid());
  // read_to_end blocks until the listener gives up on the idle connection, which it answers with a
  // 404 and no event.
  EXPECT_EQ(testing::read_to_end(silent.get()), kNotFound);
  EXPECT_TRUE(test->events().empty());
  EXPECT_EQ(http_exchange(port, "GET /callback?code=c HTTP/1.1\r\n\r\n"), ok_reply());
  expect_one_callback(*test, port_json(port) + ",\"code\":\"c\"}");
}

TEST(AccountListenerTest, APeerThatTricklesKeepsNoCallbackWaiting) {
  auto test = testing::make_account_app();
  std::uint16_t port = start(test->handle);
  host::UniqueFd slow = testing::connect_loopback(port);
  ASSERT_TRUE(slow.valid());
  // A callback sent a byte a second, never its last one, until the real one has been answered.
  std::atomic<bool> answered{false};
  std::atomic<bool> trickle_ran_out{false};
  // The thread captures by reference and is joined before anything it captured goes out of scope.
  std::thread trickle([&] {
    std::string request = "GET /callback?code=slow HTTP/1.1\r\n\r\n";
    for (std::size_t i = 0; i + 1 < request.size() && !answered; ++i) {
      testing::send_all(slow.get(), request.substr(i, 1));
      std::this_thread::sleep_for(1s);
    }
    // Holding back the final byte keeps the slow request incomplete, so it can never produce a
    // callback itself.
    trickle_ran_out = !answered;
    ::shutdown(slow.get(), SHUT_WR);
  });

  std::string reply = http_exchange(port, "GET /callback?code=real HTTP/1.1\r\n\r\n");
  answered = true;
  trickle.join();
  EXPECT_EQ(reply, ok_reply());
  EXPECT_FALSE(trickle_ran_out) << "the callback was answered only once the trickling peer had stopped";
  expect_one_callback(*test, port_json(port) + ",\"code\":\"real\"}");
}

TEST(AccountListenerTest, OnlyTheFirst8192BytesAreRead) {
  auto test = testing::make_account_app();
  std::uint16_t port = start(test->handle);
  std::string head = "GET /callback?code=x&pad=";
  // The head plus the padding is exactly 8192 bytes, so the second code lies past the read limit
  // and only code=x reaches the event.
  std::string request = head + std::string(8192 - head.size(), 'p') + "&code=y HTTP/1.1\r\n\r\n";
  host::UniqueFd socket = testing::connect_loopback(port);
  ASSERT_TRUE(socket.valid());
  testing::send_all(socket.get(), request);
  std::string reply = testing::read_to_end(socket.get());
  expect_one_callback(*test, port_json(port) + ",\"code\":\"x\"}");
  // Bytes left unread make the close a reset, which may overtake the reply.
  if (!reply.empty()) {
    EXPECT_EQ(reply, ok_reply());
  }
}

TEST(AccountListenerTest, NoCallbackBeforeTheDeadlineGivesOneTimeoutEventAndClosesThePort) {
  auto test = testing::make_account_app();
  std::uint16_t port = start(test->handle, 300ms);
  EXPECT_TRUE(testing::wait_until_refused(port));
  // The deadline is reported on the same event name, with an error member instead of a code.
  expect_one_callback(*test, port_json(port) + ",\"error\":\"timeout\"}");
}

TEST(AccountListenerTest, AFailedReplyOrEventStillEndsTheListenerAfterItsCallback) {
  // The browser resets the connection right after its request, so the reply finds no peer.
  {
    auto test = testing::make_account_app();
    std::uint16_t port = start(test->handle);
    host::UniqueFd socket = testing::connect_loopback(port);
    ASSERT_TRUE(socket.valid());
    testing::send_all(socket.get(), "GET /callback?code=r HTTP/1.1\r\n\r\n");
    // Linger switched on with a zero timeout makes the close send a reset instead of an orderly
    // shutdown.
    linger reset{.l_onoff = 1, .l_linger = 0};
    ASSERT_EQ(::setsockopt(socket.get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
    socket.reset();
    EXPECT_TRUE(testing::wait_until_refused(port));
    expect_one_callback(*test, port_json(port) + ",\"code\":\"r\"}");
  }
  // The event cannot be delivered.
  {
    auto test = testing::make_account_app();
    // With fail_emit set, the in-memory host refuses emitted events, so none are recorded.
    test->record->fail_emit = true;
    std::uint16_t port = start(test->handle);
    EXPECT_EQ(http_exchange(port, "GET /callback?code=e HTTP/1.1\r\n\r\n"), ok_reply());
    EXPECT_TRUE(testing::wait_until_refused(port));
    EXPECT_TRUE(test->events().empty());
  }
}

TEST(AccountListenerTest, EachCallGetsItsOwnListenerAndACallbackEndsOnlyItsOwn) {
  auto test = testing::make_account_app();
  // Both "{}" and "null" are accepted as arguments, and each reply is the new listener's port as a
  // JSON number.
  host::CommandReply first = host::testing::call(test->handle, "vt_account_listen", "{}");
  host::CommandReply second = host::testing::call(test->handle, "vt_account_listen", "null");
  ASSERT_EQ(first.kind, host::CommandReply::Kind::Json) << first.text;
  ASSERT_EQ(second.kind, host::CommandReply::Kind::Json) << second.text;
  auto a = static_cast<std::uint16_t>(std::stoi(first.text));
  auto b = static_cast<std::uint16_t>(std::stoi(second.text));
  EXPECT_NE(a, b);

  EXPECT_EQ(http_exchange(a, "GET /callback?code=a HTTP/1.1\r\n\r\n"), ok_reply());
  EXPECT_TRUE(testing::wait_until_refused(a));
  expect_one_callback(*test, port_json(a) + ",\"code\":\"a\"}");

  // The second listener is still open after the first has ended, and a 404 on it does not end it.
  EXPECT_EQ(http_exchange(b, "GET /favicon.ico HTTP/1.1\r\n\r\n"), kNotFound);
  EXPECT_EQ(http_exchange(b, "GET /callback?code=b HTTP/1.1\r\n\r\n"), ok_reply());
  EXPECT_TRUE(testing::wait_until_refused(b));
  std::vector<host::testing::EmittedEvent> events = test->events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].payload_json, port_json(b) + ",\"code\":\"b\"}");
}

}  // namespace
}  // namespace quillet
