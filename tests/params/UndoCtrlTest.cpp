/*
 * Tests the undo control that each parameter holds. RecordStep stores the current value before an
 * edit, and Undo and Redo move through a history capped at the newest twenty steps. Each one
 * restores the value and notifies the other controls; a step with nothing to undo or redo changes
 * nothing, and recording after an undo drops the undone steps.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Probe.h"
#include "params/FileLink.h"
#include "params/MediaParamT.h"

namespace lumetra {
namespace {

using test::CallLog;
using test::Probe;
using ::testing::ElementsAre;

// An edit as a front end makes it: record the current value, then change it.
template <class P, class V>
void Edit(P& p, const V& v) {
    // The step is recorded before the change, so the history holds the value being replaced.
    p.undo.RecordStep();
    p.SetValue(v);
}

TEST(UndoCtrlTest, HistoryKeepsTheNewestTwentySteps) {
    MediaParamT<int> p(0);
    for (int i = 1; i <= 21; ++i) Edit(p, i);
    // Twenty-one edits record 0 to 20; the cap keeps twenty, newest first.
    ASSERT_EQ(p.undo.History().size(), 20u);
    EXPECT_EQ(p.undo.History().front(), 20);
    EXPECT_EQ(p.undo.History().back(), 1);  // the first step (0) fell off

    // Twenty undos walk back to 1, the oldest kept value.
    for (int i = 0; i < 20; ++i) p.undo.Undo();
    EXPECT_EQ(p.value, 1);
}

TEST(UndoCtrlTest, UndoAndRedoRestoreAndNotifyTheOtherControls) {
    CallLog log;
    MediaParamT<int> p(0);
    Probe a(p, log, "a");
    Edit(p, 1);
    Edit(p, 2);
    log.clear();

    p.undo.Undo();
    EXPECT_EQ(p.value, 1);
    // Undo also moves undo.last to the restored value.
    EXPECT_EQ(p.undo.last, 1);
    p.undo.Undo();
    EXPECT_EQ(p.value, 0);
    // Each undo notifies a once.
    EXPECT_THAT(log, ElementsAre("a", "a"));

    p.undo.Redo();
    p.undo.Redo();
    EXPECT_EQ(p.value, 2);
    // Two redos bring the value back to 2 and add two notifications.
    EXPECT_EQ(log.size(), 4u);
}

TEST(UndoCtrlTest, NothingToUndoOrRedoChangesNothing) {
    CallLog log;
    MediaParamT<int> p(5);
    Probe a(p, log, "a");

    p.undo.Undo();  // empty history
    p.undo.Redo();
    EXPECT_EQ(p.value, 5);

    Edit(p, 6);
    log.clear();
    p.undo.Undo();
    p.undo.Undo();  // cursor at the end
    p.undo.Redo();
    p.undo.Redo();  // cursor at the beginning
    EXPECT_EQ(p.value, 6);
    // Only the one effective undo and the one effective redo notify a; the surplus calls do
    // nothing.
    EXPECT_THAT(log, ElementsAre("a", "a"));
}

TEST(UndoCtrlTest, RecordingAfterUndoDropsTheUndoneSteps) {
    MediaParamT<int> p(0);
    Edit(p, 1);
    Edit(p, 2);
    p.undo.Undo();
    p.undo.RecordStep();
    // The history is (1, 0): recording after the undo discarded the step toward 2.
    EXPECT_THAT(p.undo.History(), ElementsAre(1, 0));

    p.undo.Redo();  // 2 is gone
    EXPECT_EQ(p.value, 1);
}

TEST(UndoCtrlTest, ImageLinkUndoRestoresPathAndIdent) {
    CallLog log;
    DS_ImageFileLink link(u"a.png", 1);
    Probe light(link, log, "light");
    Edit(link, DS_FileLink3(u"b.png", 2));
    Edit(link, DS_FileLink3(u"b.png", 3));
    log.clear();

    link.undo.Undo();
    // Undo on a file link restores path and ident together.
    EXPECT_EQ(link, DS_FileLink3(u"b.png", 2));
    link.undo.Undo();
    EXPECT_EQ(link, DS_FileLink3(u"a.png", 1));
    EXPECT_THAT(log, ElementsAre("light", "light"));
}

}  // namespace
}  // namespace lumetra
