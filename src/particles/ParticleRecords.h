#pragma once
// The particle records of a sprite array. A kind of layer may run its frames on a working
// copy of its own (flows: lanes, one array a field) and leave the records behind; the
// records are brought up to date when they are read from outside the layer's frame, and
// from then on after every frame (a caller holding a record sees it move), and whatever a
// caller changes in them is taken up by the next frame. The layer's own code reads them
// through Records() and the span, which do neither.

#include <span>
#include <vector>

#include "particles/ParticleSystemCtrl.h"
#include "scene/Particle.h"

namespace lumetra {

class ParticleRecords {
public:
    explicit ParticleRecords(DS_ParticleSystemCtrl* owner) : owner_(owner) {}

    Particle& operator[](size_t i) { return Open()[i]; }
    const Particle& operator[](size_t i) const { return Open()[i]; }
    Particle* begin() { return Open().data(); }
    Particle* end() { return list_.data() + list_.size(); }
    const Particle* begin() const { return Open().data(); }
    const Particle* end() const { return list_.data() + list_.size(); }
    size_t size() const { return list_.size(); }
    bool empty() const { return list_.empty(); }

    // The layer's own access: neither synchronised nor marked as read.
    std::vector<Particle>& Records() { return list_; }
    operator std::span<Particle>() { return list_; }
    // Read from outside since the layer was made: every frame ends with the records current.
    bool Opened() const { return opened_; }

private:
    std::vector<Particle>& Open() const {
        if (!opened_) {
            opened_ = true;
            owner_->SyncRecords(list_);
            owner_->RecordsChanged();
        }
        return list_;
    }

    DS_ParticleSystemCtrl* owner_;
    mutable std::vector<Particle> list_;
    mutable bool opened_ = false;
};

}  // namespace lumetra
