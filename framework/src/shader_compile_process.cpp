#include "shader_compile_process.h"

#include "shader_compiler.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <sstream>
#include <utility>

// Each result goes through the pipe as its word count and report length (two 64-bit numbers), the
// words, then the report's bytes.
namespace {
struct ResultHeader {
    std::uint64_t wordCount = 0;
    std::uint64_t reportBytes = 0;
};

KstCompiledShader compile(const KstShaderSource& source) {
    KstCompiledShader result;
    std::ostringstream reports;
    try {
        result.words = kstCompileGlslToSpirv(source.text, source.name, source.stage, reports);
        result.report = reports.str();
    } catch (const std::exception& error) {
        result.words.clear();
        result.report = "\nERROR:   Failed to compile shader[" + source.name + "]: " + error.what() + "\n";
    }
    return result;
}

bool writeAll(int descriptor, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The child's whole life: it shares the parent's memory as it was at the fork and must not touch what
// other threads owned, so it only compiles and writes, and leaves by _exit, which flushes none of the
// parent's buffered output and runs none of its exit handlers.
[[noreturn]] void compileInChild(const std::vector<KstShaderSource>& sources, int writeEnd, pid_t parent) {
    // A game that ends without reaping the child, by a crash or a signal, takes the compile with it.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) {
        _exit(1);
    }
    for (const KstShaderSource& source : sources) {
        const KstCompiledShader result = compile(source);
        const ResultHeader header{result.words.size(), result.report.size()};
        if (!writeAll(writeEnd, &header, sizeof header) ||
            !writeAll(writeEnd, result.words.data(), result.words.size() * sizeof(std::uint32_t)) ||
            !writeAll(writeEnd, result.report.data(), result.report.size())) {
            _exit(1);
        }
    }
    _exit(0);
}

std::string howTheChildEnded(int status) {
    if (WIFSIGNALED(status)) {
        return std::string("ended by signal ") + std::to_string(WTERMSIG(status)) + " (" +
               ::strsignal(WTERMSIG(status)) + ")";
    }
    return "ended with status " + std::to_string(WEXITSTATUS(status));
}
}  // namespace

KstShaderCompileProcess::KstShaderCompileProcess(std::vector<KstShaderSource> sources) : sources_(std::move(sources)) {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) == 0) {
        const pid_t parent = ::getpid();
        child_ = ::fork();
        if (child_ == 0) {
            ::close(ends[0]);
            compileInChild(sources_, ends[1], parent);
        }
        ::close(ends[1]);
        if (child_ > 0) {
            readEnd_ = ends[0];
            ::fcntl(readEnd_, F_SETFL, ::fcntl(readEnd_, F_GETFL) | O_NONBLOCK);
            return;
        }
        ::close(ends[0]);
    }
    // No process to be had: the compiles run here, as they always could.
    for (const KstShaderSource& source : sources_) {
        results_.push_back(compile(source));
    }
    finished_ = true;
}

KstShaderCompileProcess::~KstShaderCompileProcess() {
    if (child_ > 0) {
        ::kill(child_, SIGKILL);
        while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (readEnd_ >= 0) {
        ::close(readEnd_);
    }
}

bool KstShaderCompileProcess::poll() {
    while (!finished_) {
        char buffer[1 << 16];
        const ssize_t count = ::read(readEnd_, buffer, sizeof buffer);
        if (count > 0) {
            received_.append(buffer, static_cast<std::size_t>(count));
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return false;
        } else {
            finish();  // the end of the pipe: the child has exited or is about to
        }
    }
    return true;
}

void KstShaderCompileProcess::wait() {
    while (!poll()) {
        pollfd readable{readEnd_, POLLIN, 0};
        ::poll(&readable, 1, -1);
    }
}

void KstShaderCompileProcess::finish() {
    ::close(readEnd_);
    readEnd_ = -1;
    int status = 0;
    while (::waitpid(child_, &status, 0) < 0 && errno == EINTR) {
    }
    child_ = -1;
    std::size_t offset = 0;
    while (results_.size() < sources_.size() && received_.size() - offset >= sizeof(ResultHeader)) {
        ResultHeader header;
        std::memcpy(&header, received_.data() + offset, sizeof header);
        const std::size_t wordBytes = header.wordCount * sizeof(std::uint32_t);
        if (received_.size() - offset - sizeof header < wordBytes + header.reportBytes) {
            break;  // cut off
        }
        offset += sizeof header;
        KstCompiledShader result;
        result.words.resize(header.wordCount);
        if (wordBytes > 0) {  // a failed compile has no words, and its vector no storage
            std::memcpy(result.words.data(), received_.data() + offset, wordBytes);
        }
        offset += wordBytes;
        result.report.assign(received_, offset, header.reportBytes);
        offset += header.reportBytes;
        results_.push_back(std::move(result));
    }
    received_.clear();
    if (results_.size() < sources_.size()) {
        KstCompiledShader lost;
        lost.report = "\nERROR:   Failed to compile shader[" + sources_[results_.size()].name +
                      "]: the shader compiler process " + howTheChildEnded(status) + "\n";
        results_.push_back(std::move(lost));
        results_.resize(sources_.size());
    }
    finished_ = true;
}

std::vector<KstCompiledShader> KstShaderCompileProcess::takeResults() { return std::exchange(results_, {}); }
