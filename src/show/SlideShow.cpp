// The stored forms of the slide show, its slides and its music files.

#include "show/SlideShow.h"

#include <algorithm>
#include <cmath>

#include "base/Types.h"
#include "lights/Light2D.h"
#include "platform/render/Device.h"
#include "scene/SceneContext.h"
#include "show/Registries.h"
#include "scene/StoredParams.h"

namespace lumetra {

// A music file is its title followed by the file's bytes as one blob.
void DS_AudioFile::Fields(FieldVisitor& v) {
    v.String("title", title);
    v.Blob("file", file);
}

DS_SlideContainer::DS_SlideContainer() = default;
DS_SlideContainer::~DS_SlideContainer() = default;

void DS_SlideContainer::Fields(FieldVisitor& v) {
    Param(v, "fadeIn", fadeIn);
    Param(v, "fadeOut", fadeOut);
    Param(v, "hold", hold);
    // The reserved value is stored as an unsigned long.
    auto stored = static_cast<uint32_t>(reserved.value);
    v.ULong("reserved", stored);
    // Only a load writes the read value back; a save leaves the field untouched.
    if (v.Loading()) reserved.value = static_cast<int>(stored);
    Param(v, "name", name);
    v.RegisteredItem("light", LightRegistry(), light);
    // Sound layers count as layers: both are layer descriptions of the same size.
    const ListLimits layerLimits{"layers", kMaxLayers};
    v.RegisteredItems("layers", LayerRegistry(), layers, layerLimits);
    // Version 1 slides have no sound list, so their sounds stay empty.
    if (v.Version() >= 2) v.RegisteredItems("sounds", LayerRegistry(), sounds, layerLimits);
}

void DS_SlideShow_Light::Fields(FieldVisitor& v) {
    // Unlike layers, an empty slide list is refused with the given message.
    v.RegisteredItems("slides", SlideRegistry(), slides,
                      {"slides", kMaxSlides, "the slide show has no slides"});
    // Music entries are read as one fixed class, not looked up through a registry.
    v.Items<DS_AudioFile>("audio", audioFiles);
}

}  // namespace lumetra

// ---- run time ----

