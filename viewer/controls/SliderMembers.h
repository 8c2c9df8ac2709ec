// SliderMembers: the float members of components that the slider panels reach by name: fields and
// properties registered per component type, each with a reader and (for the writable ones) a writer. The
// volume's members (VolumeComponent's windows, cuts, colour adjustments and lighting values) are registered
// on first use; the tools above this folder (the crop box's bounds, the histogram's ranges) register theirs
// from their own sources, and tests and other layers their own types.
//
// A look-up tries the fields of the component's type first, then its properties; a member registered for
// a base type is found on a derived one. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"

namespace Tavrisk {

class SliderMembers {
public:
    enum class Kind { Field, Property };

    struct Member {
        std::string name;
        Kind kind;
        std::function<bool(const Engine::Component&)> holds;
        std::function<float(const Engine::Component&)> get;
        std::function<void(Engine::Component&, float)> set;
    };

    template <class T>
    static void RegisterField(std::string name, float T::*field) {
        Add({std::move(name), Kind::Field, Holds<T>(),
             [field](const Engine::Component& c) { return dynamic_cast<const T&>(c).*field; },
             [field](Engine::Component& c, float v) { dynamic_cast<T&>(c).*field = v; }});
    }
    template <class T, class Getter, class Setter>
    static void RegisterProperty(std::string name, Getter getter, Setter setter) {
        Add({std::move(name), Kind::Property, Holds<T>(),
             [getter](const Engine::Component& c) {
                 return static_cast<float>((dynamic_cast<const T&>(c).*getter)());
             },
             [setter](Engine::Component& c, float v) { (dynamic_cast<T&>(c).*setter)(v); }});
    }

    // The member `name` of `component`, a field before a property; none when it has no such member (or the
    // kind asked for does not match).
    static const Member* Find(const Engine::Component& component, std::string_view name);
    static const Member* Find(const Engine::Component& component, std::string_view name, Kind kind);

private:
    template <class T>
    static std::function<bool(const Engine::Component&)> Holds() {
        return [](const Engine::Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    }
    static void Add(Member member);
};

}  // namespace Tavrisk
