#pragma once

#include <array>
#include <map>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "platform/math/Matrix4.h"
#include "platform/math/Vector2.h"
#include "platform/window/GlProgram.h"
#include "platform/window/PrimitiveMesh.h"
#include "platform/window/ViewCamera.h"

namespace yf {

class GameObject;
class LineBatch;
struct Mesh;
class Scene;

// Where on the drawable the scene goes, in pixels from the bottom left.
struct Viewport {
    int x = 0, y = 0, width = 1, height = 1;
    Vector2 size() const { return {static_cast<float>(width), static_cast<float>(height)}; }
};

// Draws a scene's render data with OpenGL 3.3: every active, enabled MeshRenderer as its primitive
// (instanced, one draw per mesh kind and pass), one directional light with a shadow map and a sky
// and ground ambient, particles as camera-facing discs, and a frame's LineBatch. Reads the scene,
// never writes it. Needs a current OpenGL context for its whole life.
class Renderer {
public:
    struct Stats {
        int meshDrawCalls = 0;
        int drawCalls = 0;
        int instances = 0;
        int particles = 0;
    };

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Empty when every program compiled; else what failed.
    const std::string& error() const { return error_; }

    // Clears the whole drawable (`drawable` pixels) and draws the scene into `viewport`.
    void Render(const Scene& scene, const ViewCamera& camera, Vector2 drawable, Viewport viewport,
                const LineBatch& batch);
    const Stats& stats() const { return stats_; }

private:
    // Per instance, as the mesh programs read it (locations 4 to 12).
    struct Instance {
        Matrix4 model;
        float size[4];
        float color0[4];
        float color1[4];
        float map[4];
        // x, z: the first and second part are textured (0 or 1); y: brightness.
        float params[4];
    };
    struct MeshBuffers {
        GLuint vao = 0, vertices = 0, indices = 0, instances = 0;
        GLsizei indexCount = 0;
        size_t capacity = 0;
    };
    // A mesh built by code (a road ribbon), uploaded once per mesh object and drawn with the
    // instances that use it; forgotten in the first frame nothing draws it.
    struct CustomMesh {
        std::weak_ptr<const Mesh> source;
        MeshBuffers buffers;
        std::vector<Instance> opaque, translucent;
        bool used = false;
    };
    struct Particle {
        float positionSize[4];
        float color[4];
    };
    struct LineVertex {
        float position[3];
        float color[4];
    };

    void Collect(const GameObject& object, const Matrix4& pose, float brightness);
    void AddLines(const LineBatch& batch);
    void UploadInstances(MeshBuffers& buffers, const std::vector<Instance>& list);
    CustomMesh& Custom(const std::shared_ptr<const Mesh>& mesh);
    void DrawCustom(bool translucent, const GlProgram& program);
    void ForgetUnusedCustom();
    void DrawMeshes(const std::array<std::vector<Instance>, static_cast<size_t>(MeshKind::Count)>& lists,
                    const GlProgram& program);
    void DrawShadows(const ViewCamera& camera);
    void DrawLines(const std::vector<LineVertex>& lines, const Matrix4& viewProj);
    void DrawParticles(const ViewCamera& camera, const Matrix4& viewProj);
    void MakeTextures();

    std::string error_;
    GlProgram meshProgram_, shadowProgram_, particleProgram_, lineProgram_;
    std::array<MeshBuffers, static_cast<size_t>(MeshKind::Count)> meshes_;
    std::array<std::vector<Instance>, static_cast<size_t>(MeshKind::Count)> opaque_, translucent_, casters_;
    std::map<const Mesh*, CustomMesh> custom_;
    std::vector<Particle> particles_;
    std::vector<LineVertex> lines_, onTopLines_;
    GLuint particleVao_ = 0, particleQuad_ = 0, particleInstances_ = 0;
    GLuint lineVao_ = 0, lineBuffer_ = 0;
    GLuint stripes_ = 0;
    GLuint shadowFbo_ = 0, shadowMap_ = 0;
    Matrix4 lightViewProj_;
    Stats stats_;
};

}  // namespace yf
