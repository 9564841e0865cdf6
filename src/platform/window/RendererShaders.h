/*
 * Holds the GLSL text for four kinds of drawing: instanced meshes, their depth-only shadow pass,
 * camera-facing particles and coloured lines. The mesh and shadow vertex shaders share one block
 * of inputs and LocalPosition, so both passes put a vertex in the same place. The mesh vertex
 * shader also passes on the light-space position, which the fragment shader tests against the
 * shadow map. Attribute locations are fixed in the text, so vertex set-up must match them; iModel,
 * being a mat4, takes locations 4 to 7.
 */
#pragma once

// GLSL 3.30 sources of the renderer's programs.
namespace yf::shaders {

// Shared by the colour and the shadow pass: a unit primitive scaled by the instance's size (a
// capsule's caps moved apart instead of squashed) and placed by its model matrix.
#define YF_MESH_INPUTS                                                                        \
    "layout(location = 0) in vec3 aPos;\n"                                                    \
    "layout(location = 1) in vec3 aNormal;\n"                                                 \
    "layout(location = 2) in vec2 aUv;\n"                                                     \
    "layout(location = 3) in vec2 aPart;\n"                                                   \
    "layout(location = 4) in mat4 iModel;\n"                                                  \
    "layout(location = 8) in vec4 iSize;\n"                                                   \
    "layout(location = 9) in vec4 iColor0;\n"                                                 \
    "layout(location = 10) in vec4 iColor1;\n"                                                \
    "layout(location = 11) in vec4 iMap;\n"                                                   \
    "layout(location = 12) in vec4 iParams;\n"                                                \
    "uniform int uCapsule;\n"                                                                 \
    "vec3 LocalPosition() {\n"                                                                \
    "    if (uCapsule == 1)\n"                                                                \
    "        return vec3(aPos.x * iSize.x, aPos.y * iSize.x + aPart.y * max(iSize.y - iSize.x, 0.0) * 0.5,\n" \
    "                    aPos.z * iSize.z);\n"                                                \
    "    return aPos * iSize.xyz;\n"                                                          \
    "}\n"

// Normals go through the inverse transpose without a matrix inverse: dividing by the size and then
// by each column's squared length is exact while iModel's columns are perpendicular. The max calls
// keep a zero size or scale from dividing by zero. A capsule uses iSize.x for y as well, because
// LocalPosition scales its caps that way: with size (1, 3, 1), a vertex whose aPart.y is 1 moves
// up by (3 - 1) * 0.5 = 1. aPart.x picks the first or second colour and texture switch, and
// iParams.y scales the colour but not alpha.
inline constexpr const char* kMeshVertex =
    "#version 330 core\n" YF_MESH_INPUTS
    "uniform mat4 uViewProj;\n"
    "uniform mat4 uLightViewProj;\n"
    "out vec3 vNormal;\n"
    "out vec3 vWorld;\n"
    "out vec2 vUv;\n"
    "out vec4 vColor;\n"
    "out float vTextured;\n"
    "out vec4 vLight;\n"
    "void main() {\n"
    "    vec3 size = uCapsule == 1 ? vec3(iSize.x, iSize.x, iSize.z) : iSize.xyz;\n"
    "    vec3 n = aNormal / max(size, vec3(1e-4));\n"
    "    vec4 world = iModel * vec4(LocalPosition(), 1.0);\n"
    "    vec3 c0 = iModel[0].xyz, c1 = iModel[1].xyz, c2 = iModel[2].xyz;\n"
    "    vNormal = c0 * (n.x / max(dot(c0, c0), 1e-8)) + c1 * (n.y / max(dot(c1, c1), 1e-8)) +\n"
    "              c2 * (n.z / max(dot(c2, c2), 1e-8));\n"
    "    bool second = aPart.x > 0.5;\n"
    "    vColor = (second ? iColor1 : iColor0) * vec4(vec3(iParams.y), 1.0);\n"
    "    vTextured = second ? iParams.z : iParams.x;\n"
    "    vUv = aUv * iMap.zw + iMap.xy;\n"
    "    vWorld = world.xyz;\n"
    "    vLight = uLightViewProj * world;\n"
    "    gl_Position = uViewProj * world;\n"
    "}\n";

// The normal is turned towards the eye, so a surface seen from behind is lit as if it faced the
// viewer. uLightDir points away from the light and must have unit length, as it is not normalised
// here. Light-space coordinates go from -1..1 to 0..1 for the lookup, and points outside the map
// count as fully lit. The depth bias grows from 0.0008 facing the light to 0.0033 edge-on, where
// self-shadowing is worst. Ambient blends from uGround for normals pointing down to uSky for those
// pointing up, and the rim term adds at most 0.12 at silhouettes.
inline constexpr const char* kMeshFragment =
    "#version 330 core\n"
    "in vec3 vNormal;\n"
    "in vec3 vWorld;\n"
    "in vec2 vUv;\n"
    "in vec4 vColor;\n"
    "in float vTextured;\n"
    "in vec4 vLight;\n"
    "uniform sampler2D uStripes;\n"
    "uniform sampler2DShadow uShadow;\n"
    "uniform vec3 uLightDir;\n"
    "uniform vec3 uLightColor;\n"
    "uniform vec3 uSky;\n"
    "uniform vec3 uGround;\n"
    "uniform vec3 uEye;\n"
    "uniform float uShadowTexel;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "    vec3 n = normalize(vNormal);\n"
    "    vec3 toEye = normalize(uEye - vWorld);\n"
    "    if (dot(n, toEye) < 0.0) n = -n;\n"
    "    vec4 base = vColor;\n"
    "    if (vTextured > 0.5) base.rgb *= texture(uStripes, vUv).rgb;\n"
    "    float ndl = max(dot(n, -uLightDir), 0.0);\n"
    "    vec3 p = vLight.xyz / vLight.w * 0.5 + 0.5;\n"
    "    float lit = 1.0;\n"
    "    if (p.x > 0.0 && p.x < 1.0 && p.y > 0.0 && p.y < 1.0 && p.z < 1.0) {\n"
    "        float bias = 0.0008 + 0.0025 * (1.0 - ndl);\n"
    // One compare: the map's linear filter already blends the four nearest depth tests.
    "        lit = texture(uShadow, vec3(p.xy, p.z - bias));\n"
    "    }\n"
    "    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);\n"
    "    vec3 colour = base.rgb * (ambient + uLightColor * ndl * lit);\n"
    "    float rim = 1.0 - max(dot(n, toEye), 0.0);\n"
    "    fragColor = vec4(colour + rim * rim * rim * 0.12, base.a);\n"
    "}\n";

// Must place vertices exactly as kMeshVertex computes vLight, with the same uLightViewProj;
// otherwise the stored depths and the compared ones drift apart and shadows shift or speckle.
inline constexpr const char* kShadowVertex =
    "#version 330 core\n" YF_MESH_INPUTS
    "uniform mat4 uLightViewProj;\n"
    "void main() { gl_Position = uLightViewProj * (iModel * vec4(LocalPosition(), 1.0)); }\n";

// Empty because the pass needs only depth, which OpenGL writes from gl_Position without help from
// the fragment shader.
inline constexpr const char* kShadowFragment =
    "#version 330 core\n"
    "void main() {}\n";

#undef YF_MESH_INPUTS

// Builds a quad facing the camera by spreading the corners along uRight and uUp, which should be
// the camera's axes in world space. With corners at ±0.5, iPositionSize.w is the full edge length
// and vCorner runs from -1 to 1, the range the fragment shader measures its disc in.
inline constexpr const char* kParticleVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec2 aCorner;\n"
    "layout(location = 1) in vec4 iPositionSize;\n"
    "layout(location = 2) in vec4 iColor;\n"
    "uniform mat4 uViewProj;\n"
    "uniform vec3 uRight;\n"
    "uniform vec3 uUp;\n"
    "out vec2 vCorner;\n"
    "out vec4 vColor;\n"
    "void main() {\n"
    "    vec3 world = iPositionSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * iPositionSize.w;\n"
    "    vCorner = aCorner * 2.0;\n"
    "    vColor = iColor;\n"
    "    gl_Position = uViewProj * vec4(world, 1.0);\n"
    "}\n";

// Cuts the quad down to a disc by discarding fragments farther than 1 from the centre. The colour
// is multiplied by 1.25 in the middle, falling to 0.9 at the edge.
inline constexpr const char* kParticleFragment =
    "#version 330 core\n"
    "in vec2 vCorner;\n"
    "in vec4 vColor;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "    float d = length(vCorner);\n"
    "    if (d > 1.0) discard;\n"
    "    fragColor = vec4(vColor.rgb * (1.25 - 0.35 * d), vColor.a * smoothstep(1.0, 0.55, d));\n"
    "}\n";

// Positions are already in world space, so there is no model matrix; each end of a line carries
// its own colour.
inline constexpr const char* kLineVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec3 aPos;\n"
    "layout(location = 1) in vec4 aColor;\n"
    "uniform mat4 uViewProj;\n"
    "out vec4 vColor;\n"
    "void main() {\n"
    "    vColor = aColor;\n"
    "    gl_Position = uViewProj * vec4(aPos, 1.0);\n"
    "}\n";

// Alpha passes through unchanged, so it has an effect only when blending is enabled for the draw.
inline constexpr const char* kLineFragment =
    "#version 330 core\n"
    "in vec4 vColor;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = vColor; }\n";

}  // namespace yf::shaders
