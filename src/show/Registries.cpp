// The registries, made from the class table: each holds the built rows of its kind.

#include "show/Registries.h"

#include <deque>

#include "lights/Light2D.h"
#include "scene/ABObjConstructor.h"
#include "show/ClassTable.h"
#include "show/SlideContainer.h"

namespace lumetra {

namespace {

// Creates the items of one row as the registry's family base. The row's factory makes an
// item of a class derived from Base (BuiltRow checks it), so the cast holds.
template <class Base>
class RowReader final : public IOF_Virtual_ReaderII<Base> {
public:
    explicit RowReader(const ClassRow& row) : row_(row) {}
    std::unique_ptr<Base> New() const override {
        return std::unique_ptr<Base>(static_cast<Base*>(row_.create().release()));
    }

private:
    const ClassRow& row_;
};

template <class Base>
Registry<Base> RegistryFromTable(ClassRegistry which) {
    static std::deque<RowReader<Base>> readers;  // live as long as the registry
    Registry<Base> registry(RegistryName(which));
    for (const ClassRow& row : ClassTable()) {
        if (row.registry == which && row.Built()) registry.Register(row.name, &readers.emplace_back(row));
    }
    return registry;
}

}  // namespace

const Registry<DS_2D_Light>& LightRegistry() {
    static const auto registry = RegistryFromTable<DS_2D_Light>(ClassRegistry::kLight);
    return registry;
}

const Registry<DS_SlideContainer>& SlideRegistry() {
    static const auto registry = RegistryFromTable<DS_SlideContainer>(ClassRegistry::kSlide);
    return registry;
}

const Registry<DS_ABObj_Constructor>& LayerRegistry() {
    static const auto registry = RegistryFromTable<DS_ABObj_Constructor>(ClassRegistry::kLayer);
    return registry;
}

int32_t NewestVersionOf(const ds_string& className) {
    const ClassRow* row = FindClassRow(className);
    return row ? row->newestVersion : 0;
}

}  // namespace lumetra
