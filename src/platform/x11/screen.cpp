// The display size through RandR, and captures of the screen as 24-bit BMP
// files, read through MIT-SHM when the server offers it. The layout (the
// primary screen, the root window's size) is asked once and kept: RandR's
// notices of a changed screen, read without waiting whenever the screen is
// used, make it learnt again, so a pointer move costs no round trip.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <mutex>

#include "imagesearch/bmp.h"
#include "platform/x11/bmp_rows.h"
#include "platform/x11/connection.h"
#include "platform/x11/x11_platform.h"

namespace lansuo {
namespace {

class X11Screen : public Screen {
 public:
  X11Screen(std::unique_ptr<x11::Connection> connection, CaptureMethod method)
      : connection_(std::move(connection)), display_(connection_->display()) {
    use_shm_ = method == CaptureMethod::kAuto && XShmQueryExtension(display_);
    randr_event_base_ = x11::RandrEventBase(display_);
    if (randr_event_base_ >= 0) {
      XRRSelectInput(display_, connection_->root(),
                     RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    }
  }

  ~X11Screen() override { DropShmImage(); }

  ScreenSize GetDisplaySize() override {
    std::lock_guard lock(mutex_);
    if (connection_->lost()) return {};
    ReadEvents();
    if (!layout_valid_) Refresh();
    return {layout_.primary.width, layout_.primary.height};
  }

  // The rectangle starts at the primary screen's top-left corner; what of it
  // lies outside the root window stays black.
  std::string CaptureScreen(int32_t width, int32_t height) override {
    std::lock_guard lock(mutex_);
    if (connection_->lost()) return BlankBmp24(width, height, x11::kLargestBmp);
    ReadEvents();
    if (!layout_valid_) Refresh();
    return CaptureArea(layout_.primary.x, layout_.primary.y, width, height);
  }

  // The root window is the whole desktop, every monitor on it.
  ScreenRect GetVirtualDesktop() override {
    std::lock_guard lock(mutex_);
    if (connection_->lost()) return {};
    ReadEvents();
    if (!layout_valid_) Refresh();
    return DesktopRect();
  }

  DesktopCapture CaptureDesktop() override {
    std::lock_guard lock(mutex_);
    if (connection_->lost()) return {};
    ReadEvents();
    if (!layout_valid_) Refresh();
    ScreenRect rect = DesktopRect();
    return {CaptureArea(0, 0, rect.width, rect.height), rect};
  }

  // Through the plain image request: the areas are small (an anchor around a
  // press) or one window, and the shared-memory image stays sized for whole
  // captures.
  std::string CaptureRectangle(int32_t x, int32_t y, int32_t width, int32_t height) override {
    std::lock_guard lock(mutex_);
    if (width < 1 || height < 1 || connection_->lost()) return {};
    ReadEvents();
    if (!layout_valid_) Refresh();
    return CaptureArea(layout_.primary.x + x, layout_.primary.y + y, width, height,
                       /*shared=*/false);
  }

 private:
  ScreenRect DesktopRect() const {
    return {-layout_.primary.x, -layout_.primary.y, layout_.root_width, layout_.root_height};
  }

  // The rectangle of `width` by `height` pixels whose top-left corner is the
  // root window's point (origin_x, origin_y); what of it lies outside the root
  // window stays black. `shared`: through the shared-memory image, where it
  // works.
  std::string CaptureArea(int origin_x, int origin_y, int32_t width, int32_t height,
                          bool shared = true) {
    std::string bmp = BlankBmp24(width, height, x11::kLargestBmp);
    if (bmp.empty()) return bmp;
    x11::Rect area{origin_x, origin_y, width, height};
    int root_width = layout_.root_width, root_height = layout_.root_height;
    int64_t left = std::max<int64_t>(area.x, 0);
    int64_t top = std::max<int64_t>(area.y, 0);
    int64_t right = std::min<int64_t>(int64_t{area.x} + width, root_width);
    int64_t bottom = std::min<int64_t>(int64_t{area.y} + height, root_height);
    if (right <= left || bottom <= top) return bmp;
    int x = static_cast<int>(left), y = static_cast<int>(top);
    int w = static_cast<int>(right - left), h = static_cast<int>(bottom - top);

    XImage* image = nullptr;
    bool own_image = false;
    if (use_shm_ && shared) image = ReadShared(x, y, w, h);
    if (!image) {
      image = XGetImage(display_, connection_->root(), x, y, static_cast<unsigned>(w),
                        static_cast<unsigned>(h), AllPlanes, ZPixmap);
      own_image = true;
    }
    if (!image) {
      // The screen changed under the layout we knew: learn it again next time.
      connection_->SyncAndTakeError();
      layout_valid_ = false;
      return bmp;
    }
    x11::ServerImage pixels{reinterpret_cast<const uint8_t*>(image->data),
                            w,
                            h,
                            image->bytes_per_line,
                            image->bits_per_pixel,
                            image->byte_order == MSBFirst,
                            static_cast<uint32_t>(image->red_mask),
                            static_cast<uint32_t>(image->green_mask),
                            static_cast<uint32_t>(image->blue_mask)};
    uint64_t stride = Bmp24Stride(width);
    auto* rows = reinterpret_cast<uint8_t*>(bmp.data()) + kBmp24HeaderBytes;
    for (int r = 0; r < h; ++r) {
      int64_t screen_row = y - int64_t{area.y} + r;  // counted from the capture's top
      uint64_t bmp_row = static_cast<uint64_t>(height - 1 - screen_row);  // bottom row first
      ConvertRow(pixels, r, rows + bmp_row * stride + static_cast<uint64_t>(x - area.x) * 3);
    }
    if (own_image) XDestroyImage(image);
    return bmp;
  }

 private:
  // The primary screen and the root window's size, kept between captures
  // and learnt again when RandR says the screen changed.
  struct Layout {
    x11::Rect primary;
    int root_width = 0;
    int root_height = 0;
  };

  void Refresh() {
    layout_.primary = x11::PrimaryRect(display_);
    Window root;
    int x, y;
    unsigned w = 0, h = 0, border, depth;
    if (XGetGeometry(display_, connection_->root(), &root, &x, &y, &w, &h, &border, &depth)) {
      layout_.root_width = static_cast<int>(w);
      layout_.root_height = static_cast<int>(h);
    }
    layout_valid_ = true;
  }

  void ReadEvents() {
    while (XEventsQueued(display_, QueuedAfterReading) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (randr_event_base_ >= 0 && event.type >= randr_event_base_ &&
          event.type <= randr_event_base_ + RRNotify) {
        XRRUpdateConfiguration(&event);
        layout_valid_ = false;
      }
    }
  }

  // The area through the shared-memory image, kept from one capture to the
  // next while the size stays; null when shared memory does not work here
  // (a remote server), which then goes on without it.
  XImage* ReadShared(int x, int y, int w, int h) {
    if (!shm_image_ || shm_image_->width != w || shm_image_->height != h) {
      DropShmImage();
      if (!MakeShmImage(w, h)) {
        use_shm_ = false;
        return nullptr;
      }
    }
    if (!XShmGetImage(display_, connection_->root(), shm_image_, x, y, AllPlanes)) {
      connection_->SyncAndTakeError();
      return nullptr;
    }
    return shm_image_;
  }

  bool MakeShmImage(int w, int h) {
    int screen = DefaultScreen(display_);
    XImage* image = XShmCreateImage(display_, DefaultVisual(display_, screen),
                                    static_cast<unsigned>(DefaultDepth(display_, screen)), ZPixmap,
                                    nullptr, &shm_info_, static_cast<unsigned>(w),
                                    static_cast<unsigned>(h));
    if (!image) return false;
    size_t size = static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(image->height);
    shm_info_.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
    if (shm_info_.shmid < 0) {
      XDestroyImage(image);
      return false;
    }
    void* address = shmat(shm_info_.shmid, nullptr, 0);
    if (address == reinterpret_cast<void*>(-1)) {
      shmctl(shm_info_.shmid, IPC_RMID, nullptr);
      XDestroyImage(image);
      return false;
    }
    shm_info_.shmaddr = image->data = static_cast<char*>(address);
    shm_info_.readOnly = False;
    bool attached = XShmAttach(display_, &shm_info_) && connection_->SyncAndTakeError() == 0;
    // Marked for removal now, the segment goes when the last side lets go of it.
    shmctl(shm_info_.shmid, IPC_RMID, nullptr);
    if (!attached) {
      shmdt(shm_info_.shmaddr);
      image->data = nullptr;
      XDestroyImage(image);
      return false;
    }
    shm_image_ = image;
    return true;
  }

  void DropShmImage() {
    if (!shm_image_) return;
    XShmDetach(display_, &shm_info_);
    XSync(display_, False);
    shmdt(shm_info_.shmaddr);
    shm_image_->data = nullptr;
    XDestroyImage(shm_image_);
    shm_image_ = nullptr;
  }

  std::unique_ptr<x11::Connection> connection_;
  Display* display_;
  std::mutex mutex_;
  bool use_shm_ = false;
  int randr_event_base_ = -1;
  Layout layout_;
  bool layout_valid_ = false;
  XImage* shm_image_ = nullptr;
  XShmSegmentInfo shm_info_{};
};

}  // namespace

std::unique_ptr<Screen> OpenX11Screen(const std::string& display_name, std::string* error,
                                      CaptureMethod method) {
  auto connection = x11::Connection::Open(display_name, error);
  if (!connection) return nullptr;
  return std::make_unique<X11Screen>(std::move(connection), method);
}

}  // namespace lansuo
