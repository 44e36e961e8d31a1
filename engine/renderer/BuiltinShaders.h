#pragma once
// GLSL ES 1.00 sources of the thirty built-in programs, indexed by program type (0 to 29, the
// order of GLProgramCache's table). The engine prelude (precision, built-in uniforms) is added
// by GLProgram when compiling; the light programs (types 20 to 24) also get the light-count
// macros from GLProgramCache.

namespace engine {

constexpr int kBuiltinProgramCount = 30;

struct BuiltinShader {
    const char* name;
    const char* vertex;
    const char* fragment;
};

// The sources of program `type`; type must be in 0 to kBuiltinProgramCount - 1.
const BuiltinShader& builtinShader(int type);

// "ShaderPositionTextureColor_noMVP" without its vertex colour: the texture alone. Texture ×
// opaque white is the texture, so the renderer draws batches whose every vertex is opaque
// white with it and saves the colour's interpolation and multiply in every fragment. Not one
// of the cache's programs: nothing asks for it by name.
const BuiltinShader& untintedSpriteShader();

}  // namespace engine
