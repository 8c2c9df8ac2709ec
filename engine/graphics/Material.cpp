/*
 * Reads a material's properties by name and converts them to the type the caller wants. Each typed
 * getter goes through FindProperty, tries the exact kind in the variant first and then, within the
 * float/int and vector/colour pairs, the other kind. Reads go through find, so asking for an
 * absent name adds no entry.
 */
#include "engine/graphics/Material.h"

namespace Engine {

const Material::Property* Material::FindProperty(const std::string& name) const {
    auto found = properties_.find(name);
    // The pointer leads into the map's own entry: adding other names leaves it valid, but setting
    // the same name again changes the value behind it.
    return found == properties_.end() ? nullptr : &found->second;
}

float Material::GetFloat(const std::string& name) const {
    const Property* p = FindProperty(name);
    if (!p)
        return 0.0f;
    if (const float* f = std::get_if<float>(p))
        return *f;
    if (const int* i = std::get_if<int>(p))
        return static_cast<float>(*i);
    return 0.0f;
}

int Material::GetInt(const std::string& name) const {
    const Property* p = FindProperty(name);
    if (!p)
        return 0;
    if (const int* i = std::get_if<int>(p))
        return *i;
    // The conversion drops the fraction towards zero: 2.9 reads as 2 and -2.9 as -2.
    if (const float* f = std::get_if<float>(p))
        return static_cast<int>(*f);
    return 0;
}

Vector4 Material::GetVector(const std::string& name) const {
    const Property* p = FindProperty(name);
    if (!p)
        return {};
    if (const Vector4* v = std::get_if<Vector4>(p))
        return *v;
    if (const Color* c = std::get_if<Color>(p))
        return static_cast<Vector4>(*c);
    return {};
}

Color Material::GetColor(const std::string& name) const {
    const Property* p = FindProperty(name);
    if (!p)
        return {};
    if (const Color* c = std::get_if<Color>(p))
        return *c;
    if (const Vector4* v = std::get_if<Vector4>(p))
        return Color(*v);
    return {};
}

Matrix4x4 Material::GetMatrix(const std::string& name) const {
    const Property* p = FindProperty(name);
    // A missing name and a property of another kind both end as a null pointer here, so one test
    // covers them.
    if (const Matrix4x4* m = p ? std::get_if<Matrix4x4>(p) : nullptr)
        return *m;
    return {};
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& name) const {
    const Property* p = FindProperty(name);
    if (const auto* t = p ? std::get_if<std::shared_ptr<Texture>>(p) : nullptr)
        return *t;
    return nullptr;
}

std::vector<float> Material::GetFloatArray(const std::string& name) const {
    const Property* p = FindProperty(name);
    if (const auto* a = p ? std::get_if<std::vector<float>>(p) : nullptr)
        return *a;
    return {};
}

}  // namespace Engine
