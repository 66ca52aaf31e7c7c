/*
 * Shows GL frames in an X11 window through a MIT-SHM shared image. An offscreen (surfaceless) EGL
 * context does the drawing, the caller fills the shared segment with each frame, and XShmPutImage
 * copies it into the window. CreateShmPresentContext checks the display, the extension and the
 * renderer, then builds the context and its first image; ResizeFrames remakes the image when the
 * size changes. Each frame takes NextFrameMemory and then ShowFrameMemory. Once the connectionLost
 * callback reports the display gone, X calls are skipped and only local memory is released.
 */
#include "platform/x11/ShmPresent.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdio>

#include "platform/render/EglContext.h"
#include "platform/x11/X11Util.h"

namespace lumetra {

namespace {

class ShmPresentContext final : public GlContext {
public:
    ShmPresentContext(std::unique_ptr<EglContext> gl, const ShmPresentRequest& request)
        : gl_(std::move(gl)), display_(static_cast<Display*>(request.display)),
          window_(request.window), connectionLost_(request.connectionLost) {}

    ~ShmPresentContext() override {
        FreeImage();
        // FreeImage detaches the segment first; with the connection lost, no X call is made and
        // the GC is left as it is.
        if (gc_ && !Lost()) XFreeGC(display_, gc_);
    }
    ShmPresentContext(const ShmPresentContext&) = delete;
    ShmPresentContext& operator=(const ShmPresentContext&) = delete;

    // Makes the shared image of width × height; false with the reason in *why.
    bool MakeImage(int width, int height, std::string* why) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, window_, &attributes)) {
            *why = "the window cannot be read";
            return false;
        }
        const Visual* visual = attributes.visual;
        // The frame's B, G, R, x bytes, read as a little-endian 32-bit pixel, put red in 0xFF0000,
        // green in 0xFF00 and blue in 0xFF; any other visual would swap or lose channels.
        if (attributes.depth < 24 || visual->c_class != TrueColor ||
            visual->red_mask != 0xFF0000 || visual->green_mask != 0xFF00 ||
            visual->blue_mask != 0xFF) {
            *why = "the window's visual is not 24-bit TrueColor";
            return false;
        }
        image_ = XShmCreateImage(display_, attributes.visual, unsigned(attributes.depth), ZPixmap,
                                 nullptr, &segment_, unsigned(width), unsigned(height));
        // The frame is read as B, G, R, x bytes: the image must store pixels so.
        if (!image_ || image_->bits_per_pixel != 32 || image_->byte_order != LSBFirst ||
            image_->bytes_per_line % 4 != 0) {
            *why = "the display stores pixels in another layout";
            return false;
        }
        // One line of padded pixels per row: for example, 1920 × 1080 with 7680-byte lines needs
        // 8,294,400 bytes.
        segment_.shmid = shmget(IPC_PRIVATE, size_t(image_->bytes_per_line) * size_t(height),
                                IPC_CREAT | 0600);
        if (segment_.shmid < 0) {
            *why = "no shared memory segment";
            return false;
        }
        void* address = shmat(segment_.shmid, nullptr, 0);
        if (address == reinterpret_cast<void*>(-1)) {
            shmctl(segment_.shmid, IPC_RMID, nullptr);
            *why = "the shared memory cannot be mapped";
            return false;
        }
        segment_.shmaddr = image_->data = static_cast<char*>(address);
        segment_.readOnly = False;
        {
            // A server on another machine (or in another IPC namespace) refuses the segment.
            x11::ErrorTrap trap(display_);
            // Attach errors come back asynchronously, so Sync inside the trap collects them before
            // the trap ends.
            attached_ = XShmAttach(display_, &segment_) && trap.Sync();
        }
        // Removed now, so that it goes when both sides detach, even if the player is killed.
        shmctl(segment_.shmid, IPC_RMID, nullptr);
        // On failure the image and the mapping stay; ResizeFrames or the destructor frees them
        // through FreeImage.
        if (!attached_) {
            *why = "the X server cannot attach the shared memory (a remote display?)";
            return false;
        }
        // The GC is made once and kept across resizes.
        if (!gc_) gc_ = XCreateGC(display_, window_, 0, nullptr);
        width_ = UINT(width);
        height_ = UINT(height);
        return true;
    }

    // The window was resized: the shared image is made again at the new size.
    bool ResizeFrames(UINT width, UINT height) override {
        // Same size with an image already made: nothing to do.
        if (width == width_ && height == height_ && image_) return true;
        FreeImage();
        std::string why;
        // With the connection lost, no image is tried and false comes back without a message;
        // after a successful MakeImage, the result is still false if the connection went
        // meanwhile.
        if (Lost() || MakeImage(int(width), int(height), &why)) return !Lost();
        std::fprintf(stderr, "lumetra: cannot make the frame memory at %ux%u: %s\n", width,
                     height, why.c_str());
        // Frees whatever the failed MakeImage left behind.
        FreeImage();
        return false;
    }

    bool MakeCurrent() override { return gl_->MakeCurrent(); }
    bool HasWindow() const override { return true; }
    // There is no window surface to swap; frames reach the window only through the frame memory.
    bool SwapBuffers() override { return false; }
    void WindowSize(UINT* width, UINT* height) const override {
        *width = width_;
        *height = height_;
    }
    std::string PresentPath() const override {
        return "MIT-SHM from an offscreen context (" + gl_->RendererName() + ")";
    }

    bool NextFrameMemory(FrameMemory* memory) override {
        if (!image_) return false;
        // The server may still be copying the previous frame out of the segment. (With the
        // connection gone the memory is still ours; ShowFrameMemory then fails.)
        if (putPending_ && !Lost()) XSync(display_, False);
        putPending_ = false;
        memory->pixels = reinterpret_cast<uint8_t*>(image_->data);
        memory->width = width_;
        memory->height = height_;
        memory->pitch = UINT(image_->bytes_per_line);
        return true;
    }

    bool ShowFrameMemory() override {
        if (Lost() || !image_) return false;
        // With send_event False no completion event comes, so the next NextFrameMemory waits with
        // XSync before the segment is written again.
        XShmPutImage(display_, window_, gc_, image_, 0, 0, 0, 0, width_, height_, False);
        XFlush(display_);
        putPending_ = true;
        return true;
    }

