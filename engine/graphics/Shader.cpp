/*
 * Turns the GLSL text of a shader part into linked GL programs and readies GL for a draw. Register
 * only stores text under a name; the GL work waits for Use, which narrows the material's keywords
 * to those the part declares and looks that combination up in variants_. On a miss it compiles,
 * links and lists the active uniforms; later calls reuse the list and only refill the values.
 * Uniform values, textures and render state outlast a draw in GL, so Use sets them again each time
 * and has to run just before the draw it serves.
 */
#include "engine/graphics/Shader.h"

#include <GLES3/gl32.h>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <unordered_map>
#include <variant>

#include "engine/core/Log.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/GraphicsContext.h"
#include "engine/graphics/Material.h"

namespace Engine {
namespace {

// Worked out from a uniform's name once, when its program is linked, so that the loop run for each
// draw switches on a number instead of comparing strings. None sends the uniform to the material
// lookup.
enum class BuiltIn {
    None,
    ObjectToWorld,
    WorldToObject,
    MatrixV,
    MatrixP,
    MatrixVP,
    MatrixMV,
    MatrixMVP,
    MatrixInvV,
    MatrixInvP,
    MatrixInvVP,
    WorldSpaceCameraPos,
    ScreenParams,
    ProjectionParams
};

// The match is exact, so an array suffix such as "[0]" has to be cut off before the call.
BuiltIn BuiltInOf(const std::string& name) {
    static const std::unordered_map<std::string, BuiltIn> kNames = {
        {"_ObjectToWorld", BuiltIn::ObjectToWorld},
        {"_WorldToObject", BuiltIn::WorldToObject},
        {"_MatrixV", BuiltIn::MatrixV},
        {"_MatrixP", BuiltIn::MatrixP},
        {"_MatrixVP", BuiltIn::MatrixVP},
        {"_MatrixMV", BuiltIn::MatrixMV},
        {"_MatrixMVP", BuiltIn::MatrixMVP},
        {"_MatrixInvV", BuiltIn::MatrixInvV},
        {"_MatrixInvP", BuiltIn::MatrixInvP},
        {"_MatrixInvVP", BuiltIn::MatrixInvVP},
        {"_WorldSpaceCameraPos", BuiltIn::WorldSpaceCameraPos},
        {"_ScreenParams", BuiltIn::ScreenParams},
        {"_ProjectionParams", BuiltIn::ProjectionParams},
    };
    auto found = kNames.find(name);
    return found == kNames.end() ? BuiltIn::None : found->second;
}

struct Registry {
    std::unordered_map<std::string, std::shared_ptr<Shader>> shaders;
};

// A function-local static is built at the first call, so a shader registered during static
// initialisation in another source file still finds the table ready. The table shares ownership,
// which keeps a registered shader alive until its name is registered again.
Registry& Shaders() {
    static Registry registry;
    return registry;
}

// Put the defines after the #version line, which must stay first.
std::string Preprocess(const std::string& source, const std::vector<std::string>& defines) {
    std::string version = "#version 300 es\n";
    std::string body = source;
    const std::size_t start = source.find_first_not_of(" \t\r\n");
    // Only white space may come before the version line, and it is dropped. For "\n#version 320
    // es\nvoid main..." start is 1 and end is 16, so version takes the 16 characters from 1 with
    // their newline, and body begins at 17.
    if (start != std::string::npos && source.compare(start, 8, "#version") == 0) {
        const std::size_t end = source.find('\n', start);
        // When the text ends without a newline it is all version line: one is added so that the
        // first #define starts on its own line, and the body is empty.
        version =
            end == std::string::npos ? source.substr(start) + "\n" : source.substr(start, end - start + 1);
        body = end == std::string::npos ? std::string() : source.substr(end + 1);
    }
    std::string result = version;
    // The keywords are defined without a value, so shader text tests them with #ifdef or
    // defined().
    for (const std::string& keyword : defines)
        result += "#define " + keyword + "\n";
    return result + body;
}

// Gives back an empty object on failure and describes the failure in log. On success log is left
// as it was, which Use depends on: it takes an empty log to mean that all steps worked.
GLObject Compile(GLenum stage, const std::string& source, std::string& log) {
    GLObject shader(GLKind::Shader, glCreateShader(stage));
    const char* text = source.c_str();
    // The null length array tells GL that the text ends at its zero character. GL copies the text
    // during the call, so the pointer need not outlive it.
    glShaderSource(shader.get(), 1, &text, nullptr);
    glCompileShader(shader.get());
    GLint ok = GL_FALSE;
    glGetShaderiv(shader.get(), GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader.get(), GL_INFO_LOG_LENGTH, &length);
        // The reported length counts the closing zero and is 0 when there is no log, so the buffer
        // gets at least one character. Reading it back through c_str() drops the padding.
        std::string info(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader.get(), length, nullptr, info.data());
        // The stage prefix keeps log non-empty even if the driver reports no text; otherwise a
        // failed compile would pass for a good one.
        log = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " stage: " + info.c_str();
        return {};
    }
    return shader;
}

GLenum ToGL(CompareFunction f) {
    switch (f) {
        case CompareFunction::Never:
            return GL_NEVER;
        case CompareFunction::Less:
            return GL_LESS;
        case CompareFunction::Equal:
            return GL_EQUAL;
        case CompareFunction::LEqual:
            return GL_LEQUAL;
        case CompareFunction::Greater:
            return GL_GREATER;
        case CompareFunction::NotEqual:
            return GL_NOTEQUAL;
        case CompareFunction::GEqual:
            return GL_GEQUAL;
        case CompareFunction::Always:
            return GL_ALWAYS;
    }
    // Reached only by a value outside the enum; it falls back to the same test that RenderState
    // starts with.
    return GL_LEQUAL;
}

GLenum ToGL(BlendFactor f) {
    switch (f) {
        case BlendFactor::Zero:
            return GL_ZERO;
        case BlendFactor::One:
            return GL_ONE;
        case BlendFactor::SrcColor:
            return GL_SRC_COLOR;
        case BlendFactor::OneMinusSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case BlendFactor::SrcAlpha:
            return GL_SRC_ALPHA;
        case BlendFactor::OneMinusSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case BlendFactor::DstColor:
            return GL_DST_COLOR;
        case BlendFactor::OneMinusDstColor:
            return GL_ONE_MINUS_DST_COLOR;
        case BlendFactor::DstAlpha:
            return GL_DST_ALPHA;
        case BlendFactor::OneMinusDstAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
    }
    return GL_ONE;
}

// Sets each piece of state in both directions, on and off, because GL keeps whatever the previous
// draw left behind.
void ApplyState(const RenderState& state) {
    if (state.cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
    } else {
        // The inequality works as an exclusive or. Back without inversion is true != false, so
        // back faces are culled; Back with inversion is true != true, so front faces are. Front
        // swaps the same way, and Off was handled above, so inversion does not touch it.
        const bool back = (state.cull == CullMode::Back) != Graphics::GetInvertCulling();
        glEnable(GL_CULL_FACE);
        glCullFace(back ? GL_BACK : GL_FRONT);
    }
    // The test stays enabled even for Always, because GL writes no depth while the depth test is
    // disabled.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(ToGL(state.depthTest));
    glDepthMask(state.depthWrite ? GL_TRUE : GL_FALSE);
    if (state.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(ToGL(state.blend->src), ToGL(state.blend->dst));
    } else {
        glDisable(GL_BLEND);
    }
    // RenderState has no colour mask, so the full mask is put back in case earlier GL calls
    // narrowed it.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// 1 x 1 (x 1) white textures for samplers that the material leaves unset.
struct DefaultTextures {
    GLObject white2D;
    GLObject white3D;
};

// Both textures are made together, so checking the 2D one covers the 3D one as well. Making them
// binds them on the active unit, which is why Use selects the sampler's unit before it calls this
// and binds its final choice afterwards.
DefaultTextures& Defaults() {
    static DefaultTextures defaults;
    if (!defaults.white2D) {
        const std::uint8_t white[4] = {255, 255, 255, 255};
        defaults.white2D = GLObject::Make(GLKind::Texture);
        glBindTexture(GL_TEXTURE_2D, defaults.white2D.get());
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        // GL's default minifying filter expects mipmaps. With only level 0 present the texture
        // would count as incomplete and sample as black instead of white.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        defaults.white3D = GLObject::Make(GLKind::Texture);
        glBindTexture(GL_TEXTURE_3D, defaults.white3D.get());
        glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, 1, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return defaults;
}

// Writes to the program in use, so glUseProgram has to come first. glm stores its columns one
// after another, as GL expects, hence no transpose; the local copy keeps the pointer valid during
// the call.
void SetMatrix(GLint location, const Matrix4x4& m) {
    const glm::mat4 g = m.glm();
    glUniformMatrix4fv(location, 1, GL_FALSE, &g[0][0]);
}

}  // namespace

// One keyword combination of one part, compiled. The uniform list belongs to this very program,
// since locations and sampler units mean nothing in another. A unit of -1 marks a uniform that is
// not handled as a texture, and failed marks a combination that Use must refuse.
struct Shader::Variant {
    struct Uniform {
        std::string name;
        GLint location = -1;
        GLenum type = 0;
        GLint size = 1;
        BuiltIn builtIn = BuiltIn::None;
        int unit = -1;  // texture unit of a sampler
    };
    GLObject program;
    std::vector<Uniform> uniforms;
    bool failed = false;
};

// The size is read from the member parts_, not from the parameter, which has been moved from by
// then. This needs parts_ to be declared before variants_. The two run in parallel: one part index
// serves both.
Shader::Shader(Key, std::string name, std::vector<ShaderPart> parts)
    : name_(std::move(name)), parts_(std::move(parts)), variants_(parts_.size()) {
}

// Defined here because the header only declares Variant, and destroying the unique_ptrs in
// variants_ needs the complete type.
Shader::~Shader() = default;

std::shared_ptr<Shader> Shader::Register(ShaderSource source) {
    std::vector<ShaderPart> parts;
    // The source's own program becomes part 0, the one GetTag reads, and extraParts follow from
    // index 1 in their given order.
    parts.push_back(ShaderPart{std::move(source.vertex), std::move(source.fragment), std::move(source.tags),
                               source.state, std::move(source.keywords)});
    for (ShaderPart& extra : source.extraParts)
        parts.push_back(std::move(extra));
    // The name is copied, not moved, because the next line still needs it as the table key.
    auto shader = std::make_shared<Shader>(Key(), source.name, std::move(parts));
    Shaders().shaders[source.name] = shader;
    return shader;
}

// Shares Preprocess with Use, but takes the keywords as given, without checking them against those
// a part declares.
std::string Shader::VariantSource(const std::string& source, const std::vector<std::string>& keywords) {
    return Preprocess(source, keywords);
}

std::shared_ptr<Shader> Shader::Find(const std::string& name) {
    auto& shaders = Shaders().shaders;
    auto found = shaders.find(name);
    return found == shaders.end() ? nullptr : found->second;
}

// Calling front() relies on Register putting at least one part in each shader. A missing tag and a
// tag with an empty value give the same result.
std::string Shader::GetTag(const std::string& key) const {
    const auto& tags = parts_.front().tags;
    auto found = tags.find(key);
    return found == tags.end() ? std::string() : found->second;
}

// A part without the tag never matches, even when the wanted value is empty. On a tie the lowest
// index wins.
int Shader::FindPart(const std::string& key, const std::string& value) const {
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        auto found = parts_[i].tags.find(key);
        if (found != parts_[i].tags.end() && found->second == value)
            return static_cast<int>(i);
    }
    return -1;
}

// On true the program, render state and textures are left bound for the draw that follows. On
// false there is nothing to draw with and the caller has to skip the object.
bool Shader::Use(int partIndex, const Material& material, const DrawParameters& p) {
    if (partIndex < 0 || partIndex >= partCount() || !GraphicsContext::Available())
        return false;
    const ShaderPart& part = parts_[static_cast<std::size_t>(partIndex)];

    std::vector<std::string> defines;
    std::string key;
    // Keywords the part does not declare are left out, so they cause no extra compiles: with FOG
    // and GLOW enabled and only FOG declared, the key is "FOG ". The trailing space keeps
    // neighbouring names apart. No matching keyword gives the empty key, an ordinary entry.
    for (const std::string& keyword : material.shaderKeywords()) {
        if (std::find(part.keywords.begin(), part.keywords.end(), keyword) == part.keywords.end())
            continue;
        defines.push_back(keyword);
        key += keyword + " ";
    }
    std::unique_ptr<Variant>& slot = variants_[static_cast<std::size_t>(partIndex)][key];
    // A new key yields an empty slot. A slot whose program reports stale is rebuilt whole, uniform
    // list included, because the old locations do not carry over to a new program.
    if (!slot || slot->program.stale()) {
        slot = std::make_unique<Variant>();
        Variant& v = *slot;
        std::string log;
        GLObject vs = Compile(GL_VERTEX_SHADER, Preprocess(part.vertex, defines), log);
        // The fragment stage is skipped once the vertex stage has failed, so log keeps the vertex
        // message.
        GLObject fs = vs ? Compile(GL_FRAGMENT_SHADER, Preprocess(part.fragment, defines), log) : GLObject();
        if (vs && fs) {
            v.program = GLObject::Make(GLKind::Program);
            glAttachShader(v.program.get(), vs.get());
            glAttachShader(v.program.get(), fs.get());
            // Attribute locations take effect only at link time, so they are bound before
            // glLinkProgram. Binding a name that the shader does not use is allowed.
            glBindAttribLocation(v.program.get(), 0, "_Vertex");
            glBindAttribLocation(v.program.get(), 1, "_UV");
            glBindAttribLocation(v.program.get(), 2, "_Color");
            glBindAttribLocation(v.program.get(), 3, "_Normal");
            glLinkProgram(v.program.get());
            GLint ok = GL_FALSE;
            glGetProgramiv(v.program.get(), GL_LINK_STATUS, &ok);
            if (!ok) {
                GLint length = 0;
                glGetProgramiv(v.program.get(), GL_INFO_LOG_LENGTH, &length);
                std::string info(static_cast<std::size_t>(std::max(length, 1)), '\0');
                glGetProgramInfoLog(v.program.get(), length, nullptr, info.data());
                log = std::string("link: ") + info.c_str();
            }
        }
        // The failed slot stays in the map with its flag set, and the message names the part and
        // the keywords, since other combinations of the same shader may still work.
        if (!log.empty()) {
            v.failed = true;
            v.program.Reset();
            Log::Write("Shader \"" + name_ + "\" (part " + std::to_string(partIndex) + ", keywords \"" + key +
                       "\") is not usable: " + log);
        } else {
            // The sampler units below are written with glUniform1i, which acts on the program in
            // use.
            glUseProgram(v.program.get());
            GLint count = 0;
            glGetProgramiv(v.program.get(), GL_ACTIVE_UNIFORMS, &count);
            int units = 0;
            for (GLint i = 0; i < count; ++i) {
                char buffer[256];
                GLsizei length = 0;
                Variant::Uniform u;
                glGetActiveUniform(v.program.get(), static_cast<GLuint>(i), sizeof buffer, &length, &u.size,
                                   &u.type, buffer);
                std::string full(buffer, static_cast<std::size_t>(length));
                u.location = glGetUniformLocation(v.program.get(), full.c_str());
                if (u.location < 0)
                    continue;  // a member of a uniform block
                // GL reports an array by its first element, while materials use the bare name:
                // "_Weights[0]" has 11 characters, matches from 8 and is cut to "_Weights". The
                // location was already fetched with the full name. The size check keeps the
                // subtraction from wrapping on short names.
                if (full.size() > 3 && full.compare(full.size() - 3, 3, "[0]") == 0)
                    full.resize(full.size() - 3);
                u.name = full;
                u.builtIn = BuiltInOf(u.name);
                // Units are handed out from 0 in the order GL lists the samplers. The program
                // remembers them, so they are set once here and later draws only bind textures to
                // them.
                if (u.type == GL_SAMPLER_2D || u.type == GL_SAMPLER_3D) {
                    u.unit = units++;
                    glUniform1i(u.location, u.unit);
                }
                v.uniforms.push_back(std::move(u));
            }
        }
    }
    Variant& v = *slot;
    if (v.failed)
        return false;

    // Needed on each call: when the program comes from the map, another one may be current, and
    // the uniform writes below would go there.
    glUseProgram(v.program.get());
    ApplyState(part.state);

    // Matrices apply right to left, view first and then projection. Computed once because three of
    // the cases below use it.
    const Matrix4x4 vp = p.projection * p.view;
    for (const Variant::Uniform& u : v.uniforms) {
        // Inside this switch, continue moves on to the next uniform; only None breaks out to the
        // material lookup below. The inverses are computed only for programs that declare them.
        switch (u.builtIn) {
            case BuiltIn::ObjectToWorld:
                SetMatrix(u.location, p.objectToWorld);
                continue;
            case BuiltIn::WorldToObject:
                SetMatrix(u.location, p.objectToWorld.inverse());
                continue;
            case BuiltIn::MatrixV:
                SetMatrix(u.location, p.view);
                continue;
            case BuiltIn::MatrixP:
                SetMatrix(u.location, p.projection);
                continue;
            case BuiltIn::MatrixVP:
                SetMatrix(u.location, vp);
                continue;
            case BuiltIn::MatrixMV:
                SetMatrix(u.location, p.view * p.objectToWorld);
                continue;
            case BuiltIn::MatrixMVP:
                SetMatrix(u.location, vp * p.objectToWorld);
                continue;
            case BuiltIn::MatrixInvV:
                SetMatrix(u.location, p.view.inverse());
                continue;
            case BuiltIn::MatrixInvP:
                SetMatrix(u.location, p.projection.inverse());
                continue;
            case BuiltIn::MatrixInvVP:
                SetMatrix(u.location, vp.inverse());
                continue;
            case BuiltIn::WorldSpaceCameraPos:
                glUniform3f(u.location, p.cameraPosition.x, p.cameraPosition.y, p.cameraPosition.z);
                continue;
            case BuiltIn::ScreenParams: {
                const float w = static_cast<float>(p.targetWidth), h = static_cast<float>(p.targetHeight);
                // A 200 x 100 target gives (200, 100, 1.005, 1.01), so subtracting 1 from z or w
                // yields the size of one pixel in 0..1 coordinates. Both sizes must be above zero.
                glUniform4f(u.location, w, h, 1.0f + 1.0f / w, 1.0f + 1.0f / h);
                continue;
            }
            case BuiltIn::ProjectionParams:
                // With the default near of 0.3 and far of 1000 this is (1, 0.3, 1000, 0.001).
                glUniform4f(u.location, 1.0f, p.nearClip, p.farClip, 1.0f / p.farClip);
                continue;
            case BuiltIn::None:
                break;
        }

        // Null when the material has no such property. The uniform is still written with a
        // fallback, or it would keep the value of the last material drawn with this program.
        const Material::Property* property = material.FindProperty(u.name);
        if (u.unit >= 0) {
            const bool want3D = u.type == GL_SAMPLER_3D;
            // Preparing a texture binds it, so its unit must be the active one first.
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
            GLuint name = 0;
            // The name stays 0 when the property is missing, is not a texture, holds a null
            // pointer, has the wrong dimension or cannot be prepared; white stands in for all of
            // these. The dimension check matters because GL refuses to bind a 2D texture to the 3D
            // target and the other way round.
            if (const auto* t = property ? std::get_if<std::shared_ptr<Texture>>(property) : nullptr) {
                if (*t && (*t)->is3D() == want3D)
                    name = (*t)->PrepareForSampling();
            }
            if (name == 0)
                name = want3D ? Defaults().white3D.get() : Defaults().white2D.get();
            glBindTexture(want3D ? GL_TEXTURE_3D : GL_TEXTURE_2D, name);
            continue;
        }

        // A property fills only one of the two: a number goes to scalar, a vector or colour to
        // vector. A float set for a vec4 uniform is therefore not spread over its components.
        // Integers pass through float, which is exact up to 16777216.
        float scalar = 0.0f;
        Vector4 vector;
        if (property) {
            if (const float* f = std::get_if<float>(property)) {
                scalar = *f;
            } else if (const int* i = std::get_if<int>(property)) {
                scalar = static_cast<float>(*i);
            } else if (const Vector4* vec = std::get_if<Vector4>(property)) {
                vector = *vec;
            } else if (const Color* c = std::get_if<Color>(property)) {
                vector = static_cast<Vector4>(*c);
            }
        }
        switch (u.type) {
            case GL_FLOAT:
                if (u.size > 1) {
                    // Starts as zeros so that a short list is padded and a long one cut: for size
                    // 4, {1, 2} becomes {1, 2, 0, 0}, and a list of six gives its first four. A
                    // single number fills element 0 only.
                    std::vector<float> values(static_cast<std::size_t>(u.size), 0.0f);
                    if (const auto* a = property ? std::get_if<std::vector<float>>(property) : nullptr)
                        std::copy_n(a->begin(), std::min(a->size(), values.size()), values.begin());
                    else
                        values[0] = scalar;
                    glUniform1fv(u.location, u.size, values.data());
                } else {
                    glUniform1f(u.location, scalar);
                }
                break;
            case GL_INT:
            case GL_BOOL:
                // The cast drops the fraction, so 2.9 becomes 2 and 0.5 becomes 0, which a bool
                // uniform reads as false.
                glUniform1i(u.location, static_cast<GLint>(scalar));
                break;
            case GL_FLOAT_VEC2:
                glUniform2f(u.location, vector.x, vector.y);
                break;
            case GL_FLOAT_VEC3:
                glUniform3f(u.location, vector.x, vector.y, vector.z);
                break;
            case GL_FLOAT_VEC4:
                glUniform4f(u.location, vector.x, vector.y, vector.z, vector.w);
                break;
            case GL_FLOAT_MAT4: {
                const Matrix4x4* m = property ? std::get_if<Matrix4x4>(property) : nullptr;
                // A missing matrix is sent as zero, not as the identity.
                SetMatrix(u.location, m ? *m : Matrix4x4::zero);
                break;
            }
            default:
                break;  // kinds that materials do not carry
        }
    }
    // Puts the active unit back to 0 so that later code which binds a texture without choosing a
    // unit does not depend on how many samplers this program had.
    glActiveTexture(GL_TEXTURE0);
    return true;
}

}  // namespace Engine
