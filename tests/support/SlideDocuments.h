#pragma once
// Documents for tests: slides over stored pictures, with library picture 6 (the border)
// stored too, as the player's own documents do.

#include <cstdint>
#include <memory>
#include <vector>

#include "lights/Light2D.h"
#include "scene/LibraryNames.h"
#include "show/Document.h"
#include "support/Pictures.h"

namespace lumetra::test {

// Adds a slide whose light shows `picture`, stored in the document under `path` and `ident`
// (nothing is stored when the picture is empty), with the given layers over it.
inline DS_SlideContainer& AddSlide(SceneDocument& doc, std::vector<uint8_t> picture,
                                   uint64_t ident, std::vector<std::unique_ptr<DS_ABObj_Constructor>> layers = {},
                                   const ds_string& path = u"C:\\Pictures\\picture.bmp") {
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->light = std::make_shared<DS_2D_Light>();
    slide->light->picture.path = path;
    slide->light->picture.ident = ident;
    slide->layers = std::move(layers);
    doc.root->slides.push_back(slide);
    if (!picture.empty()) {
        doc.resources->storedImages.push_back({{path, ident}, {{0, u"", std::move(picture), path}}});
    }
    return *slide;
}

// Stores library picture 6, the border around a letter-boxed picture.
inline void StoreBorderPicture(SceneDocument& doc) {
    doc.resources->storedImages.push_back(
        {{kResourceLibraryName, 6}, {{6, kResourceLibraryName, Bmp(2, 2, 0x404040), u""}}});
}

// One slide over `picture` with the given layers, written.
inline std::vector<uint8_t> OneSlideDocument(std::vector<uint8_t> picture,
                                             std::vector<std::unique_ptr<DS_ABObj_Constructor>> layers = {}) {
    SceneDocument doc;
    AddSlide(doc, std::move(picture), 1, std::move(layers));
    StoreBorderPicture(doc);
    return WriteDocument(doc);
}

// One slide over `picture` and nothing else (no border picture: a letter-boxed picture has
// black bands), written: the scene of the desktop tests, which look for its colour on screen.
inline std::vector<uint8_t> OnePictureDocument(std::vector<uint8_t> picture) {
    SceneDocument doc;
    AddSlide(doc, std::move(picture), 3, {}, u"C:\\p.bmp");
    return WriteDocument(doc);
}

}  // namespace lumetra::test
