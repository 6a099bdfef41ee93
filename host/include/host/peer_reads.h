#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "host/unique_fd.h"

namespace host {

// The connections of one listening socket, each read as its own bytes arrive, all on the calling
// thread: a peer that is slow or silent holds up no other.
class PeerReads {
 public:
  using Clock = std::chrono::steady_clock;

  struct Peer {
    UniqueFd fd;              // non-blocking and close-on-exec
    std::string bytes;        // everything received so far
    bool ended = false;       // the peer closed its side, or the connection failed
    Clock::time_point heard;  // when it connected or last sent
  };

  // How many more bytes a peer's message may take; 0 once it is whole, and nothing more is read.
  using Wanted = std::function<std::size_t(const Peer&)>;

  // `listener` is a listening socket in non-blocking mode that the caller keeps open. A peer silent
  // for `silence` is done with what it sent.
  PeerReads(int listener, Clock::duration silence, Wanted wanted);

  // Waits until a connection comes (taken only while `accepting`), a peer sends or ends, `wake`
  // (unless -1) can be read, `until` passes or a peer falls silent, and takes in what came. False
  // when `wake` ended the wait.
  bool wait(Clock::time_point until, bool accepting = true, int wake = -1);

  // Takes out, in the order they came, the peers whose message is whole, who ended, or who fell
  // silent.
  std::vector<Peer> take_done();

  bool empty() const { return peers_.empty(); }

 private:
  void accept_all(Clock::time_point now);
  void read_from(Peer& peer, Clock::time_point now);

  int listener_;
  Clock::duration silence_;
  Wanted wanted_;
  std::vector<Peer> peers_;
  // After a failed accept other than "none waiting" (out of descriptors and the like), the listener
  // rests instead of waking the loop again at once.
  Clock::time_point accept_rest_until_{};
};

}  // namespace host
