/*
 * Checks KeyDecoder by feeding it scripted bytes and comparing the whole list of keys that comes
 * out. Each table row holds an input and the keys expected from it; Decode plays the input through
 * a FakeBytes and calls Next until it returns nothing. Time is simulated rather than waited for: a
 * kGap answers a read that has a time limit with kNoByte at once, so the rows for cut-off
 * sequences take no real delay.
 */
#include "screen/key_decoder.h"

#include <gtest/gtest.h>

#include <deque>
#include <string_view>
#include <vector>

namespace vellumark {
namespace {

// A byte stream as a terminal gives it: kGap stands for a moment in which
// nothing arrives (a lone Esc, or a sequence cut short).
constexpr int kGap = 1000;

class FakeBytes {
 public:
  explicit FakeBytes(std::vector<int> bytes) : bytes_(bytes.begin(), bytes.end()) {}
  // A gap is used up by the read that meets it. A read with a limit gets kNoByte, while one that
  // waits without limit (-1) passes over the gap to the byte behind it.
  int operator()(int timeout_ms) {
    while (!bytes_.empty()) {
      const int b = bytes_.front();
      bytes_.pop_front();
      if (b != kGap) return b;
      if (timeout_ms >= 0) return kNoByte;  // a wait for more runs out here
    }
    return kEndOfInput;
  }

 private:
  std::deque<int> bytes_;
};

std::vector<int> Bytes(std::string_view text) {
  std::vector<int> out;
  // The cast keeps bytes from 0x80 up positive where char is signed; otherwise 0xC3 would arrive
  // as -61 and miss the UTF-8 path.
  for (char c : text) out.push_back(static_cast<unsigned char>(c));
  return out;
}

std::vector<Key> Decode(std::vector<int> bytes) {
  FakeBytes stream(std::move(bytes));
  KeyDecoder decoder([&](int timeout) { return stream(timeout); });
  std::vector<Key> keys;
  while (std::optional<Key> key = decoder.Next()) keys.push_back(*key);
  return keys;
}

Key Ch(char32_t c) { return Key{c, 0}; }
Key Ext(unsigned char s) { return Key{0, s}; }

TEST(KeyDecoder, TurnsTerminalBytesIntoPcKeys) {
  // In the overlong row, E0 82 A9 decodes to U+00A9, which needs two bytes and not three, so it
  // gives one '?'. In the broken row, the 'a' after C3 is pushed back and becomes a key of its
  // own.
  const struct {
    const char* name;
    std::vector<int> bytes;
    std::vector<Key> keys;
  } cases[] = {
      {"plain letters", Bytes("aZ1"), {Ch('a'), Ch('Z'), Ch('1')}},
      {"Enter as CR or LF", Bytes("\r\n"), {Ch(13), Ch(13)}},
      {"Backspace as DEL or BS", Bytes("\x7f\b"), {Ch(8), Ch(8)}},
      {"lone Esc", {27, kGap, 'x'}, {Ch(27), Ch('x')}},
      {"Esc at end of input", {27}, {Ch(27)}},
      {"Alt-letter is Esc then the letter", {27, 'x'}, {Ch(27), Ch('x')}},
      {"arrows",
       Bytes("\x1b[A\x1b[B\x1b[C\x1b[D"),
       {Ext(scan::kUp), Ext(scan::kDown), Ext(scan::kRight), Ext(scan::kLeft)}},
      {"application-mode arrows", Bytes("\x1bOA\x1bOB"), {Ext(scan::kUp), Ext(scan::kDown)}},
      {"arrow with a modifier", Bytes("\x1b[1;5A"), {Ext(scan::kUp)}},
      {"Home End Insert Delete PageUp PageDown",
       Bytes("\x1b[H\x1b[F\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[1~\x1b[4~"),
       {Ext(scan::kHome), Ext(scan::kEnd), Ext(scan::kInsert), Ext(scan::kDelete),
        Ext(scan::kPageUp), Ext(scan::kPageDown), Ext(scan::kHome), Ext(scan::kEnd)}},
      {"function keys",
       Bytes("\x1bOP\x1bOS\x1b[15~\x1b[21~\x1b[24~\x1b[[A"),
       {Ext(59), Ext(62), Ext(63), Ext(68), Ext(134), Ext(59)}},
      {"unknown sequence is dropped", Bytes("\x1b[99~a"), {Ch('a')}},
      {"sequence cut short is dropped", {27, '[', '1', kGap, 'b'}, {Ch('b')}},
      {"NUL is the extended Ctrl-2", {0}, {Ext(3)}},
      {"UTF-8 characters as typed",
       Bytes("\xc3\xa9\xe2\x95\x94\xc3\x9f\xe2\x80\x94"),
       {Ch(U'\u00e9'), Ch(U'\u2554'), Ch(U'\u00df'), Ch(U'\u2014')}},
      {"characters code page 437 lacks",
       Bytes("\xe2\x82\xac\xe6\x97\xa5\xf0\x9f\x98\x80"),
       {Ch(U'\u20ac'), Ch(U'\u65e5'), Ch(U'\U0001F600')}},
      {"a C1 control is never a key", Bytes("\xc2\x85\xc2\x9b"), {Ch('?'), Ch('?')}},
      {"overlong form and surrogate", Bytes("\xe0\x82\xa9\xed\xa0\x80"), {Ch('?'), Ch('?')}},
      {"broken UTF-8", {0xC3, 'a', 0xFF}, {Ch('?'), Ch('a'), Ch('?')}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.bytes), c.keys) << c.name;
  }
}

}  // namespace
}  // namespace vellumark
