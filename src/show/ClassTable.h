#pragma once
// Every class a document may name at a registry position, one row each: its name, the
// registry that creates it (a slide's light, the slide list, a slide's layers and sounds)
// and its factory. The three registries, the class names documents are known to hold and
// the checks run over every class all come from this one table, so a new class is covered
// by its row. Registration stays an explicit list (a static library drops static
// initialisers).

#include <cstdint>
#include <memory>
#include <span>
#include <type_traits>

#include "base/DsString.h"
#include "document/Item.h"

namespace lumetra {

class DS_2D_Light;
class DS_SlideContainer;
class DS_ABObj_Constructor;

enum class ClassRegistry { kLight, kSlide, kLayer };

// "lights", "slides", "layers": the registry's name in messages and in the record layouts.
const char* RegistryName(ClassRegistry registry);

struct ClassRow {
    const char16_t* name;
    ClassRegistry registry;
    // A new item of the class with its defaults. Null for a name documents are known to
    // hold whose class this player does not build yet: such a document cannot be read.
    std::unique_ptr<DS_IOF_Item> (*create)();
    int32_t newestVersion;  // 0 when not built

    bool Built() const { return create != nullptr; }
};

// A row of a built class T in the given registry, whose family base is Base.
template <class T, class Base, ClassRegistry R>
constexpr ClassRow BuiltRow() {
    static_assert(std::is_base_of_v<Base, T>, "the class belongs to another registry");
    static_assert(!std::is_abstract_v<T>, "an abstract class cannot be registered");
    return {T::kClassName, R, &NewItemOf<T>, T::kVersion};
}
template <class T>
constexpr ClassRow LightRow() {
    return BuiltRow<T, DS_2D_Light, ClassRegistry::kLight>();
}
template <class T>
constexpr ClassRow SlideRow() {
    return BuiltRow<T, DS_SlideContainer, ClassRegistry::kSlide>();
}
template <class T>
constexpr ClassRow LayerRow() {
    return BuiltRow<T, DS_ABObj_Constructor, ClassRegistry::kLayer>();
}
constexpr ClassRow NotBuiltRow(const char16_t* name, ClassRegistry registry) {
    return {name, registry, nullptr, 0};
}

// The table, in registry order (lights, slides, layers).
std::span<const ClassRow> ClassTable();

// The row of a class name (exact, case-sensitive), or null.
const ClassRow* FindClassRow(const ds_string& name);

}  // namespace lumetra
