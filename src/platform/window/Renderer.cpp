/*
 * Turns a scene into one frame of OpenGL draws. Render walks the object tree with Collect, which
 * sorts what it finds into per-frame lists of opaque, translucent and shadow-casting instances and
 * of particles, and AddLines adds the line batch to the same lists. The lists are then drawn in a
 * fixed order: shadow map, opaque meshes, lines, translucent meshes, particles, and last the lines
 * that ignore depth. The shadow pass must come first, because it fills both the depth texture and
 * the light matrix the mesh program reads. Meshes built by code live in a cache that is swept at
 * the end of the frame, once their instances have been drawn.
 */
#include "platform/window/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/anim/Animator.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/window/AnimatorPose.h"
#include "platform/window/LineBatch.h"
#include "platform/window/RendererShaders.h"

namespace yf {

namespace {

// Side of the shadow map in texels. It also sets the snapping step in DrawShadows and the texel
// size given to the mesh program, so the three stay in step.
constexpr int kShadowSize = 1024;
// Meshes thinner than this (in their own up axis) cast no shadow.
constexpr float kFlat = 0.12f;
// Half the side of the square of ground the shadow map covers, around where the camera looks.
constexpr float kShadowReach = 30.0f;
// The direction the light travels: from high up, a little from the left and from behind the yard.
const Vector3 kLightDirection = Vector3{0.35f, -1.0f, -0.3f}.normalized();
constexpr float kLightColor[3] = {0.78f, 0.74f, 0.66f};
constexpr float kSkyAmbient[3] = {0.56f, 0.62f, 0.72f};
constexpr float kGroundAmbient[3] = {0.38f, 0.36f, 0.3f};
// Background inside the viewport only; the rest of the drawable gets a darker colour in Render.
constexpr float kClearColor[3] = {0.55f, 0.8f, 0.97f};

// Texture names a material's "_BaseMap" may give that the window makes itself.
bool IsStripeTexture(const std::string& name) { return name == "track" || name == "stripes"; }

// White stands in for a null material or one without a base colour. Brightness scales only red,
// green and blue: alpha stays as given, so dimming an object cannot move it into the translucent
// lists.
void SetColor(float (&out)[4], const Material* m, float brightness) {
    Color c = m && m->HasColor("_BaseColor") ? m->GetColor("_BaseColor") : Color::white();
    out[0] = c.r * brightness, out[1] = c.g * brightness, out[2] = c.b * brightness, out[3] = c.a;
}

// False for a null material and for a base map with another name, since only the stripe texture
// made in MakeTextures is bound for drawing.
bool Textured(const Material* m) { return m && m->HasTexture("_BaseMap") && IsStripeTexture(m->GetTexture("_BaseMap")); }

// Records the layout of MeshVertex in the vertex array bound now, reading from the array buffer
// bound now, so both must be bound before the call.
void VertexAttributes() {
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    // Two floats are read from `part` on, so location 3 carries `part` and `stretch` together; the
    // two fields must stay next to each other in MeshVertex.
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, part)));
}

// Describes Instance as nine groups of four floats: the matrix takes locations 4 to 7, then size,
// color0, color1, map and params take 8 to 12. The 36 floats (16 + 5 * 4) must match
// sizeof(Instance), because UploadInstances copies the structs as they lie in memory. A field
// added there needs a change here and in the shaders.
void InstanceAttributes() {
    const GLsizei stride = sizeof(float) * 36;
    for (int i = 0; i < 9; ++i) {
        GLuint location = 4 + static_cast<GLuint>(i);
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(static_cast<uintptr_t>(i * 4 * sizeof(float))));
        // Advances once per instance instead of once per vertex.
        glVertexAttribDivisor(location, 1);
    }
}

}  // namespace

