/*
 * Assembles the GLSL of the renderer's programs from string literals; the mesh inputs, fog and sky
 * are macros that paste into the literals around them. VertexSource and FragmentSource return the
 * two halves of a program by its index, and Prelude returns the lines that must precede either
 * half. Within a pair, the outputs of the vertex stage have to match the inputs of the fragment
 * stage by name and type. Uniforms that start with an underscore carry the names of properties in
 * the shader table, so the two must be renamed together.
 */
#include "engine/render/ShaderPrograms.h"

namespace engine::ShaderPrograms {
namespace {

// Vertex inputs shared by every mesh program; the model matrix comes per instance.
#define OMNIBUS_MESH_INPUTS                      \
  "layout(location = 0) in vec3 aPosition;\n"    \
  "layout(location = 1) in vec3 aNormal;\n"      \
  "layout(location = 2) in vec2 aUv;\n"          \
  "layout(location = 3) in vec4 aColor;\n"       \
  "layout(location = 4) in mat4 aModel;\n"

// Here f is the share of the surface colour that survives: 1 leaves it as it is, 0 gives pure fog.
// The mode arrives as a float, so it is compared against half steps. Linear fog from 10 to 50 at
// distance 20 gives (50 - 20) / 40 = 0.75; nearer than the start f passes 1 and the clamp brings
// it back. The max keeps the division finite when start and end are equal.
#define OMNIBUS_FOG                                                              \
  "uniform vec4 uFogColor;\n"                                                    \
  "uniform vec4 uFog;\n" /* mode (0 none, 1 linear, 2 exp, 3 exp2), density, start, end */ \
  "vec3 ApplyFog(vec3 color, float distance) {\n"                                \
  "  float f = 1.0;\n"                                                           \
  "  if (uFog.x > 2.5) { float d = uFog.y * distance; f = exp(-d * d); }\n"      \
  "  else if (uFog.x > 1.5) { f = exp(-uFog.y * distance); }\n"                  \
  "  else if (uFog.x > 0.5) { f = (uFog.w - distance) / max(uFog.w - uFog.z, 1e-4); }\n" \
  "  return mix(uFogColor.rgb, color, clamp(f, 0.0, 1.0));\n"                    \
  "}\n"

// The sky seen along a direction; the sky program draws it behind everything, and the
// mirror water shows it wherever its reflection has nothing standing in the way.
#define OMNIBUS_SKY                                                                  \
  "uniform vec4 _SkyColor;\n"                                                       \
  "uniform vec4 _HorizonColor;\n"                                                   \
  "uniform vec4 _GroundColor;\n"                                                    \
  "uniform float _SunSize;\n" /* radius of the sun disc, radians */                  \
  "uniform vec4 _CloudColor;\n"                                                     \
  "uniform float _CloudCover;\n" /* 0 clear .. 1 overcast */                         \
  "float Hash(vec2 p) {\n"                                                          \
  "  p = fract(p * vec2(123.34, 456.21));\n"                                        \
  "  p += dot(p, p + 45.32);\n"                                                     \
  "  return fract(p.x * p.y);\n"                                                    \
  "}\n"                                                                             \
  "float Noise(vec2 p) {\n"                                                         \
  "  vec2 i = floor(p);\n"                                                          \
  "  vec2 f = fract(p);\n"                                                          \
  "  f = f * f * (3.0 - 2.0 * f);\n"                                                \
  "  return mix(mix(Hash(i), Hash(i + vec2(1.0, 0.0)), f.x), mix(Hash(i + vec2(0.0, 1.0)), Hash(i + vec2(1.0, 1.0)), f.x), f.y);\n" \
  "}\n"                                                                             \
  "vec3 Sky(vec3 d) {\n"                                                            \
  "  vec3 color = d.y >= 0.0 ? mix(_HorizonColor.rgb, _SkyColor.rgb, sqrt(d.y))\n"  \
  "                          : mix(_HorizonColor.rgb, _GroundColor.rgb, sqrt(min(-d.y * 4.0, 1.0)));\n" \
  "  float toSun = dot(d, uSunDirection);\n"                                        \
  "  if (_SunSize > 0.0) {\n"                                                       \
  "    float edge = cos(_SunSize);\n"                                               \
  "    color += uSunColor * (smoothstep(edge - 0.0015, edge, toSun) + 0.25 * pow(max(toSun, 0.0), 64.0));\n" \
  "  }\n"                                                                           \
  /* Clouds on a flat layer overhead, thinning into the haze towards the horizon. */ \
  "  if (_CloudCover > 0.0 && d.y > 0.0) {\n"                                       \
  "    vec2 p = d.xz / (d.y + 0.08) * 1.6;\n"                                       \
  "    float n = 0.55 * Noise(p) + 0.3 * Noise(p * 2.3 + 7.1) + 0.15 * Noise(p * 5.2 + 3.7);\n" \
  "    float cloud = smoothstep(1.0 - _CloudCover, 1.2 - 0.6 * _CloudCover, n) * smoothstep(0.02, 0.25, d.y);\n" \
  "    vec3 lit = _CloudColor.rgb * mix(0.78, 1.05, smoothstep(0.4, 0.9, n)) + uSunColor * 0.15 * max(toSun, 0.0);\n" \
  "    color = mix(color, lit, cloud * _CloudColor.a);\n"                           \
  "  }\n"                                                                           \
  "  return color;\n"                                                               \
  "}\n"

// As a mat4, aModel takes locations 4 to 7, so a further input would have to start at 8. Normals
// go through the inverse transpose of the model matrix, which keeps them perpendicular to the
// surface under uneven scale. The shadow position is taken from a point pushed out along the
// normal, so that a surface does not shadow itself; the 1e-6 keeps normalize defined for a mesh
// whose normals are zero. uMainTexST is scale in xy and offset in zw: a coordinate of 0.5 with
// scale 2 and offset 0.25 becomes 1.25.
const char* const kLitVertex =
    OMNIBUS_MESH_INPUTS
    "uniform mat4 uViewProjection;\n"
    "uniform mat4 uShadowMatrix;\n"
    "uniform float uShadowNormalOffset;\n"
    "uniform vec4 uMainTexST;\n"
    "out vec3 vWorldPosition;\n"
    "out vec3 vNormal;\n"
    "out vec2 vUv;\n"
    "out vec4 vColor;\n"
    "out vec4 vShadowPosition;\n"
    "void main() {\n"
    "  vec4 world = aModel * vec4(aPosition, 1.0);\n"
    "  vWorldPosition = world.xyz;\n"
    "  vNormal = transpose(inverse(mat3(aModel))) * aNormal;\n"
    "  vUv = aUv * uMainTexST.xy + uMainTexST.zw;\n"
    "  vColor = aColor;\n"
    "  vec3 offset = normalize(vNormal + vec3(0.0, 1e-6, 0.0)) * uShadowNormalOffset;\n"
    "  vShadowPosition = uShadowMatrix * vec4(world.xyz + offset, 1.0);\n"
    "  gl_Position = uViewProjection * world;\n"
    "}\n";

// Lit returns 1 for full sun, also for points outside the shadow map, so nothing darkens beyond
// its edge. Soft shadows average 3 by 3 compared samples: 6 lit of 9 give 0.67, which a strength
// of 0.5 raises to 0.83. Back faces flip the normal, so both sides are lit. Gloss scales the
// highlight and also narrows it: 0.2 gives an exponent of 4 + 252 * 0.2 = 54.4. Emission is added
// after the mirror mix, so a full mirror still glows, and before the fog, so distance hides the
// glow too.
const char* const kLitFragment =
    "in vec3 vWorldPosition;\n"
    "in vec3 vNormal;\n"
    "in vec2 vUv;\n"
    "in vec4 vColor;\n"
    "in vec4 vShadowPosition;\n"
    "layout(location = 0) out vec4 fragColor;\n"
    "uniform vec4 _Color;\n"
    "uniform sampler2D _MainTex;\n"
    "uniform vec4 _EmissionColor;\n"
    "uniform float _Glossiness;\n"
    "uniform sampler2D _ReflectionTex;\n"
    "uniform float _ReflectionStrength;\n"
    "uniform vec3 uCameraPosition;\n"
    "uniform vec4 uViewport;\n"  // x, y, width, height in pixels
    "uniform vec3 uSunDirection;\n"  // towards the sun
    "uniform vec3 uSunColor;\n"
    "uniform vec3 uAmbient;\n"
    "uniform sampler2DShadow uShadowMap;\n"
    "uniform vec4 uShadow;\n"  // strength (0: none), texel size, soft, depth bias
    "uniform float uReceiveShadows;\n"
    OMNIBUS_FOG
    OMNIBUS_SKY
    "float Lit() {\n"
    "  if (uShadow.x <= 0.0 || uReceiveShadows < 0.5) return 1.0;\n"
    "  vec3 p = vShadowPosition.xyz / vShadowPosition.w;\n"
    "  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;\n"
    "  float reference = p.z - uShadow.w;\n"
    "  float lit = 0.0;\n"
    "  if (uShadow.z > 0.5) {\n"
    "    for (int y = -1; y <= 1; ++y)\n"
    "      for (int x = -1; x <= 1; ++x)\n"
    "        lit += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * uShadow.y, reference));\n"
    "    lit /= 9.0;\n"
    "  } else {\n"
    "    lit = texture(uShadowMap, vec3(p.xy, reference));\n"
    "  }\n"
    "  return mix(1.0, lit, uShadow.x);\n"
    "}\n"
    "void main() {\n"
    "  vec4 albedo = _Color * texture(_MainTex, vUv) * vColor;\n"
    "  vec3 n = normalize(vNormal);\n"
    "  if (!gl_FrontFacing) n = -n;\n"
    "  float ndl = max(dot(n, uSunDirection), 0.0);\n"
    "  float light = Lit() * ndl;\n"
    "  vec3 toCamera = uCameraPosition - vWorldPosition;\n"
    "  vec3 h = normalize(uSunDirection + normalize(toCamera));\n"
    "  float shininess = mix(4.0, 256.0, clamp(_Glossiness, 0.0, 1.0));\n"
    "  float specular = _Glossiness * pow(max(dot(n, h), 0.0), shininess) * light;\n"
    // The sky lights what faces up more than what faces the ground; upright faces get the ambient as set.
    "  vec3 ambient = uAmbient * (1.0 + 0.25 * n.y);\n"
    "  vec3 color = albedo.rgb * (ambient + uSunColor * light) + uSunColor * specular;\n"
    // A mirror's picture holds what stands above it; where it is empty the sky shows, seen
    // along the view bounced off the surface.
    "  if (_ReflectionStrength > 0.0) {\n"
    "    vec2 screen = (gl_FragCoord.xy - uViewport.xy) / uViewport.zw;\n"
    "    vec4 mirrored = texture(_ReflectionTex, screen);\n"
    "    vec3 seen = mix(Sky(reflect(-normalize(toCamera), n)), mirrored.rgb, mirrored.a);\n"
    "    color = mix(color, seen, clamp(_ReflectionStrength, 0.0, 1.0));\n"
    "  }\n"
    "  color += _EmissionColor.rgb;\n"
    "  fragColor = vec4(ApplyFog(color, length(toCamera)), albedo.a);\n"
    "}\n";

// The uv mapping is the same as in the lit stage, without a normal or shadow position to pass on.
// The world position goes along only because the fog needs the distance to the camera.
const char* const kUnlitVertex =
    OMNIBUS_MESH_INPUTS
    "uniform mat4 uViewProjection;\n"
    "uniform vec4 uMainTexST;\n"
    "out vec3 vWorldPosition;\n"
    "out vec2 vUv;\n"
    "out vec4 vColor;\n"
    "void main() {\n"
    "  vec4 world = aModel * vec4(aPosition, 1.0);\n"
    "  vWorldPosition = world.xyz;\n"
    "  vUv = aUv * uMainTexST.xy + uMainTexST.zw;\n"
    "  vColor = aColor;\n"
    "  gl_Position = uViewProjection * world;\n"
    "}\n";

// The three factors multiply in alpha too: a tint of 0.5 over a texel of 0.5 leaves 0.25 when the
// vertex alpha is 1. Fog touches only rgb, so a distant pixel keeps its alpha for blending.
const char* const kUnlitFragment =
    "in vec3 vWorldPosition;\n"
    "in vec2 vUv;\n"
    "in vec4 vColor;\n"
    "layout(location = 0) out vec4 fragColor;\n"
    "uniform vec4 _Color;\n"
    "uniform sampler2D _MainTex;\n"
    "uniform vec3 uCameraPosition;\n"
    OMNIBUS_FOG
    "void main() {\n"
    "  vec4 color = _Color * texture(_MainTex, vUv) * vColor;\n"
    "  fragColor = vec4(ApplyFog(color.rgb, length(uCameraPosition - vWorldPosition)), color.a);\n"
    "}\n";

// A triangle that covers the screen; each corner carries its view ray.
const char* const kSkyVertex =
    "uniform mat4 uInverseViewProjection;\n"
    "out vec3 vDirection;\n"
    "void main() {\n"
    "  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;\n"
    "  vec4 farPoint = uInverseViewProjection * vec4(p, 1.0, 1.0);\n"
    "  vec4 nearPoint = uInverseViewProjection * vec4(p, -1.0, 1.0);\n"
    "  vDirection = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;\n"
    "  gl_Position = vec4(p, 1.0, 1.0);\n"
    "}\n";

// The direction is normalized per pixel because interpolation does not keep its length, and Sky
// reads d.y as a height and compares dot(d, uSunDirection) with a cosine. At d.y = 0.25 the square
// root gives 0.5, halfway from horizon to sky colour; below the horizon the ground colour is
// reached at -0.25. A cloud cover of 0.5 lets clouds begin where the noise passes 0.5 and fills
// them at 0.9. The sun uniforms must be declared ahead of OMNIBUS_SKY, which uses them without
// declaring them.
const char* const kSkyFragment =
    "in vec3 vDirection;\n"
    "layout(location = 0) out vec4 fragColor;\n"
    "uniform vec3 uSunDirection;\n"
    "uniform vec3 uSunColor;\n"
    OMNIBUS_SKY
    "void main() { fragColor = vec4(Sky(normalize(vDirection)), 1.0); }\n";

// Passes on no uv or colour, so a caster's texture and alpha have no effect and the whole mesh
// throws the shadow.
const char* const kShadowVertex =
    OMNIBUS_MESH_INPUTS
    "uniform mat4 uViewProjection;\n"
    "void main() {\n"
    "  gl_Position = uViewProjection * (aModel * vec4(aPosition, 1.0));\n"
    "}\n";

// The constant colour carries no information. With no discard and no write to gl_FragDepth, the
// depth is that of the triangle itself.
const char* const kShadowFragment =
    "layout(location = 0) out vec4 fragColor;\n"
    "void main() { fragColor = vec4(1.0); }\n";

}  // namespace

// The result is a string literal, so the pointer can be kept and must not be freed. An index
// without a case of its own, kCount or a negative one included, gets the shadow caster instead of
// nullptr. A program added to the enum therefore needs a case here and in FragmentSource, or it
// draws with the shadow source without any error.
const char* VertexSource(int program) {
  switch (program) {
    case kLit: return kLitVertex;
    case kUnlit: return kUnlitVertex;
    case kSky: return kSkyVertex;
    default: return kShadowVertex;
  }
}

// Its cases must mirror those of VertexSource, default included, since the inputs of each fragment
// stage are written for its own vertex stage.
const char* FragmentSource(int program) {
  switch (program) {
    case kLit: return kLitFragment;
    case kUnlit: return kUnlitFragment;
    case kSky: return kSkyFragment;
    default: return kShadowFragment;
  }
}

const char* Prelude(bool gles) {
  return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n"
              : "#version 330 core\n";
}

}  // namespace engine::ShaderPrograms
