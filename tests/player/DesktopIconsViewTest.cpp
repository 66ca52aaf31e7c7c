// The desktop icons' view without a display: the icon layer fills its texture only when a new
// picture came (never per frame) and lets go of it for a device reset; the pointer and the
// keys map onto the layout as on a desktop (double-clicks by time and item, drags written to
// the store, opening as the item's trust allows), and the icons are painted again only when
// something drawn changed.

#include <gtest/gtest.h>

#include <map>

#include "platform/render/RecordingDevice.h"
#include "player/DesktopIcons.h"
#include "show/SlideShow.h"

namespace lumetra {
namespace {

IconPicture Picture(int w, int h, uint8_t alpha) {
    IconPicture p;
    p.width = w;
    p.height = h;
    p.bgra.assign(static_cast<size_t>(w * h * 4), alpha);
    return p;
}

TEST(IconLayer, FillsTheTextureOnlyWhenThePictureChangesAndLetsGoOfItForAReset) {
    RecordingDevice device(64, 32);
    DS_SlideShow_Light root;
    IconLayer layer;
    layer.Draw(device, root, false);  // nothing painted yet: nothing made
    EXPECT_EQ(layer.Uploads(), 0u);

    layer.SetPicture(Picture(64, 32, 0x80));
    for (int frame = 0; frame < 5; ++frame) layer.Draw(device, root, frame % 2 == 0);
    EXPECT_EQ(layer.Uploads(), 1u);
    layer.SetPicture(Picture(64, 32, 0x40));
    layer.Draw(device, root, false);
    layer.Draw(device, root, false);
    EXPECT_EQ(layer.Uploads(), 2u);

    // The texture is a default-pool object: a reset is refused while it lives.
    EXPECT_NE(device.Reset(64, 32), D3D_OK);
    layer.ReleaseDeviceObjects();
    EXPECT_EQ(device.Reset(64, 32), D3D_OK);
    layer.Draw(device, root, false);  // the kept picture goes into the new texture
    EXPECT_EQ(layer.Uploads(), 3u);

    // A picture too large for a texture is not drawn (and nothing crashes).
    layer.SetPicture(Picture(kMaxTextureSize + 1, 1, 0xFF));
    layer.Draw(device, root, false);
    EXPECT_EQ(layer.Uploads(), 3u);
}

class FakeFolder final : public DesktopFolder {
public:
    explicit FakeFolder(std::vector<DesktopItem> items) : items_(std::move(items)) {}
    const std::string& Path() const override { return path_; }
    std::vector<DesktopItem> List(std::string*) override { return items_; }
    std::optional<DesktopItem> Query(const std::string& name) override {
        for (const auto& item : items_)
            if (item.fileName == name) return item;
        return std::nullopt;
    }
    bool TakeChanges() override { return std::exchange(changed_, false); }
    std::vector<std::pair<std::string, std::string>> TakeRenames() override { return std::exchange(renames_, {}); }

    std::vector<DesktopItem> items_;
    bool changed_ = false;
    std::vector<std::pair<std::string, std::string>> renames_;
    std::string path_ = "/home/u/Desktop";
};

class CountingPainter final : public IconPainter {
public:
    IconPicture Paint(int w, int h, std::span<const IconPaintItem> items, const IconPaintStyle&,
                      const IconPaintRect&) override {
        last.assign(items.begin(), items.end());
        return Picture(w, h, 0);
    }
    std::vector<IconPaintItem> last;
};

class FakeStore final : public PositionStore {
public:
    IconProgram Program() const override { return IconProgram::Pcmanfm; }
    const std::string& Path() const override { return path_; }
    std::map<std::string, Cell> Read(const DesktopGrid&, std::string*) const override { return stored; }
    bool Write(const std::map<std::string, Cell>& places, const DesktopGrid&, std::string*) const override {
        for (const auto& [name, cell] : places) written[name] = cell;
        return true;
    }
    bool Forget(const std::vector<std::string>&, std::string*) const override { return true; }