private:
    // Without a callback the connection never counts as lost.
    bool Lost() const { return connectionLost_ && connectionLost_(); }

    void FreeImage() {
        if (attached_ && !Lost()) {
            XShmDetach(display_, &segment_);
            // The sync makes the server detach before shmdt unmaps the memory on this side.
            XSync(display_, False);
        }
        attached_ = false;
        putPending_ = false;
        if (image_) XDestroyImage(image_);  // the shared memory is not the image's to free
        image_ = nullptr;
        if (segment_.shmaddr) shmdt(segment_.shmaddr);
        // Clearing the segment nulls shmaddr, so a second FreeImage does not detach or unmap
        // again.
        segment_ = {};
        width_ = height_ = 0;
    }

    std::unique_ptr<EglContext> gl_;
    Display* display_;
    Window window_;
    std::function<bool()> connectionLost_;
    XShmSegmentInfo segment_{};
    XImage* image_ = nullptr;
    GC gc_ = nullptr;
    bool attached_ = false;
    bool putPending_ = false;
    UINT width_ = 0, height_ = 0;
};

}  // namespace

std::unique_ptr<GlContext> CreateShmPresentContext(const ShmPresentRequest& request,
                                                   std::string* why) {
    auto* display = static_cast<Display*>(request.display);
    if (!display || !request.window || request.width <= 0 || request.height <= 0) {
        *why = "no window";
        return nullptr;
    }
    if (!XShmQueryExtension(display)) {
        *why = "the display has no MIT-SHM";
        return nullptr;
    }
    // Only a surfaceless context is tried; it draws without a window of its own.
    auto gl = EglContext::HasSurfaceless() ? EglContext::CreateSurfaceless() : nullptr;
    if (!gl) {
        *why = "no offscreen GL context";
        return nullptr;
    }
    // With softwareOnly set, a hardware renderer is refused.
    if (request.softwareOnly && !IsSoftwareRenderer(gl->RendererName())) {
        *why = "the renderer (" + gl->RendererName() + ") is not a software one";
        return nullptr;
    }
    auto context = std::make_unique<ShmPresentContext>(std::move(gl), request);
    // On failure the context is destroyed here, and its destructor frees any partial image.
    if (!context->MakeImage(request.width, request.height, why)) return nullptr;
    return context;
}

}  // namespace lumetra
