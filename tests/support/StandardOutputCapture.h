#pragma once
// StandardOutputCapture: while it lives, everything written to standard output (the C stream
// and descriptor 1, so also other threads' lines) goes to a temporary file instead; text()
// gives what has been written so far. For tests that pin exact log lines. Used from one
// thread; other threads may write meanwhile.

#include <cstdio>
#include <string>

namespace test_support {

class StandardOutputCapture {
  public:
    StandardOutputCapture();
    ~StandardOutputCapture();  // puts standard output back

    StandardOutputCapture(const StandardOutputCapture&) = delete;
    StandardOutputCapture& operator=(const StandardOutputCapture&) = delete;

    std::string text();

  private:
    std::FILE* _file;  // owned; the captured bytes
    int _saved;        // owned; the original descriptor 1
};

}  // namespace test_support