// Compiles the programs in the initializer list, then builds the fixed buffers and textures. A
// failed program does not stop construction: the first message is kept, and Render checks it
// before it draws.
Renderer::Renderer()
    : meshProgram_(shaders::kMeshVertex, shaders::kMeshFragment),
      shadowProgram_(shaders::kShadowVertex, shaders::kShadowFragment),
      particleProgram_(shaders::kParticleVertex, shaders::kParticleFragment),
      lineProgram_(shaders::kLineVertex, shaders::kLineFragment) {
    for (const GlProgram* p : {&meshProgram_, &shadowProgram_, &particleProgram_, &lineProgram_})
        if (!p->error().empty() && error_.empty()) error_ = p->error();

    // The index into meshes_ is the MeshKind value, and the instance lists use the same index.
    for (size_t k = 0; k < meshes_.size(); ++k) {
        PrimitiveMesh mesh = PrimitiveMesh::Make(static_cast<MeshKind>(k));
        MeshBuffers& b = meshes_[k];
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.vertices);
        glGenBuffers(1, &b.indices);
        glGenBuffers(1, &b.instances);
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                     mesh.vertices.data(), GL_STATIC_DRAW);
        VertexAttributes();
        // The vertex array remembers the index buffer bound while it is bound itself, so this must
        // come after glBindVertexArray. The array buffer is remembered per attribute instead,
        // which lets vertices and instances come from two buffers.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        b.indexCount = static_cast<GLsizei>(mesh.indices.size());
        // Only the layout is set here; the buffer gets its storage from UploadInstances on first
        // use.
        glBindBuffer(GL_ARRAY_BUFFER, b.instances);
        InstanceAttributes();
    }

    // Corners in triangle strip order (lower left, lower right, upper left, upper right), so four
    // vertices make the whole quad.
    static constexpr float kCorners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleQuad_);
    glGenBuffers(1, &particleInstances_);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleQuad_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(kCorners), kCorners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, particleInstances_);
    // Location 1 reads positionSize at byte 0 and location 2 reads color at byte 16, both once per
    // particle.
    for (GLuint i = 0; i < 2; ++i) {
        glEnableVertexAttribArray(1 + i);
        glVertexAttribPointer(1 + i, 4, GL_FLOAT, GL_FALSE, sizeof(Particle),
                              reinterpret_cast<void*>(static_cast<uintptr_t>(i * 4 * sizeof(float))));
        glVertexAttribDivisor(1 + i, 1);
    }

    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineBuffer_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(offsetof(LineVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(offsetof(LineVertex, color)));
    // Unbound so that later buffer binds cannot change the line vertex array by accident.
    glBindVertexArray(0);

    MakeTextures();
}

namespace {

void DeleteBuffers(GLuint vao, GLuint vertices, GLuint indices, GLuint instances) {
    glDeleteVertexArrays(1, &vao);
    GLuint buffers[3] = {vertices, indices, instances};
    glDeleteBuffers(3, buffers);
}

}  // namespace

// The buffer structs hold plain GL names and free nothing themselves, so the cached custom meshes
// have to be released here one by one along with the fixed ones.
Renderer::~Renderer() {
    for (auto& [key, c] : custom_) DeleteBuffers(c.buffers.vao, c.buffers.vertices, c.buffers.indices, c.buffers.instances);
    for (MeshBuffers& b : meshes_) {
        glDeleteVertexArrays(1, &b.vao);
        GLuint buffers[3] = {b.vertices, b.indices, b.instances};
        glDeleteBuffers(3, buffers);
    }
    GLuint buffers[3] = {particleQuad_, particleInstances_, lineBuffer_};
    glDeleteBuffers(3, buffers);
    GLuint arrays[2] = {particleVao_, lineVao_};
    glDeleteVertexArrays(2, arrays);
    GLuint textures[2] = {stripes_, shadowMap_};
    glDeleteTextures(2, textures);
    glDeleteFramebuffers(1, &shadowFbo_);
}

