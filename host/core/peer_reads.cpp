#include "host/peer_reads.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <thread>

namespace host {

namespace {

using namespace std::chrono_literals;

// How long the loop rests after a failure that would otherwise wake it again at once.
constexpr auto kRest = 200ms;
constexpr std::size_t kChunk = 65536;

// Rounded up, so that a wait never ends just before the moment it waits for.
int poll_timeout(PeerReads::Clock::time_point now, PeerReads::Clock::time_point until) {
  if (until == PeerReads::Clock::time_point::max()) return -1;
  if (until <= now) return 0;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(until - now).count();
  return static_cast<int>(std::min<decltype(left)>(left, 60'000));
}

}  // namespace

PeerReads::PeerReads(int listener, Clock::duration silence, Wanted wanted)
    : listener_(listener), silence_(silence), wanted_(std::move(wanted)) {}

bool PeerReads::wait(Clock::time_point until, bool accepting, int wake) {
  Clock::time_point now = Clock::now();
  if (accepting && now < accept_rest_until_) {
    accepting = false;
    until = std::min(until, accept_rest_until_);
  }
  for (const Peer& peer : peers_) until = std::min(until, peer.heard + silence_);

  std::vector<pollfd> fds;
  if (wake >= 0) fds.push_back({wake, POLLIN, 0});
  if (accepting) fds.push_back({listener_, POLLIN, 0});
  const std::size_t first_peer = fds.size();
  // A peer with nothing left to read stays out of the wait (a negative descriptor is skipped).
  for (const Peer& peer : peers_) fds.push_back({peer.ended || wanted_(peer) == 0 ? -1 : peer.fd.get(), POLLIN, 0});

  if (::poll(fds.data(), fds.size(), poll_timeout(now, until)) < 0) {
    // Interrupted, or short of memory for a moment: look again, in the second case after a rest.
    if (errno != EINTR) std::this_thread::sleep_for(kRest);
    return true;
  }
  if (wake >= 0 && fds[0].revents != 0) return false;
  now = Clock::now();
  // The peers are read before new ones join, so the indexes still match.
  for (std::size_t i = 0; i < peers_.size(); ++i)
    if (fds[first_peer + i].revents != 0) read_from(peers_[i], now);
  if (accepting && fds[first_peer - 1].revents != 0) accept_all(now);
  return true;
}

void PeerReads::accept_all(Clock::time_point now) {
  for (;;) {
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) accept_rest_until_ = now + kRest;
      return;
    }
    peers_.push_back(Peer{UniqueFd(fd), {}, false, now});
  }
}

void PeerReads::read_from(Peer& peer, Clock::time_point now) {
  char chunk[kChunk];
  ssize_t got = ::recv(peer.fd.get(), chunk, std::min(wanted_(peer), sizeof chunk), 0);
  if (got > 0) {
    peer.bytes.append(chunk, static_cast<std::size_t>(got));
    peer.heard = now;
  } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    peer.ended = true;
  }
}

std::vector<PeerReads::Peer> PeerReads::take_done() {
  Clock::time_point now = Clock::now();
  auto waiting = [&](const Peer& peer) { return !peer.ended && wanted_(peer) != 0 && now - peer.heard < silence_; };
  auto done_from = std::stable_partition(peers_.begin(), peers_.end(), waiting);
  std::vector<Peer> done(std::make_move_iterator(done_from), std::make_move_iterator(peers_.end()));
  peers_.erase(done_from, peers_.end());
  return done;
}

}  // namespace host
