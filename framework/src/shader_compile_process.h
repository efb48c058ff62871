#pragma once
// The GLSL compiles of a hot reload, run in a child process of their own. glslang has no way to stop a
// compile, and one shader of nested macros kept it busy for minutes: in a thread the game could neither
// draw on nor shut down until it ended, because the compiler's process-wide tables cannot be finalised
// under a running compile. A child process only compiles, writes its results into a pipe and exits; the
// frame loop reads the pipe without blocking, and a shutdown kills the child at once. A compiler that
// crashes or runs out of memory there fails the reload instead of the game.
#include <glslang/Include/glslang_c_interface.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct KstShaderSource {
    glslang_stage_t stage = GLSLANG_STAGE_VERTEX;
    std::string text;  // GLSL
    std::string name;  // as in compiler reports: the file's path
};

struct KstCompiledShader {
    std::vector<std::uint32_t> words;  // empty when the compile failed
    std::string report;                // what the compiler reported, as it would have printed it
};

// One child process compiling a list of sources, in order; owns the child until it has been reaped.
class KstShaderCompileProcess {
public:
    // Starts the child; when no process can be started, compiles the sources here before returning.
    explicit KstShaderCompileProcess(std::vector<KstShaderSource> sources);
    // Kills a child still compiling and waits for it, which takes no longer than the kill.
    ~KstShaderCompileProcess();
    KstShaderCompileProcess(const KstShaderCompileProcess&) = delete;
    KstShaderCompileProcess& operator=(const KstShaderCompileProcess&) = delete;

    // Reads what the child has written so far, without blocking; true once every result is in.
    bool poll();
    // Blocks until poll() is true.
    void wait();
    // One result per source, in order, once poll() is true. Sources the child did not get to because it
    // ended early have failed, the first with a report of how it ended.
    std::vector<KstCompiledShader> takeResults();

private:
    void finish();

    std::vector<KstShaderSource> sources_;
    std::vector<KstCompiledShader> results_;
    pid_t child_ = -1;
    int readEnd_ = -1;
    std::string received_;  // bytes of results not yet parsed
    bool finished_ = false;
};
