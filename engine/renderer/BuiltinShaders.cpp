/*
 * Holds the GLSL sources of the built-in programs and hands them out by program index. Shared
 * pieces are concatenated once into std::string members of a function-local static
 * ComposedSources: attribute blocks, varyings, precision lines, skinning code and lighting code. A
 * static table then pairs each program name with those strings or with literal sources.
 * builtinShader builds the table on its first call and indexes it; untintedSpriteShader returns a
 * separate entry. Every pointer handed out refers to static storage and stays valid for the
 * program's life. The sources use ENG_ matrices and ENG_Texture0 without declaring them, so a
 * prelude that declares them must come before them when compiled.
 */
#include "engine/renderer/BuiltinShaders.h"

#include <initializer_list>
#include <string>

#include "engine/renderer/GLProgram.h"

namespace engine {
namespace {

// ---- 2D programs -------------------------------------------------------------------------
// Most 2D programs pass a colour (low precision) and a texture coordinate (medium) from the
// vertex to the fragment stage; their pieces are joined once into whole sources below.

const char* const kColorVarying = "varying lowp vec4 v_fragmentColor;\n";
// Both stages of a textured program include this same line, so the varying's name and type agree
// across the link.
const char* const kTexCoordVarying = "varying mediump vec2 v_texCoord;\n";

// Shared by texColorVert and texColorNoMVPVert; vertex data reaches the program through these
// attribute names.
const char* const kTexColorAttributes = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
)";

// Position through the model-view-projection matrix; colour and texture coordinate passed on.
const char* const kPositionTextureColorMain = R"(
void main()
{
    gl_Position = ENG_MVPMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// Vertices already in world space (sprites and batches): projection only.
const char* const kPositionTextureColorNoMVPMain = R"(
void main()
{
    gl_Position = ENG_PMatrix * a_position;
    v_fragmentColor = a_color;
    v_texCoord = a_texCoord;
}
)";

// The sprite program's vertex stage without the colour.
const char* const kPositionTextureNoMVPVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = ENG_PMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// Only fragment stages get a precision line, as GLSL ES gives fragment shaders no default float
// precision. kMediumPrecision is used only by the grey-scale stage.
const char* const kLowPrecision = "precision lowp float;\n";
const char* const kMediumPrecision = "precision mediump float;\n";

// Tint times texel, e.g. a vertex colour of (1, 1, 1, 0.5) halves the texel's alpha.
const char* const kPositionTextureColorFragMain = R"(
void main()
{
    gl_FragColor = v_fragmentColor * texture2D(ENG_Texture0, v_texCoord);
}
)";

// The test reads the texture's alpha before tinting, e.g. with ENG_alpha_value 0.5 a texel of
// alpha 0.5 is dropped and 0.51 is kept.
const char* const kAlphaTestFragMain = R"(
uniform float ENG_alpha_value;
void main()
{
    vec4 texColor = texture2D(ENG_Texture0, v_texCoord);
    if (texColor.a <= ENG_alpha_value)
        discard;
    gl_FragColor = texColor * v_fragmentColor;
}
)";

// Untextured: the interpolated vertex colour is the pixel.
const char* const kVertexColorFragMain = R"(
void main()
{
    gl_FragColor = v_fragmentColor;
}
)";

// No texture coordinate; paired with colorFrag.
const char* const kPositionColorVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
varying lowp vec4 v_fragmentColor;
void main()
{
    gl_Position = ENG_MVPMatrix * a_position;
    v_fragmentColor = a_color;
}
)";

// Point size comes per vertex from the texture coordinate's first component; its second is unread.
const char* const kPositionColorTexAsPointsizeVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
varying lowp vec4 v_fragmentColor;
void main()
{
    gl_Position = ENG_MVPMatrix * a_position;
    gl_PointSize = a_texCoord.x;
    v_fragmentColor = a_color;
}
)";

// Texture only, with no colour varying; paired with textureFrag or textureUColorFrag.
const char* const kPositionTextureVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying mediump vec2 v_texCoord;
void main()
{
    gl_Position = ENG_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
}
)";

// The bare texel, with no tint.
const char* const kPositionTextureFragMain = R"(
void main()
{
    gl_FragColor = texture2D(ENG_Texture0, v_texCoord);
}
)";

