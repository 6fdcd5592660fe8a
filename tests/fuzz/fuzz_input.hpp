#pragma once
// Reads a fuzzer's bytes as the arguments of calls: whole numbers, reals, texts and choices.
// Once the bytes run out every read gives zero, so any input decodes to some sequence of calls.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace fuzz {

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return used_ >= size_; }

  std::uint8_t Byte() { return empty() ? 0 : data_[used_++]; }

  template <typename T>
  T Raw() {
    unsigned char bytes[sizeof(T)] = {};
    for (auto& b : bytes) b = Byte();
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
  }

  // A screen coordinate: mostly near the screen, where clipping and fills do their work, and
  // now and then any 32-bit value at all.
  int Coordinate() {
    if (Byte() < 0xC0) return static_cast<int>(Raw<std::uint16_t>() % 800) - 80;
    return Raw<std::int32_t>();
  }

  // A radius: mostly a modest value in steps of 1/64 (so exact halves occur), and now and then
  // any double bit pattern at all: huge, negative, infinite, NaN, denormal.
  double Radius() {
    if (Byte() < 0xC0) return static_cast<double>(Raw<std::uint16_t>()) / 64.0 - 8.0;
    return Raw<double>();
  }

  // Up to `longest` bytes, any values.
  std::string Text(std::size_t longest) {
    const std::size_t length = Raw<std::uint16_t>() % (longest + 1);
    std::string text;
    for (std::size_t i = 0; i < length && !empty(); ++i) text.push_back(static_cast<char>(Byte()));
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t used_ = 0;
};

// A broken promise of the code under test: reported and turned into a crash the fuzzer keeps.
inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz: broken: %s\n", what);
  std::abort();
}

}  // namespace fuzz