void Renderer::MakeTextures() {
    // Light and dark bands across u: track links that visibly run as the offset changes.
    constexpr int kSize = 64;
    std::vector<uint8_t> pixels(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Six bands across 64 texels: x = 10 gives 60 / 64 = 0, the first band, and x = 11
            // gives 66 / 64 = 1, the next. An even number of bands keeps light and dark
            // alternating where the texture repeats.
            int band = (x * 6 / kSize) % 2;
            // True for the first texel of each band: x = 11 gives 66 % 64 = 2, below 6, while x =
            // 12 gives 8. That texel becomes a dark line between the links.
            bool groove = (x * 6) % kSize < 6;
            uint8_t v = groove ? 70 : band ? 255 : 190;
            uint8_t* p = &pixels[static_cast<size_t>((y * kSize + x) * 4)];
            p[0] = p[1] = p[2] = v;
            p[3] = 255;
        }
    glGenTextures(1, &stripes_);
    glBindTexture(GL_TEXTURE_2D, stripes_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The minifying filter below reads mipmaps; without them the texture would be incomplete.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

    glGenTextures(1, &shadowMap_);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling returns the result of comparing a reference depth with the stored one, not the
    // depth itself, so the shader must read this through a shadow sampler. Less or equal counts as
    // lit.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
    // The framebuffer has depth only. With no colour attachment, the draw and read buffers must be
    // switched off for it to count as complete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Walks the tree depth first and fills the frame's lists. The pose holds only the extra motion
// added by animators on the way down; each object's own placement comes from its Transform. An
// inactive object ends the walk for its whole subtree.
void Renderer::Collect(const GameObject& object, const Matrix4& pose, float brightness) {
    if (!object.activeSelf()) return;
    const Transform& t = object.transform();
    Matrix4 objectPose = pose;
    float objectBrightness = brightness;
    // Animators get a pass of their own before the renderers, so a MeshRenderer listed ahead of
    // the Animator on the same object still gets the pose.
    for (const auto& c : object.components()) {
        if (!c->enabled) continue;
        if (const auto* animator = dynamic_cast<const Animator*>(c.get())) {
            // The pose moves the object in its own space (about its pivot), children with it.
            AnimatorPose p = AnimatorPose::For(animator->currentState(0));
            Matrix4 anchor = Matrix4::TRS(t.position(), t.rotation(), {1, 1, 1});
            // Read from right to left: into the object's own frame, through the animated pose,
            // back out to where the object stands, then through the pose inherited from its
            // parents. The anchor has scale one because View knows only position and rotation.
            objectPose = objectPose * anchor * p.local * Matrix4::View(t.position(), t.rotation());
            objectBrightness *= p.brightness;
        }
    }
    for (const auto& c : object.components()) {
        if (!c->enabled) continue;
        if (const auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
            const Material* first = r->renderedMaterial(0);
            // With a single material both parts of the mesh share it.
            const Material* second = r->materialCount() > 1 ? r->renderedMaterial(1) : first;
            Instance in;
            in.model = objectPose * Matrix4::TRS(t.position(), t.rotation(), t.lossyScale());
            MeshKind kind = MeshKindFromName(r->mesh);
            Vector3 s = r->size;
            // A plane has no thickness; a zero scale would lose its normal.
            if (kind == MeshKind::Plane) s.y = 1;
            in.size[0] = s.x, in.size[1] = s.y, in.size[2] = s.z, in.size[3] = 0;
            SetColor(in.color0, first, objectBrightness);
            SetColor(in.color1, second, objectBrightness);
            // An instance carries one offset and scale for both parts. The second material's are
            // used if it is striped, else the first's; with neither striped the mapping is offset
            // 0 and scale 1.
            const Material* mapped = Textured(second) ? second : Textured(first) ? first : nullptr;
            Vector2 offset = mapped ? mapped->GetTextureOffset("_BaseMap") : Vector2{};
            Vector2 scale = mapped ? mapped->GetTextureScale("_BaseMap") : Vector2{1, 1};
            in.map[0] = offset.x, in.map[1] = offset.y, in.map[2] = scale.x, in.map[3] = scale.y;
            in.params[0] = Textured(first) ? 1.0f : 0.0f;
            // Brightness is already multiplied into both colours, so it stays 1 here and is not
            // counted twice.
            in.params[1] = 1;
            in.params[2] = Textured(second) ? 1.0f : 0.0f;
            in.params[3] = 0;
            // An instance is drawn in one pass as a whole: if either colour is below the limit,
            // both parts go to the translucent pass.
            bool translucent = in.color0[3] < 0.999f || in.color1[3] < 0.999f;
            if (const std::shared_ptr<const Mesh>& custom = r->customMesh()) {
                // Built meshes (road ribbons) lie flat: they take shadows and cast none.
                CustomMesh& c = Custom(custom);
                (translucent ? c.translucent : c.opaque).push_back(in);
                // Skips the lists by kind and the caster test below, which are for primitives
                // only.
                continue;
            }
            (translucent ? translucent_ : opaque_)[static_cast<size_t>(kind)].push_back(in);
            // Flat things (the ground, road pieces, decals) would only shadow themselves; leaving
            // them out of the shadow map saves most of its fill.
            float height = std::abs(s.y * t.lossyScale().y);
            // A box of height 0.5 scaled by 0.2 is 0.1 high, below kFlat, and casts nothing; at
            // scale 1 it is 0.5 high and does. The size is taken before the animator's pose, so an
            // animation cannot switch a shadow on or off.
            if (!translucent && (kind != MeshKind::Plane && height > kFlat))
                casters_[static_cast<size_t>(kind)].push_back(in);
        } else if (const auto* ps = dynamic_cast<const ParticleSystem*>(c.get())) {
            // Qualified because the renderer's own nested Particle hides the scene's type here.
            for (const yf::Particle& p : ps->particles()) {
                // A lifetime of zero or less counts as fully aged, which avoids the division and
                // makes the particle invisible through the fade below.
                float life = p.lifetime > 0 ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
                Particle q;
                q.positionSize[0] = p.position.x, q.positionSize[1] = p.position.y;
                q.positionSize[2] = p.position.z, q.positionSize[3] = p.size;
                // The colour as given, fading out over the last part of the particle's life.
                q.color[0] = p.color.r, q.color[1] = p.color.g, q.color[2] = p.color.b;
                // Full alpha until two thirds of the life have passed, then a straight fade: at
                // life 0.9 the factor is 0.3, at 1 it is 0.
                q.color[3] = p.color.a * std::min(1.0f, (1 - life) * 3);
                particles_.push_back(q);
            }
        }
    }
    for (size_t i = 0; i < t.childCount(); ++i) Collect(t.GetChild(i).gameObject(), objectPose, objectBrightness);
}

// Spreads the batch over the frame's lists, so it must run after Render has cleared them and
// before the draws. Boxes become ordinary box instances and share the draw call of the scene's
// boxes, but they are not added to the casters and throw no shadow.
void Renderer::AddLines(const LineBatch& batch) {
    auto add = [](std::vector<LineVertex>& out, const LineBatch::Line& l) {
        out.push_back({{l.from.x, l.from.y, l.from.z}, {l.color.r, l.color.g, l.color.b, l.color.a}});
        out.push_back({{l.to.x, l.to.y, l.to.z}, {l.color.r, l.color.g, l.color.b, l.color.a}});
    };
    for (const auto& l : batch.lines()) add(lines_, l);
    for (const auto& l : batch.onTopLines()) add(onTopLines_, l);
    for (const auto& b : batch.boxes()) {
        Instance in;
        in.model = b.model;
        // The model matrix alone gives the box its size.
        for (int i = 0; i < 3; ++i) in.size[i] = 1;
        in.size[3] = 0;
        float c[4] = {b.color.r, b.color.g, b.color.b, b.color.a};
        std::copy(c, c + 4, in.color0);
        std::copy(c, c + 4, in.color1);
        for (int i = 0; i < 4; ++i) in.map[i] = i < 2 ? 0.0f : 1.0f;
        in.params[0] = in.params[2] = in.params[3] = 0;
        in.params[1] = 1;
        (b.color.a < 0.999f ? translucent_ : opaque_)[static_cast<size_t>(MeshKind::Box)].push_back(in);
    }
}

// Returns the cached buffers for a mesh, uploading them on first request. The cache holds only a
// weak reference, so it does not keep the mesh alive. Vertices are read at upload alone: a change
// to the same Mesh object does not show while its entry lives. The returned reference stays valid
// when other meshes are added, as map entries do not move.
Renderer::CustomMesh& Renderer::Custom(const std::shared_ptr<const Mesh>& mesh) {
    auto it = custom_.find(mesh.get());
    // A new mesh at the address of one that died is another mesh.
    if (it != custom_.end() && it->second.source.lock() != mesh) {
        MeshBuffers& b = it->second.buffers;
        DeleteBuffers(b.vao, b.vertices, b.indices, b.instances);
        custom_.erase(it);
        it = custom_.end();
    }
    if (it == custom_.end()) {
        CustomMesh c;
        c.source = mesh;
        std::vector<MeshVertex> vertices(mesh->vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i) {
            const Vector3 p = mesh->vertices[i];
            // Meshes may come with fewer normals or uvs than vertices; the gaps get an upward
            // normal and a zero uv.
            const Vector3 n = i < mesh->normals.size() ? mesh->normals[i] : Vector3::up();
            const Vector2 uv = i < mesh->uvs.size() ? mesh->uvs[i] : Vector2{};
            vertices[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, 0, 0};
        }
        // Indices past the vertices would read outside the buffer: such a triangle is dropped.
        std::vector<uint32_t> indices;
        // Adding 2 to i, rather than subtracting from the size, keeps an empty list from wrapping
        // around. Leftover indices are ignored: of seven, the first six make two triangles and the
        // last is dropped.
        for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
            const uint32_t* t = &mesh->indices[i];
            if (t[0] < vertices.size() && t[1] < vertices.size() && t[2] < vertices.size())
                indices.insert(indices.end(), t, t + 3);
        }
        MeshBuffers& b = c.buffers;
        glGenVertexArrays(1, &b.vao);
        glGenBuffers(1, &b.vertices);
        glGenBuffers(1, &b.indices);
        glGenBuffers(1, &b.instances);
        glBindVertexArray(b.vao);
        glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                     GL_STATIC_DRAW);
        VertexAttributes();
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                     GL_STATIC_DRAW);
        // May be zero when no triangle was kept; DrawCustom then skips the mesh.
        b.indexCount = static_cast<GLsizei>(indices.size());
        glBindBuffer(GL_ARRAY_BUFFER, b.instances);
        InstanceAttributes();
        glBindVertexArray(0);
        it = custom_.emplace(mesh.get(), std::move(c)).first;
    }
    // Marks the entry for this frame, so the sweep in ForgetUnusedCustom keeps it.
    it->second.used = true;
    return it->second;
}

