// Material: a shader, a set of enabled keywords and named properties, as a draw hands them to the program.
//
// Entirely CPU-side: materials are made, copied and filled with no graphics context (the foundations do so
// before anything is drawn). At a draw, each uniform of the program takes the property of the same name (a
// property the program lacks is skipped; a uniform the material lacks gets zero, or a white texture), and
// the enabled keywords that the shader declares pick the program variant. Copying a material copies its
// shader reference, keywords and properties (textures are shared, not copied). Main thread only.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/graphics/Texture.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector4.h"

namespace Engine {

class Shader;

class Material {
public:
    // One named property: float, int, vector, colour, matrix, texture (2D, 3D or render target) or an array
    // of floats.
    using Property =
        std::variant<float, int, Vector4, Color, Matrix4x4, std::shared_ptr<Texture>, std::vector<float>>;

    explicit Material(std::shared_ptr<Shader> shader = nullptr) : shader_(std::move(shader)) {}
    Material(const Material&) = default;
    Material& operator=(const Material&) = default;

    const std::shared_ptr<Shader>& shader() const { return shader_; }
    void SetShader(std::shared_ptr<Shader> shader) { shader_ = std::move(shader); }

    // ---- Keywords ----
    void EnableKeyword(const std::string& keyword) { keywords_.insert(keyword); }
    void DisableKeyword(const std::string& keyword) { keywords_.erase(keyword); }
    bool IsKeywordEnabled(const std::string& keyword) const { return keywords_.count(keyword) != 0; }
    // The enabled keywords, sorted.
    const std::set<std::string>& shaderKeywords() const { return keywords_; }

    // ---- Properties ----
    // Setting a property replaces any earlier value of that name, of whatever kind. Getters convert between
    // float and int and between vector and colour; a missing or other kind of property gives the zero value
    // (an empty texture, an empty array).
    void SetFloat(const std::string& name, float value) { properties_[name] = value; }
    float GetFloat(const std::string& name) const;
    void SetInt(const std::string& name, int value) { properties_[name] = value; }
    int GetInt(const std::string& name) const;
    void SetVector(const std::string& name, const Vector4& value) { properties_[name] = value; }
    Vector4 GetVector(const std::string& name) const;
    void SetColor(const std::string& name, const Color& value) { properties_[name] = value; }
    Color GetColor(const std::string& name) const;
    void SetMatrix(const std::string& name, const Matrix4x4& value) { properties_[name] = value; }
    Matrix4x4 GetMatrix(const std::string& name) const;
    void SetTexture(const std::string& name, std::shared_ptr<Texture> texture) {
        properties_[name] = std::move(texture);
    }
    std::shared_ptr<Texture> GetTexture(const std::string& name) const;
    void SetFloatArray(const std::string& name, std::vector<float> values) {
        properties_[name] = std::move(values);
    }
    std::vector<float> GetFloatArray(const std::string& name) const;
    // True when a property of that name was set on this material.
    bool HasProperty(const std::string& name) const { return properties_.count(name) != 0; }
    // The property, or nullptr; for the draws.
    const Property* FindProperty(const std::string& name) const;

    // "_Color" and "_MainTex", the colour and main texture of the common shaders.
    Color color() const { return GetColor("_Color"); }
    void SetColor(const Color& value) { SetColor("_Color", value); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> texture) { SetTexture("_MainTex", std::move(texture)); }

private:
    std::shared_ptr<Shader> shader_;
    std::set<std::string> keywords_;
    std::unordered_map<std::string, Property> properties_;
};

}  // namespace Engine
