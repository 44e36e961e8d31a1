/*
 * Turns a ParticleSystem's live particles into textured, coloured quads for the renderer, and
 * builds such systems from a property-list dictionary. Initialisation sizes three parallel stores
 * to the total particle count: the base class's particle arrays, the CPU quad array with its fixed
 * index pattern, and the GL vertex and index buffers, with a VAO where supported. Each update the
 * base class calls updateParticleQuads to place and colour one quad per live particle, then
 * postStep to copy the quads into the vertex buffer; draw queues a quad command over the first
 * _particleCount quads. Texture coordinates are written separately, for every slot, whenever the
 * texture or its rect changes.
 */
#include "engine/scene/ParticleSystemQuad.h"

#include "engine/core/Base64.h"
#include "engine/core/Configuration.h"
#include "engine/core/DirectorServices.h"
#include "engine/core/FileUtils.h"
#include "engine/core/StringUtils.h"
#include "engine/core/ZipUtils.h"
#include "engine/log/Log.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/GLProgramState.h"
#include "engine/renderer/Image.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/TextureCache.h"
#include "engine/scene/SceneServices.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace engine {

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr size_t kQuadBytes = sizeof(V3F_C4B_T2F_Quad);
constexpr size_t kIndicesPerQuad = 6;

template <class T>
MallocBuffer<T> zeroed(int count) {
    // calloc zero-fills, so slots never written hold all-zero quads; a count of zero still asks
    // for one element.
    return MallocBuffer<T>(
        static_cast<T*>(std::calloc(static_cast<size_t>(count ? count : 1), sizeof(T))));
}

// Effects in files hold at most this many particles; a larger count is a damaged or hostile
// file, not an effect (its arrays alone would take megabytes per thousand).
constexpr int kMaxParticlesInFile = 100000;

// A missing key reads as 0, 0 or an empty string; present values go through the Value conversions.
float number(const ValueMap& dictionary, const char* key) {
    auto it = dictionary.find(key);
    return it == dictionary.end() ? 0.0f : it->second.asFloat();
}

int integer(const ValueMap& dictionary, const char* key) {
    auto it = dictionary.find(key);
    return it == dictionary.end() ? 0 : it->second.asInt();
}

std::string text(const ValueMap& dictionary, const char* key) {
    auto it = dictionary.find(key);
    return it == dictionary.end() ? std::string() : it->second.asString();
}

Color4F colour(const ValueMap& dictionary, const std::string& prefix) {
    // The four keys are the prefix plus a channel name, such as startColorRed.
    return Color4F(number(dictionary, (prefix + "Red").c_str()),
                   number(dictionary, (prefix + "Green").c_str()),
                   number(dictionary, (prefix + "Blue").c_str()),
                   number(dictionary, (prefix + "Alpha").c_str()));
}

// An image embedded in the list: base64 of the (usually gzipped) file.
Image* embeddedImage(const std::string& encoded) {
    unsigned char* decoded = nullptr;
    const int decodedLength = base64Decode(reinterpret_cast<const unsigned char*>(encoded.data()),
                                           static_cast<unsigned int>(encoded.size()), &decoded);
    // The decoded bytes are owned here from the start, so each early return frees them.
    MallocBuffer<unsigned char> bytes(decoded);
    if (decodedLength <= 0 || !bytes) return nullptr;
    MallocBuffer<unsigned char> inflated;
    // Input that is not gzipped goes to the image as decoded; gzipped input is inflated first and
    // the inflated length used instead.
    ssize_t length = decodedLength;
    if (ZipUtils::isGZipBuffer(bytes.get(), decodedLength)) {
        unsigned char* out = nullptr;
        length = ZipUtils::inflateMemory(bytes.get(), decodedLength, &out);
        inflated.reset(out);
        if (length <= 0 || !inflated) return nullptr;
    }
    auto* image = new (std::nothrow) Image();
    const unsigned char* data = inflated ? inflated.get() : bytes.get();
    if (!image || !image->initWithImageData(data, length)) {
        delete image;
        return nullptr;
    }
    // The caller receives the Image and must release it.
    return image;
}

}  // namespace

