#pragma once
// Captures standard output or standard error at its file descriptor, so that std::cout, printf and the
// libraries that write to the descriptor directly are all caught. GoogleTest prints a failed assertion
// on standard output too: end the capture before checking what it caught, or the message lands in it.
#include <functional>
#include <string>

enum class StandardStream { Output, Error };

class OutputCapture {
public:
    // Sends the stream into a temporary file from now on; throws std::runtime_error when it cannot.
    explicit OutputCapture(StandardStream stream = StandardStream::Output);
    // Ends the capture if finish() was not called; what was caught is discarded.
    ~OutputCapture();
    OutputCapture(const OutputCapture&) = delete;
    OutputCapture& operator=(const OutputCapture&) = delete;

    // Gives the stream back and returns everything written to it meanwhile; later calls return the same.
    std::string finish();

private:
    int descriptor_;
    int savedDescriptor_ = -1;
    int fileDescriptor_ = -1;
    std::string text_;
};

struct CapturedCall {
    std::string error;   // what the std::runtime_error it raised said; empty when the call returned
    std::string output;  // what it wrote to standard output
};

// Runs call with standard output captured and a std::runtime_error caught; other exceptions pass on.
CapturedCall captureCall(const std::function<void()>& call);
