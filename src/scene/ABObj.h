#pragma once
// A runtime scene object: the per-frame part of a layer. It owns a private copy of the
// description it was created from.

#include <memory>

namespace lumetra {

class DS_ABObj_Constructor;

class DS_ABObj {
public:
    explicit DS_ABObj(std::unique_ptr<DS_ABObj_Constructor> description);
    virtual ~DS_ABObj();

    DS_ABObj_Constructor* Description() const { return description_.get(); }

private:
    std::unique_ptr<DS_ABObj_Constructor> description_;
};

}  // namespace lumetra