bool ParticleSystemQuad::initWithDictionary(const ValueMap& dictionary,
                                            const std::string& dirname) {
    // Both checks run before initWithTotalParticles, so a rejected dictionary allocates nothing
    // and leaves the object as it was.
    const int total = integer(dictionary, "maxParticles");
    if (total <= 0 || total > kMaxParticlesInFile) {
        log("ParticleSystemQuad: not a particle list (maxParticles %d)", total);
        return false;
    }
    const int mode = integer(dictionary, "emitterType");
    if (mode != static_cast<int>(Mode::GRAVITY) && mode != static_cast<int>(Mode::RADIUS)) {
        log("ParticleSystemQuad: unknown emitter type %d", mode);
        return false;
    }
    if (!initWithTotalParticles(total)) return false;

    _angle = number(dictionary, "angle");
    _angleVar = number(dictionary, "angleVariance");
    _duration = number(dictionary, "duration");
    // The blend factors are taken raw; setTexture at the end may still change them through
    // updateBlendFunc.
    _blendFunc.src = static_cast<uint32_t>(integer(dictionary, "blendFuncSource"));
    _blendFunc.dst = static_cast<uint32_t>(integer(dictionary, "blendFuncDestination"));
    _startColor = colour(dictionary, "startColor");
    _startColorVar = colour(dictionary, "startColorVariance");
    _endColor = colour(dictionary, "finishColor");
    _endColorVar = colour(dictionary, "finishColorVariance");
    _startSize = number(dictionary, "startParticleSize");
    _startSizeVar = number(dictionary, "startParticleSizeVariance");
    _endSize = number(dictionary, "finishParticleSize");
    _endSizeVar = number(dictionary, "finishParticleSizeVariance");
    // The source position keys set the node's own position; _sourcePosition keeps its value.
    setPosition(number(dictionary, "sourcePositionx"), number(dictionary, "sourcePositiony"));
    _posVar = Vec2(number(dictionary, "sourcePositionVariancex"),
                   number(dictionary, "sourcePositionVariancey"));
    _startSpin = number(dictionary, "rotationStart");
    _startSpinVar = number(dictionary, "rotationStartVariance");
    _endSpin = number(dictionary, "rotationEnd");
    _endSpinVar = number(dictionary, "rotationEndVariance");
    // mode was checked above to be one of the two enum values.
    _emitterMode = static_cast<Mode>(mode);
    if (_emitterMode == Mode::GRAVITY) {
        _gravity = Vec2(number(dictionary, "gravityx"), number(dictionary, "gravityy"));
        _speed = number(dictionary, "speed");
        _speedVar = number(dictionary, "speedVariance");
        _radialAccel = number(dictionary, "radialAcceleration");
        _radialAccelVar = number(dictionary, "radialAccelVariance");
        _tangentialAccel = number(dictionary, "tangentialAcceleration");
        _tangentialAccelVar = number(dictionary, "tangentialAccelVariance");
        _rotationIsDir = integer(dictionary, "rotationIsDir") != 0;
    } else {
        // maxRadius becomes the start radius and minRadius the end radius.
        _startRadius = number(dictionary, "maxRadius");
        _startRadiusVar = number(dictionary, "maxRadiusVariance");
        _endRadius = number(dictionary, "minRadius");
        _endRadiusVar = number(dictionary, "minRadiusVariance");
        _rotatePerSecond = number(dictionary, "rotatePerSecond");
        _rotatePerSecondVar = number(dictionary, "rotatePerSecondVariance");
    }
    _life = number(dictionary, "particleLifespan");
    _lifeVar = number(dictionary, "particleLifespanVariance");
    // The rate keeps the pool full at steady state: 150 particles living 2 seconds give 75 per
    // second.
    _emissionRate = static_cast<float>(_totalParticles) / _life;

    // The texture comes last, after the blend factors, so updateBlendFunc judges the loaded blend
    // against it.
    loadTexture(text(dictionary, "textureFileName"), text(dictionary, "textureImageData"), dirname);
    return true;
}

void ParticleSystemQuad::loadTexture(const std::string& name, const std::string& embedded,
                                     const std::string& dirname) {
    // Without a scene texture cache no texture is loaded and the current one stays.
    TextureCache* cache = _services->getSceneTextureCache();
    if (!cache) return;
    Texture2D* texture = nullptr;
    if (!name.empty()) {
        // The name is looked up beside the list first, then as the file utilities resolve it.
        FileUtils* files = FileUtils::getInstance();
        const std::string beside = dirname + name;
        // dirname ends in a slash, so beside is a plain concatenation.
        if (!dirname.empty() && files->isFileExist(beside))
            texture = cache->addImage(beside);
        else if (files->isFileExist(name))
            texture = cache->addImage(name);
    }
    // The embedded image is tried only when no named file gave a texture.
    if (!texture && !embedded.empty()) {
        Image* image = embeddedImage(embedded);
        if (image) {
            // A list with no texture name stores the image under a fixed key.
            texture = cache->addImage(image, name.empty() ? "particle-embedded" : name);
            // This drops the reference embeddedImage handed over.
            image->release();
        } else {
            log("ParticleSystemQuad: the embedded texture cannot be decoded");
        }
    }
    if (texture) setTexture(texture);
}

