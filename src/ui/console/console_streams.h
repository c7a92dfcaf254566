// What the console front-end reads and writes: standard error, the answer line
// on standard input, and whether they are terminals. Behind an interface so
// that the window's behaviour on and off a terminal can be tested in-process.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <thread>

namespace tavrolunde::console {

class ConsoleStreams {
 public:
  virtual ~ConsoleStreams() = default;
  virtual bool InputIsTerminal() = 0;
  virtual bool ErrorIsTerminal() = 0;
  virtual int Columns() = 0;  // 0 when unknown
  virtual void WriteError(std::string_view text) = 0;
  // False when nothing was answered (end of input, Ctrl-C).
  virtual bool ReadAnswer(std::string& line) = 0;
  // How many Ctrl-C have come so far.
  virtual int Interrupts() { return 0; }
  virtual void Pause(std::chrono::milliseconds time) { std::this_thread::sleep_for(time); }
};

// The process's own standard streams.
class StandardStreams : public ConsoleStreams {
 public:
  bool InputIsTerminal() override;
  bool ErrorIsTerminal() override;
  int Columns() override;
  void WriteError(std::string_view text) override;
  bool ReadAnswer(std::string& line) override;
  int Interrupts() override;
};

}  // namespace tavrolunde::console