// One uniform colour tints every pixel instead of a per-vertex colour.
const char* const kPositionTextureUColorFragMain = R"(
uniform vec4 u_color;
void main()
{
    gl_FragColor = texture2D(ENG_Texture0, v_texCoord) * u_color;
}
)";

// The texel's colour channels are ignored; rgb comes from the vertex colour and only the alpha is
// multiplied by the texture.
const char* const kA8ColorFragMain = R"(
void main()
{
    gl_FragColor = vec4(v_fragmentColor.rgb,
                        v_fragmentColor.a * texture2D(ENG_Texture0, v_texCoord).a);
}
)";

// Colour and point size are uniforms, so every vertex of a draw shares them.
const char* const kPositionUColorVert = R"(
attribute vec4 a_position;
uniform vec4 u_color;
uniform float u_pointSize;
varying lowp vec4 v_fragmentColor;
void main()
{
    gl_Position = ENG_MVPMatrix * a_position;
    gl_PointSize = u_pointSize;
    v_fragmentColor = u_color;
}
)";

// Premultiplies the colour by its alpha, e.g. (1, 0, 0, 0.5) becomes (0.5, 0, 0, 0.5). It uses
// a_texcoord and v_texcoord, spelled apart from a_texCoord elsewhere.
const char* const kPositionLengthTextureColorVert = R"(
attribute vec4 a_position;
attribute vec2 a_texcoord;
attribute vec4 a_color;
varying lowp vec4 v_color;
varying mediump vec2 v_texcoord;
void main()
{
    v_color = vec4(a_color.rgb * a_color.a, a_color.a);
    v_texcoord = a_texcoord;
    gl_Position = ENG_MVPMatrix * a_position;
}
)";

// No precision line of its own: the prelude's medium precision applies.
const char* const kPositionLengthTextureColorFrag = R"(
varying vec4 v_color;
varying vec2 v_texcoord;
void main()
{
    // Inside the unit circle of the coordinate the colour shows; outside, transparent black.
    gl_FragColor = v_color * step(0.0, 1.0 - length(v_texcoord));
}
)";

// The distance sits in alpha; smoothstep gives 0 at or below 0.46, 1 at or above 0.54 and 0.5 at
// 0.5, a soft edge around the middle.
const char* const kDistanceFieldNormalFragMain = R"(
uniform vec4 u_textColor;
void main()
{
    float distance = texture2D(ENG_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, distance) * u_textColor.a;
    gl_FragColor = v_fragmentColor * vec4(u_textColor.rgb, alpha);
}
)";

// Inside the edge the text colour wins, outside the effect colour. The glow term mu starts once
// distance passes 0.25 (sqrt 0.5), e.g. distance 0.36 gives sqrt 0.6 and mu about 0.104 while
// alpha is still 0.
const char* const kDistanceFieldGlowFragMain = R"(
uniform vec4 u_effectColor;
uniform vec4 u_textColor;
void main()
{
    float distance = texture2D(ENG_Texture0, v_texCoord).a;
    float alpha = smoothstep(0.46, 0.54, distance);
    float mu = smoothstep(0.5, 1.0, sqrt(distance));
    vec4 color = u_effectColor * (1.0 - alpha) + u_textColor * alpha;
    gl_FragColor = v_fragmentColor * vec4(color.rgb, max(alpha, mu) * color.a);
}
)";

// The three weights sum to 1, so white stays white; alpha is kept unchanged.
const char* const kGrayScaleFragMain = R"(
void main()
{
    vec4 c = v_fragmentColor * texture2D(ENG_Texture0, v_texCoord);
    float grey = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b;
    gl_FragColor = vec4(grey, grey, grey, c.a);
}
)";

// Colour comes from u_textColor and coverage from the texture's alpha, with both tinted by the
// vertex colour.
const char* const kLabelNormalFragMain = R"(
uniform vec4 u_textColor;
void main()
{
    gl_FragColor = v_fragmentColor *
                   vec4(u_textColor.rgb, u_textColor.a * texture2D(ENG_Texture0, v_texCoord).a);
}
)";

