/*
 * Builds a shader program in stages, vertex compile, fragment compile, then link, and stops at the
 * first failure with its log kept and the id left at 0. The object owns the GL program, so a GL
 * context must be current when it is built and when it is destroyed.
 */
#include "platform/window/GlProgram.h"

#include <utility>
#include <vector>

namespace yf {

namespace {

// Returns a shader the caller must delete, or 0 with the driver's log in the error text.
GLuint Compile(GLenum type, const char* source, std::string& error) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed char, so an empty log still reads as a terminated string.
        std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1));
        glGetShaderInfoLog(s, length, nullptr, log.data());
        error = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GlProgram::GlProgram(const char* vertexSource, const char* fragmentSource) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error_);
    // Skipped after a vertex failure, so the error keeps the first cause.
    GLuint fs = vs ? Compile(GL_FRAGMENT_SHADER, fragmentSource, error_) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // An attached shader is only marked for deletion here; GL frees it together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1));
        glGetProgramInfoLog(id_, length, nullptr, log.data());
        error_ = std::string("link: ") + log.data();
        glDeleteProgram(id_);
        id_ = 0;
    }
}

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

// The source is left with id 0, so its destructor does not delete the program that moved.
GlProgram::GlProgram(GlProgram&& o) noexcept : id_(std::exchange(o.id_, 0)), error_(std::move(o.error_)) {}

GlProgram& GlProgram::operator=(GlProgram&& o) noexcept {
    if (this != &o) {
        if (id_) glDeleteProgram(id_);
        id_ = std::exchange(o.id_, 0);
        error_ = std::move(o.error_);
    }
    return *this;
}

}  // namespace yf