    std::map<std::string, Cell> stored;
    mutable std::map<std::string, Cell> written;
    std::string path_ = "store";
};

DesktopItem File(const std::string& name) {
    DesktopItem item;
    item.fileName = name;
    item.label = name;
    item.contentType = "text/plain";
    return item;
}
DesktopItem Launcher(const std::string& name, bool trusted) {
    DesktopItem item = File(name);
    item.contentType = "application/x-desktop";
    item.isLauncher = true;
    item.trusted = trusted;
    return item;
}

class DesktopIconsView : public ::testing::Test {
protected:
    void SetUp() override {
        auto folder = std::make_unique<FakeFolder>(std::vector<DesktopItem>{
            File("a.txt"), File("b.txt"), Launcher("run.desktop", true), Launcher("evil.desktop", false)});
        folder_ = folder.get();
        auto painter = std::make_unique<CountingPainter>();
        painter_ = painter.get();
        auto store = std::make_unique<FakeStore>();
        store_ = store.get();
        store_->stored["b.txt"] = Cell{2, 3};
        DesktopIcons::Services services;
        services.open = [this](const std::string& path, OpenHow how, std::string*) {
            opened.push_back({path, how});
            return true;
        };
        icons = std::make_unique<DesktopIcons>(std::move(folder), std::move(painter), std::move(store),
                                               HostRect{0, 0, 800, 600}, services);
        icons->Update();
    }
    // The centre of an item's icon.
    std::pair<int, int> At(const std::string& name) {
        const size_t index = *icons->Layout().IndexOf(name);
        const DesktopRect r = icons->Layout().Grid().IconRect(*icons->Layout().CellOf(index));
        return {r.x + r.width / 2, r.y + r.height / 2};
    }
    void Send(HostInput::Kind kind, std::pair<int, int> at, unsigned long ms, int button = 1, bool ctrl = false) {
        HostInput in;
        in.kind = kind;
        in.x = at.first;
        in.y = at.second;
        in.button = button;
        in.timeMs = ms;
        in.ctrl = ctrl;
        icons->OnInput(in, [this](const HostInput&) { return ++forwarded, true; });
    }
    void Click(std::pair<int, int> at, unsigned long ms, int button = 1, bool ctrl = false) {
        Send(HostInput::Kind::Press, at, ms, button, ctrl);
        Send(HostInput::Kind::Release, at, ms + 10, button, ctrl);
    }
    void Key(HostInput::Key key) {
        HostInput in;
        in.kind = HostInput::Kind::Key;
        in.key = key;
        icons->OnInput(in, [](const HostInput&) { return false; });
    }
    std::vector<std::string> Selected() const { return icons->Layout().SelectedNames(); }

    FakeFolder* folder_ = nullptr;
    CountingPainter* painter_ = nullptr;
    FakeStore* store_ = nullptr;
    std::unique_ptr<DesktopIcons> icons;
    std::vector<std::pair<std::string, OpenHow>> opened;
    int forwarded = 0;
};

TEST_F(DesktopIconsView, PaintsOnlyWhenSomethingDrawnChangedAndTakesStoredPlaces) {
    EXPECT_EQ(icons->Paints(), 1u);
    EXPECT_EQ(painter_->last.size(), 4u);
    for (int frame = 0; frame < 10; ++frame) icons->Update();
    EXPECT_EQ(icons->Paints(), 1u);
    // The stored place of b.txt was taken at the first look.
    EXPECT_EQ(icons->Layout().CellOf(*icons->Layout().IndexOf("b.txt")), (Cell{2, 3}));

    Click(At("a.txt"), 1000);
    icons->Update();
    EXPECT_EQ(icons->Paints(), 2u);
    EXPECT_EQ(Selected(), std::vector<std::string>{"a.txt"});

    // A file made in the folder: seen at the next look, painted once.
    folder_->items_.push_back(File("c.txt"));
    folder_->changed_ = true;
    icons->Update();
    icons->Update();
    EXPECT_EQ(icons->Paints(), 3u);
    EXPECT_EQ(painter_->last.size(), 5u);
}

TEST_F(DesktopIconsView, ARenamedFileKeepsItsPlaceAndTheStoreHearsOfIt) {
    const Cell before = *icons->Layout().CellOf(*icons->Layout().IndexOf("b.txt"));
    for (auto& item : folder_->items_)
        if (item.fileName == "b.txt") item = File("renamed.txt");
    folder_->renames_ = {{"b.txt", "renamed.txt"}};
    folder_->changed_ = true;
    icons->Update();
    ASSERT_TRUE(icons->Layout().IndexOf("renamed.txt"));
    EXPECT_EQ(icons->Layout().CellOf(*icons->Layout().IndexOf("renamed.txt")), before);
    EXPECT_TRUE(store_->written.contains("renamed.txt"));
}

TEST_F(DesktopIconsView, DoubleClicksOpenAsTheItemsTrustAllows) {
    // Two presses on one item within the double-click time open it; slower, or on two
    // items, they do not.
    Click(At("a.txt"), 1000);
    Click(At("a.txt"), 1000 + kDoubleClickMs + 50);
    Click(At("a.txt"), 5000);
    Click(At("b.txt"), 5100);
    EXPECT_TRUE(opened.empty());
    Click(At("b.txt"), 5300);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].first, "/home/u/Desktop/b.txt");
    EXPECT_EQ(opened[0].second, OpenHow::DefaultApplication);