// The font atlas keeps the glyph in alpha and the outline in red.
const char* const kLabelOutlineFragMain = R"(
uniform vec4 u_effectColor;
uniform vec4 u_textColor;
void main()
{
    vec4 texel = texture2D(ENG_Texture0, v_texCoord);
    float fontAlpha = texel.a;
    float outlineAlpha = texel.r;
    if (fontAlpha + outlineAlpha > 0.0) {
        vec4 color = u_textColor * fontAlpha + u_effectColor * (1.0 - fontAlpha);
        gl_FragColor = v_fragmentColor * vec4(color.rgb, max(fontAlpha, outlineAlpha) * color.a);
    } else {
        discard;
    }
}
)";

// ---- 3D programs -------------------------------------------------------------------------

const char* const k3DPositionVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying mediump vec2 TextureCoordOut;
void main()
{
    gl_Position = ENG_MVPMatrix * a_position;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

// The 3D programs' fragment stages are tinted by "u_color".
const char* const k3DColorVaryings = R"(
uniform vec4 u_color;
varying mediump vec2 TextureCoordOut;
)";

// Flat u_color, no texture read.
const char* const k3DColorFragMain = R"(
void main()
{
    gl_FragColor = u_color;
}
)";

// Samples with TextureCoordOut, whose y was flipped by the vertex stage.
const char* const k3DColorTextureFragMain = R"(
void main()
{
    gl_FragColor = texture2D(ENG_Texture0, TextureCoordOut) * u_color;
}
)";

// Skinning with a palette of 60 joints, three vec4 rows each. Up to four bones; a later
// weight counts only while the one before it is above zero.
const char* const kSkinningGlsl = R"(
attribute vec3 a_position;
attribute vec4 a_blendWeight;
attribute vec4 a_blendIndex;
const int SKINNING_JOINT_COUNT = 60;
uniform vec4 u_matrixPalette[SKINNING_JOINT_COUNT * 3];
vec4 matrixPalette1;
vec4 matrixPalette2;
vec4 matrixPalette3;
void addBone(float weight, float index)
{
    int row = int(index) * 3;
    matrixPalette1 += u_matrixPalette[row] * weight;
    matrixPalette2 += u_matrixPalette[row + 1] * weight;
    matrixPalette3 += u_matrixPalette[row + 2] * weight;
}
void blendPalette()
{
    matrixPalette1 = vec4(0.0);
    matrixPalette2 = vec4(0.0);
    matrixPalette3 = vec4(0.0);
    addBone(a_blendWeight[0], a_blendIndex[0]);
    if (a_blendWeight[1] > 0.0) {
        addBone(a_blendWeight[1], a_blendIndex[1]);
        if (a_blendWeight[2] > 0.0) {
            addBone(a_blendWeight[2], a_blendIndex[2]);
            if (a_blendWeight[3] > 0.0) {
                addBone(a_blendWeight[3], a_blendIndex[3]);
            }
        }
    }
}
vec4 skinPosition(vec3 position)
{
    vec4 p = vec4(position, 1.0);
    return vec4(dot(p, matrixPalette1), dot(p, matrixPalette2), dot(p, matrixPalette3), 1.0);
}
vec3 skinVector(vec3 v)
{
    return vec3(dot(v, matrixPalette1.xyz), dot(v, matrixPalette2.xyz), dot(v, matrixPalette3.xyz));
}
)";

// blendPalette must run first, as skinPosition reads the global palette rows it fills. a_position
// is declared by kSkinningGlsl, so this piece must follow it.
const char* const k3DSkinPositionTextureMain = R"(
attribute vec2 a_texCoord;
varying mediump vec2 TextureCoordOut;
void main()
{
    blendPalette();
    gl_Position = ENG_MVPMatrix * skinPosition(a_position);
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
}
)";

