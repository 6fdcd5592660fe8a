#pragma once
// The keyboard buffer: keys in the order pressed, at most 15 waiting, like the PC BIOS buffer.
// A key is a text: one character for an ordinary key, or character 0 followed by the scan code
// for an extended key.
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace platform {

namespace scan {
inline constexpr char kUp = 72;     // "H"
inline constexpr char kDown = 80;   // "P"
inline constexpr char kLeft = 75;   // "K"
inline constexpr char kRight = 77;  // "M"
inline constexpr char kHome = 71;
inline constexpr char kEnd = 79;
inline constexpr char kPageUp = 73;
inline constexpr char kPageDown = 81;
inline constexpr char kInsert = 82;
inline constexpr char kDelete = 83;
inline constexpr char kF1 = 59;  // F1..F10 are 59..68
}  // namespace scan

inline std::string ExtendedKey(char scanCode) { return std::string{'\0', scanCode}; }

inline constexpr char kEnterChar = '\r';
inline constexpr char kBackspaceChar = '\b';
inline constexpr char kEscapeChar = '\x1b';
inline constexpr char kTabChar = '\t';

// A–Z become a–z; everything else is unchanged.
std::string LowerCase(std::string_view text);

class KeyQueue {
 public:
  static constexpr std::size_t kCapacity = 15;
  // Returns false (and drops the key) when the buffer is full.
  bool Push(std::string key);
  // The oldest key, or empty text when none is waiting.
  std::string Pop();
  bool Empty() const { return keys_.empty(); }
  std::size_t Size() const { return keys_.size(); }
  void Clear() { keys_.clear(); }
  // How many keys the buffer has taken since it was made (a recording finds the new ones by it).
  unsigned long long Accepted() const { return accepted_; }
  // The waiting key `i` places from the oldest.
  const std::string& At(std::size_t i) const { return keys_.at(i); }

 private:
  std::deque<std::string> keys_;
  unsigned long long accepted_ = 0;
};

}  // namespace platform