// Sweeps the cache at the end of a frame. Entries asked for this frame lose their mark and their
// instances but keep their buffers; the others are freed. A mesh missing for one frame is
// therefore uploaded again when it returns. Running this before the draws would empty the lists
// they need.
void Renderer::ForgetUnusedCustom() {
    for (auto it = custom_.begin(); it != custom_.end();) {
        if (it->second.used) {
            it->second.used = false;
            it->second.opaque.clear();
            it->second.translucent.clear();
            ++it;
            continue;
        }
        MeshBuffers& b = it->second.buffers;
        DeleteBuffers(b.vao, b.vertices, b.indices, b.instances);
        // Erasing yields the next entry, which is why the loop header does not advance.
        it = custom_.erase(it);
    }
}

// Draws one instanced call per cached mesh that has instances for this pass. The program must
// already be in use, since glUniform1i acts on the current one.
void Renderer::DrawCustom(bool translucent, const GlProgram& program) {
    GLint capsule = program.Uniform("uCapsule");
    // DrawMeshes can leave this at 1 if capsules were its last kind.
    glUniform1i(capsule, 0);
    for (auto& [key, c] : custom_) {
        const std::vector<Instance>& list = translucent ? c.translucent : c.opaque;
        if (list.empty() || c.buffers.indexCount == 0) continue;
        UploadInstances(c.buffers, list);
        glBindVertexArray(c.buffers.vao);
        glDrawElementsInstanced(GL_TRIANGLES, c.buffers.indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(list.size()));
        ++stats_.meshDrawCalls;
        ++stats_.drawCalls;
    }
}