// Light vectors for the fragment stage. Without normal mapping they stay in eye space (the
// fragment stage reads the light directions itself); with it every vector is moved into the
// tangent frame of the vertex.
const char* const kLightVertexGlsl = R"(
#ifdef USE_NORMAL_MAPPING
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
varying vec3 v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourcePosition[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourcePosition[MAX_SPOT_LIGHT_NUM];
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#ifdef USE_NORMAL_MAPPING
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
varying vec3 v_spotLightDirection[MAX_SPOT_LIGHT_NUM];
#endif
#endif
#ifndef USE_NORMAL_MAPPING
varying vec3 v_normal;
#endif
varying mediump vec2 TextureCoordOut;

vec3 toTangentFrame(vec3 v, vec3 t, vec3 b, vec3 n)
{
#ifdef USE_NORMAL_MAPPING
    return vec3(dot(v, t), dot(v, b), dot(v, n));
#else
    return v;
#endif
}

void passLights(vec4 ePosition, vec3 eNormal, vec3 eTangent, vec3 eBinormal)
{
#ifdef USE_NORMAL_MAPPING
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
        v_dirLightDirection[i] =
            toTangentFrame(u_DirLightSourceDirection[i], eTangent, eBinormal, eNormal);
    }
#endif
#else
    v_normal = eNormal;
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        v_vertexToPointLightDirection[i] = toTangentFrame(
            u_PointLightSourcePosition[i] - ePosition.xyz, eTangent, eBinormal, eNormal);
    }
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        v_vertexToSpotLightDirection[i] = toTangentFrame(
            u_SpotLightSourcePosition[i] - ePosition.xyz, eTangent, eBinormal, eNormal);
#ifdef USE_NORMAL_MAPPING
        v_spotLightDirection[i] =
            toTangentFrame(u_SpotLightSourceDirection[i], eTangent, eBinormal, eNormal);
#endif
    }
#endif
}
)";

// Position and normal go into eye space for passLights. Without normal mapping the zero tangent
// and binormal are ignored by toTangentFrame. The eye-space position is then projected with
// ENG_PMatrix.
const char* const k3DPositionNormalMain = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;
#ifdef USE_NORMAL_MAPPING
attribute vec3 a_tangent;
attribute vec3 a_binormal;
#endif
void main()
{
    vec4 ePosition = ENG_MVMatrix * a_position;
    vec3 eNormal = normalize(ENG_NormalMatrix * a_normal);
#ifdef USE_NORMAL_MAPPING
    passLights(ePosition, eNormal, normalize(ENG_NormalMatrix * a_tangent),
               normalize(ENG_NormalMatrix * a_binormal));
#else
    passLights(ePosition, eNormal, vec3(0.0), vec3(0.0));
#endif
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = ENG_PMatrix * ePosition;
}
)";

// Needs kSkinningGlsl and kLightVertexGlsl ahead of it. skinVector uses only the xyz of each
// palette row, so normals, tangents and binormals are turned but not translated.
const char* const k3DSkinPositionNormalMain = R"(
attribute vec2 a_texCoord;
attribute vec3 a_normal;
#ifdef USE_NORMAL_MAPPING
attribute vec3 a_tangent;
attribute vec3 a_binormal;
#endif
void main()
{
    blendPalette();
    vec4 ePosition = ENG_MVMatrix * skinPosition(a_position);
    vec3 eNormal = normalize(ENG_NormalMatrix * skinVector(a_normal));
#ifdef USE_NORMAL_MAPPING
    passLights(ePosition, eNormal, normalize(ENG_NormalMatrix * skinVector(a_tangent)),
               normalize(ENG_NormalMatrix * skinVector(a_binormal)));
#else
    passLights(ePosition, eNormal, vec3(0.0), vec3(0.0));
#endif
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = ENG_PMatrix * ePosition;
}
)";

