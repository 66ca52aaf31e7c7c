#pragma once
// Bound controls: they call a member operation of the object that owns a parameter, so that
// a new value reaches the object's runtime state. An owner creates them through its
// ControlSet right after its parameters are set up:
//
//     class DS_Example {
//         MediaParamT<unsigned int> count;
//         ControlSet<DS_Example> controls{this};
//         DS_Example() { controls.BindValue(&DS_Example::Resize, count); }
//         void Resize(unsigned int n);
//     };
//
// The set owns the controls and deletes them with the owner. The parameters die around it
// in either order: a parameter that dies first detaches the controls, a control that dies
// first removes itself from its parameter.

#include <cassert>
#include <memory>
#include <type_traits>
#include <vector>

#include "params/MediaControl.h"
#include "params/MediaParamT.h"

namespace lumetra {

// Calls owner->*method(value) with the parameter's current value.
template <class T, class Owner>
class DS_FunLightCtrl : public MediaControlT<MediaParamTB<T>> {
public:
    using Method = void (Owner::*)(T);

    DS_FunLightCtrl(Method m, Owner* o, MediaParamTB<T>* watched)
        : MediaControlT<MediaParamTB<T>>(watched), method(m), owner(o) {}

    void OnChange(MediaControl*) override {
        if (this->param && owner) (owner->*method)(this->param->value);
    }

    Method method;
    Owner* owner;
};

// Calls owner->*method() whenever the parameter changes; for owners that read the
// parameter themselves (pictures, angles shared by several values).
template <class Owner>
class DS_FunLightCtrl2 : public MediaControl {
public:
    using Method = void (Owner::*)();

    DS_FunLightCtrl2(Method m, Owner* o, MediaParam* watched)
        : method(m), owner(o), param(watched) {}
    ~DS_FunLightCtrl2() override {
        if (param) param->Remove(this);
    }

    void Detach() override { param = nullptr; }
    void OnChange(MediaControl*) override {
        if (param && owner) (owner->*method)();
    }

    Method method;
    Owner* owner;
    MediaParam* param;
};

// The bound controls of one owner. Not copyable: the controls point at this owner and its
// parameters, so a copied owner binds its own controls.
template <class Owner>
class ControlSet {
public:
    ControlSet() = default;
    explicit ControlSet(Owner* owner) : target(owner) {}
    ControlSet(const ControlSet&) = delete;
    ControlSet& operator=(const ControlSet&) = delete;

    // Binds `method` of `target` to `param` and calls it at once with the current value, so that
    // the owner's runtime state starts in step. `M` may be a base of Owner.
    template <class T, class M>
    DS_FunLightCtrl<T, Owner>& BindValue(void (M::*method)(T), MediaParamTB<T>& param) {
        static_assert(std::is_base_of_v<M, Owner>);
        auto& control = Add(std::make_unique<DS_FunLightCtrl<T, Owner>>(method, target, &param));
        param.Attach(&control);
        control.OnChange(nullptr);
        return control;
    }

    // Binds `method` to `param` without calling it now.
    template <class M>
    DS_FunLightCtrl2<Owner>& BindCall(void (M::*method)(), MediaParam& param) {
        static_assert(std::is_base_of_v<M, Owner>);
        auto& control = Add(std::make_unique<DS_FunLightCtrl2<Owner>>(method, target, &param));
        param.Attach(&control);
        return control;
    }

    Owner* target = nullptr;

private:
    template <class C>
    C& Add(std::unique_ptr<C> control) {
        assert(target && "the owner sets the target before binding");
        C& ref = *control;
        list.push_back(std::move(control));
        return ref;
    }

    std::vector<std::unique_ptr<MediaControl>> list;
};

}  // namespace lumetra
