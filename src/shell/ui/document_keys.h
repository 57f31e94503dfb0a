// KeyQueue: a document window's entry keys handled one at a time, in the order they came.
#pragma once

#include <QString>
#include <Qt>
#include <deque>
#include <functional>

namespace shell {

// A key that arrives while another is still being handled (a question or a
// chooser let the window system run) waits its turn instead of cutting in.
class KeyQueue {
 public:
  struct Key {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
  };

  // `key` queued; unless a key is being handled already, the queue is run
  // through `handle` until it is empty.
  void handle(Key key, const std::function<void(const Key&)>& handle) {
    pending_.push_back(std::move(key));
    if (running_) return;
    running_ = true;
    while (!pending_.empty()) {
      const Key next = pending_.front();
      pending_.pop_front();
      handle(next);
    }
    running_ = false;
  }

 private:
  std::deque<Key> pending_;
  bool running_ = false;
};

}  // namespace shell