// Ambient, directional, point and spot lights summed per pixel.
const char* const kLightFragmentGlsl = R"(
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
uniform vec3 u_DirLightSourceColor[MAX_DIRECTIONAL_LIGHT_NUM];
#ifdef USE_NORMAL_MAPPING
varying vec3 v_dirLightDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#else
uniform vec3 u_DirLightSourceDirection[MAX_DIRECTIONAL_LIGHT_NUM];
#endif
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
uniform vec3 u_PointLightSourceColor[MAX_POINT_LIGHT_NUM];
uniform float u_PointLightSourceRangeInverse[MAX_POINT_LIGHT_NUM];
varying vec3 v_vertexToPointLightDirection[MAX_POINT_LIGHT_NUM];
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
uniform vec3 u_SpotLightSourceColor[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceInnerAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceOuterAngleCos[MAX_SPOT_LIGHT_NUM];
uniform float u_SpotLightSourceRangeInverse[MAX_SPOT_LIGHT_NUM];
varying vec3 v_vertexToSpotLightDirection[MAX_SPOT_LIGHT_NUM];
#ifdef USE_NORMAL_MAPPING
varying vec3 v_spotLightDirection[MAX_SPOT_LIGHT_NUM];
#else
uniform vec3 u_SpotLightSourceDirection[MAX_SPOT_LIGHT_NUM];
#endif
#endif
uniform vec3 u_AmbientLightSourceColor;
uniform vec4 u_color;
varying mediump vec2 TextureCoordOut;
#ifdef USE_NORMAL_MAPPING
uniform sampler2D u_normalTex;
#else
varying vec3 v_normal;
#endif

vec3 computeLighting(vec3 normal, vec3 toLight, vec3 lightColor, float attenuation)
{
    return lightColor * max(dot(normal, toLight), 0.0) * attenuation;
}

vec3 combinedLight()
{
#ifdef USE_NORMAL_MAPPING
    vec3 normal = normalize(2.0 * texture2D(u_normalTex, TextureCoordOut).xyz - 1.0);
#else
    vec3 normal = normalize(v_normal);
#endif
    vec3 light = u_AmbientLightSourceColor;
#if (MAX_DIRECTIONAL_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_DIRECTIONAL_LIGHT_NUM; ++i) {
#ifdef USE_NORMAL_MAPPING
        vec3 direction = normalize(v_dirLightDirection[i]);
#else
        vec3 direction = normalize(u_DirLightSourceDirection[i]);
#endif
        light += computeLighting(normal, -direction, u_DirLightSourceColor[i], 1.0);
    }
#endif
#if (MAX_POINT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_POINT_LIGHT_NUM; ++i) {
        vec3 scaled = v_vertexToPointLightDirection[i] * u_PointLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(scaled, scaled), 0.0, 1.0);
        light += computeLighting(normal, normalize(v_vertexToPointLightDirection[i]),
                                 u_PointLightSourceColor[i], attenuation);
    }
#endif
#if (MAX_SPOT_LIGHT_NUM > 0)
    for (int i = 0; i < MAX_SPOT_LIGHT_NUM; ++i) {
        vec3 scaled = v_vertexToSpotLightDirection[i] * u_SpotLightSourceRangeInverse[i];
        float attenuation = clamp(1.0 - dot(scaled, scaled), 0.0, 1.0);
        vec3 toLight = normalize(v_vertexToSpotLightDirection[i]);
#ifdef USE_NORMAL_MAPPING
        vec3 spotDirection = normalize(v_spotLightDirection[i]);
#else
        vec3 spotDirection = normalize(u_SpotLightSourceDirection[i]);
#endif
        attenuation *= smoothstep(u_SpotLightSourceOuterAngleCos[i],
                                  u_SpotLightSourceInnerAngleCos[i],
                                  dot(spotDirection, -toLight));
        light += computeLighting(normal, toLight, u_SpotLightSourceColor[i], attenuation);
    }
#endif
    return light;
}
)";

// The light vector's alpha is 1, so the output alpha is u_color's alone.
const char* const k3DColorNormalMain = R"(
void main()
{
    gl_FragColor = u_color * vec4(combinedLight(), 1.0);
}
)";

// Texel, tint and summed light multiplied; alpha again comes from texel and u_color only.
const char* const k3DColorNormalTextureMain = R"(
void main()
{
    gl_FragColor = texture2D(ENG_Texture0, TextureCoordOut) * u_color * vec4(combinedLight(), 1.0);
}
)";

// Only ENG_PMatrix is applied, so particle vertices must already carry any model and view
// transform.
const char* const k3DParticleVert = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
varying mediump vec2 TextureCoordOut;
varying lowp vec4 ParticleColor;
void main()
{
    ParticleColor = a_color;
    TextureCoordOut = vec2(a_texCoord.x, 1.0 - a_texCoord.y);
    gl_Position = ENG_PMatrix * a_position;
}
)";

// Matches the vertex stage's ParticleColor declaration.
const char* const kParticleColorVarying = "varying lowp vec4 ParticleColor;\n";

