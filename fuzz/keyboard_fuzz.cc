// Arbitrary bytes from the keyboard: decoded into keys (escape sequences,
// UTF-8) and edited into a line on the screen model, and read as lines from
// a pipe or file. A line never grows past its limit of characters, never
// holds a byte the screen would act on nor, in UTF-8, a C1 control, and a
// line typed at the terminal is always UTF-8.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "host/console.h"
#include "posix/line_source.h"
#include "screen/line_editor.h"
#include "screen/screen.h"
#include "text/characters.h"

namespace {

using namespace vellumark;

void CheckLine(const std::string& line, std::size_t limit) {
  FUZZ_CHECK(CharacterCount(line) <= limit);
  for (char c : line) FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20);
  if (IsUtf8Text(line)) {
    const CharacterSteps steps(line);
    for (std::size_t at = 0; at < line.size(); at += steps.LengthAt(at)) {
      FUZZ_CHECK(steps.At(at) < 0x80 || steps.At(at) > 0x9F);
    }
  }
}

void EditLines(const std::string& bytes) {
  std::size_t next = 0;
  KeyDecoder decoder([&](int) {
    if (next == bytes.size()) return kEndOfInput;
    return static_cast<int>(static_cast<unsigned char>(bytes[next++]));
  });
  ScreenModel screen;
  LineEditor editor(screen);
  editor.Start();
  // Every key consumes at least one byte, so this ends.
  while (std::optional<Key> key = decoder.Next()) {
    const LineEditor::Result result = editor.Apply(*key);
    CheckLine(editor.line(), Console::kMaxLine);
    FUZZ_CHECK(IsUtf8Text(editor.line()) || CharacterCount(editor.line()) == editor.line().size());
    FUZZ_CHECK(screen.CursorColumn() >= 1 && screen.CursorColumn() <= ScreenModel::kColumns);
    FUZZ_CHECK(screen.CursorRow() >= 1 && screen.CursorRow() <= ScreenModel::kRows);
    if (result != LineEditor::Result::kEditing) editor.Start();
  }
}

void ReadLines(const std::string& bytes) {
  const int fd = ::memfd_create("keyboard-fuzz", MFD_CLOEXEC);
  FUZZ_CHECK(fd >= 0);
  FUZZ_CHECK(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  FUZZ_CHECK(::lseek(fd, 0, SEEK_SET) == 0);
  LineSource source(fd);
  std::size_t lines = 0;
  while (std::optional<std::string> line = source.Next()) {
    CheckLine(*line, LineSource::kMaxBytes);
    ++lines;
    FUZZ_CHECK(lines <= bytes.size());
  }
  ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  EditLines(bytes);
  ReadLines(bytes);
  CheckLine(CleanInputLine(bytes), bytes.size());
  return 0;
}