// Copies a list into the instance buffer, reusing its storage while the list fits. Otherwise the
// storage at least doubles: with room for 10 instances of 144 bytes, an eleventh needs 1584 bytes
// and 2880 are reserved, so up to 20 fit without another allocation. The buffer name does not
// change, so the vertex array's attributes stay valid.
void Renderer::UploadInstances(MeshBuffers& b, const std::vector<Instance>& list) {
    glBindBuffer(GL_ARRAY_BUFFER, b.instances);
    const size_t bytes = list.size() * sizeof(Instance);
    if (bytes > b.capacity) {
        b.capacity = std::max(bytes, b.capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.capacity), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), list.data());
}

// Serves the shadow pass and both colour passes, since the programs read the same instance layout.
// The caller must have put the program in use. A mesh's instance buffer is refilled for each pass,
// which works because GL runs uploads and draws in the order given.
void Renderer::DrawMeshes(const std::array<std::vector<Instance>, static_cast<size_t>(MeshKind::Count)>& lists,
                          const GlProgram& program) {
    GLint capsule = program.Uniform("uCapsule");
    for (size_t k = 0; k < lists.size(); ++k) {
        if (lists[k].empty()) continue;
        UploadInstances(meshes_[k], lists[k]);
        // Only capsules carry cap offsets in `stretch` that the vertex shader has to apply.
        glUniform1i(capsule, static_cast<MeshKind>(k) == MeshKind::Capsule ? 1 : 0);
        glBindVertexArray(meshes_[k].vao);
        glDrawElementsInstanced(GL_TRIANGLES, meshes_[k].indexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(lists[k].size()));
        ++stats_.meshDrawCalls;
        ++stats_.drawCalls;
    }
}

