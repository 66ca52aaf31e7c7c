/*
 * Tests the list of controls each parameter notifies. It covers order and source skipping on
 * SetValue, removal of duplicate entries and of controls removed mid-notify, detaching on
 * destruction of either side, and Assign and copies that carry the value but never the controls.
 * File-link equality and change checks close it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "Probe.h"
#include "params/FileLink.h"
#include "params/MediaParamT.h"
#include "params/MediaRectangle.h"
#include "params/ScaledParams.h"

namespace lumetra {
namespace {

using test::CallLog;
using test::Probe;
using ::testing::ElementsAre;

TEST(MediaParamTest, SetValueNotifiesOnlyOnChangeInOrderSkippingTheSource) {
    CallLog log;
    MediaParamT<int> p(7);
    Probe a(p, log, "a"), b(p, log, "b"), c(p, log, "c");
    // The parameter's own undo control always heads the list; probes follow in the order they
    // attached.
    EXPECT_THAT(p.Controls(), ElementsAre(&p.undo, &a, &b, &c));

    // An equal value is no change, so no control is told.
    p.SetValue(7, nullptr);
    EXPECT_TRUE(log.empty());

    // The source b is skipped, and the undo control keeps the new value in last.
    p.SetValue(8, &b);
    EXPECT_THAT(log, ElementsAre("a", "c"));
    EXPECT_EQ(p.value, 8);
    EXPECT_EQ(p.undo.last, 8);

    log.clear();
    // Notify tells every control, even with no change of value.
    p.Notify(nullptr);
    EXPECT_THAT(log, ElementsAre("a", "b", "c"));
}

TEST(MediaParamTest, RemoveTakesOutEveryOccurrence) {
    CallLog log;
    MediaParamTB<int> p;
    Probe a(p, log, "a"), b(p, log, "b");
    // a is now in the list twice and is called once for each entry.
    p.Attach(&a);

    p.SetValue(1);
    EXPECT_THAT(log, ElementsAre("a", "b", "a"));

    // Remove erases both entries of a; this MediaParamTB's list holds no undo control.
    p.Remove(&a);
    EXPECT_THAT(p.Controls(), ElementsAre(&b));
}

TEST(MediaParamTest, ControlsRemovedDuringNotifyAreNotCalled) {
    CallLog log;
    MediaParamTB<int> p;
    auto self = std::make_unique<Probe>(p, log, "self");
    Probe middle(p, log, "middle");
    auto later = std::make_unique<Probe>(p, log, "later");
    Probe last(p, log, "last");
    // The first control destroys itself and the third one while being told.
    self->action = [&] {
        later.reset();
        self.reset();
    };

    p.SetValue(1);
    EXPECT_THAT(log, ElementsAre("self", "middle", "last"));
    EXPECT_THAT(p.Controls(), ElementsAre(&middle, &last));
}

TEST(MediaParamTest, DestroyedParameterDetachesItsControls) {
    CallLog log;
    auto p = std::make_unique<MediaParamT<int>>();
    Probe a(*p, log, "a");
    // Destroying the parameter nulls a's param pointer before a itself is destroyed.
    p.reset();
    EXPECT_EQ(a.param, nullptr);  // and a's destruction touches nothing
}

TEST(MediaParamTest, DestroyedControlLeavesTheList) {
    CallLog log;
    MediaParamT<int> p;
    { Probe a(p, log, "a"); }
    // The probe's destructor took it out of the list, so the change below logs nothing.
    EXPECT_THAT(p.Controls(), ElementsAre(&p.undo));
    p.SetValue(3);
    EXPECT_TRUE(log.empty());
}

TEST(MediaParamTest, AssignTellsOnlyTheUndoControl) {
    CallLog log;
    MediaParamT<int> p(1);
    Probe a(p, log, "a");
    MediaParamT<int> other(5);

    // Assign copies the value and updates undo.last, yet none of the other controls hears of it.
    p.Assign(other);
    EXPECT_EQ(p.value, 5);
    EXPECT_EQ(p.undo.last, 5);
    EXPECT_TRUE(log.empty());

    p = MediaParamT<int>(9);  // assignment is Assign
    EXPECT_EQ(p.undo.last, 9);
    EXPECT_TRUE(log.empty());
}

// Copies take the value only: their own undo control (and, for a scaled parameter, itself)
// is attached, and changes to either side never reach the other side's controls.
TEST(MediaParamCopyTest, TypedCopyHasItsOwnControls) {
    CallLog log;
    MediaParamT<int> original(4);
    Probe watcher(original, log, "watcher");

    // The copy gets its own undo control, pointing at the copy, and none of the original's
    // controls such as watcher.
    MediaParamT<int> copy(original);
    EXPECT_EQ(copy.value, 4);
    EXPECT_EQ(copy.undo.param, &copy);
    EXPECT_THAT(copy.Controls(), ElementsAre(&copy.undo));

    copy.SetValue(5);
    EXPECT_EQ(copy.undo.last, 5);
    EXPECT_EQ(original.undo.last, 4);
    EXPECT_TRUE(log.empty());

    MediaParamT<int> assigned;
    assigned = original;
    EXPECT_THAT(assigned.Controls(), ElementsAre(&assigned.undo));

    MediaParamT<D3DXVECTOR3> corner(1.0f, 2.0f, 3.0f);
    MediaParamT<D3DXVECTOR3> cornerCopy(corner);
    // A vector-valued copy also starts its undo control at the copied value.
    EXPECT_EQ(cornerCopy.undo.last, (D3DXVECTOR3{1.0f, 2.0f, 3.0f}));
}

TEST(MediaParamCopyTest, ScaledCopyWatchesItself) {
    CallLog log;
    // Here scale is 0.5, offset 1 and value 10, so result = 0.5 × 10 + 1 = 6.
    UINTSclaleTo<float> original(0.5f, 1.0f, 10);
    Probe watcher(original, log, "watcher");

    UINTSclaleTo<float> copy(original);
    EXPECT_FLOAT_EQ(copy.result, 6.0f);
    EXPECT_EQ(copy.scale, 0.5f);
    EXPECT_EQ(copy.offset, 1.0f);
    EXPECT_EQ(copy.param, &copy);
    // A scaled parameter is also a control on itself, listed after undo with param pointing at
    // itself; this is how its result is recomputed on change.
    EXPECT_THAT(copy.Controls(), ElementsAre(&copy.undo, static_cast<MediaControl*>(&copy)));

    copy.SetValue(20);
    // 0.5 × 20 + 1 = 11 for the copy, while the original keeps 6.
    EXPECT_FLOAT_EQ(copy.result, 11.0f);
    EXPECT_FLOAT_EQ(original.result, 6.0f);
    EXPECT_TRUE(log.empty());

    UINTSclaleTo<float> assigned;
    // Assignment keeps the target's own list of undo and itself, without duplicating or importing
    // entries.
    assigned = original;
    EXPECT_FLOAT_EQ(assigned.result, 6.0f);
    EXPECT_EQ(assigned.value, 10u);
    EXPECT_THAT(assigned.Controls(),
                ElementsAre(&assigned.undo, static_cast<MediaControl*>(&assigned)));
}

TEST(MediaParamCopyTest, CompositeAndFileLinkCopiesHaveTheirOwnControls) {
    CallLog log;
    MediaRectangle rect;
    rect.left.SetValue(3);
    Probe edgeWatcher(rect.left, log, "edge");
    DS_ImageFileLink link(u"a.png", 42);
    Probe linkWatcher(link, log, "link");

    MediaRectangle rectCopy(rect);
    DS_ImageFileLink linkCopy(link);
    rectCopy.left.SetValue(4);
    // Neither change reaches the watchers of the original rectangle edge or link.
    linkCopy.SetValue(DS_ImageFileLink(u"b.png", 1));

    EXPECT_TRUE(log.empty());
    EXPECT_EQ(rect.left.value, 3);
    EXPECT_THAT(rectCopy.left.Controls(), ElementsAre(&rectCopy.left.undo));
    EXPECT_THAT(linkCopy.Controls(), ElementsAre(&linkCopy.undo));
    EXPECT_EQ(linkCopy.undo.last, (FileLinkValue{u"b.png", 1}));
    EXPECT_EQ(link.undo.last, (FileLinkValue{u"a.png", 42}));
}

TEST(FileLinkTest, SameFileWhenPathAndIdentAreEqual) {
    // Links of different types compare equal when path and ident match.
    EXPECT_EQ(DS_FileLink3(u"common_res.dll", 6), DS_MeshFile(u"common_res.dll", 6));
    EXPECT_NE(DS_FileLink3(u"common_res.dll", 6), DS_FileLink3(u"common_res.dll", 7));
    EXPECT_NE(DS_FileLink3(u"a", 6), DS_FileLink3(u"b", 6));
}

TEST(FileLinkTest, SetValueNotifiesOnlyOnChange) {
    CallLog log;
    DS_FileLink3 link(u"a", 1);
    Probe a(link, log, "a");

    // An equal path and ident is no change.
    link.SetValue(DS_FileLink3(u"a", 1));
    EXPECT_TRUE(log.empty());
    link.SetValue(DS_FileLink3(u"a", 2));
    EXPECT_THAT(log, ElementsAre("a"));
    EXPECT_EQ(link.ident, 2u);
}

}  // namespace
}  // namespace lumetra