// Per-particle colour and the uniform tint both scale the texel.
const char* const k3DParticleTextureFragMain = R"(
void main()
{
    gl_FragColor = texture2D(ENG_Texture0, TextureCoordOut) * ParticleColor * u_color;
}
)";

// Untextured particles: per-particle colour times the tint.
const char* const k3DParticleColorFragMain = R"(
void main()
{
    gl_FragColor = ParticleColor * u_color;
}
)";

// Drawn at the far plane; the direction into the cube map turns with the camera.
const char* const k3DSkyboxVert = R"(
attribute vec3 a_position;
uniform mat4 u_cameraRot;
varying vec3 v_reflect;
void main()
{
    v_reflect = (u_cameraRot * vec4(a_position, 1.0)).xyz;
    gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
)";

// The cube map is sampled along the camera-turned direction from the vertex stage.
const char* const k3DSkyboxFrag = R"(
uniform samplerCube u_Env;
uniform vec4 u_color;
varying vec3 v_reflect;
void main()
{
    gl_FragColor = textureCube(u_Env, v_reflect) * u_color;
}
)";

// The normal is passed unchanged, so the fragment stage compares u_lightDir with it in the
// terrain's own coordinates.
const char* const k3DTerrainVert = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_normal;
varying mediump vec2 v_texCoord;
varying mediump vec3 v_normal;
void main()
{
    gl_Position = ENG_MVPMatrix * a_position;
    v_texCoord = a_texCoord;
    v_normal = a_normal;
}
)";

// Without an alpha map one texture; with one, four detail textures (each repeated by its
// detail size) mixed by the map's red, green, blue and inverted alpha; tinted by "u_color".
const char* const k3DTerrainFrag = R"(
uniform vec4 u_color;
uniform int u_has_alpha;
uniform int u_has_light_map;
uniform sampler2D u_alphaMap;
uniform sampler2D u_texture0;
uniform sampler2D u_texture1;
uniform sampler2D u_texture2;
uniform sampler2D u_texture3;
uniform sampler2D u_lightMap;
uniform float u_detailSize[4];
uniform vec3 u_lightDir;
varying mediump vec2 v_texCoord;
varying mediump vec3 v_normal;
void main()
{
    vec4 lightColor = u_has_light_map <= 0 ? vec4(1.0) : texture2D(u_lightMap, v_texCoord);
    float lightFactor = dot(-u_lightDir, v_normal);
    if (u_has_alpha <= 0) {
        gl_FragColor = texture2D(u_texture0, v_texCoord) * lightColor * lightFactor * u_color;
    } else {
        vec4 blend = texture2D(u_alphaMap, v_texCoord);
        vec4 color = texture2D(u_texture0, v_texCoord * u_detailSize[0]) * blend.r +
                     texture2D(u_texture1, v_texCoord * u_detailSize[1]) * blend.g +
                     texture2D(u_texture2, v_texCoord * u_detailSize[2]) * blend.b +
                     texture2D(u_texture3, v_texCoord * u_detailSize[3]) * (1.0 - blend.a);
        gl_FragColor = vec4(color.rgb * lightColor.rgb * lightFactor, 1.0) * u_color;
    }
}
)";

// Clears a camera's area to a colour at a chosen depth: positions are already in clip space.
const char* const kCameraClearVert = R"(
uniform float depth;
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec3 a_color;
varying mediump vec2 TextureCoordOut;
varying lowp vec4 ColorOut;
void main()
{
    TextureCoordOut = a_texCoord;
    ColorOut = vec4(a_color, 1.0);
    gl_Position = vec4(a_position.xy, depth, 1.0);
}
)";

// Writes the interpolated clear colour, with alpha fixed at 1 by the vertex stage.
const char* const kCameraClearFrag = R"(
varying mediump vec2 TextureCoordOut;
varying lowp vec4 ColorOut;
void main()
{
    gl_FragColor = ColorOut;
}
)";

