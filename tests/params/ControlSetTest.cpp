/*
 * Tests how a control set binds an owner's member functions to its parameters. BindValue calls the
 * bound function with the current value at once and again on each real change, while BindCall
 * calls it only on later changes. Destroying the owner, the set or a bound parameter, in either
 * order, unlinks both sides.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "params/ControlSet.h"
#include "params/FileLink.h"
#include "params/MediaRectangle.h"
#include "params/ScaledParams.h"

namespace lumetra {
namespace {

using ::testing::ElementsAre;

// SetLeft lives in a base class, so the bindings also cover a base-class member pointer bound
// through ControlSet<Owner>.
struct OwnerBase {
    std::vector<int> lefts;
    void SetLeft(int v) { lefts.push_back(v); }
};

// An owner as the scene classes bind themselves; `SetFirst` decides whether the control
// set dies before or after the parameters.
template <bool SetFirst>
struct Owner : OwnerBase {
    struct Empty {};
    [[no_unique_address]] std::conditional_t<SetFirst, ControlSet<Owner>, Empty> earlySet;
    MediaRectangle rect;
    UINTSclaleTo<float> count;
    DS_ImageFileLink picture;
    [[no_unique_address]] std::conditional_t<SetFirst, Empty, ControlSet<Owner>> lateSet;

    std::vector<unsigned int> counts;
    int pictureChanges = 0;

    ControlSet<Owner>& Set() {
        if constexpr (SetFirst)
            return earlySet;
        else
            return lateSet;
    }

    Owner() {
        rect.left.SetValue(10);
        count.SetValue(3);
        // The target is set before any Bind call because BindValue invokes the member on it at
        // once, which is where the 10 and the 3 in the first test come from.
        Set().target = this;
        Set().BindValue(&OwnerBase::SetLeft, rect.left);
        Set().BindValue(&Owner::Resize, count);
        Set().BindCall(&Owner::PictureChanged, picture);
    }
    void Resize(unsigned int n) { counts.push_back(n); }
    void PictureChanged() { ++pictureChanges; }
};

TEST(ControlSetTest, BindValueCallsAtOnceAndBindCallDoesNot) {
    Owner<true> owner;
    EXPECT_THAT(owner.lefts, ElementsAre(10));
    EXPECT_THAT(owner.counts, ElementsAre(3u));
    EXPECT_EQ(owner.pictureChanges, 0);

    owner.rect.left.SetValue(20);
    owner.count.SetValue(4);
    // Setting the same value again is not a change, so counts gets no second 4.
    owner.count.SetValue(4);
    // This is the first call of PictureChanged, since BindCall did not call it when binding.
    owner.picture.SetValue(DS_FileLink3(u"common_res.dll", 6));
    EXPECT_THAT(owner.lefts, ElementsAre(10, 20));
    EXPECT_THAT(owner.counts, ElementsAre(3u, 4u));
    EXPECT_EQ(owner.pictureChanges, 1);
}

template <class T>
class ControlSetOrderTest : public ::testing::Test {};
using Owners = ::testing::Types<Owner<true>, Owner<false>>;
TYPED_TEST_SUITE(ControlSetOrderTest, Owners);

// Either member order is safe: run under AddressSanitizer to see it.
TYPED_TEST(ControlSetOrderTest, OwnerDiesInEitherMemberOrder) {
    auto owner = std::make_unique<TypeParam>();
    owner->rect.left.SetValue(11);
    // Destroying the owner right after a change tears down bindings on parameters it still holds.
    owner.reset();
}

TEST(ControlSetTest, ParameterOutlivingTheOwnerIsLeftWithItsOwnControls) {
    MediaParamT<int> outside(1);
    {
        Owner<true> owner;
        owner.Set().BindValue(&OwnerBase::SetLeft, outside);
        // The two controls are outside's own undo control and the binding just added.
        EXPECT_EQ(outside.Controls().size(), 2u);
    }
    // Once the owner is destroyed only the undo control is left, so the next SetValue cannot reach
    // the dead owner.
    EXPECT_THAT(outside.Controls(), ElementsAre(&outside.undo));
    outside.SetValue(2);
}

TEST(ControlSetTest, ControlOutlivingItsParameterIsDetached) {
    Owner<false> owner;
    auto inside = std::make_unique<MediaParamT<int>>(5);
    auto& valueCtrl = owner.Set().BindValue(&OwnerBase::SetLeft, *inside);
    auto& callCtrl = owner.Set().BindCall(&Owner<false>::PictureChanged, *inside);
    inside.reset();
    EXPECT_EQ(valueCtrl.param, nullptr);
    EXPECT_EQ(callCtrl.param, nullptr);
    // The 10 comes from the constructor's binding and the 5 from the new BindValue's immediate
    // call; destroying `inside` nulls both controls' param pointers.
    EXPECT_THAT(owner.lefts, ElementsAre(10, 5));
}

}  // namespace
}  // namespace lumetra
