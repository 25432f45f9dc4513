// The message-line rule and the store of message pieces.
#include "src/pieces.hpp"

#include <cstring>

namespace selkora {

namespace {

// atol on a NUL-terminated text: white space, an optional sign, digits.
long read_number(const char* s) {
  while (platform::is_ascii_space(static_cast<unsigned char>(*s))) ++s;
  const bool negative = *s == '-';
  if (*s == '-' || *s == '+') ++s;
  long value = 0;
  for (; *s >= '0' && *s <= '9'; ++s) value = value * 10 + (*s - '0');
  return negative ? -value : value;
}

}  // namespace

bool is_message_line(const char* piece, int length, std::int16_t* number) {
  // A piece shorter than the field has no fifth byte of its own; the bytes
  // behind it in the buffer belong to an earlier read.
  if (length < static_cast<int>(kNumberField)) return false;
  char tmpline2[kNumberField + 1];
  std::memcpy(tmpline2, piece, kNumberField);
  tmpline2[kNumberField] = '\0';
  const auto j = static_cast<std::int16_t>(read_number(tmpline2));
  if (j <= 0 || j >= 10000 || piece[kNumberField - 1] != ' ') return false;
  *number = j;
  return true;
}

void MessageSink::store(const char* piece, std::size_t length, bool newline, std::int16_t number,
                        std::string_view original) {
  char* slot = slots[count];
  const void* nul = std::memchr(piece, '\0', length);
  const std::size_t kept =
      nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - piece) : length;
  std::memcpy(slot, piece, kept);
  std::size_t end = kept;
  if (nul == nullptr && newline) slot[end++] = '\n';
  slot[end] = '\0';
  numbers[count] = number;
  if (originals != nullptr)
    originals->set(count, nul != nullptr ? original.substr(0, original.find('\0')) : original);
  ++count;
}

}  // namespace selkora
