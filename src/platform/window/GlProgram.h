#pragma once

#include <string>

#include <epoxy/gl.h>

namespace yf {

// A linked vertex + fragment shader program. A compile or link fault is kept in `error` (the
// program is then 0); the renderer reports it and draws nothing with it.
class GlProgram {
public:
    GlProgram() = default;
    GlProgram(const char* vertexSource, const char* fragmentSource);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    GlProgram(GlProgram&& o) noexcept;
    GlProgram& operator=(GlProgram&& o) noexcept;

    GLuint id() const { return id_; }
    const std::string& error() const { return error_; }
    GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }
    void Use() const { glUseProgram(id_); }

private:
    GLuint id_ = 0;
    std::string error_;
};

}  // namespace yf