// The sources made of shared pieces, joined once.
struct ComposedSources {
    // Pieces are appended in the order given; GLSL needs declarations before use, so each list
    // keeps shared declarations ahead of main.
    static std::string join(std::initializer_list<const char*> pieces) {
        std::string text;
        for (const char* piece : pieces) {
            text += piece;
        }
        return text;
    }
    // A low-precision fragment stage fed the colour and the texture coordinate.
    static std::string texColorFrag(const char* main) {
        // Precision line first, then both varyings, then the main piece.
        return join({kLowPrecision, kColorVarying, kTexCoordVarying, main});
    }

    // The usual 2D vertex stage with the full model-view-projection.
    std::string texColorVert =
        join({kTexColorAttributes, kColorVarying, kTexCoordVarying, kPositionTextureColorMain});
    // The same vertex stage with projection only, for vertices already in world space.
    std::string texColorNoMVPVert = join(
        {kTexColorAttributes, kColorVarying, kTexCoordVarying, kPositionTextureColorNoMVPMain});
    // Shared by the position-colour, point-size, no-MVP colour and uniform-colour entries.
    std::string colorFrag = join({kLowPrecision, kColorVarying, kVertexColorFragMain});
    // Texture-only fragment stage for kPositionTextureVert.
    std::string textureFrag = join({kLowPrecision, kTexCoordVarying, kPositionTextureFragMain});
    std::string textureUColorFrag =
        join({kLowPrecision, kTexCoordVarying, kPositionTextureUColorFragMain});
    // Each texColorFrag member differs from the others only in its main piece.
    std::string positionTextureColorFrag = texColorFrag(kPositionTextureColorFragMain);
    std::string alphaTestFrag = texColorFrag(kAlphaTestFragMain);
    std::string a8ColorFrag = texColorFrag(kA8ColorFragMain);
    std::string distanceFieldNormalFrag = texColorFrag(kDistanceFieldNormalFragMain);
    std::string distanceFieldGlowFrag = texColorFrag(kDistanceFieldGlowFragMain);
    // Written out instead of using texColorFrag so that it takes medium precision.
    std::string grayScaleFrag =
        join({kMediumPrecision, kColorVarying, kTexCoordVarying, kGrayScaleFragMain});
    std::string labelNormalFrag = texColorFrag(kLabelNormalFragMain);
    std::string labelOutlineFrag = texColorFrag(kLabelOutlineFragMain);

    // The 3D fragment stages carry no precision line of their own.
    std::string colorFrag3D = join({k3DColorVaryings, k3DColorFragMain});
    std::string colorTextureFrag3D = join({k3DColorVaryings, k3DColorTextureFragMain});
    // Skinning code first, so blendPalette and a_position exist before main.
    std::string skinPositionTextureVert = join({kSkinningGlsl, k3DSkinPositionTextureMain});
    std::string positionNormalVert = join({kLightVertexGlsl, k3DPositionNormalMain});
    // Skinning, then the light vertex code, then main, since main calls pieces from both.
    std::string skinPositionNormalVert =
        join({kSkinningGlsl, kLightVertexGlsl, k3DSkinPositionNormalMain});
    // Lighting declarations and combinedLight come before the main that calls it.
    std::string colorNormalFrag = join({kLightFragmentGlsl, k3DColorNormalMain});
    std::string colorNormalTextureFrag = join({kLightFragmentGlsl, k3DColorNormalTextureMain});
    // The tint uniform and the particle colour varying both precede main.
    std::string particleTextureFrag =
        join({k3DColorVaryings, kParticleColorVarying, k3DParticleTextureFragMain});
    std::string particleColorFrag =
        join({k3DColorVaryings, kParticleColorVarying, k3DParticleColorFragMain});
};

