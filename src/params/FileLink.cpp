/*
 * Copies file links with change notices, and keeps an image link's undo record in step with its
 * value.
 */
#include "params/FileLink.h"

namespace lumetra {

void DS_FileLink3::SetValue(const DS_FileLink3& other, MediaControl* source) {
    if (other == *this) return;
    path = other.path;
    ident = other.ident;
    Notify(source);
}

void DS_ImageFileLink::UndoImage::OnChange(MediaControl*) {
    if (param) last = {param->path, param->ident};
}

void DS_ImageFileLink::UndoImage::Restore() {
    if (!param || (param->path == last.path && param->ident == last.ident)) return;
    param->path = last.path;
    param->ident = last.ident;
    param->Notify(this);
}

DS_ImageFileLink& DS_ImageFileLink::operator=(const DS_ImageFileLink& other) {
    path = other.path;
    ident = other.ident;
    // Assignment sends no notice, so the undo record is refreshed by hand; otherwise Restore would
    // bring back the old picture.
    undo.OnChange(nullptr);
    return *this;
}

void DS_ImageFileLink::AttachUndo() {
    Attach(&undo);
    undo.OnChange(nullptr);
}

}  // namespace lumetra
