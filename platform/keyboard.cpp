/*
 * Lower-cases only ASCII letters, whatever the locale, and keeps the key buffer first in, first
 * out; a key refused as empty or for lack of room is not counted.
 */
#include "platform/keyboard.hpp"

namespace platform {

std::string LowerCase(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered;
}

bool KeyQueue::Push(std::string key) {
  if (key.empty() || keys_.size() >= kCapacity) return false;
  keys_.push_back(std::move(key));
  ++accepted_;
  return true;
}

std::string KeyQueue::Pop() {
  if (keys_.empty()) return {};
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

}  // namespace platform
