#pragma once
// StandardOutputCapture: while it lives, everything written to standard output (the C stream
// and descriptor 1, so also other threads' lines), or to standard error when asked, goes to a
// temporary file instead; text() gives what has been written so far. The one way tests read
// what the engine logs (engine::log writes its lines to standard output). When the running
// test has failed by the time the capture ends, the captured text is written on to the stream,
// so the messages of failed expectations inside it still show. Used from one thread; other
// threads may write meanwhile.

#include <cstdio>
#include <string>
#include <vector>

namespace test_support {

class StandardOutputCapture {
  public:
    enum class Stream { output, error };

    explicit StandardOutputCapture(Stream stream = Stream::output);
    ~StandardOutputCapture();  // puts the stream back

    StandardOutputCapture(const StandardOutputCapture&) = delete;
    StandardOutputCapture& operator=(const StandardOutputCapture&) = delete;

    std::string text();
    // text() cut after each newline: one entry per logged line, its newline included (a last
    // piece with no newline is an entry too).
    std::vector<std::string> lines();

  private:
    std::FILE* _stream;  // not owned; stdout or stderr
    int _descriptor;     // the stream's descriptor, 1 or 2
    std::FILE* _file;    // owned; the captured bytes
    int _saved;          // owned; the original descriptor
};

}  // namespace test_support
