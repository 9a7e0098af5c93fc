#include "console/front_end.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "console/cp437.h"
#include "console/run_end.h"

namespace vellumark {
namespace {

// Placeholder until the terminal and transcript front ends land.
class PlainConsole : public Console {
 public:
  void ClrScr() override {}
  void GotoXY(int, int) override {}
  void TextColor(int) override {}
  void TextBackground(int) override {}
  void Write(std::string_view text) override {
    std::string plain;
    for (char c : text) {
      if (c != '\r') plain += c;
    }
    std::cout << Cp437ToUtf8(plain);
  }
  void Flush() override { std::cout.flush(); }
  std::string ReadLine() override {
    std::string line;
    if (!std::getline(std::cin, line)) throw InputStopped{0};
    return Utf8ToCp437(line);
  }
  char ReadKey() override {
    const std::string line = ReadLine();
    return line.empty() ? '\r' : line[0];
  }
  void ReportFailure(std::string_view text) override { std::cerr << text << '\n'; }
};

}  // namespace

FrontEnd OpenFrontEnd() {
  FrontEnd f;
  f.console = std::make_unique<PlainConsole>();
  f.clock = std::make_unique<SystemClock>();
  f.speaker = std::make_unique<SilentSpeaker>(*f.clock);
  return f;
}

}  // namespace vellumark
