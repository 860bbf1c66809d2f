// The display filter of SipVideo, in the media library's terms. (Apart from
// the rest: the media library's headers bring the system logger's macros,
// which clash with the program's logging.)

#include "SipVideo.h"

#include <linphone++/linphone.hh>
#include <linphone/core.h>
#include <mediastreamer2/msfactory.h>
#include <mediastreamer2/msfilter.h>
#include <mediastreamer2/msinterfaces.h>
#include <mediastreamer2/msvideo.h>

#include <atomic>

namespace Vyx {
namespace Sip {

namespace {

// The largest picture taken from the network (a side of it).
constexpr int MaxSide = 4096;

int clamped(int value)
{
    return value < 0 ? 0 : (value > 255 ? 255 : value);
}

// A YUV 4:2:0 picture as RGB (ITU-R BT.601, studio range).
QImage rgbOf(const MSPicture& picture)
{
    if (picture.w <= 0 || picture.h <= 0 || picture.w > MaxSide || picture.h > MaxSide)
        return QImage();
    QImage image(picture.w, picture.h, QImage::Format_RGB32);
    for (int y = 0; y < picture.h; ++y) {
        const uint8_t* luma = picture.planes[0] + y * picture.strides[0];
        const uint8_t* blue = picture.planes[1] + (y / 2) * picture.strides[1];
        const uint8_t* red = picture.planes[2] + (y / 2) * picture.strides[2];
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.w; ++x) {
            const int c = 298 * (luma[x] - 16);
            const int d = blue[x / 2] - 128;
            const int e = red[x / 2] - 128;
            row[x] = qRgb(clamped((c + 409 * e + 128) >> 8), clamped((c - 100 * d - 208 * e + 128) >> 8),
                          clamped((c + 516 * d + 128) >> 8));
        }
    }
    return image;
}

// The display filter: each instance draws into the target the library
// hands it as its native window id. Runs on the media thread.
struct DisplayState
{
    std::atomic<SipVideo::Target*> target{nullptr};
};

DisplayState* stateOf(MSFilter* filter)
{
    return static_cast<DisplayState*>(filter->data);
}

void displayInit(MSFilter* filter)
{
    filter->data = new DisplayState;
}

void displayUninit(MSFilter* filter)
{
    delete stateOf(filter);
    filter->data = nullptr;
}

void displayProcess(MSFilter* filter)
{
    // Input 0 carries the pictures to show; input 1 (the library's own
    // camera shown in the same window) is not used: the preview has a
    // window of its own.
    for (int input = 0; input < 2; ++input) {
        if (!filter->inputs[input])
            continue;
        mblk_t* last = nullptr;
        while (mblk_t* message = ms_queue_get(filter->inputs[input])) {
            if (last)
                freemsg(last);
            last = message;
        }
        if (!last)
            continue;
        SipVideo::Target* target = stateOf(filter)->target.load();
        MSPicture picture;
        if (input == 0 && target && ms_yuv_buf_init_from_mblk(&picture, last) == 0)
            target->present(rgbOf(picture));
        freemsg(last);
    }
}

int displaySetWindow(MSFilter* filter, void* argument)
{
    void* window = *static_cast<void**>(argument);
    stateOf(filter)->target.store(static_cast<SipVideo::Target*>(window));
    return 0;
}

int displayGetWindow(MSFilter* filter, void* argument)
{
    *static_cast<void**>(argument) = stateOf(filter)->target.load();
    return 0;
}

int displayIgnore(MSFilter*, void*)
{
    return 0;
}

MSFilterMethod DisplayMethods[] = {
    {MS_VIDEO_DISPLAY_SET_NATIVE_WINDOW_ID, displaySetWindow},
    {MS_VIDEO_DISPLAY_GET_NATIVE_WINDOW_ID, displayGetWindow},
    {MS_FILTER_SET_VIDEO_SIZE, displayIgnore},
    {MS_VIDEO_DISPLAY_ENABLE_MIRRORING, displayIgnore},
    {MS_VIDEO_DISPLAY_SET_LOCAL_VIEW_MODE, displayIgnore},
    {MS_VIDEO_DISPLAY_ENABLE_AUTOFIT, displayIgnore},
    {MS_VIDEO_DISPLAY_SHOW_VIDEO, displayIgnore},
    {0, nullptr},
};

MSFilterDesc DisplayDescription = {MS_FILTER_PLUGIN_ID,
                                   SipVideo::DisplayFilter,
                                   "Decoded pictures drawn into native windows by XCB",
                                   MS_FILTER_OTHER,
                                   nullptr,
                                   2,
                                   0,
                                   displayInit,
                                   nullptr,
                                   displayProcess,
                                   nullptr,
                                   displayUninit,
                                   DisplayMethods,
                                   0};

} // namespace

void SipVideo::install(const std::shared_ptr<linphone::Core>& core)
{
    MSFactory* factory = linphone_core_get_ms_factory(core->cPtr());
    if (!ms_factory_lookup_filter_by_name(factory, DisplayFilter))
        ms_factory_register_filter(factory, &DisplayDescription);
    core->setVideoDisplayFilter(DisplayFilter);
    linphone_core_use_preview_window(core->cPtr(), true);
}

} // namespace Sip
} // namespace Vyx
