#pragma once
// Registries map the class names stored at polymorphic positions of the document to the
// readers that create those classes. Lookups are exact (by code unit, case-sensitive). A
// name no registry knows cannot be skipped (records carry no length), so reading stops there
// with the document error instead of reading on out of step.

#include <map>
#include <memory>
#include <vector>

#include "base/DsString.h"
#include "document/Archive.h"

namespace lumetra {

class FieldVisitor;

// Creates items of one family (Base) with their constructor defaults.
template <class Base>
class IOF_Virtual_ReaderII {
public:
    virtual ~IOF_Virtual_ReaderII() = default;
    virtual std::unique_ptr<Base> New() const = 0;

    // Creates the item and reads the fields the version carries (fields a lower version
    // lacks keep their defaults), then runs its AfterLoad.
    std::unique_ptr<Base> Create(DS_IOF_Virtual& archive, int32_t version) const;
};

template <class T, class Base>
class IOF_Virtual_ReaderT_II final : public IOF_Virtual_ReaderII<Base> {
public:
    std::unique_ptr<Base> New() const override { return std::make_unique<T>(); }
};

template <class Base>
class Registry {
public:
    // The name says which positions the registry serves ("lights", "layers").
    explicit Registry(const char* name = "") : name_(name) {}
    const char* Name() const { return name_; }

    // Adds or replaces the reader for a name. The reader must outlive the registry.
    void Register(const ds_string& name, const IOF_Virtual_ReaderII<Base>* reader) {
        readers_[name] = reader;
    }
    const IOF_Virtual_ReaderII<Base>* Find(const ds_string& name) const {
        auto it = readers_.find(name);
        return it == readers_.end() ? nullptr : it->second;
    }
    // A new item of the named class with its defaults, or null for an unknown name.
    std::unique_ptr<Base> New(const ds_string& name) const {
        const auto* reader = Find(name);
        return reader ? reader->New() : nullptr;
    }
    std::vector<ds_string> Names() const {
        std::vector<ds_string> names;
        for (const auto& [name, reader] : readers_) names.push_back(name);
        return names;
    }

private:
    const char* name_;
    std::map<ds_string, const IOF_Virtual_ReaderII<Base>*> readers_;
};

// Reads a class name and a version from the archive and creates the item through the
// registry. An unknown name raises the document error.
template <class Base>
std::unique_ptr<Base> ReadRegisteredItem(DS_IOF_Virtual& archive, const Registry<Base>& registry);

}  // namespace lumetra