    // A trusted launcher runs; an untrusted one only opens as text.
    Click(At("run.desktop"), 9000);
    Click(At("run.desktop"), 9100);
    Click(At("evil.desktop"), 12000);
    Click(At("evil.desktop"), 12100);
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[1].second, OpenHow::RunLauncher);
    EXPECT_EQ(opened[2].second, OpenHow::AsText);

    // Enter opens the selection (Ctrl-click added the second).
    opened.clear();
    Click(At("a.txt"), 20000);
    Click(At("b.txt"), 21000, 1, true);
    Key(HostInput::Key::Enter);
    ASSERT_EQ(opened.size(), 2u);
}

TEST_F(DesktopIconsView, DragMovesTheSelectionOnTheGridAndStoresOnlyWhatMoved) {
    const auto from = At("a.txt");
    const DesktopGrid& grid = icons->Layout().Grid();
    const DesktopRect target = grid.IconRect(Cell{4, 1});
    const std::pair<int, int> to{target.x + target.width / 2, target.y + target.height / 2};
    Send(HostInput::Kind::Press, from, 100);
    Send(HostInput::Kind::Motion, {from.first + 2, from.second + 1}, 110);  // below the threshold
    Send(HostInput::Kind::Motion, to, 150);
    icons->Update();
    // While dragged, the icon follows the pointer.
    const auto dragged = std::find_if(painter_->last.begin(), painter_->last.end(),
                                      [](const IconPaintItem& i) { return i.text == "a.txt"; });
    ASSERT_NE(dragged, painter_->last.end());
    EXPECT_EQ(dragged->icon.x, target.x);
    Send(HostInput::Kind::Release, to, 200);
    EXPECT_EQ(icons->Layout().CellOf(*icons->Layout().IndexOf("a.txt")), (Cell{4, 1}));
    EXPECT_EQ(store_->written, (std::map<std::string, Cell>{{"a.txt", Cell{4, 1}}}));

    // A press and release without moving is a click: no store write.
    store_->written.clear();
    Click(At("b.txt"), 1000);
    EXPECT_TRUE(store_->written.empty());
}

TEST_F(DesktopIconsView, EmptyDesktopBandsSelectsAndRightClickGoesToTheWindowManager) {
    // A band from empty space over the first column's first two cells.
    const DesktopRect first = icons->Layout().Grid().CellRect(Cell{0, 0});
    const DesktopRect second = icons->Layout().Grid().CellRect(Cell{0, 1});
    Send(HostInput::Kind::Press, {first.x + first.width + 30, first.y + 2}, 100);
    Send(HostInput::Kind::Motion, {first.x + 5, second.y + 10}, 150);
    Send(HostInput::Kind::Release, {first.x + 5, second.y + 10}, 200);
    EXPECT_EQ(Selected().size(), 2u);

    // A plain click on empty space clears the selection; a right-click there is handed on.
    Click({700, 500}, 1000);
    EXPECT_TRUE(Selected().empty());
    Send(HostInput::Kind::Press, {700, 500}, 2000, 3);
    EXPECT_EQ(forwarded, 1);

    // Hidden icons take no input.
    icons->SetShown(false);
    Click(At("a.txt"), 3000);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(DesktopIconsView, DroppedFilesAreCopiedAndPlacedWhereTheyWereDropped) {
    std::vector<std::string> copied;
    DesktopIcons::Services services;
    services.copy = [&](const std::string& uri, const std::string&, std::string* name, std::string* error) {
        if (uri.rfind("file:", 0) != 0) {
            *error = "refused";
            return false;
        }
        *name = uri.substr(uri.rfind('/') + 1);
        copied.push_back(*name);
        return true;
    };
    auto folder = std::make_unique<FakeFolder>(std::vector<DesktopItem>{File("a.txt")});
    FakeFolder* f = folder.get();
    auto store = std::make_unique<FakeStore>();
    FakeStore* s = store.get();
    DesktopIcons view(std::move(folder), std::make_unique<CountingPainter>(), std::move(store),
                      HostRect{0, 0, 800, 600}, services);
    view.Update();
    const DesktopRect target = view.Layout().Grid().CellRect(Cell{3, 2});
    view.OnDrop({"file:///elsewhere/x.txt", "http://example.invalid/y.txt", "file:///elsewhere/z.txt"},
                target.x + 10, target.y + 10);
    EXPECT_EQ(copied, (std::vector<std::string>{"x.txt", "z.txt"}));
    // The folder's watch then shows them: each at the drop's cell, the next after it.
    f->items_.push_back(File("x.txt"));
    f->items_.push_back(File("z.txt"));
    f->changed_ = true;
    view.Update();
    EXPECT_EQ(view.Layout().CellOf(*view.Layout().IndexOf("x.txt")), (Cell{3, 2}));
    EXPECT_EQ(view.Layout().CellOf(*view.Layout().IndexOf("z.txt")), (Cell{3, 3}));
    EXPECT_TRUE(s->written.contains("x.txt"));
    EXPECT_TRUE(s->written.contains("z.txt"));
}

}  // namespace
}  // namespace lumetra