// Example: 300.0 becomes 300 and keeps 44; -1.0 becomes 255; NaN or anything of size 2^31 or more
// gives 0.
static uint8_t lowByte(float value) {
    // Truncated to an integer and kept as its low byte; out-of-range colours wrap rather
    // than reach an undefined conversion.
    if (!(std::fabs(value) < 2147483648.0f)) return 0;
    return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(value)) & 0xFFu);
}

ParticleSystemQuad* ParticleSystemQuad::create() {
    return createWithTotalParticles(DEFAULT_TOTAL_PARTICLES);
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int numberOfParticles) {
    ParticleSystemQuad* system = new (std::nothrow) ParticleSystemQuad();
    // On success the new system is autoreleased; on any failure it is deleted and null returned.
    if (system && system->initWithTotalParticles(numberOfParticles)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile) {
    FileUtils* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(plistFile);
    const ValueMap dictionary = files->getValueMapFromFile(path);
    const size_t slash = path.rfind('/');
    // dirname keeps the trailing slash: a path a/b/fire.plist gives a/b/, a bare name gives an
    // empty string.
    const std::string dirname = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    ParticleSystemQuad* system = new (std::nothrow) ParticleSystemQuad();
    // initWithDictionary rejects a dictionary without a positive maxParticles, which includes an
    // empty one.
    if (system && system->initWithDictionary(dictionary, dirname)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystemQuad::~ParticleSystemQuad() {
    if (_vao) {
        GL::bindVAO(0);
        _vao.reset();
    }
}

bool ParticleSystemQuad::initWithTotalParticles(int numberOfParticles) {
    // The base class sizes the particle arrays first; quads, indices and GL buffers are then sized
    // to the same total.
    if (!ParticleSystem::initWithTotalParticles(numberOfParticles)) return false;
    if (!allocMemory()) return false;
    initIndices();
    setupBuffers();
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(
        GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP));
    return true;
}

bool ParticleSystemQuad::allocMemory() {
    // The old arrays are freed first; the new ones are kept only if both could be had.
    _quads.reset();
    _indices.reset();
    auto quads = zeroed<V3F_C4B_T2F_Quad>(_totalParticles);
    auto indices = zeroed<uint16_t>(_totalParticles * static_cast<int>(kIndicesPerQuad));
    if (!quads || !indices) return false;
    _quads = std::move(quads);
    _indices = std::move(indices);
    return true;
}

void ParticleSystemQuad::initIndices() {
    uint16_t* indices = _indices.get();
    // Quad i uses vertices 4i to 4i+3 as triangles (0,1,2) and (3,2,1): slot 2 gets 8, 9, 10, 11,
    // 10, 9.
    for (int i = 0; i < _totalParticles; ++i) {
        // The pattern wraps past 16384 slots, as a 16-bit index must.
        const auto base = static_cast<uint16_t>(4 * i);
        uint16_t* six = indices + kIndicesPerQuad * static_cast<size_t>(i);
        six[0] = base;
        six[1] = static_cast<uint16_t>(base + 1);
        six[2] = static_cast<uint16_t>(base + 2);
        six[3] = static_cast<uint16_t>(base + 3);
        six[4] = static_cast<uint16_t>(base + 2);
        six[5] = static_cast<uint16_t>(base + 1);
    }
}

void ParticleSystemQuad::setupBuffers() {
    const bool useVAO = Configuration::getInstance()->supportsShareableVAO();
    // Any previous VAO and buffers are unbound and replaced, so this can run again after a resize.
    if (_vao) GL::bindVAO(0);
    _vao.reset();
    _vertexBuffer.reset();
    _indexBuffer.reset();
    if (useVAO) {
        gles::genVertexArraysOES(1, _vao.receive());
        GL::bindVAO(_vao.get());
    }
    gles::genBuffers(1, _vertexBuffer.receive());
    gles::genBuffers(1, _indexBuffer.receive());
    const auto total = static_cast<size_t>(_totalParticles);
    gles::bindBuffer(GL_ARRAY_BUFFER, _vertexBuffer.get());
    // The vertex buffer is sized for every slot and filled from _quads now; postStep overwrites it
    // each frame.
    gles::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * total), _quads.get(),
                     GL_DYNAMIC_DRAW);
    // With a VAO the attribute layout is recorded in it here: two floats of position, four
    // normalised bytes of colour and two floats of texture coordinates per vertex.
    if (useVAO) {
        constexpr GLsizei stride = sizeof(V3F_C4B_T2F);
        gles::enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_POSITION);
        gles::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(kVertexPositionOffset));
        gles::enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_COLOR);
        gles::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE,
                                  stride, reinterpret_cast<void*>(kVertexColorOffset));
        gles::enableVertexAttribArray(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        gles::vertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(kVertexTexCoordOffset));
    }
    gles::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer.get());
    gles::bufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(sizeof(uint16_t) * kIndicesPerQuad * total),
                     _indices.get(), GL_STATIC_DRAW);
    // The VAO is unbound before the element buffer, so the VAO keeps its element binding;
    // unbinding in the other order would clear it.
    if (useVAO) GL::bindVAO(0);
    gles::bindBuffer(GL_ARRAY_BUFFER, 0);
    gles::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void ParticleSystemQuad::setTexture(Texture2D* texture) {
    const Size size = texture ? texture->getContentSize() : Size::ZERO;
    setTextureWithRect(texture, Rect(0, 0, size.width, size.height));
}