// Renders the casters' depth from the light and stores the matrix that the mesh pass uses to look
// it up. It leaves the viewport at the shadow map's size, so Render has to set its own afterwards.
void Renderer::DrawShadows(const ViewCamera& camera) {
    // The square of ground the light covers follows the point the camera looks at, moved in whole
    // shadow texels so shadow edges do not crawl while the camera glides.
    Vector3 f = camera.forward();
    Vector3 centre = camera.position + f * 20.0f;
    // Looking down, the centre is where the view ray meets the ground at y = 0: from height 10
    // with f.y = -0.5 that is 20 units along the ray. Level or upward views never meet it, or only
    // very far off, so they keep the point 20 units ahead.
    if (f.y < -0.05f) centre = camera.position + f * (-camera.position.y / f.y);
    Quaternion lightRotation = Quaternion::LookRotation(kLightDirection, Vector3::forward());
    Matrix4 lightView = Matrix4::View({0, 0, 0}, lightRotation);
    Vector3 c = lightView.MultiplyPoint(centre);
    // World size of one texel: 60 / 1024, about 0.0586. A centre at x = 1 snaps down to 17 texels,
    // about 0.996. The snapping is done in light space because the map's texels line up with those
    // axes.
    const float texel = 2 * kShadowReach / kShadowSize;
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    // The depth range reaches 80 units either side of the centre along the light, so casters well
    // above the ground are still caught.
    Matrix4 projection = Matrix4::Orthographic(c.x - kShadowReach, c.x + kShadowReach, c.y - kShadowReach,
                                               c.y + kShadowReach, c.z - 80.0f, c.z + 80.0f);
    lightViewProj_ = projection * lightView;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    shadowProgram_.Use();
    glUniformMatrix4fv(shadowProgram_.Uniform("uLightViewProj"), 1, GL_FALSE, lightViewProj_.m);
    DrawMeshes(casters_, shadowProgram_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Used for both line lists. The buffer is refilled on each call, and the line program stays
// current afterwards, so mesh drawing must select its own program again.
void Renderer::DrawLines(const std::vector<LineVertex>& lines, const Matrix4& viewProj) {
    if (lines.empty()) return;
    lineProgram_.Use();
    glUniformMatrix4fv(lineProgram_.Uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(lines.size() * sizeof(LineVertex)), lines.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines.size()));
    ++stats_.drawCalls;
}

// Draws one quad per particle in the order collected, with no sorting by depth.
void Renderer::DrawParticles(const ViewCamera& camera, const Matrix4& viewProj) {
    if (particles_.empty()) return;
    particleProgram_.Use();
    glUniformMatrix4fv(particleProgram_.Uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
    // The camera's own axes in world space; quads spread along them always face the view.
    Vector3 right = camera.rotation * Vector3::right(), up = camera.rotation * Vector3::up();
    glUniform3f(particleProgram_.Uniform("uRight"), right.x, right.y, right.z);
    glUniform3f(particleProgram_.Uniform("uUp"), up.x, up.y, up.z);
    glBindVertexArray(particleVao_);
    glBindBuffer(GL_ARRAY_BUFFER, particleInstances_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particles_.size() * sizeof(Particle)), particles_.data(),
                 GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particles_.size()));
    ++stats_.drawCalls;
}