namespace lumetra {

namespace {

// The back buffer's size, from the scene's device; 0 × 0 without one.
std::pair<unsigned, unsigned> BackBufferSize(const SceneContext* scene) {
    // Without a scene or device, or without a back buffer, the size is 0 × 0, and callers skip
    // resizing on a zero width.
    Device* device = scene ? scene->device : nullptr;
    if (!device) return {0, 0};
    const auto backBuffer = device->GetBackBuffer();
    if (!backBuffer) return {0, 0};
    return {backBuffer->Desc().Width, backBuffer->Desc().Height};
}

template <class Descriptions>
void CreateObjects(SceneContext& scene, Descriptions& descriptions,
                   std::vector<std::shared_ptr<DS_ABObj>>& objects) {
    for (auto& description : descriptions) {
        // Entries whose class was not read are null and are passed over.
        if (!description) continue;
        // Only objects actually made are kept, so the update loops can call them without null
        // checks.
        if (auto object = description->CreateObject(scene)) objects.push_back(std::move(object));
    }
    // The descriptions are dropped here; Reset reaches them afterwards only through each object's
    // Description().
    descriptions.clear();
}

}  // namespace

void DS_SlideContainer::Prepare(SceneContext& scene) {
    if (!light) return;
    light->SetScene(&scene);
    // The light's class name is recorded in the scene when its kind is not drawn.
    if (!light->DrawsItsKind()) scene.classesNotDrawn.insert(light->ClassName());
    light->CreateDeviceObjects();
    // A 1 × 1 size until Activate or SetScreenSize gives the back buffer's.
    light->SetScreenSize(1, 1);
    CreateObjects(scene, layers, visualObjects);
    CreateObjects(scene, sounds, soundObjects);
}

void DS_SlideContainer::Render() {
    if (!light) return;
    // Counts the readers of the scene copy: the light itself and each visible object that uses the
    // background.
    int users = light->UsesSceneCopy() ? 1 : 0;
    for (const auto& object : visualObjects) {
        users += object && !object->HasNothingToDraw() && object->UsesBackground() ? 1 : 0;
    }
    // The scene copy is begun only when at least one reader needs it; the count also goes to
    // DrawObjects.
    if (users > 0) light->BeginSceneCopy();
    light->DrawBackground(0);
    light->DrawObjects(visualObjects, users);
    light->DrawBorders();
}

void DS_SlideContainer::FrameMove(double t) {
    if (light) light->Advance(t);
    for (const auto& object : visualObjects) object->Update(t);
    for (const auto& object : soundObjects) object->Update(t);
}

void DS_SlideContainer::Reset() {
    for (const auto& object : visualObjects) {
        if (auto* description = object->Description()) description->ResetHook();
    }
    // The light's device state is rebuilt after the layers restart.
    if (light) light->ResetDeviceObjects();
}

void DS_SlideContainer::SetScreenSize(unsigned width, unsigned height) {
    if (light) light->SetScreenSize(width, height);
}

void DS_SlideContainer::SetPlacementMode(int mode) {
    if (light) light->SetPlacementMode(mode);
}

void DS_SlideContainer::SetSoundsActive(bool on) {
    for (const auto& object : soundObjects) object->SetActive(on);
}

void DS_SlideContainer::Leave() {
    SetSoundsActive(false);
    if (light) light->LostDeviceObjects();
}

void DS_SlideContainer::OnDeviceLost() {
    if (light) light->LostDeviceObjects();
}

DS_SlideShow_Light::DS_SlideShow_Light() = default;
DS_SlideShow_Light::~DS_SlideShow_Light() = default;

void DS_SlideShow_Light::PrepareSlides(SceneContext& scene) {
    // Kept for BackBufferSize, so the scene must outlive the show.
    scene_ = &scene;
    for (const auto& slide : slides) {
        if (slide) slide->Prepare(scene);
    }
}

void DS_SlideShow_Light::SetPicturePosition(int mode) {
    for (const auto& slide : slides) {
        if (slide) slide->SetPlacementMode(mode);
    }
    // Every slide's light refits the scene's one view and geometry in turn: the shown slide
    // takes them back, at the back buffer's size.
    if (!currentSlide_) return;
    const auto [width, height] = BackBufferSize(scene_);
    if (width != 0) currentSlide_->SetScreenSize(width, height);
}

// Gives a slide the back buffer's size, zeroes its camera pan so each showing starts from the same
// camera state, restarts its layers and turns its sounds on.
void DS_SlideShow_Light::Activate(const std::shared_ptr<DS_SlideContainer>& slide) {
    const auto [width, height] = BackBufferSize(scene_);
    if (width != 0) slide->SetScreenSize(width, height);
    if (slide->light) {
        slide->light->camera.panMode.value = 1;
        auto& c = slide->light->camera;
        c.fromX = c.toX = c.fromY = c.toY = c.start = c.end = 0;
    }
    slide->Reset();
    slide->SetSoundsActive(true);
}

void DS_SlideShow_Light::FrameMove(double t) {
    if (slides.empty()) return;  // a document without slides is refused when it is read
    // The first frame, or the first after a device loss cleared the fade, starts at slide 0.
    if (!currentSlide_ || !fadeQuad_) {
        currentSlide_ = slides[0];
        // The first slide starts fully faded in.
        slideStart_ = t - static_cast<double>(currentSlide_->fadeIn.value);
        Activate(currentSlide_);
        const auto [width, height] = BackBufferSize(scene_);
        fadeQuad_ = std::make_unique<ColorOverlayQuad>();
        fadeQuad_->SetRect(0, 0, static_cast<float>(width), static_cast<float>(height), 0x00000000);
    } else if (slides.size() >= 2) {
        // A single slide never changes or fades: its alpha stays at 0.
        float elapsed = static_cast<float>(t - slideStart_);
        // This frame's fade uses the durations of the slide current at its start, also on the
        // frame that changes slides (then with elapsed 0: black when it fades in).
        const float fadeIn = static_cast<float>(currentSlide_->fadeIn.value);
        const float fadeOut = static_cast<float>(currentSlide_->fadeOut.value);
        const float hold = static_cast<float>(currentSlide_->hold.value);
        if (elapsed > fadeIn + fadeOut + hold) {
            currentSlide_->Leave();
            currentSlide_ = slides[nextSlide_];
            slideStart_ = t;
            // Wraps to 0 after the last slide: with three slides, next goes 1, 2, 0, 1.
            nextSlide_ = nextSlide_ + 1 < slides.size() ? nextSlide_ + 1 : 0;
            Activate(currentSlide_);
            elapsed = 0;
        }
        float amount = 0;
        // With fadeIn 1, hold 10 and fadeOut 1: elapsed 0.5 gives 0.5 (alpha 127), elapsed 5 gives
        // 0, elapsed 11.5 gives 0.5, and past 12 the slide changes.
        if (elapsed < fadeIn) {
            amount = (fadeIn - elapsed) / fadeIn;
        } else if (elapsed > fadeIn + hold) {
            amount = (elapsed - fadeIn - hold) / fadeOut;
        }
        fadeQuad_->SetAlpha(static_cast<uint8_t>(TruncToInt32(amount * 255.0f)));
    }
    // The slide advances on the show's clock t, not on time since it was shown.
    currentSlide_->FrameMove(t);
}

double DS_SlideShow_Light::Seek(double t, double framePeriod) {
    if (slides.empty()) return t;
    // A slide whose times add up to 0 still lasts framePeriod, so each step of the walk below
    // moves time on.
    const auto duration = [&](size_t i) {
        const auto& s = *slides[i];
        const double total = static_cast<double>(s.fadeIn.value) + static_cast<double>(s.hold.value) +
                             static_cast<double>(s.fadeOut.value);
        return std::max(total, framePeriod);
    };
    size_t current = 0, next = 1 % slides.size();
    // Durations 12 and 6 with t = 20: start −1, then 11 at slide 1, then 17 at slide 0, whose end
    // at 29 is past t, so it returns 17.
    double start = -static_cast<double>(slides[0]->fadeIn.value);  // shown faded in at 0
    if (slides.size() >= 2) {
        double cycle = 0;
        for (size_t i = 0; i < slides.size(); ++i) cycle += duration(i);
        bool skipped = false;
        while (start + duration(current) < t) {
            // Whole rounds of the show are skipped once it is back at its first slide.
            if (current == 0 && !skipped && start > 0 && t - start > 2 * cycle) {
                // One round fewer than fits is skipped, so the loop still walks the last round
                // slide by slide.
                start += std::floor((t - start) / cycle - 1) * cycle;
                skipped = true;
            }
            start += duration(current);
            current = next;
            next = next + 1 < slides.size() ? next + 1 : 0;
        }
    }
    // The slide shown before the seek gives up its sounds and screen-sized targets first.
    if (currentSlide_) currentSlide_->Leave();
    currentSlide_ = slides[current];
    nextSlide_ = static_cast<uint32_t>(next);
    slideStart_ = start;
    Activate(currentSlide_);
    if (!fadeQuad_) {
        const auto [width, height] = BackBufferSize(scene_);
        fadeQuad_ = std::make_unique<ColorOverlayQuad>();
        fadeQuad_->SetRect(0, 0, static_cast<float>(width), static_cast<float>(height), 0x00000000);
    }
    // The first slide's start of −fadeIn is reported as 0.
    return std::max(slideStart_, 0.0);
}

void DS_SlideShow_Light::Render(float frame) {
    // Nothing is drawn before FrameMove or Seek has chosen a slide.
    if (!currentSlide_) return;
    (void)frame;
    currentSlide_->Render();
    // The fade is blended over the whole screen: at alpha 0 (most of a slide's time, and
    // always in a show of one slide) it would change no pixel.
    if (fadeQuad_ && fadeQuad_->Alpha() != 0 && currentSlide_->light) {
        currentSlide_->light->DrawColorOverlay(*fadeQuad_);
    }
}

void DS_SlideShow_Light::OnDeviceLost() {
    for (const auto& slide : slides) {
        if (slide) slide->OnDeviceLost();
    }
}

void DS_SlideShow_Light::OnDeviceReset() {
    // Only the shown slide is rebuilt now; the others rebuild their device state when Activate
    // resets them.
    if (currentSlide_ && currentSlide_->light) currentSlide_->light->ResetDeviceObjects();
}

void DS_SlideShow_Light::SetScreenSize(unsigned width, unsigned height) {
    // A zero width or height is ignored, leaving every slide at its last size.
    if (width == 0 || height == 0) return;
    for (const auto& slide : slides) {
        if (slide && slide != currentSlide_) slide->SetScreenSize(width, height);
    }
    if (currentSlide_) currentSlide_->SetScreenSize(width, height);
}

void DS_SlideShow_Light::DrawIconQuad(TexturedOverlayQuad& quad) {
    if (currentSlide_ && currentSlide_->light) currentSlide_->light->DrawTexturedOverlay(quad);
}

}  // namespace lumetra