void ParticleSystemQuad::setTextureWithRect(Texture2D* texture, const Rect& rect) {
    // The base setter, and with it updateBlendFunc, runs only when the GL texture name changes or
    // either side is null; the rect is applied every time.
    if (!_texture || !texture || texture->getName() != _texture->getName())
        ParticleSystem::setTexture(texture);
    initTexCoordsWithRect(rect);
}

void ParticleSystemQuad::updateTexCoords() {
    if (!_texture) return;
    const Size size = _texture->getContentSize();
    initTexCoordsWithRect(Rect(0, 0, size.width, size.height));
}

void ParticleSystemQuad::initTexCoordsWithRect(const Rect& pointRect) {
    if (!_quads) return;
    // The rect is in points; the content scale turns it into pixels, which are divided by the
    // texture's pixel size. With scale 2, rect (0, 0, 32, 32) and a 64 by 64 texture, u runs from
    // 0 to 1 and v from 1 at the bottom to 0 at the top.
    const float scale = DirectorServices::get().getContentScaleFactor();
    const float x = pointRect.origin.x * scale;
    const float y = pointRect.origin.y * scale;
    const float w = pointRect.size.width * scale;
    const float h = pointRect.size.height * scale;
    float wide = pointRect.size.width;
    float high = pointRect.size.height;
    // Without a texture the divisors are the rect's own point size.
    if (_texture) {
        wide = static_cast<float>(_texture->getPixelsWide());
        high = static_cast<float>(_texture->getPixelsHigh());
    }
    const float left = x / wide;
    const float bottom = (y + h) / high;
    const float right = (x + w) / wide;
    const float top = y / high;
    V3F_C4B_T2F_Quad* quads = _quads.get();
    // Every slot gets the same coordinates, live or not, so particles born later need none
    // written.
    for (int i = 0; i < _totalParticles; ++i) {
        quads[i].bl.texCoords = {left, bottom};
        quads[i].br.texCoords = {right, bottom};
        quads[i].tl.texCoords = {left, top};
        quads[i].tr.texCoords = {right, top};
    }
}

void ParticleSystemQuad::setTotalParticles(int totalParticles) {
    if (totalParticles < 0) return;
    // Growing past the allocated room rebuilds every store and discards the live particles;
    // otherwise only the limit moves.
    if (totalParticles > _allocatedParticles) {
        _particleData.release();
        _particleCount = 0;
        if (!_particleData.init(static_cast<uint32_t>(totalParticles))) {
            // No particle storage is left: nothing may be emitted until a later call succeeds.
            _allocatedParticles = 0;
            return;
        }
        auto quads = zeroed<V3F_C4B_T2F_Quad>(totalParticles);
        auto indices = zeroed<uint16_t>(totalParticles * static_cast<int>(kIndicesPerQuad));
        const bool complete = quads && indices;
        // Whichever array could be had replaces the old one (a larger one serves the old room).
        if (quads) _quads = std::move(quads);
        if (indices) _indices = std::move(indices);
        // On a partial failure both counts keep their old values, which every array still covers,
        // and the rate and reset below are skipped.
        if (!complete) return;
        _allocatedParticles = totalParticles;
        _totalParticles = totalParticles;
        initIndices();
        setupBuffers();
        updateTexCoords();
    } else {
        _totalParticles = totalParticles;
    }
    // The rate is recomputed from the new total and every live particle dies at the next update.
    _emissionRate = static_cast<float>(_totalParticles) / _life;
    resetSystem();
}

std::string ParticleSystemQuad::getDescription() const {
    return StringUtils::format("<ParticleSystemQuad | Tag = %d, Total Particles = %d>", _tag,
                               _totalParticles);
}