// Collects, then draws, and leaves depth writes on, blending off and the viewport covering the
// whole drawable. Statistics describe this call alone.
void Renderer::Render(const Scene& scene, const ViewCamera& camera, Vector2 drawable, Viewport viewport,
                      const LineBatch& batch) {
    stats_ = {};
    for (auto& l : opaque_) l.clear();
    for (auto& l : translucent_) l.clear();
    for (auto& l : casters_) l.clear();
    particles_.clear();
    lines_.clear();
    onTopLines_.clear();
    for (const GameObject* root : scene.roots()) Collect(*root, Matrix4::identity(), 1.0f);
    AddLines(batch);
    // Counted before the sweep empties the custom lists. Casters are left out, since they are
    // copies of opaque instances.
    for (auto& [key, c] : custom_) stats_.instances += static_cast<int>(c.opaque.size() + c.translucent.size());
    for (size_t k = 0; k < opaque_.size(); ++k)
        stats_.instances += static_cast<int>(opaque_[k].size() + translucent_[k].size());
    stats_.particles = static_cast<int>(particles_.size());
    if (!error_.empty()) {
        // Nothing is drawn when a program failed, but the custom lists are emptied only by this
        // sweep; without it they would grow with every call.
        ForgetUnusedCustom();
        return;
    }

    // Planes and road ribbons are single sheets, so both faces are drawn.
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Depth clears obey this mask, and clears also obey the scissor test, so both must be reset
    // before the shadow map and the drawable are cleared.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    DrawShadows(camera);

    glViewport(0, 0, static_cast<GLsizei>(drawable.x), static_cast<GLsizei>(drawable.y));
    glClearColor(0.16f, 0.2f, 0.26f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    // A clear ignores the viewport and heeds only the scissor box, so the box keeps the sky colour
    // inside the viewport. Depth was already cleared for the whole drawable.
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewport.x, viewport.y, viewport.width, viewport.height);
    glClearColor(kClearColor[0], kClearColor[1], kClearColor[2], 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    // A viewport of height zero would otherwise divide by zero.
    const float aspect = static_cast<float>(viewport.width) / static_cast<float>(std::max(viewport.height, 1));
    const Matrix4 viewProj = camera.projection(aspect) * camera.view();
    meshProgram_.Use();
    glUniformMatrix4fv(meshProgram_.Uniform("uViewProj"), 1, GL_FALSE, viewProj.m);
    glUniformMatrix4fv(meshProgram_.Uniform("uLightViewProj"), 1, GL_FALSE, lightViewProj_.m);
    glUniform3f(meshProgram_.Uniform("uLightDir"), kLightDirection.x, kLightDirection.y, kLightDirection.z);
    glUniform3fv(meshProgram_.Uniform("uLightColor"), 1, kLightColor);
    glUniform3fv(meshProgram_.Uniform("uSky"), 1, kSkyAmbient);
    glUniform3fv(meshProgram_.Uniform("uGround"), 1, kGroundAmbient);
    glUniform3f(meshProgram_.Uniform("uEye"), camera.position.x, camera.position.y, camera.position.z);
    glUniform1f(meshProgram_.Uniform("uShadowTexel"), 1.0f / kShadowSize);
    // Sampler uniforms hold texture unit numbers; 0 and 1 match the units bound just below.
    glUniform1i(meshProgram_.Uniform("uStripes"), 0);
    glUniform1i(meshProgram_.Uniform("uShadow"), 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, stripes_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glActiveTexture(GL_TEXTURE0);
    DrawMeshes(opaque_, meshProgram_);
    DrawCustom(false, meshProgram_);

    // Drawn before blending is switched on, so these lines are not blended, and they write depth
    // that hides translucent things behind them.
    DrawLines(lines_, viewProj);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Translucent surfaces are still tested against opaque depth but write none, so they do not
    // cut each other out whatever order they are drawn in.
    glDepthMask(GL_FALSE);
    // DrawLines may have switched programs. The uniforms set earlier belong to the mesh program
    // and still hold.
    meshProgram_.Use();
    DrawMeshes(translucent_, meshProgram_);
    DrawCustom(true, meshProgram_);
    DrawParticles(camera, viewProj);
    // Without the depth test these lines show over whatever was drawn before them.
    glDisable(GL_DEPTH_TEST);
    DrawLines(onTopLines_, viewProj);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    glViewport(0, 0, static_cast<GLsizei>(drawable.x), static_cast<GLsizei>(drawable.y));
    ForgetUnusedCustom();
}

}  // namespace yf