// Both statics are built once, on first call. The table's pointers stay valid because c lives
// until the program ends.
const BuiltinShader* makeTable() {
    static const ComposedSources c;
    // Entries are positional: builtinShader(i) returns the i-th, so this order fixes which index
    // names which program. Initialisers fewer than kBuiltinProgramCount would leave trailing
    // entries zeroed.
    static const BuiltinShader table[kBuiltinProgramCount] = {
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, c.texColorVert.c_str(),
         c.positionTextureColorFrag.c_str()},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, c.texColorNoMVPVert.c_str(),
         c.positionTextureColorFrag.c_str()},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, c.texColorVert.c_str(),
         c.alphaTestFrag.c_str()},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV, c.texColorNoMVPVert.c_str(),
         c.alphaTestFrag.c_str()},
        {GLProgram::SHADER_NAME_POSITION_COLOR, kPositionColorVert, c.colorFrag.c_str()},
        {GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE, kPositionColorTexAsPointsizeVert,
         c.colorFrag.c_str()},
        // The texture coordinate is passed on and left unread.
        {GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP, c.texColorNoMVPVert.c_str(),
         c.colorFrag.c_str()},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE, kPositionTextureVert, c.textureFrag.c_str()},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR, kPositionTextureVert,
         c.textureUColorFrag.c_str()},
        {GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR, c.texColorVert.c_str(),
         c.a8ColorFrag.c_str()},
        {GLProgram::SHADER_NAME_POSITION_U_COLOR, kPositionUColorVert, c.colorFrag.c_str()},
        {GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR, kPositionLengthTextureColorVert,
         kPositionLengthTextureColorFrag},
        {GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL, c.texColorVert.c_str(),
         c.distanceFieldNormalFrag.c_str()},
        {GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW, c.texColorVert.c_str(),
         c.distanceFieldGlowFrag.c_str()},
        {GLProgram::SHADER_NAME_POSITION_GRAYSCALE, c.texColorNoMVPVert.c_str(),
         c.grayScaleFrag.c_str()},
        {GLProgram::SHADER_NAME_LABEL_NORMAL, c.texColorVert.c_str(), c.labelNormalFrag.c_str()},
        {GLProgram::SHADER_NAME_LABEL_OUTLINE, c.texColorVert.c_str(), c.labelOutlineFrag.c_str()},
        {GLProgram::SHADER_3D_POSITION, k3DPositionVert, c.colorFrag3D.c_str()},
        {GLProgram::SHADER_3D_POSITION_TEXTURE, k3DPositionVert, c.colorTextureFrag3D.c_str()},
        {GLProgram::SHADER_3D_SKINPOSITION_TEXTURE, c.skinPositionTextureVert.c_str(),
         c.colorTextureFrag3D.c_str()},
        {GLProgram::SHADER_3D_POSITION_NORMAL, c.positionNormalVert.c_str(),
         c.colorNormalFrag.c_str()},
        {GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE, c.positionNormalVert.c_str(),
         c.colorNormalTextureFrag.c_str()},
        {GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE, c.skinPositionNormalVert.c_str(),
         c.colorNormalTextureFrag.c_str()},
        {GLProgram::SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE, c.positionNormalVert.c_str(),
         c.colorNormalTextureFrag.c_str()},
        {GLProgram::SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE, c.skinPositionNormalVert.c_str(),
         c.colorNormalTextureFrag.c_str()},
        {GLProgram::SHADER_3D_PARTICLE_TEXTURE, k3DParticleVert, c.particleTextureFrag.c_str()},
        {GLProgram::SHADER_3D_PARTICLE_COLOR, k3DParticleVert, c.particleColorFrag.c_str()},
        {GLProgram::SHADER_3D_SKYBOX, k3DSkyboxVert, k3DSkyboxFrag},
        {GLProgram::SHADER_3D_TERRAIN, k3DTerrainVert, k3DTerrainFrag},
        {GLProgram::SHADER_CAMERA_CLEAR, kCameraClearVert, kCameraClearFrag},
    };
    return table;
}

}  // namespace

// The table pointer is fetched once and cached. type is an unchecked array index, so it must lie
// in 0 .. kBuiltinProgramCount - 1.
const BuiltinShader& builtinShader(int type) {
    static const BuiltinShader* table = makeTable();
    return table[type];
}

// This entry is kept outside the table and is reached only through this call, not by index.
const BuiltinShader& untintedSpriteShader() {
    // The same fragment stage as "ShaderPositionTexture", so the same precision as the sprite
    // program's.
    static const std::string fragment =
        ComposedSources::join({kLowPrecision, kTexCoordVarying, kPositionTextureFragMain});
    // Built once on first call; fragment is static, so its c_str pointer stays valid with the
    // entry.
    static const BuiltinShader shader = {"ShaderPositionTexture_noMVP", kPositionTextureNoMVPVert,
                                         fragment.c_str()};
    return shader;
}

}  // namespace engine