void ParticleSystemQuad::updateParticleQuads() {
    if (_particleCount <= 0) return;
    // One quad is written per live particle, indexed like the particle arrays.
    const Vec2 current = referencePosition();
    const ParticleData& p = _particleData;
    const float* posx = p.posx.get();
    const float* posy = p.posy.get();
    const float* startX = p.startPosX.get();
    const float* startY = p.startPosY.get();
    V3F_C4B_T2F_Quad* quads = _quads.get();

    Mat4 worldToNode;
    Vec3 p1;
    // In FREE mode the current reference and each start point are both taken into node space and
    // their difference subtracted, so a particle stays where it was born in the world while the
    // emitter moves, scales or rotates.
    if (_positionType == PositionType::FREE) {
        worldToNode = getWorldToNodeTransform();
        worldToNode.transformPoint(Vec3(current.x, current.y, 0), &p1);
    }
    for (int i = 0; i < _particleCount; ++i) {
        Vec2 centre(posx[i], posy[i]);
        if (_positionType == PositionType::FREE) {
            Vec3 p2;
            worldToNode.transformPoint(Vec3(startX[i], startY[i], 0), &p2);
            centre -= Vec2(p1.x - p2.x, p1.y - p2.y);
        } else if (_positionType == PositionType::RELATIVE) {
            // RELATIVE does the same in parent space without a transform: born with the emitter at
            // (100, 0) and drawn with it at (130, 0), the centre shifts by -30 in x. GROUPED
            // leaves positions as they are.
            centre -= Vec2(current.x - startX[i], current.y - startY[i]);
        }
        // Each quad is a square of side size, turned by -rotation degrees about the centre: size
        // 10 and rotation 0 put the bottom-left corner at centre minus (5, 5).
        const float half = p.size.get()[i] * 0.5f;
        const float angle = -p.rotation.get()[i] * kDegreesToRadians;
        const float cr = std::cos(angle);
        const float sr = std::sin(angle);
        const float x1 = -half;
        const float y1 = -half;
        const float x2 = half;
        const float y2 = half;
        V3F_C4B_T2F_Quad& quad = quads[i];
        quad.bl.vertices.x = x1 * cr - y1 * sr + centre.x;
        quad.bl.vertices.y = x1 * sr + y1 * cr + centre.y;
        quad.br.vertices.x = x2 * cr - y1 * sr + centre.x;
        quad.br.vertices.y = x2 * sr + y1 * cr + centre.y;
        quad.tr.vertices.x = x2 * cr - y2 * sr + centre.x;
        quad.tr.vertices.y = x2 * sr + y2 * cr + centre.y;
        quad.tl.vertices.x = x1 * cr - y2 * sr + centre.x;
        quad.tl.vertices.y = x1 * sr + y2 * cr + centre.y;
    }

    const float* r = p.colorR.get();
    const float* g = p.colorG.get();
    const float* b = p.colorB.get();
    const float* a = p.colorA.get();
    for (int i = 0; i < _particleCount; ++i) {
        const float alpha = a[i];
        // With _opacityModifyRGB the colour is premultiplied by alpha: red 1 and alpha 0.5 give
        // 127 and 127.
        const float scale = _opacityModifyRGB ? alpha * 255.0f : 255.0f;
        const Color4B colour(lowByte(r[i] * scale), lowByte(g[i] * scale), lowByte(b[i] * scale),
                             lowByte(alpha * 255.0f));
        quads[i].bl.colors = colour;
        quads[i].br.colors = colour;
        quads[i].tl.colors = colour;
        quads[i].tr.colors = colour;
    }
}

void ParticleSystemQuad::postStep() {
    if (!_vertexBuffer) return;
    gles::bindBuffer(GL_ARRAY_BUFFER, _vertexBuffer.get());
    // The whole quad array is uploaded, dead slots included, sized by _totalParticles.
    gles::bufferSubData(GL_ARRAY_BUFFER, 0,
                        static_cast<GLsizeiptr>(kQuadBytes * static_cast<size_t>(_totalParticles)),
                        _quads.get());
    gles::bindBuffer(GL_ARRAY_BUFFER, 0);
}

void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
    // Without a texture there is nothing defined to show, so nothing is queued.
    if (_particleCount <= 0 || !_texture) return;
    // The command draws only the first _particleCount quads, the packed live range.
    _quadCommand.init(_globalZOrder, _texture->getName(), getGLProgramState(), _blendFunc,
                      _quads.get(), _particleCount, transform, flags);
    renderer->addCommand(&_quadCommand);
}

}  // namespace engine
